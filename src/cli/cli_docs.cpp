/*
 * Builds the roff manual page and the bash completion script of stanset-cli from the CLI11 App
 * tree itself, so both follow the options as they are declared. ValueOf sorts each option into a
 * kind, which decides its man-page placeholder and its completion action, while Visible and
 * Commands choose what a person sees. AddDocsAndUserWorkdir runs on the finished tree. It gives
 * each subcommand that has --workdir a --user-workdir flag writing into the caller's workdir
 * string, and adds hidden generator flags that print their text and end parsing by throwing
 * CLI::Success.
 */
#include "cli/cli_docs.h"

#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "cli/config_json.h"
#include "cli/man_page.h"
#include "cli/user_workdir.h"

namespace stanset::cli {

namespace {

using docs::TManEntry;
using docs::TManPage;
using docs::TManSection;

constexpr const char* kProgram = "stanset-cli";

// What an option's value is, for its placeholder and its completion.
enum class TValue { None, Tables, Dir, File, Port, Choices, Other };

// The order of checks matters: positionals always complete as files, options taking no value are
// None before any name check, and choices are detected last from a '{' in CLI11's type name.
TValue ValueOf(const CLI::Option& opt) {
    if (opt.get_positional()) return TValue::File;
    if (opt.get_expected_max() == 0) return TValue::None;
    const std::string name = opt.get_name();
    if (name == "--tables") return TValue::Tables;
    if (name == "--workdir") return TValue::Dir;
    for (const char* file : {"--device", "--in", "--out", "--json", "--csv"})
        if (name == file) return TValue::File;
    if (name == "--port") return TValue::Port;
    if (opt.get_type_name().find('{') != std::string::npos) return TValue::Choices;
    return TValue::Other;
}

// The values of an IsMember check, which CLI11 shows as TEXT:{a,b,c}.
std::vector<std::string> Choices(const CLI::Option& opt) {
    // Example: "TEXT:{x,y}" gives {"x", "y"}; a missing or reversed brace gives an empty list,
    // which becomes an empty placeholder.
    const std::string type = opt.get_type_name();
    const auto from = type.find('{'), to = type.find('}');
    std::vector<std::string> out;
    if (from == std::string::npos || to == std::string::npos || to < from) return out;
    std::istringstream list(type.substr(from + 1, to - from - 1));
    for (std::string v; std::getline(list, v, ',');) out.push_back(v);
    return out;
}

std::string Join(const std::vector<std::string>& items, const std::string& with) {
    // The separator goes only between items, so an empty list gives an empty string.
    std::string out;
    for (const std::string& i : items) out += (out.empty() ? "" : with) + i;
    return out;
}

std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    // Names in kCliTables order, offered as completions of --tables.
    for (const TCliTable& t : kCliTables) names.emplace_back(t.name);
    return names;
}

std::string Placeholder(const CLI::Option& opt) {
    // Examples: --device gets PATH, the other file options get FILE, choice options get their
    // values joined as "a|b". Flags get an empty string, so CommandSection appends nothing.
    switch (ValueOf(opt)) {
        case TValue::None: return {};
        case TValue::Tables: return "LIST";
        case TValue::Dir: return "DIR";
        case TValue::File: return opt.get_name() == "--device" ? "PATH" : "FILE";
        case TValue::Port: return "COMn";
        case TValue::Choices: return Join(Choices(opt), "|");
        case TValue::Other: break;
    }
    return "VALUE";
}

// The options a person sees: not the hidden ones, nor --help, which every command has.
std::vector<const CLI::Option*> Visible(const CLI::App& app) {
    const CLI::Option* help = app.get_help_ptr();
    // Hidden options have an empty group, which is also how the generator flags added below are
    // kept out.
    return app.get_options([help](const CLI::Option* o) { return !o->get_group().empty() && o != help; });
}

std::vector<const CLI::App*> Commands(const CLI::App& app) {
    // Nameless subcommands are left out, so only real commands reach the synopsis, the sections
    // and the completion.
    return app.get_subcommands([](const CLI::App* s) { return !s->get_name().empty(); });
}

std::string Positionals(const CLI::App& sub) {
    std::string out;
    for (const CLI::Option* o : Visible(sub)) {
        if (!o->get_positional()) continue;
        std::string p = o->get_name(true);
        // Example: a required positional "files" taking several values gives " files...", an
        // optional single one gives " [files]"; each starts with a space so the result appends to
        // a synopsis line.
        if (o->get_expected_max() > 1) p += "...";
        out += " " + (o->get_required() ? p : "[" + p + "]");
    }
    return out;
}

TManSection CommandSection(const CLI::App& sub) {
    TManSection s{sub.get_name(), true};
    s.paragraphs.push_back(sub.get_description() + ".");
    for (const CLI::Option* o : Visible(sub)) {
        // Non-positional options use their full name list, such as "-o,--out", which the loop
        // turns into "-o, --out"; the search resumes at comma+2 to step past the space just
        // inserted.
        std::string term = o->get_positional() ? o->get_name(true) : o->get_name(false, true);
        for (auto comma = term.find(','); comma != std::string::npos; comma = term.find(',', comma + 2))
            term.replace(comma, 1, ", ");
        if (!o->get_positional()) {
            if (const std::string p = Placeholder(*o); !p.empty()) term += " " + p;
        }
        std::string text = o->get_description();
        if (o->get_required() && !o->get_positional()) text += " (required)";
        s.entries.push_back({term, text});
    }
    // A subcommand starts with its parent's footer.
    const std::string footer = sub.get_footer();
    // So the app-wide footer, already printed once under Description, is not repeated in every
    // command section.
    if (!footer.empty() && (!sub.get_parent() || footer != sub.get_parent()->get_footer())) s.closing.push_back(footer);
    return s;
}

}  // namespace

std::string ManPage(const CLI::App& app) {
    std::string summary = app.get_description();
    // Strips a leading "stanset-cli: " from the description so the summary does not repeat the
    // program name.
    if (summary.rfind(std::string(kProgram) + ": ", 0) == 0) summary.erase(0, std::string(kProgram).size() + 2);
    TManPage page(kProgram, summary);
    page.synopsis.push_back(std::string(kProgram) + " COMMAND [OPTIONS]");
    for (const CLI::App* sub : Commands(app))
        page.synopsis.push_back(std::string(kProgram) + " " + sub->get_name() + " [OPTIONS]" + Positionals(*sub));

    TManSection description{"Description"};
    description.paragraphs.push_back(
        "stanset-cli drives the engine of the configurator stanset(1) without a window: it reads and writes a "
        "Велетон exchange over its service serial port, keeps configurations in *.ats files, compares, edits and "
        "reports them, for backups, scripts and version control. Every command takes --help.");
    description.paragraphs.push_back(app.get_footer());
    page.sections.push_back(description);

    page.sections.push_back(TManSection{"Commands"});
    for (const CLI::App* sub : Commands(app)) page.sections.push_back(CommandSection(*sub));

    TManSection status{"Exit status"};
    status.entries = {{"0", "success."},
                      {"1", "the operation failed (a table that timed out is named and left out of the file)."},
                      {"2", "usage error."}};
    status.closing.push_back(
        "diff, and write with --dry-run, exit 0 when there is no difference, 1 when there is one and 2 when a "
        "file is missing or cannot be read.");
    page.sections.push_back(status);
    page.sections.push_back(docs::WorkingFolderSection(true));
    page.sections.push_back(docs::SerialPortSection());
    page.sections.push_back(docs::SeeAlsoSection(kProgram));
    // Sections appear in the order pushed: description, commands, one section per command, exit
    // status, working folder, serial port, see also.
    return docs::Roff(page, STANSET_VERSION);
}

std::string BashCompletion(const CLI::App& app) {
    std::vector<std::string> commands;
    for (const CLI::App* sub : Commands(app)) commands.push_back(sub->get_name());
    std::ostringstream out;
    // In the script, the first earlier word that matches a command name picks the subcommand;
    // before one is typed, only command names and --help are offered.
    out << "# bash completion for stanset-cli, written by stanset-cli --generate-bash-completion\n"
           "_stanset_cli() {\n"
           "    local cur prev words cword split\n"
           "    _init_completion -s || return\n"
           "    local commands=\""
        << Join(commands, " ")
        << "\"\n"
           "    local sub='' i\n"
           "    for ((i = 1; i < cword; i++)); do\n"
           "        case \" $commands \" in *\" ${words[i]} \"*) sub=${words[i]}; break ;; esac\n"
           "    done\n"
           "    if [[ -z $sub ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$commands --help\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    local opts='' files=0\n"
           "    case $sub in\n";
    for (const CLI::App* sub : Commands(app)) {
        // The generated code has one case branch per command. A previous word naming a value
        // option completes that value and returns; otherwise the command's long options become
        // opts, and files becomes 1 when the command takes positionals.
        out << "    " << sub->get_name() << ")\n        case $prev in\n";
        std::vector<std::string> opts{"--help"};
        bool positional = false;
        for (const CLI::Option* o : Visible(*sub)) {
            if (o->get_positional()) {
                positional = true;
                continue;
            }
            // get_lnames gives long names without dashes, so short names are never offered.
            for (const std::string& n : o->get_lnames()) opts.push_back("--" + n);
            const std::string name = o->get_name();
            switch (ValueOf(*o)) {
                case TValue::None: break;
                case TValue::Tables:
                    // Completes a comma-separated list: the part before the last comma is kept as
                    // a prefix and only the rest is matched. For example, cur "a,b" gives done
                    // "a," and matches "b"; nospace lets another comma follow.
                    out << "        " << name
                        << ")\n"
                           "            local done=''\n"
                           "            [[ $cur == *,* ]] && done=${cur%,*},\n"
                           "            COMPREPLY=($(compgen -P \"$done\" -W \""
                        << Join(TableNames(), " ")
                        << "\" -- \"${cur##*,}\"))\n"
                           "            compopt -o nospace\n"
                           "            return ;;\n";
                    break;
                case TValue::Dir: out << "        " << name << ") _filedir -d; return ;;\n"; break;
                case TValue::File: out << "        " << name << ") _filedir; return ;;\n"; break;
                case TValue::Port:
                    // A fixed list of COM1 to COM4.
                    out << "        " << name << ") COMPREPLY=($(compgen -W \"COM1 COM2 COM3 COM4\" -- \"$cur\")); return ;;\n";
                    break;
                case TValue::Choices:
                    out << "        " << name << ") COMPREPLY=($(compgen -W \"" << Join(Choices(*o), " ")
                        << "\" -- \"$cur\")); return ;;\n";
                    break;
                // Returns with no reply, so no option names are offered where a free value is
                // expected.
                case TValue::Other: out << "        " << name << ") return ;;\n"; break;
            }
        }
        out << "        esac\n        opts=\"" << Join(opts, " ") << "\" files=" << (positional ? 1 : 0) << " ;;\n";
    }
    // With -s, _init_completion splits "--opt=value" and sets split; a value no branch completed
    // gets no reply rather than option names.
    out << "    esac\n"
           "    $split && return\n"
           "    if [[ $files == 1 && $cur != -* ]]; then\n"
           "        _filedir\n"
           "    else\n"
           "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
           "    fi\n"
           "} &&\n"
           "    complete -F _stanset_cli stanset-cli\n";
    return out.str();
}

void AddDocsAndUserWorkdir(CLI::App& app, std::string& workdir) {
    // Only subcommands with --workdir and without their own --user-workdir get the flag; the
    // callback keeps a reference to workdir, which therefore must outlive parsing.
    for (CLI::App* sub : app.get_subcommands([](CLI::App* s) { return !s->get_name().empty(); })) {
        CLI::Option* given = sub->get_option_no_throw("--workdir");
        if (!given || sub->get_option_no_throw("--user-workdir")) continue;
        sub->add_flag_callback(
               "--user-workdir",
               [given, &workdir] {
                   // Refuses the combination whenever --workdir was counted; otherwise the user
                   // folder replaces workdir.
                   if (given->count() > 0) throw CLI::ValidationError("--user-workdir", "not with --workdir");
                   workdir = UserWorkDir();
                   std::error_code ec;
                   // The error_code form does not throw, and a folder that already exists is not
                   // an error.
                   std::filesystem::create_directories(workdir, ec);
                   if (ec) throw CLI::ValidationError("--user-workdir", "cannot create " + workdir + ": " + ec.message());
               },
               "working folder: the user's data folder $XDG_DATA_HOME/stanset or ~/.local/share/stanset, created "
               "when missing (the menu entry's)");
    }
    // Captures app by reference and throws CLI::Success after printing, which CLI11 treats as a
    // successful early exit; the empty group hides the flag from --help and from the generated
    // texts.
    app.add_flag_callback("--generate-man", [&app] {
           std::cout << ManPage(app);
           throw CLI::Success();
       })->group("");
    app.add_flag_callback("--generate-bash-completion", [&app] {
           std::cout << BashCompletion(app);
           throw CLI::Success();
       })->group("");
}

}  // namespace stanset::cli
