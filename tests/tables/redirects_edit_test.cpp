// The rules of the redirect editor, which the window and stanset-cli set share: each
// model's matrix, the texts a cell takes, and an OK that keeps the cells left alone.
#include <gtest/gtest.h>

#include "engine/fields.h"
#include "link/codecs.h"
#include "support/sample_config.h"
#include "tables/features/redirects_edit.h"

namespace stanset {
namespace {

using testing::SampleConfig;

// Returns the first port of the kind, or 0 when none; callers treat 0 as "absent".
int PortOfKind(const TDataStream& d, std::uint16_t kind) {
    for (const TPortPtr& p : d.Ports)
        if (p && p->Kind == kind) return p->Number;
    return 0;
}

// The first n lines that can be redirected.
std::vector<int> Editable(const TDataStream& d, std::size_t n) {
    // A non-negative State marks an entry that can be redirected. Scanning stops at n matches or
    // at the end of the table.
    std::vector<int> out;
    for (int i = 0; i < d.RedirectCount && out.size() < n; ++i)
        if (d.Redirects[static_cast<std::size_t>(i)].State >= 0) out.push_back(i);
    return out;
}

// Returns the first entry whose editability matches, or -1 when there is none.
int FirstEntry(const TDataStream& d, bool editable) {
    for (int i = 0; i < d.RedirectCount; ++i)
        if ((d.Redirects[static_cast<std::size_t>(i)].State >= 0) == editable) return i;
    return -1;
}

// Row headers all start at 200. KVT700-1 steps by its 10 columns, so row 14 is 200 + 14 × 10 =
// 340.
TEST(RedirectRules, TheMatrixIsChosenByTheWholeModelName) {
    struct Case {
        const char* model;
        int rows, columns, lastHeader;
    };
    for (const Case& c : {Case{"KVT700-1", 15, 10, 340}, Case{"KVT250", 12, 10, 310}, Case{"RD32", 10, 8, 290},
                          Case{"RD16", 6, 8, 250}}) {
        const TRedirectGrid g = RedirectGridOf(c.model);
        EXPECT_EQ(g.Rows, c.rows) << c.model;
        EXPECT_EQ(g.Columns, c.columns) << c.model;
        EXPECT_EQ(g.RowHeader(0), 200) << c.model;
        EXPECT_EQ(g.RowHeader(g.Rows - 1), c.lastHeader) << c.model;
    }
    // Only exact names match: a prefix, a suffix, empty text or other letter case gives an empty
    // grid.
    for (const char* other : {"KVT700", "RD32-2", "", "kvt250"}) EXPECT_EQ(RedirectGridOf(other).Cells(), 0) << other;
    // On RD32 line 210 is the ninth data cell, its row's first: header 210, column 0.
    const TRedirectGrid rd32 = RedirectGridOf("RD32");
    EXPECT_EQ(LineIndexToNumber("RD32", 8), 210);
    // Index 8 with 8 columns is row 1, column 0, and row 1's header is 210, matching the line
    // number.
    EXPECT_EQ(rd32.RowHeader(8 / rd32.Columns) + 8 % rd32.Columns, 210);
}

TEST(RedirectRules, TextsACellTakes) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    const TDataStream& d = *s.data;
    const int line = PortOfKind(d, kPortLine);
    const int trunk = PortOfKind(d, kPortTrunk);
    const std::string digits = std::to_string(line);
    const TPortPtr* port = FindPort(*s.data, line);
    ASSERT_TRUE(port);
    // The shown form is the line number followed by its program number in brackets, and the check
    // accepts that form back.
    const std::string shown = digits + "(" + (*port)->Line.ProgramNumber + ")";

    struct Case {
        std::string text;
        int number;      // 0: refused
        bool message;    // refused with "Введен неправильный номер."
    };
    // Extra digits after a valid number, or the bracketed form, still give the line. Short
    // numbers, a trunk and non-digit text are refused with a message. An empty cell is refused
    // with no message.
    for (const Case& c : {Case{digits, line, false}, Case{digits + "77", line, false}, Case{shown, line, false},
                          Case{"2", 0, true}, Case{digits.substr(0, 2), 0, true}, Case{std::to_string(trunk), 0, true},
                          Case{"99x", 0, true}, Case{"", 0, false}}) {
        const TRedirectText r = CheckRedirectText(d, c.text);
        EXPECT_EQ(r.Number, c.number) << c.text;
        EXPECT_EQ(r.Refused.has_value(), c.number == 0) << c.text;
        if (r.Refused) {
            EXPECT_EQ(r.Refused->Message, c.message ? "Введен неправильный номер." : "") << c.text;
            if (c.message) {
                EXPECT_EQ(r.Refused->Caption, "Ошибка");
            }
        }
    }
    EXPECT_EQ(RedirectShownText(d, line), shown);
    if (const int sta = PortOfKind(d, kPortSTA)) {
        EXPECT_EQ(CheckRedirectText(d, std::to_string(sta)).Number, sta);
    }

    // An entry with negative State shows dashes and warns when opened, and so does any index past
    // the model's entries.
    const int closed = FirstEntry(d, false);
    ASSERT_GE(closed, 0);
    EXPECT_EQ(RedirectCellText(d, closed), "-----");
    const TCheck warning = RedirectCellOpens(d, closed);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->Message, "Порт недоступен для данной операции");
    EXPECT_EQ(warning->Caption, "Предупреждение");
    // Cells behind the model's lines have nothing to edit either.
    EXPECT_EQ(RedirectCellText(d, d.RedirectCount), "-----");
}

TEST(RedirectRules, OkStoresEditedCellsAndKeepsTheRest) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;
    const auto lines = Editable(d, 4);
    ASSERT_EQ(lines.size(), 4u);
    const int to = lines[2];
    const int target = LineIndexToNumber(e.Identity.Model, to);
    // A target no port carries, from a file: shown as it is and kept.
    d.Redirects[static_cast<std::size_t>(lines[1])].Target = 999;
    EXPECT_EQ(RedirectCellText(d, lines[1]), "999");
    d.Redirects[static_cast<std::size_t>(lines[3])].Target = target;
    const auto held = d.Redirects;

    std::vector<std::optional<std::string>> edited(static_cast<std::size_t>(d.RedirectCount));
    edited[static_cast<std::size_t>(lines[0])] = std::to_string(target) + "(x)";
    // A refused text clears the redirect to 0 instead of keeping the earlier target.
    edited[static_cast<std::size_t>(lines[3])] = "2";  // refused text: not redirected
    StoreRedirectCells(e, d, edited);
    EXPECT_EQ(d.Redirects[static_cast<std::size_t>(lines[0])].Target, target);
    EXPECT_EQ(d.Redirects[static_cast<std::size_t>(lines[1])].Target, 999);
    EXPECT_EQ(d.Redirects[static_cast<std::size_t>(lines[3])].Target, 0);
    for (int i = lines[3] + 1; i < d.RedirectCount; ++i)
        EXPECT_EQ(d.Redirects[static_cast<std::size_t>(i)].Target, held[static_cast<std::size_t>(i)].Target) << i;
    EXPECT_TRUE(e.Changed[kTabRedirects]);
    // The block holds the target's entry index, and an entry that is not redirected holds its own
    // index.
    EXPECT_EQ(e.Redirects.Block(0)[static_cast<std::size_t>(lines[0])], to);
    EXPECT_EQ(e.Redirects.Block(0)[static_cast<std::size_t>(lines[3])], lines[3]);
}

TEST(RedirectRules, FieldsOfAScript) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;
    const TTableFields* fields = FieldsOf(kTabRedirects);
    ASSERT_TRUE(fields);
    const int target = fields->FieldIndex("Target");
    const auto lines = Editable(d, 2);
    const int a = lines[0];
    const int number = LineIndexToNumber(e.Identity.Model, a);
    const int to = LineIndexToNumber(e.Identity.Model, lines[1]);
    std::vector<TNameChange> names;
    // An empty result means the field was applied; the target is stored in the data and the block
    // alike.
    ASSERT_FALSE(fields->Apply(e, d, number, {{target, std::int64_t{to}}}, names));
    EXPECT_EQ(d.Redirects[static_cast<std::size_t>(a)].Target, to);
    EXPECT_EQ(e.Redirects.Block(0)[static_cast<std::size_t>(a)], lines[1]);

    const auto wrong = fields->Apply(e, d, number, {{target, std::int64_t{2}}}, names);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->Message, "Введен неправильный номер.");
    const int closed = FirstEntry(d, false);
    // The closed line only warns, and the earlier redirect stays as it was.
    const auto warning = fields->Apply(e, d, LineIndexToNumber(e.Identity.Model, closed), {{target, std::int64_t{to}}}, names);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->Message, "Порт недоступен для данной операции");
    EXPECT_EQ(d.Redirects[static_cast<std::size_t>(a)].Target, to);
}

}  // namespace
}  // namespace stanset
