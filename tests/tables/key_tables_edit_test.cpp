// The rules of the system-phone key editor, which the window and stanset-cli set share:
// the key texts each model takes, the console binding and the record length it gives, and
// the index guard on the tables an edit can reach.
#include <gtest/gtest.h>

#include "link/codecs.h"
#include "support/sample_config.h"
#include "tables/features/key_tables_edit.h"

namespace stanset {
namespace {

using testing::SampleConfig;

// Each case stores one text into key 5 of the first table by the path the editors use. Accepted
// says whether the store went through, notice whether a warning came back as well. For example,
// "SL12" is taken on RD32 but refused on KVT700-1, and "20" on RD32 is refused with a notice.
TEST(KeyRules, TextsEachModelTakes) {
    struct Case {
        const char* model;
        const char* text;
        bool accepted, notice;
    };
    for (const Case& c : {Case{"KVT700-1", "201", true, false}, Case{"KVT700-1", "SL202", true, false},
                          Case{"KVT700-1", "Conf1", true, false}, Case{"KVT700-1", "SL12", false, false},
                          Case{"KVT700-1", "546", true, false}, Case{"KVT700-1", "2011", false, false},
                          Case{"KVT700-1", " 0 61", true, false}, Case{"KVT700-1", " 2 05", true, false},
                          Case{"KVT700-1", "", true, false},
                          Case{"RD32", "SL12", true, false}, Case{"RD32", "SL15", false, false},
                          Case{"RD32", "Conf1", false, false}, Case{"RD32", "301", false, false},
                          Case{"RD32", "20", false, true}, Case{"RD32", "2011", false, true},
                          Case{"RD16", "542", true, false}, Case{"RD16", "543", false, false}}) {
        // Every case loads the same firmware, so the outcome depends only on the model and the
        // text.
        SampleConfig s({c.model, "24,7"});
        ASSERT_TRUE(s.loaded);
        TMainClass& e = *s.engine;
        // With no shown tables, table 0 would be out of reach and the store would be refused for
        // that reason instead of for the text.
        ASSERT_GT(KeyTablesShown(e), 0);
        // Read before the store, so that a refusal can be shown to leave key 5 unchanged.
        const std::string before = s.data->STAButtons[0].KeyText[5];
        const TKeyStore r = StoreKeyText(e, *s.data, 0, 5, c.text);
        // Refused holds a value exactly when the store was turned down, so its absence is compared
        // with accepted.
        EXPECT_EQ(!r.Refused, c.accepted) << c.model << " " << c.text;
        EXPECT_EQ(r.Notice.has_value(), c.notice) << c.model << " " << c.text;
        if (r.Notice) {
            EXPECT_EQ(r.Notice->Message, "Введены ошибочные данные! Обработка прекрашена");
        }
        // A refusal carries both a message and a caption, as a message box shows them.
        if (r.Refused) {
            EXPECT_EQ(r.Refused->Message, "Некорректное значение клавиши.");
            EXPECT_EQ(r.Refused->Caption, "Ошибка");
        }
        // Kept as it was checked: without its spaces.
        std::string stored = c.text;
        // " 0 61" is accepted and kept as "061".
        std::erase(stored, ' ');
        EXPECT_EQ(s.data->STAButtons[0].KeyText[5], c.accepted ? stored : before);
    }
}

// Attached, a table is 97 bytes long and its last byte the console's 1-based index;
// detached, 96.
TEST(KeyRules, TheConsoleBindingGivesTheRecordLength) {
    // The default sample must hold at least three system phones. The first owns the table, the
    // second is the first console offered, and the third is the one bound.
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;
    const auto phones = StaChoices(d);
    ASSERT_GE(phones.size(), 3u);
    // The table index from KeyTableOf must agree with GetLogSTA for the engine's model.
    const int table = KeyTableOf(e, phones[0].Number);
    ASSERT_EQ(table, GetLogSTA(e.Identity.Model, phones[0].Number));

    // The console list offers every other system phone in the same order, so it is one shorter and
    // starts with the second phone.
    const auto consoles = ConsoleChoices(d, phones[0].Number);
    EXPECT_EQ(consoles.size(), phones.size() - 1);
    EXPECT_EQ(consoles[0].Number, phones[1].Number);

    const int console = phones[2].Number;
    ASSERT_FALSE(StoreConsoleBinding(e, d, table, console));
    EXPECT_EQ(ConsoleCaption(d, console), "Консоль привязана к " + phones[2].Text);
    // CloseKeyTables encodes the edited tables back into the engine's blocks and marks the table
    // changed.
    ASSERT_EQ(CloseKeyTables(e, d), 0);
    EXPECT_TRUE(e.Changed[kTabSTAKeys]);
    // A binding makes the record 97 bytes, and byte 96 holds the console's table index plus one.
    EXPECT_EQ(e.STAKeys.Counts[static_cast<std::size_t>(table)], 97);
    EXPECT_EQ(e.STAKeys.Block(table)[96], GetLogSTA(e.Identity.Model, console) + 1);
    // Worked number independent of the sample: phone 214 is table 3 on KVT700-1 and is written as
    // 4.
    EXPECT_EQ(GetLogSTA("KVT700-1", 214) + 1, 4);

    ASSERT_FALSE(StoreConsoleBinding(e, d, table, -1));
    EXPECT_EQ(ConsoleCaption(d, -1), "Нет привязки");
    CloseKeyTables(e, d);
    // Unbinding takes byte 96 away again, while the key count stays at all 48 keys.
    EXPECT_EQ(e.STAKeys.Counts[static_cast<std::size_t>(table)], 96);
    EXPECT_EQ(d.STAButtons[static_cast<std::size_t>(table)].KeyCount, 48);

    // 205 is refused because no system phone carries that number.
    EXPECT_TRUE(StoreConsoleBinding(e, d, table, 205));  // no system phone
    // The table's own phone, which the console list never offers; held, it stays.
    const TCheck own = StoreConsoleBinding(e, d, table, phones[0].Number);
    ASSERT_TRUE(own);
    EXPECT_NE(own->Message.find("own phone"), std::string::npos) << own->Message;
    EXPECT_EQ(d.STAButtons[static_cast<std::size_t>(table)].ConsoleBinding, -1);
    // When the data already holds the own phone as the binding, storing that same value again is
    // not refused, so a value read from the exchange survives.
    d.STAButtons[static_cast<std::size_t>(table)].ConsoleBinding = phones[0].Number;
    EXPECT_FALSE(StoreConsoleBinding(e, d, table, phones[0].Number));
}

// STACount bounds the tables an edit can reach. With 2, the third phone and table 2 are out of
// reach; with 200, the shown count stops at 45.
TEST(KeyRules, OnlyTablesAnEditCanReach) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    const auto phones = StaChoices(*s.data);
    ASSERT_FALSE(phones.empty());
    e.Identity.STACount = 2;
    EXPECT_EQ(KeyTablesShown(e), 2);
    // The third phone's table lies past the two shown, so it maps to -1.
    EXPECT_EQ(KeyTableOf(e, phones[2].Number), -1);
    EXPECT_TRUE(StoreKeyText(e, *s.data, 2, 0, "201").Refused);
    e.Identity.STACount = 200;
    EXPECT_EQ(KeyTablesShown(e), 45);
    // Number 600 maps to no table even with the count raised.
    EXPECT_EQ(KeyTableOf(e, 200 + 10 * 40), -1);
    // An unknown model has no phone-to-table mapping, so every lookup gives -1.
    e.Identity.Model = "XYZ";
    EXPECT_EQ(KeyTableOf(e, phones[0].Number), -1);
    // Key index 48 is one past the 48 keys of a table and is refused.
    EXPECT_TRUE(StoreKeyText(e, *s.data, 0, 48, "201").Refused);
}

}  // namespace
}  // namespace stanset
