// A write that reads first, against the simulated exchange over a pseudo-terminal: the dated
// backup holds what the exchange held, nothing is sent when the backup or its read fails,
// and with "only changed blocks" a one-line change sends one block.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/write_changes.h"
#include "engine/exchange_snapshot.h"
#include "files/backups.h"
#include "files/config_file.h"
#include "support/sim_engine.h"

namespace stanset {
namespace {

namespace fs = std::filesystem;

// A configuration file's bytes after its identification, which holds the link key and the
// exchange's clock of the moment.
std::string WithoutIdentification(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return bytes.size() > 1 + TFileList::kIdentLength ? bytes.substr(1 + TFileList::kIdentLength) : std::string();
}

class WriteBackup : public ::testing::Test {
protected:
    TWriteOptions Backup() {
        TWriteOptions o;
        o.readFirst = true;
        o.keep = [this](const TExchangeSnapshot& read, std::string& reason) {
            return SaveBackup(*s_.engine, read, std::time(nullptr), backup_, reason);
        };
        return o;
    }
    int Write(const TWriteOptions& o) { return s_.engine->WriteAll(s_.ui, s_.data, o); }
    int LineWrites() const {
        int n = 0;
        for (const std::string& line : s_.exchange->Transcript()) n += line.rfind("write cc", 0) == 0;
        return n;
    }
    bool AnyWrite() const {
        for (const std::string& line : s_.exchange->Transcript())
            if (line.rfind("write", 0) == 0) return true;
        return false;
    }
    // One byte of line 5 changed in the engine, its count kept.
    void EditLineFive() {
        s_.engine->Lines.Block(5)[2] ^= 0x01;
        s_.engine->MarkChanged(kTabLines);
    }

    testing::SimEngine s_;
    std::string backup_;
};

TEST_F(WriteBackup, HoldsWhatTheExchangeHeldByteForByteAndTheWriteGoesOn) {
    ASSERT_EQ(s_.ReadAll(), 1);
    std::array<bool, kTableCount> read{};
    for (int t = 0; t < kTableCount; ++t) read[t] = s_.engine->Outcomes[t] == TTableOutcome::Done;
    const std::string before = (fs::path(s_.dir.Path()) / "before.ats").string();
    std::string reason;
    ASSERT_TRUE(SaveTablesToNewFile(*s_.engine, read, before, reason)) << reason;

    EditLineFive();
    ASSERT_EQ(Write(Backup()), 1);
    EXPECT_TRUE(s_.ui.Messages.empty());
    ASSERT_FALSE(backup_.empty());
    EXPECT_EQ(fs::path(backup_).parent_path(), fs::path(s_.dir.Path()) / "backups" / "KVT700-1-1742");
    EXPECT_TRUE(WithoutIdentification(backup_) == WithoutIdentification(before));
    TFileList held;
    ASSERT_TRUE(held.ReadFile(backup_, reason) && held.DecodeFileStatus());
    EXPECT_EQ(held.Status.Serial, "1742");
    const auto sent = s_.engine->Lines.Payload(5);
    EXPECT_EQ(s_.Held(0x4C, 5), sim::Bytes(sent.begin(), sent.end()));

    // A second backup in the same second gets a suffix; the list has both, newest first.
    std::string second;
    ASSERT_TRUE(SaveBackup(*s_.engine, *s_.engine->LastWriteRead, std::time(nullptr), second, reason));
    const auto listed = ListBackups(s_.dir.Path(), "1742");
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[0].path, second);
    EXPECT_TRUE(listed[0].tables[kTabLines]);
    EXPECT_FALSE(listed[0].exchangeName.empty());
    EXPECT_TRUE(ListBackups(s_.dir.Path(), "9999").empty());
}

// Whatever stops the backup, nothing goes on the line and the tables stay ticked.
TEST_F(WriteBackup, NothingIsSentWhenTheBackupOrItsReadFails) {
    s_.Select({&TDataStream::SelLines, &TDataStream::SelTrunks});
    ASSERT_EQ(s_.ReadAll(), 1);
    EditLineFive();
    {
        std::ofstream blocker(fs::path(s_.dir.Path()) / "backups");  // a file where the folder goes
    }
    s_.exchange->ClearTranscript();
    EXPECT_EQ(Write(Backup()), 0);
    ASSERT_EQ(s_.ui.Messages.size(), 1u);
    EXPECT_NE(s_.ui.Messages[0].first.find("Резервная копия не сохранена"), std::string::npos);
    EXPECT_NE(s_.ui.Messages[0].first.find("В АТС ничего не записано."), std::string::npos);
    EXPECT_FALSE(AnyWrite());
    EXPECT_TRUE(s_.engine->Changed[kTabLines]);
    fs::remove(fs::path(s_.dir.Path()) / "backups");

    s_.ui.Messages.clear();
    s_.exchange->SetFaults({.badSum = -1, .command = 0x48});
    s_.exchange->ClearTranscript();
    EXPECT_EQ(Write(Backup()), 0);
    ASSERT_EQ(s_.ui.Messages.size(), 1u);
    EXPECT_EQ(s_.ui.Messages[0].first,
              "Не удалось прочитать из АТС таблицы, которые должны быть записаны.\nНе прочитаны: Установка СЛ.\n"
              "В АТС ничего не записано.");
    EXPECT_FALSE(AnyWrite());
    EXPECT_FALSE(fs::exists(fs::path(s_.dir.Path()) / "backups" / "KVT700-1-1742") &&
                 !fs::is_empty(fs::path(s_.dir.Path()) / "backups" / "KVT700-1-1742"));
    EXPECT_TRUE(s_.engine->Changed[kTabLines]);
}

// Only the blocks that differ from the exchange's, in a table whose counts are the
// exchange's; a count that differs sends the table whole.
TEST_F(WriteBackup, ChangedOnlySendsTheBlocksThatDiffer) {
    s_.Select({&TDataStream::SelLines});
    ASSERT_EQ(s_.ReadAll(), 1);
    const int lines = s_.engine->Identity.LineCount;
    TWriteOptions changedOnly = Backup();
    changedOnly.changedOnly = true;

    struct Case {
        const char* what;
        void (*edit)(TMainClass&);
        bool changedOnly;
        int expected;  // -1: every line
    };
    const Case cases[] = {
        {"one byte, changed only", [](TMainClass& e) { e.Lines.Block(5)[2] ^= 0x01; }, true, 1},
        {"nothing, changed only", [](TMainClass&) {}, true, 0},
        {"one byte, whole", [](TMainClass& e) { e.Lines.Block(5)[2] ^= 0x01; }, false, -1},
        {"a count, changed only", [](TMainClass& e) { e.Lines.Counts[7] -= 1; }, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit(*s_.engine);
        s_.engine->MarkChanged(kTabLines);
        s_.exchange->ClearTranscript();
        ASSERT_EQ(Write(c.changedOnly ? changedOnly : Backup()), 1);
        EXPECT_EQ(LineWrites(), c.expected < 0 ? lines : c.expected);
        for (int i : {5, 7}) {
            const auto sent = s_.engine->Lines.Payload(i);
            EXPECT_EQ(s_.Held(0x4C, i), sim::Bytes(sent.begin(), sent.end()));
        }
    }
}

// A dry run reads and shows, and sends nothing; the changes are in diff's words.
TEST_F(WriteBackup, ADryRunSendsNothingAndTheChangesAreDiffs) {
    s_.Select({&TDataStream::SelLines, &TDataStream::SelCommonBook});
    ASSERT_EQ(s_.ReadAll(), 1);
    TBaseline baseline;
    baseline.Update(*s_.engine, 100);
    s_.data->Lines[5].DirectCall = "234";
    EncodeSubscriberLines(*s_.engine, *s_.data);

    TWriteOptions dry;
    dry.dryRun = true;
    s_.exchange->ClearTranscript();
    ASSERT_EQ(Write(dry), 1);
    EXPECT_FALSE(AnyWrite());
    ASSERT_TRUE(s_.engine->LastWriteRead);

    cli::TSelection selection{};
    selection[kTabLines] = selection[kTabCommonBook] = selection[kTabTrunks] = true;
    for (const auto& before : {cli::TablesOf(*s_.engine->LastWriteRead), cli::TablesOf(baseline, *s_.engine)}) {
        const auto changes = cli::WriteChanges(*s_.engine, *s_.data, before, selection);
        ASSERT_EQ(changes.size(), 3u);
        EXPECT_EQ(changes[0].table, kTabLines);
        ASSERT_EQ(changes[0].lines.size(), 1u);
        EXPECT_EQ(changes[0].lines[0].rfind("lines 205 DirectCall: ", 0), 0u) << changes[0].lines[0];
        EXPECT_FALSE(changes[1].known);  // trunks were not read
        EXPECT_TRUE(changes[2].known);
        EXPECT_TRUE(changes[2].lines.empty());
    }
    EXPECT_EQ(cli::WriteChanges(*s_.engine, *s_.data, cli::TablesOf(baseline, *s_.engine), selection)[0].time, 100);
}

// The baseline follows what the exchange is known to hold: a failed read drops the table,
// a write takes what was sent.
TEST_F(WriteBackup, TheBaselineFollowsReadsAndWrites) {
    s_.Select({&TDataStream::SelLines, &TDataStream::SelTrunks});
    ASSERT_EQ(s_.ReadAll(), 1);
    TBaseline baseline;
    baseline.Update(*s_.engine, 1);
    ASSERT_TRUE(baseline.Of(kTabLines) && baseline.Of(kTabTrunks));
    EXPECT_FALSE(baseline.Of(kTabGroups));

    EditLineFive();
    s_.Select({&TDataStream::SelLines});
    ASSERT_EQ(Write(Backup()), 1);
    baseline.Update(*s_.engine, 2);
    const TTableImage sent = TakeTable(*s_.engine, kTabLines, 0);
    EXPECT_TRUE(SameBlocks(*baseline.Of(kTabLines), sent));
    EXPECT_EQ(baseline.Of(kTabLines)->time, 2);
    // A later read of other tables leaves the lines as sent, not as the write found them.
    s_.Select({&TDataStream::SelTrunks});
    ASSERT_EQ(s_.ReadAll(), 1);
    baseline.Update(*s_.engine, 3);
    EXPECT_TRUE(SameBlocks(*baseline.Of(kTabLines), sent));
    EXPECT_EQ(baseline.Of(kTabLines)->time, 2);
    s_.Select({&TDataStream::SelLines, &TDataStream::SelTrunks});

    s_.exchange->SetFaults({.badSum = -1, .command = 0x48});
    EXPECT_EQ(s_.ReadAll(), 0);
    baseline.Update(*s_.engine, 4);
    EXPECT_FALSE(baseline.Of(kTabTrunks));
    EXPECT_EQ(baseline.Of(kTabLines)->time, 4);
}

}  // namespace
}  // namespace stanset
