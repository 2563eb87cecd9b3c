/*
 * Exports configuration tables to CSV and reads edited CSV files back as assignments. LayoutOf
 * decides how a table lies in its file: a list of records, a single row, or one row per parameter
 * with companion columns. ExportCsv and TFileReader both follow that layout, so a file read back
 * matches what export wrote. TFileReader names the table by file stem or header, maps header cells
 * to fields and finds each row's record by its key; it makes an assignment only for a cell that
 * differs from the held value and gathers every fault with file, row and column. PreviewCsv tries
 * the assignments on a scratch copy and diffs dumps of both, and ApplyPreview stores them in the
 * model.
 */
#include "cli/csv_tables.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "engine/exchange_snapshot.h"
#include "files/config_file.h"
#include "files/csv.h"

namespace stanset::cli {

namespace {

// Suffix for every message about a cell a spreadsheet turned into a number or a date: it tells the
// user to open that column as text.
constexpr const char* kAsText = ": откройте этот столбец в таблице как текст";

// field indexes the table's declared fields; element is -1 except for one text of a list of texts.
struct TColumn {
    std::string name;
    int field = -1;
    int element = -1;  // a text of a list of texts, from 0
};

// How a table lies in its file. A list of records: the key first, then every field. A
// table of one record: one row; or, when its fields are parameters with companions
// ("T10", "Step.T10"), one row a parameter, the companions as columns.
struct TLayout {
    const TCliTable* table = nullptr;
    const TTableFields* fields = nullptr;
    bool parameters = false;
    std::vector<TColumn> columns;      // a list of records, or a table of one row
    std::vector<int> plain;            // parameters: the rows
    std::vector<std::string> groups;   // parameters: the companion columns after "Value"
};

const TCliTable& CliTable(TTableIndex index) {
    return *std::find_if(kCliTables.begin(), kCliTables.end(), [&](const TCliTable& t) { return t.index == index; });
}

// A parameter layout needs a one-record table with at least one dotted field, where every dotted
// name's part after the dot also names a field ("Step.T10" needs "T10"). A single stray dotted
// name makes it a plain one-row table instead.
TLayout LayoutOf(const TMainClass& e, const TDataStream& d, TTableIndex index) {
    TLayout l;
    l.table = &CliTable(index);
    l.fields = FieldsOf(index);
    const auto& info = l.fields->Fields();
    if (l.fields->OneRecord()) {
        std::vector<std::string> groups;
        bool companions = false, strays = false;
        for (const TFieldInfo& f : info) {
            const auto dot = f.Name.find('.');
            if (dot == std::string::npos) continue;
            if (l.fields->FieldIndex(f.Name.substr(dot + 1)) < 0) strays = true;
            companions = true;
            const std::string group = f.Name.substr(0, dot);
            if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
        }
        if (companions && !strays) {
            l.parameters = true;
            l.groups = groups;
            for (std::size_t k = 0; k < info.size(); ++k)
                if (info[k].Name.find('.') == std::string::npos) l.plain.push_back(static_cast<int>(k));
            return l;
        }
    }
    // A list of texts gets as many columns as its longest list holds.
    const TEditContext c = EditContextOf(e);
    // Records are read only when some field is a list of texts. If a list field's longest list
    // over all records holds 3 texts, it gets columns ".1" to ".3"; if no record fills it, it gets
    // no column.
    std::vector<std::size_t> longest(info.size(), 0);
    const bool texts = std::any_of(info.begin(), info.end(), [](const TFieldInfo& f) { return f.Type == TFieldType::TextList; });
    for (int number : texts ? l.fields->Numbers(c, d) : std::vector<int>{}) {
        const auto values = l.fields->Values(c, d, number);
        for (std::size_t k = 0; k < info.size(); ++k)
            if (const auto* list = values[k] ? std::get_if<std::vector<std::string>>(&*values[k]) : nullptr)
                longest[k] = std::max(longest[k], list->size());
    }
    for (std::size_t k = 0; k < info.size(); ++k) {
        // Fields that PrintedElsewhere reports for this table get no column.
        if (PrintedElsewhere(l.table->name, info[k].Name)) continue;
        if (info[k].Type != TFieldType::TextList) {
            l.columns.push_back({info[k].Name, static_cast<int>(k)});
            continue;
        }
        for (std::size_t n = 0; n < longest[k]; ++n)
            l.columns.push_back({info[k].Name + "." + std::to_string(n + 1), static_cast<int>(k), static_cast<int>(n)});
    }
    return l;
}

// Fixed notation with a comma as the decimal separator: 20.5 becomes "20,5". If to_chars fails,
// the text is empty.
std::string DecimalText(double x) {
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed);
    std::string out(text, ec == std::errc() ? end : text);
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

// A missing value gives an empty cell. element picks one text from a list, and an out-of-range
// element gives empty. The alternative left at the end is a list of numbers, joined by spaces as
// "3 9".
std::string CellOf(const std::optional<TFieldValue>& v, int element) {
    if (!v) return {};
    if (const auto* n = std::get_if<std::int64_t>(&*v)) return std::to_string(*n);
    if (const auto* t = std::get_if<std::string>(&*v)) return *t;
    if (const auto* x = std::get_if<double>(&*v)) return DecimalText(*x);
    if (const auto* l = std::get_if<std::vector<std::string>>(&*v))
        return element >= 0 && static_cast<std::size_t>(element) < l->size() ? (*l)[static_cast<std::size_t>(element)]
                                                                               : std::string();
    std::string out;
    for (std::int64_t n : std::get<std::vector<std::int64_t>>(*v)) out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

bool AllDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Matches exponent forms such as "12e3" or "1,2E+5", allowing spaces around them.
bool LooksExponent(const std::string& s) {
    static const std::regex kExponent(R"(\s*[+-]?[0-9]+([.,][0-9]+)?[Ee][+-]?[0-9]+\s*)");
    return std::regex_match(s, kExponent);
}

// Matches three digit groups joined by dots, slashes or dashes, optionally followed by anything
// after whitespace.
bool LooksDate(const std::string& s) {
    static const std::regex kDate(R"(\s*[0-9]{1,4}[./-][0-9]{1,2}[./-][0-9]{1,4}(\s.*)?)");
    return std::regex_match(s, kDate);
}

// What a spreadsheet does to a cell it took for a number or a date: the reason, or empty.
std::string Altered(const std::string& cell, const std::string& held) {
    // Text equal to the held value was not altered.
    if (cell == held) return {};
    // A held "0070" that came back as "70" lost its leading zeros; an all-zero held text is
    // compared with "0".
    if (AllDigits(held) && held[0] == '0') {
        const auto first = held.find_first_not_of('0');
        const std::string stripped = first == std::string::npos ? "0" : held.substr(first);
        if (cell == stripped) return "«" + cell + "» вместо «" + held + "»: пропали ведущие нули" + kAsText;
    }
    // Each shape is blamed only when the held text did not already have it, so a genuine value of
    // that form is still accepted.
    if (LooksExponent(cell) && !LooksExponent(held)) return "«" + cell + "»: число в экспоненциальной записи" + kAsText;
    if (LooksDate(cell) && !LooksDate(held)) return "«" + cell + "» похоже на дату" + kAsText;
    return {};
}

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") + 1 - first);
}

bool WholeNumber(const std::string& text, std::int64_t& out, std::string& error) {
    const std::string t = Trimmed(text);
    // A leading plus is skipped when something follows it, because from_chars does not accept one:
    // "+5" reads as 5, while "+" alone fails.
    const char* begin = t.data() + (t.size() > 1 && t[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), out);
    if (ec == std::errc() && end == t.data() + t.size() && !t.empty()) return true;
    // The reason is chosen in order: empty cell, exponent form, value out of range, otherwise not
    // a whole number.
    if (t.empty()) error = "пустая ячейка: нужно целое число";
    else if (LooksExponent(t)) error = "«" + t + "»: число в экспоненциальной записи" + kAsText;
    else if (ec == std::errc::result_out_of_range) error = "«" + t + "»: слишком большое число";
    else error = "«" + t + "» не целое число";
    return false;
}

// A cell as the JSON value of the field's type; false with the reason.
bool CellValue(const std::string& cell, TFieldType type, TJson& out, std::string& error) {
    switch (type) {
        case TFieldType::Text:
        case TFieldType::TextList:
            out = cell;
            return true;
        case TFieldType::Number: {
            std::int64_t n = 0;
            if (!WholeNumber(cell, n, error)) return false;
            out = n;
            return true;
        }
        case TFieldType::Decimal: {
            // A comma or a dot may separate decimals ("20,5" becomes 20.5); an exponent or a bare
            // leading point fails the pattern.
            std::string t = Trimmed(cell);
            std::replace(t.begin(), t.end(), ',', '.');
            static const std::regex kDecimal(R"([+-]?[0-9]+(\.[0-9]+)?)");
            if (!std::regex_match(t, kDecimal)) {
                error = t.empty() ? "пустая ячейка: нужно число" : "«" + Trimmed(cell) + "» не число";
                return false;
            }
            out = std::strtod(t.c_str(), nullptr);
            return true;
        }
        case TFieldType::NumberList: {
            // Numbers are separated by spaces or tabs, and a blank cell gives an empty array; one
            // bad item fails the whole cell with a prefixed reason.
            out = TJson::array();
            std::size_t at = 0;
            while ((at = cell.find_first_not_of(" \t", at)) != std::string::npos) {
                const auto end = cell.find_first_of(" \t", at);
                std::int64_t n = 0;
                if (!WholeNumber(cell.substr(at, end - at), n, error)) {
                    error = "список номеров через пробел: " + error;
                    return false;
                }
                out.push_back(n);
                at = end;
            }
            return true;
        }
    }
    // Reached only for a type outside the listed enumerators.
    return false;
}

std::string StemOf(const std::string& path) {
    // Drops the folder and the last extension: "dir/lines.csv" becomes "lines". With no slash,
    // npos + 1 gives 0, and a name like ".csv" stays whole.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// The column a header cell names, for a list of records or a table of one row.
std::optional<TColumn> ColumnNamed(const TLayout& l, const std::string& name) {
    for (const TColumn& c : l.columns)
        if (c.name == name) return c;
    // Any text of a list of texts, beyond the longest list exported too: set judges it.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    // For a list of texts, a suffix of one to three digits, at least 1, names an element even
    // beyond the exported columns: "Numbers.5" gives element 4.
    const int field = l.fields->FieldIndex(name.substr(0, dot));
    std::int64_t n = 0;
    std::string ignored;
    if (field < 0 || l.fields->Fields()[static_cast<std::size_t>(field)].Type != TFieldType::TextList ||
        !AllDigits(name.substr(dot + 1)) || name.size() - dot > 4 || !WholeNumber(name.substr(dot + 1), n, ignored) || n < 1)
        return std::nullopt;
    return TColumn{name, field, static_cast<int>(n - 1)};
}

std::vector<std::string> ParameterHeader(const TLayout& l) {
    // Parameter header: "Parameter", "Value", then each companion group such as "Step".
    std::vector<std::string> header{"Parameter", "Value"};
    header.insert(header.end(), l.groups.begin(), l.groups.end());
    return header;
}

// Every column name a table's file may hold, for naming the table by its header.
bool HeaderFits(const TLayout& l, const std::vector<std::string>& header) {
    // A parameter layout accepts only those fixed names; other layouts accept exported columns or
    // any list element ColumnNamed takes. An empty header fits every table.
    const std::vector<std::string> params = ParameterHeader(l);
    return std::all_of(header.begin(), header.end(), [&](const std::string& h) {
        return l.parameters ? std::find(params.begin(), params.end(), h) != params.end() : ColumnNamed(l, h).has_value();
    });
}

// Reads the files one by one into out_, keeping the current file's name and layout. A fault is
// added to out_.errors and reading goes on wherever the row can still be judged.
class TFileReader {
public:
    TFileReader(const TMainClass& e, const TDataStream& d, TCsvCells& out) : e_(e), d_(d), c_(EditContextOf(e)), out_(out) {}

    void Read(const TCsvInput& file, const TSelection& held) {
        name_ = file.name;
        TCsvText text;
        std::string error;
        // A failure in ReadCsv is reported with the file name only, without row or column.
        if (!ReadCsv(file.bytes, text, error)) return Error(0, 0, error);
        std::vector<std::string> header;
        for (const std::string& h : text.Rows[0].Cells) header.push_back(Trimmed(h));
        while (header.size() > 1 && header.back().empty()) header.pop_back();

        // A table index from the caller wins when it names a CSV table; otherwise the stem or the
        // header decides.
        const std::optional<TTableIndex> table =
            file.table >= 0 && file.table < kTableCount && CsvTable(static_cast<TTableIndex>(file.table))
                ? std::optional(static_cast<TTableIndex>(file.table))
                : TableOf(StemOf(file.name), header);
        // TableOf has already reported why no table was chosen.
        if (!table) return;
        if (!held[*table]) return Error(1, 1, "в конфигурации нет таблицы " + std::string(CliTable(*table).name));
        // A second file for the same table is refused, so each table's assignments come from one
        // file.
        if (out_.tables[*table]) return Error(1, 1, "таблица " + std::string(CliTable(*table).name) + " уже задана другим файлом");
        out_.tables[*table] = true;
        layout_ = LayoutOf(e_, d_, *table);
        layout_.parameters ? ReadParameters(text, header) : ReadRecords(text, header);
    }

private:
    void Error(int row, int column, const std::string& message) {
        std::string where = name_;
        if (row > 0) where += ":" + std::to_string(row) + ":" + std::to_string(column);
        out_.errors.push_back(where + ": " + message);
    }

    // The stem is tried first ("lines.csv" names lines); failing that, the header must fit exactly
    // one table.
    std::optional<TTableIndex> TableOf(const std::string& stem, const std::vector<std::string>& header) {
        for (const TCliTable& t : kCliTables)
            if (stem == t.name && CsvTable(t.index)) return t.index;
        std::vector<TTableIndex> fitting;
        for (const TCliTable& t : kCliTables)
            if (CsvTable(t.index) && HeaderFits(LayoutOf(e_, d_, t.index), header)) fitting.push_back(t.index);
        if (fitting.size() == 1) return fitting[0];
        Error(1, 1, fitting.empty() ? "столбцы не подходят ни к одной таблице; назовите файл по таблице: lines.csv, commonbook.csv…"
                                    : "столбцы подходят к нескольким таблицам; назовите файл по таблице: lines.csv, commonbook.csv…");
        return std::nullopt;
    }

    // The header's columns; false (each fault named) when one is unknown or given twice.
    bool Columns(const std::vector<std::string>& header, std::vector<std::optional<TColumn>>& out) {
        bool ok = true;
        std::set<std::string> seen;
        for (std::size_t k = 0; k < header.size(); ++k) {
            const int col = static_cast<int>(k) + 1;
            std::optional<TColumn> column = ColumnNamed(layout_, header[k]);
            if (!column) {
                Error(1, col, header[k].empty() ? "столбец без названия" : "неизвестный столбец «" + header[k] + "»");
                ok = false;
            } else if (!seen.insert(header[k]).second) {
                Error(1, col, "столбец «" + header[k] + "» задан дважды");
                ok = false;
            }
            out.push_back(column);
        }
        return ok;
    }

    void ReadRecords(const TCsvText& text, const std::vector<std::string>& header) {
        std::vector<std::optional<TColumn>> columns;
        if (!Columns(header, columns)) return;
        // In a list of records the first declared field is the key column; a one-record table has
        // no key, and every row targets its single record.
        const bool one = layout_.fields->OneRecord();
        const std::string keyName = one ? std::string() : layout_.fields->Fields()[0].Name;
        const auto keyAt = std::find(header.begin(), header.end(), keyName);
        if (!one && keyAt == header.end()) return Error(1, 1, "нет столбца «" + keyName + "»");

        // The records by their key as the file writes it.
        std::map<std::string, int> records;
        // Keys are rendered with CellOf of field 0, the same way export writes them, so a key such
        // as "0070" is found by that same text.
        for (int number : layout_.fields->Numbers(c_, d_))
            records[one ? std::string() : CellOf(layout_.fields->Values(c_, d_, number)[0], -1)] = number;
        std::map<int, int> rowOfRecord;
        for (std::size_t r = 1; r < text.Rows.size(); ++r) {
            const TCsvRow& row = text.Rows[r];
            const std::size_t keyColumn = static_cast<std::size_t>(keyAt - header.begin());
            const std::string key = one ? std::string() : Trimmed(keyColumn < row.Cells.size() ? row.Cells[keyColumn] : "");
            const auto found = records.find(key);
            if (found == records.end()) {
                std::string why = "нет записи «" + key + "»";
                // An unknown key that looks like a spreadsheet alteration of a held key gets that
                // reason instead; the last such held key decides.
                for (const auto& [held, number] : records)
                    if (!Altered(key, held).empty()) why = Altered(key, held);
                Error(row.Line, static_cast<int>(keyColumn) + 1, why);
                continue;
            }
            // A record given by two rows is reported at the second row, which names the first.
            if (const auto [at, fresh] = rowOfRecord.emplace(found->second, row.Line); !fresh) {
                Error(row.Line, one ? 1 : static_cast<int>(keyColumn) + 1,
                      (one ? std::string("запись") : "запись «" + key + "»") + " уже задана в строке " + std::to_string(at->second));
                continue;
            }
            std::vector<std::pair<TColumn, std::size_t>> cells;  // column, index in the row
            for (std::size_t k = 0; k < columns.size(); ++k)
                if (k < row.Cells.size() && (one || columns[k]->field != 0)) cells.emplace_back(*columns[k], k);
            ExtraCells(row, header.size());
            Take(row, found->second, key, cells);
        }
    }

    void ReadParameters(const TCsvText& text, const std::vector<std::string>& header) {
        const std::vector<std::string> known = ParameterHeader(layout_);
        bool ok = true;
        // Each name must be a known column and must not appear earlier; a repeat is reported at
        // its second column as unknown.
        for (std::size_t k = 0; k < header.size(); ++k) {
            if (std::find(known.begin(), known.end(), header[k]) != known.end() &&
                std::find(header.begin(), header.begin() + static_cast<long>(k), header[k]) == header.begin() + static_cast<long>(k))
                continue;
            Error(1, static_cast<int>(k) + 1, "неизвестный столбец «" + header[k] + "»");
            ok = false;
        }
        const auto keyAt = std::find(header.begin(), header.end(), "Parameter");
        if (ok && keyAt == header.end()) return Error(1, 1, "нет столбца «Parameter»");
        if (!ok) return;
        const std::size_t keyColumn = static_cast<std::size_t>(keyAt - header.begin());
        std::map<std::string, int> rowOf;
        for (std::size_t r = 1; r < text.Rows.size(); ++r) {
            const TCsvRow& row = text.Rows[r];
            const std::string parameter = Trimmed(keyColumn < row.Cells.size() ? row.Cells[keyColumn] : "");
            const int field = layout_.fields->FieldIndex(parameter);
            if (field < 0 || std::find(layout_.plain.begin(), layout_.plain.end(), field) == layout_.plain.end()) {
                Error(row.Line, static_cast<int>(keyColumn) + 1, "нет параметра «" + parameter + "»");
                continue;
            }
            if (const auto [at, fresh] = rowOf.emplace(parameter, row.Line); !fresh) {
                Error(row.Line, static_cast<int>(keyColumn) + 1,
                      "параметр «" + parameter + "» уже задан в строке " + std::to_string(at->second));
                continue;
            }
            std::vector<std::pair<TColumn, std::size_t>> cells;
            for (std::size_t k = 0; k < header.size() && k < row.Cells.size(); ++k) {
                if (k == keyColumn) continue;
                // "Value" maps to the parameter itself, and group "Step" with parameter "T10" maps
                // to "Step.T10"; a pair the table lacks is skipped without a message.
                const std::string name = header[k] == "Value" ? parameter : header[k] + "." + parameter;
                const int f = layout_.fields->FieldIndex(name);
                if (f >= 0) cells.emplace_back(TColumn{name, f}, k);
            }
            ExtraCells(row, header.size());
            // A parameter table's single record is number 0, and its assignment paths are bare
            // field names.
            Take(row, 0, {}, cells);
        }
    }

    // Cells beyond the header's width must be blank.
    void ExtraCells(const TCsvRow& row, std::size_t width) {
        for (std::size_t k = width; k < row.Cells.size(); ++k)
            if (!Trimmed(row.Cells[k]).empty()) Error(row.Line, static_cast<int>(k) + 1, "ячейка вне столбцов");
    }

    // The cells of one row that differ from the record, as assignments in the order the
    // table declares its fields.
    void Take(const TCsvRow& row, int number, const std::string& key, std::vector<std::pair<TColumn, std::size_t>> cells) {
        // Sorts into declaration order and list position; the sort is stable, so cells at the same
        // position keep their row order.
        std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
            return std::pair(a.first.field, a.first.element) < std::pair(b.first.field, b.first.element);
        });
        const auto values = layout_.fields->Values(c_, d_, number);
        const auto& info = layout_.fields->Fields();
        for (const auto& [column, at] : cells) {
            const std::string& cell = row.Cells[at];
            const int col = static_cast<int>(at) + 1;
            const TFieldInfo& field = info[static_cast<std::size_t>(column.field)];
            const std::optional<TFieldValue>& value = values[static_cast<std::size_t>(column.field)];
            // A missing value is compared as empty text, so an empty cell over a missing value is
            // no change.
            const std::string held = CellOf(value ? value : std::optional<TFieldValue>(std::string()), column.element);
            if (cell == held) continue;
            const bool text = field.Type == TFieldType::Text || field.Type == TFieldType::TextList;
            if (text) {
                // Only text fields are checked for spreadsheet alteration; other types are parsed,
                // and their parse errors are reported.
                if (const std::string why = Altered(cell, held); !why.empty()) {
                    Error(row.Line, col, why);
                    continue;
                }
            }
            TJson json;
            std::string error;
            if (!CellValue(cell, field.Type, json, error)) {
                Error(row.Line, col, column.name + ": " + error);
                continue;
            }
            // The same value written otherwise ("20" for "20,0", " 5" for "5") is no change.
            TJson current;
            // Example: a decimal held as "20,0" and a cell of "20" both parse to 20.0, so no
            // assignment is made.
            if (!text && value && CellValue(held, field.Type, current, error) && current == json) continue;
            TAssignment a;
            a.source = name_ + ":" + std::to_string(row.Line) + ":" + std::to_string(col);
            a.table = layout_.table->name;
            // The path is "key.column" for records, as in "205.DirectCall", and the bare column
            // name for one-record tables.
            a.path = (key.empty() ? std::string() : key + ".") + column.name;
            a.json = std::move(json);
            out_.assignments.push_back(std::move(a));
        }
    }

    const TMainClass& e_;
    const TDataStream& d_;
    const TEditContext c_;
    TCsvCells& out_;
    std::string name_;
    TLayout layout_;
};

}  // namespace

// A table can go to and from CSV exactly when it has declared fields.
bool CsvTable(TTableIndex table) { return FieldsOf(table) != nullptr; }

std::string ExportCsv(const TMainClass& e, const TDataStream& d, TTableIndex table) {
    const TLayout l = LayoutOf(e, d, table);
    const TEditContext c = EditContextOf(e);
    // Output starts with the UTF-8 byte order mark; a parameter table gets one row per plain
    // field, with an empty cell for a missing companion.
    std::string out(kUtf8Bom);
    if (l.parameters) {
        out += CsvLine(ParameterHeader(l));
        const auto values = l.fields->Values(c, d, 0);
        for (int field : l.plain) {
            const std::string& name = l.fields->Fields()[static_cast<std::size_t>(field)].Name;
            std::vector<std::string> row{name, CellOf(values[static_cast<std::size_t>(field)], -1)};
            for (const std::string& g : l.groups) {
                const int companion = l.fields->FieldIndex(g + "." + name);
                row.push_back(companion < 0 ? std::string() : CellOf(values[static_cast<std::size_t>(companion)], -1));
            }
            out += CsvLine(row);
        }
        return out;
    }
    std::vector<std::string> header;
    for (const TColumn& col : l.columns) header.push_back(col.name);
    out += CsvLine(header);
    // A record no window reaches (a line number whose port is a trunk) could only come back
    // unchanged: it is left out.
    for (int number : l.fields->Numbers(c, d)) {
        if (!l.fields->Reachable(c, d, number)) continue;
        const auto values = l.fields->Values(c, d, number);
        std::vector<std::string> row;
        for (const TColumn& col : l.columns) row.push_back(CellOf(values[static_cast<std::size_t>(col.field)], col.element));
        out += CsvLine(row);
    }
    return out;
}

// For each selected CSV table, lists the text columns to keep as text. A column is skipped when it
// is not Text, has OmitEmpty set, or is not editable (the key, field 0, is always kept).
std::vector<std::string> TextColumns(const TMainClass& e, const TDataStream& d, const TSelection& tables) {
    // Every text a window edits, or a record is known by, that is no name or comment:
    // numbers, codes and times.
    std::vector<std::string> out;
    for (const TCliTable& t : kCliTables) {
        if (!tables[t.index] || !CsvTable(t.index)) continue;
        const TLayout l = LayoutOf(e, d, t.index);
        std::string names;
        for (const TColumn& col : l.columns) {
            const TFieldInfo& f = l.fields->Fields()[static_cast<std::size_t>(col.field)];
            if (f.Type != TFieldType::Text || f.OmitEmpty || (!f.Editable && col.field != 0)) continue;
            // A family of columns ("Numbers.070" …) once.
            const auto dot = col.name.find('.');
            const std::string name = dot == std::string::npos ? col.name : col.name.substr(0, dot) + ".*";
            // Names are joined into one comma list, each once, so dotted columns of the same
            // family appear once as "Numbers.*".
            if (names.find(name) == std::string::npos) names += (names.empty() ? "" : ", ") + name;
        }
        if (!names.empty()) out.push_back(std::string(t.name) + ": " + names);
    }
    return out;
}

TCsvCells CsvAssignments(const TMainClass& e, const TDataStream& d, const TSelection& held,
                         const std::vector<TCsvInput>& files) {
    TCsvCells out;
    // One reader handles every file, so the check that a table is given only once covers them all.
    TFileReader reader(e, d, out);
    for (const TCsvInput& f : files) reader.Read(f, held);
    return out;
}

TCsvPreview PreviewCsv(const TMainClass& e, const TDataStream& d, const TSelection& held,
                       const std::vector<TCsvInput>& files) {
    TCsvPreview out;
    TCsvCells cells = CsvAssignments(e, d, held, files);
    out.errors = std::move(cells.errors);
    out.tables = cells.tables;
    // Faults in the CSV stop the preview before any trial.
    if (!out.errors.empty()) return out;

    // Each attempt on a copy of the model's tables, with its names in memory only.
    const TRWFileStatus status{};
    std::unique_ptr<TScratchEngine> scratch;
    // The assignments run on copies held in scratch; the model itself is not changed.
    const TEveryRefusal applied = TryOnCopies(e, d, held, cells.assignments, scratch);
    out.errors = applied.errors;
    if (!out.errors.empty()) return out;
    // Name changes go into the scratch copy's names list, in memory, so the second dump shows
    // them.
    for (const TNameChange& n : applied.names) scratch->Data().NamesList->StoreName(n.File, n.Index, n.Name);
    // Lists each field the assignments would change, comparing dumps of only the tables the files
    // named.
    out.changes = DiffConfigurations(DumpConfiguration(e, d, status, out.tables),
                                     DumpConfiguration(scratch->Engine(), scratch->Data(), status, out.tables));
    out.assignments = std::move(cells.assignments);
    return out;
}

// Returns empty on full success. A refused batch returns its one message, and failed name stores
// add a single message however many of them fail.
std::vector<std::string> ApplyPreview(TMainClass& e, TDataStream& d, const TSelection& held, const TCsvPreview& preview) {
    const TRWFileStatus status{};
    const TSetOutcome r = ApplyAssignments(e, d, status, held, preview.assignments);
    if (r.code != TSetOutcome::Accepted) return {r.message};
    std::vector<std::string> out;
    for (const TNameChange& n : r.names)
        if (d.NamesList->StoreName(n.File, n.Index, n.Name) != 0 && out.empty())
            out.push_back("Имена не записаны в " + d.NamesList->BaseFolder() + ": нет доступа к файлам имён.");
    return out;
}

}  // namespace stanset::cli
