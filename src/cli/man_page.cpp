/*
 * Builds manual pages in roff from a TManPage model of named sections, each holding paragraphs,
 * term/text entries, closing paragraphs and raw roff. Roff renders the model, escaping every text
 * with Escape and setting option terms with Term. OptionsFromUsage turns a program's usage text
 * into an options section. UsagePage puts the pieces in a fixed order (description, options, exit
 * status, optionally files and serial port, see also) for the window program's and the simulator's
 * pages.
 */
#include "cli/man_page.h"

#include <cctype>
#include <sstream>
#include <string_view>

namespace stanset::docs {

namespace {

// Text for a filled line: backslashes kept, a leading dot or quote not taken as a request,
// the hyphens of a word that starts with one (--user-workdir, -1) printed as minus signs,
// which also keeps the line from breaking inside an option.
std::string Escape(const std::string& text) {
    std::string out;
    bool option = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A word starts after a space, newline, parenthesis, bracket or quote, so in "(-1)" the
        // hyphen opens an option and is printed as "\-".
        const bool wordStart = i == 0 || std::string_view(" \n(['\"").find(text[i - 1]) != std::string_view::npos;
        if (wordStart) option = c == '-';
        // A space or newline ends the option, so the hyphen in "dial-out" stays a plain hyphen.
        if (c == ' ' || c == '\n') option = false;
        // "\e" prints a backslash; a bare one would start a roff escape.
        if (c == '\\') out += "\\e";
        else if (c == '-' && option) out += "\\-";
        else out += c == '\n' ? ' ' : c;
    }
    // Checked on the output, after newlines became spaces; "\&" is zero-width and only stops the
    // line from reading as a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// "--model NAME" as bold option names and italic values.
std::string Term(const std::string& term) {
    std::istringstream words(term);
    std::string word, out;
    while (words >> word) {
        if (!out.empty()) out += ' ';
        // A trailing comma is kept outside the font change; a lone "," (size 1) is printed as an
        // italic word.
        const bool comma = word.size() > 1 && word.back() == ',';
        if (comma) word.pop_back();
        // Words read with >> are never empty, so word[0] exists; "--model NAME," becomes
        // "\fB\-\-model\fR \fINAME\fR,".
        out += (word[0] == '-' ? "\\fB" : "\\fI") + Escape(word) + "\\fR" + (comma ? "," : "");
    }
    return out;
}

// Only spaces are trimmed, not tabs; a line of spaces gives an empty string.
std::string Trim(const std::string& s) {
    const auto from = s.find_first_not_of(' ');
    if (from == std::string::npos) return {};
    return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

std::string Upper(std::string s) {
    // The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
    // accept.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string Roff(const TManPage& page, const std::string& version) {
    std::ostringstream out;
    // Section 1 with an empty date field; the footer shows "Stanset" and the version.
    out << ".TH " << Upper(page.name) << " 1 \"\" \"Stanset " << version << "\" \"Stanset\"\n";
    // No hyphenation: options and paths stay whole.
    out << ".nh\n.SH NAME\n" << Escape(page.name) << " \\- " << Escape(page.summary) << '\n';
    out << ".SH SYNOPSIS\n";
    for (std::size_t i = 0; i < page.synopsis.size(); ++i) {
        // ".br" keeps each synopsis form on a line of its own instead of filling them together.
        if (i > 0) out << ".br\n";
        out << Term(page.synopsis[i]) << '\n';
    }
    for (const TManSection& s : page.sections) {
        // Section titles are upper-cased; subsection titles stay as written.
        out << (s.subsection ? ".SS " : ".SH ") << Escape(s.subsection ? s.title : Upper(s.title)) << '\n';
        // first decides whether a paragraph needs ".PP" before it, so the section's first
        // paragraph gets none.
        bool first = true;
        auto paragraph = [&](const std::string& text) {
            if (!first) out << ".PP\n";
            first = false;
            out << Escape(text) << '\n';
        };
        for (const std::string& p : s.paragraphs) paragraph(p);
        for (const TManEntry& e : s.entries) {
            out << ".TP\n" << Term(e.term) << '\n' << Escape(e.text) << '\n';
            // After an entry the next paragraph gets no ".PP" from the lambda; the one ".PP"
            // before closing paragraphs comes from the check below.
            first = true;
        }
        if (!s.entries.empty() && !s.closing.empty()) {
            // Ends the hanging indent of the last ".TP" entry so closing paragraphs return to the
            // margin.
            out << ".PP\n";
            first = true;
        }
        for (const std::string& p : s.closing) paragraph(p);
        // Written unescaped, so it must already be valid roff.
        out << s.roff;
    }
    return out.str();
}

TManSection OptionsFromUsage(const std::string& usage) {
    TManSection section{"Options"};
    std::istringstream lines(usage);
    std::string line;
    std::string text;  // a paragraph being gathered
    bool inOption = false;
    auto endParagraph = [&] {
        // Text gathered before the first option goes to the paragraphs, text after any option to
        // closing.
        if (!text.empty()) (section.entries.empty() ? section.paragraphs : section.closing).push_back(text);
        text.clear();
    };
    while (std::getline(lines, line)) {
        // The "usage:" line is skipped here; UsagePage takes it as the synopsis.
        if (line.rfind("usage:", 0) == 0) continue;
        const std::string trimmed = Trim(line);
        const bool indented = !line.empty() && line[0] == ' ';
        // An indented line starting with "-" opens a new option entry and ends any paragraph in
        // progress.
        if (indented && trimmed[0] == '-') {
            endParagraph();
            // The term ends at the first run of two spaces.
            const auto gap = trimmed.find("  ");
            // "  --model NAME    the model" gives term "--model NAME" and text "the model"; with
            // no double space the whole line is the term and the text is empty.
            section.entries.push_back({trimmed.substr(0, gap), gap == std::string::npos ? "" : Trim(trimmed.substr(gap))});
            inOption = true;
        } else if (indented && inOption && !trimmed.empty()) {
            // Any further indented, non-empty line continues the last option's text, joined by a
            // space.
            section.entries.back().text += ' ' + trimmed;
        } else if (trimmed.empty()) {
            // A blank line ends both a paragraph and an option's continuation.
            endParagraph();
            inOption = false;
        } else {
            inOption = false;
            // Unindented lines are joined with spaces into one paragraph until a blank line or an
            // option.
            text += (text.empty() ? "" : " ") + trimmed;
        }
    }
    // Flushes a paragraph the text ended inside.
    endParagraph();
    return section;
}

TManSection WorkingFolderSection(bool userWorkdirOption) {
    TManSection s{"Files"};
    // The --user-workdir clause appears only when the program has that option; otherwise the
    // sentence ends after "--workdir names".
    s.paragraphs.push_back(
        "Everything lies in the working folder: the current folder when started from a shell, the folder "
        "--workdir names" +
        std::string(userWorkdirOption
                        ? ", or with --user-workdir the user's data folder $XDG_DATA_HOME/stanset "
                          "(~/.local/share/stanset when XDG_DATA_HOME is not set), created when missing. "
                          "The desktop menu entry starts the program with --user-workdir."
                        : ".") +
        " In it:");
    s.entries = {
        {"Stanset_M.cfg", "the options file: the serial port number n of COMn and the program's settings."},
        {"Stanset_M.ini", "further options of the program (\"only changed blocks\")."},
        {"dat/", "configuration files (*.ats) and the names files (port.nms and the others)."},
        {"backups/", "the backups every write takes first, as backups/<model>-<serial>/<date_time>.ats."},
        {"ats.bak", "the previous file, kept when a configuration file is replaced."},
    };
    return s;
}

TManSection SerialPortSection() {
    TManSection s{"Serial port"};
    s.paragraphs = {
        "COMn is /dev/ttyUSB(n-1) when that device exists, else /dev/ttyS(n-1); --device names any other "
        "device (a /dev/serial/by-id/ link, a pseudo-terminal of stanset-sim).",
        "The serial devices belong to the group dialout: the user must be a member of it "
        "(sudo adduser $USER dialout, then log in again), or the port cannot be opened.",
    };
    return s;
}

TManSection SeeAlsoSection(const std::string& self) {
    TManSection s{"See also"};
    std::string list;
    // Lists the two pages other than self; for a name not among the three, all three are listed.
    for (const char* page : {"stanset", "stanset-cli", "stanset-sim"}) {
        if (self == page) continue;
        std::string name = page;
        // "stanset-cli" becomes "stanset\-cli" so the hyphen prints as a minus sign.
        if (const auto dash = name.find('-'); dash != std::string::npos) name.insert(dash, "\\");
        list += (list.empty() ? "" : ",\n") + std::string("\\fB") + name + "\\fR(1)";
    }
    // Already roff markup, so it goes into roff, which Roff writes without escaping.
    s.roff = list + '\n';
    return s;
}

namespace {

// A page around a program's usage text (its first line "usage: ..." is the synopsis): what it
// is, its options, how it ends and, for a program on the exchange's port, its files and port.
std::string UsagePage(TManPage page, std::vector<std::string> description, const std::string& usage,
                      std::vector<TManEntry> status, bool onPort, const std::string& version) {
    const std::string first = usage.substr(0, usage.find('\n'));
    // The seven characters of "usage: " are dropped; a usage text without that start gives no
    // synopsis.
    if (first.rfind("usage: ", 0) == 0) page.synopsis.push_back(first.substr(7));
    TManSection about{"Description"};
    about.paragraphs = std::move(description);
    page.sections.push_back(about);
    page.sections.push_back(OptionsFromUsage(usage));
    TManSection ends{"Exit status"};
    ends.entries = std::move(status);
    page.sections.push_back(ends);
    // Only a program that uses the exchange's port gets the working-folder and serial-port
    // sections.
    if (onPort) {
        page.sections.push_back(WorkingFolderSection(true));
        page.sections.push_back(SerialPortSection());
    }
    page.sections.push_back(SeeAlsoSection(page.name));
    return Roff(page, version);
}

}  // namespace

std::string WindowManPage(const std::string& usage, const std::string& version) {
    return UsagePage(
        {"stanset", "configurator of Велетон small office telephone exchanges"},
        {"stanset reads the programmable tables of an exchange over its service serial port, edits them in its "
         "windows, writes them back and keeps whole configurations in *.ats files.",
         "Its help opens from the menu \"Помощь\" and the windows' help buttons: help.html, installed in "
         "/usr/share/stanset, shown in the desktop's browser, or in a window of the program's own where the "
         "desktop has none."},
        usage,
        {{"0", "the window was closed."},
         {"2", "an unknown option, or a working folder that does not exist or cannot be created."}},
        true, version);
}

std::string SimulatorManPage(const std::string& usage, const std::string& version) {
    return UsagePage(
        {"stanset-sim", "a simulated Велетон exchange on a pseudo-terminal"},
        {"stanset-sim plays the exchange at the other end of a pseudo-terminal, for trying stanset and "
         "stanset-cli without hardware. It starts from a built-in sample exchange of the model and firmware "
         "asked for, or from a configuration file, keeps what is written to it and injects faults on request.",
         "Try it with: stanset-sim --link /tmp/ats & stanset-cli info --device /tmp/ats"},
        usage,
        {{"0", "stopped by SIGINT or SIGTERM."},
         {"1", "the configuration file could not be read or the pseudo-terminal not opened."},
         {"2", "usage error."}},
        false, version);
}

}  // namespace stanset::docs
