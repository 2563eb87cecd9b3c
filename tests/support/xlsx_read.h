// Reads back what a test needs of an .xlsx file: it is a zip of XML parts, taken out with
// `unzip -p` and searched as text. Enough for the workbooks libxlsxwriter writes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>


namespace stanset::testing {

// Each part is read once in the constructor and kept as text. Every query after that is a plain
// substring search over those strings, with no XML parsing, so it finds only elements and
// attributes spelled exactly as searched for.
class XlsxBook {
public:
    // Sheet names come from each <sheet element in workbook order, and the k-th name is paired
    // with xl/worksheets/sheet<k+1>.xml. Each <si> contributes the text of its first <t element,
    // so shared string n is strings_[n]. A part that cannot be read comes back empty and leaves
    // these lists empty.
    explicit XlsxBook(const std::string& path) : path_(path) {
        const std::string workbook = Part("xl/workbook.xml");
        for (std::size_t at = workbook.find("<sheet "); at != std::string::npos; at = workbook.find("<sheet ", at + 1))
            SheetNames.push_back(Unescaped(Attribute(workbook.substr(at, workbook.find('>', at) - at), "name")));
        const std::string shared = Part("xl/sharedStrings.xml");
        for (std::size_t at = shared.find("<si>"); at != std::string::npos; at = shared.find("<si>", at + 1)) {
            const std::size_t open = shared.find('>', shared.find("<t", at)) + 1;
            strings_.push_back(Unescaped(shared.substr(open, shared.find("</t>", open) - open)));
        }
        styles_ = Part("xl/styles.xml");
        for (std::size_t k = 0; k < SheetNames.size(); ++k)
            sheets_.push_back(Part("xl/worksheets/sheet" + std::to_string(k + 1) + ".xml"));
    }

    std::vector<std::string> SheetNames;

    // at() throws std::out_of_range for a sheet outside 0 to SheetNames.size()-1. Cell, Exists,
    // NumFmt and Borders all go through here.
    const std::string& SheetXml(int sheet) const { return sheets_.at(static_cast<std::size_t>(sheet)); }

    // The text of a cell ("A1"), sheets counted from 0; empty when blank or absent.
    std::string Cell(int sheet, const std::string& ref) const {
        const std::string c = CellXml(sheet, ref);
        const std::size_t v = c.find("<v>");
        if (v == std::string::npos) return {};
        const std::string value = c.substr(v + 3, c.find("</v>") - v - 3);
        // Only t="s" cells hold an index into the shared strings, so <v>3</v> there yields
        // strings_[3]. Numbers and other types are returned as written.
        if (Attribute(c, "t") != "s") return value;
        return strings_.at(std::stoul(value));
    }
    // True for any <c element with that reference, even one with no value.
    bool Exists(int sheet, const std::string& ref) const { return !CellXml(sheet, ref).empty(); }
    // The number format id of the cell's style ("49" is the text format "@").
    std::string NumFmt(int sheet, const std::string& ref) const { return Attribute(Xf(sheet, ref), "numFmtId"); }
    // "top bottom left right" border styles of the cell, "-" for none.
    std::string Borders(int sheet, const std::string& ref) const {
        const std::string id = Attribute(Xf(sheet, ref), "borderId");
        // A style with no borderId has no border at all.
        if (id.empty()) return "- - - -";
        std::size_t at = styles_.find("<borders");
        // The loop finds <border> id+1 times after <borders, so borderId 2 lands on the third one
        // (0-based index 2). An edge element with no style attribute, such as <left/>, shows as -.
        for (int i = 0; i <= std::stoi(id); ++i) at = styles_.find("<border>", at + 1);
        const std::string border = styles_.substr(at, styles_.find("</border>", at) - at);
        std::string out;
        for (const char* edge : {"top", "bottom", "left", "right"}) {
            const std::size_t e = border.find(std::string("<") + edge);
            const std::string style = Attribute(border.substr(e, border.find('>', e) - e), "style");
            out += (out.empty() ? "" : " ") + (style.empty() ? std::string("-") : style);
        }
        return out;
    }

    static std::string Attribute(const std::string& element, const std::string& name) {
        // The leading space keeps a name from matching the tail of a longer one, so s does not
        // match inside ids. The first match wins, and its value is returned still escaped.
        const std::string key = " " + name + "=\"";
        const std::size_t at = element.find(key);
        if (at == std::string::npos) return {};
        const std::size_t from = at + key.size();
        return element.substr(from, element.find('"', from) - from);
    }

private:
    static std::string Quoted(const std::string& arg) {
        std::string q = "'";
        // Each quote becomes '\'' (close, escaped quote, reopen), so a'b reaches the shell as
        // 'a'\''b'.
        for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    std::string Part(const std::string& name) const {
        std::string out;
        // stderr is discarded, so a missing file or part simply yields an empty string. The output
        // is read in 64 KiB chunks until fread returns 0.
        FILE* pipe = ::popen(("unzip -p " + Quoted(path_) + " " + Quoted(name) + " 2>/dev/null").c_str(), "r");
        if (!pipe) return out;
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
        return out;
    }
    std::string CellXml(int sheet, const std::string& ref) const {
        const std::string& xml = SheetXml(sheet);
        // The closing quote in the key keeps A1 from matching A10.
        const std::string key = "<c r=\"" + ref + "\"";
        const std::size_t at = xml.find(key);
        if (at == std::string::npos) return {};
        const std::size_t end = xml.find('>', at);
        // A self-closing cell ends at its own >. Any other cell ends at its </c>, which is
        // included.
        if (xml[end - 1] == '/') return xml.substr(at, end + 1 - at);
        return xml.substr(at, xml.find("</c>", at) + 4 - at);
    }
    std::string Xf(int sheet, const std::string& ref) const {
        const std::string c = CellXml(sheet, ref);
        // The s attribute is taken from the opening tag only. With no s, or with no cell at all,
        // style 0 is used.
        const std::string s = Attribute(c.substr(0, c.find('>')), "s");
        std::size_t at = styles_.find("<cellXfs");
        // Searching after <cellXfs skips any <xf entries earlier in styles.xml. The s+1 finds land
        // on the s-th cell format, whose opening tag is returned without its >.
        for (int i = 0; i <= (s.empty() ? 0 : std::stoi(s)); ++i) at = styles_.find("<xf ", at + 1);
        return styles_.substr(at, styles_.find('>', at) - at);
    }
    static std::string Unescaped(std::string s) {
        const std::pair<const char*, const char*> kEntities[] = {
            {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&amp;", "&"}};
        for (const auto& [from, to] : kEntities)
            for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
                s.replace(at, std::string(from).size(), to);
        return s;
    }

    std::string path_;
    // The shared strings in file order; the value of a t="s" cell indexes them.
    std::vector<std::string> strings_;
    std::string styles_;
    // One worksheet part for each entry of SheetNames, in the same order.
    std::vector<std::string> sheets_;
};

}  // namespace stanset::testing
