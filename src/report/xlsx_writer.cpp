// The report's sheets into an .xlsx file with libxlsxwriter.
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include "report/config_report.h"

namespace stanset::report {

namespace {

namespace fs = std::filesystem;

// Edge weights of one cell: 0 none, 1 thin, 2 medium.
struct TEdges {
    std::uint8_t top = 0, bottom = 0, left = 0, right = 0;
};

struct TFormatKey {
    bool text;
    TEdges e;
    friend bool operator<(const TFormatKey& a, const TFormatKey& b) {
        return std::tie(a.text, a.e.top, a.e.bottom, a.e.left, a.e.right) <
               std::tie(b.text, b.e.top, b.e.bottom, b.e.left, b.e.right);
    }
};

std::uint8_t Border(std::uint8_t weight) {
    return weight == 2 ? LXW_BORDER_MEDIUM : weight == 1 ? LXW_BORDER_THIN : LXW_BORDER_NONE;
}

// libxlsxwriter draws no range borders: every framed cell gets one format that joins its
// number format with its four edges, one format per combination.
class TFormats {
public:
    explicit TFormats(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* Get(bool text, const TEdges& e) {
        const TFormatKey key{text, e};
        if (auto it = formats_.find(key); it != formats_.end()) return it->second;
        lxw_format* f = workbook_add_format(wb_);
        if (!f) return nullptr;
        if (text) format_set_num_format_index(f, 49);  // the built-in text format "@"
        format_set_top(f, Border(e.top));
        format_set_bottom(f, Border(e.bottom));
        format_set_left(f, Border(e.left));
        format_set_right(f, Border(e.right));
        formats_[key] = f;
        return f;
    }

private:
    lxw_workbook* wb_;
    std::map<TFormatKey, lxw_format*> formats_;
};

std::map<std::pair<int, int>, TEdges> EdgesOf(const TSheet& s) {
    std::map<std::pair<int, int>, TEdges> edges;
    const auto raise = [](std::uint8_t& at, std::uint8_t w) { at = std::max(at, w); };
    for (const TFrame& f : s.Frames) {
        for (int r = f.R1; r <= f.R2; ++r) {
            for (int c = f.C1; c <= f.C2; ++c) {
                TEdges& e = edges[{r, c}];
                raise(e.top, r == f.R1 ? 2 : 1);
                raise(e.bottom, r == f.R2 ? 2 : 1);
                raise(e.left, c == f.C1 ? 2 : 1);
                raise(e.right, c == f.C2 ? 2 : 1);
            }
        }
    }
    return edges;
}

// XML 1.0 holds no control characters; a names file may. Cells are limited in length.
std::string CellText(const std::string& text) {
    constexpr std::size_t kMaxBytes = 32767;
    std::string out = text.substr(0, kMaxBytes);
    if (text.size() > kMaxBytes) {  // never end inside a character
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
    }
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') c = '?';
    return out;
}

// A cell that cannot be written is skipped, as a failed cell of the report always was; only
// the sheet's own failures count.
bool WriteSheet(lxw_worksheet* ws, const TSheet& s, TFormats& formats) {
    bool ok = true;
    const auto check = [&ok](lxw_error e) { ok = ok && e == LXW_NO_ERROR; };

    // One <col> per run of equal widths, so that no two ranges overlap.
    for (auto it = s.Widths.begin(); it != s.Widths.end();) {
        auto last = it;
        for (auto next = std::next(it); next != s.Widths.end() && next->first == last->first + 1 &&
                                         next->second == it->second;
             ++next)
            last = next;
        check(worksheet_set_column(ws, static_cast<lxw_col_t>(it->first), static_cast<lxw_col_t>(last->first),
                                   it->second, nullptr));
        it = std::next(last);
    }
    for (const auto& [row, height] : s.Heights) check(worksheet_set_row(ws, static_cast<lxw_row_t>(row), height, nullptr));

    const auto edges = EdgesOf(s);
    for (const auto& [at, cell] : s.Cells) {
        const auto e = edges.find(at);
        lxw_format* f = e != edges.end() ? formats.Get(cell.AsText, e->second)
                        : cell.AsText    ? formats.Get(true, {})
                                         : nullptr;
        const auto row = static_cast<lxw_row_t>(at.first);
        const auto col = static_cast<lxw_col_t>(at.second);
        if (!cell.Text.empty()) worksheet_write_string(ws, row, col, CellText(cell.Text).c_str(), f);
        else if (f) worksheet_write_blank(ws, row, col, f);
    }
    // Framed cells nobody wrote still carry their edges.
    for (const auto& [at, edge] : edges) {
        if (s.Cells.count(at)) continue;
        worksheet_write_blank(ws, static_cast<lxw_row_t>(at.first), static_cast<lxw_col_t>(at.second),
                              formats.Get(false, edge));
    }
    return ok;
}

}  // namespace

bool WriteWorkbook(const TReport& report, const std::string& path, std::string& error) {
    const std::string failed = "Не удалось записать отчет в файл " + path;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = failed + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the report is as readable as any file the user saves.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);

    // The library's own scratch files go beside the report, not to a full /tmp.
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    const std::string scratch = folder.string();
    options.tmpdir = const_cast<char*>(scratch.c_str());
    lxw_workbook* wb = workbook_new_opt(temp.c_str(), &options);
    bool ok = wb != nullptr;
    if (wb) {
        TFormats formats(wb);
        for (int k = 0; k < kSheets && ok; ++k) {
            if (report.LeftOut[static_cast<std::size_t>(k)]) continue;
            lxw_worksheet* ws = workbook_add_worksheet(wb, kSheetNames[static_cast<std::size_t>(k)]);
            ok = ws && WriteSheet(ws, report.Sheets[static_cast<std::size_t>(k)], formats);
        }
        const lxw_error closed = workbook_close(wb);
        if (ok && closed != LXW_NO_ERROR) {
            error = failed + ": " + lxw_strerror(closed);
            ok = false;
        }
    }
    if (ok) {
        std::error_code ec;
        fs::rename(temp, target, ec);
        if (ec) {
            error = failed + ": " + ec.message();
            ok = false;
        }
    } else if (error.empty()) {
        error = failed;
    }
    if (!ok) {
        std::error_code ec;
        fs::remove(temp, ec);
    }
    return ok;
}

}  // namespace stanset::report
