// Read-all and write-all of the engine against the simulated exchange over a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/clock.h"
#include "engine/main_class.h"
#include "engine/status.h"
#include "files/config_file.h"
#include "simulator.h"
#include "support/recording_ui.h"
#include "support/sim_engine.h"
#include "support/temp_dir.h"

namespace stanset {
namespace {

using sim::Bytes;
using testing::RecordingUI;

// Runs a simulated exchange on a pseudo-terminal with a TMainClass attached to its slave side;
// each test calls Start, perhaps with another sample, then drives ReadAll or WriteAll and checks
// the UI records, the engine's images and the simulator's transcript.
class EngineSimTest : public ::testing::Test {
protected:
    // The simulator is started before the engine is built so that its slave path exists; if Ready
    // is false, the test ends at once.
    void Start(sim::SampleOptions sample = {}) {
        exchange_ = std::make_unique<sim::Simulator>(sim::MakeSample(sample));
        exchange_->Start();
        engine_ = std::make_unique<TMainClass>(ui_, TEngineOptions{dir_.Path(), exchange_->SlavePath()});
        ASSERT_TRUE(engine_->Ready);
    }
    void TearDown() override {
        // The engine is released before the simulator stops, so it gives up its side of the
        // terminal first.
        engine_.reset();
        if (exchange_) exchange_->Stop();
    }
    // Copies the simulator's state, applies the edit and sets it back, so a test changes only what
    // its lambda touches.
    void Change(auto edit) {
        sim::ExchangeState s = exchange_->State();
        edit(s);
        exchange_->SetState(s);
    }
    // True if any transcript line starts with prefix; rfind from position 0 matches only at the
    // start.
    bool Requested(const std::string& prefix) const {
        for (const auto& line : exchange_->Transcript())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // The bytes the simulator holds for a command and a block address; at() throws if that pair is
    // absent.
    Bytes Held(int command, int address) const { return exchange_->State().blocks.at({command, address}); }
    static Bytes Payload(const TRawImage& image, int block) {
        auto p = image.Payload(block);
        return {p.begin(), p.end()};
    }
    // Sets or clears every selection flag listed in kAll through member pointers.
    static void SelectAll(TDataStream& d, bool on) {
        for (bool TDataStream::*f : testing::SimEngine::kAll) d.*f = on;
    }

    testing::TempDir dir_;
    RecordingUI ui_;
    std::unique_ptr<sim::Simulator> exchange_;
    std::unique_ptr<TMainClass> engine_;
    // Passed to each ReadAll and WriteAll; its selection flags decide which tables are read or
    // written.
    std::shared_ptr<TDataStream> data_ = std::make_shared<TDataStream>();
};

TEST_F(EngineSimTest, ReadAllOfTheFullSample) {
    Start();
    // Every change flag is set, so the test can see ReadAll clear them all.
    engine_->Changed.fill(true);
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
    EXPECT_TRUE(ui_.Messages.empty()) << ui_.Messages.front().first;
    EXPECT_TRUE(ui_.Questions.empty());

    const TStatus& st = data_->Status;
    EXPECT_EQ(st.Model, "KVT700-1");
    EXPECT_EQ(st.VersionText, "VX 7.7 / 24,7");
    EXPECT_EQ(st.Name, "Офис Велетон");
    EXPECT_EQ(st.Serial, "1742");
    EXPECT_EQ(st.BillingText, "337 из 10000. Свободно 96,60%");
    EXPECT_EQ(st.LineCount, 150);
    EXPECT_EQ(st.UnitsText, "");
    ASSERT_TRUE(engine_->VersionFlags);
    EXPECT_TRUE(engine_->VersionFlags->HasBWBooks);
    EXPECT_EQ(engine_->ConfParams[0], 10);
    EXPECT_TRUE(engine_->Identified);
    EXPECT_EQ(engine_->Changed, decltype(engine_->Changed){});

    EXPECT_EQ(data_->CompositionCount, 15);
    EXPECT_EQ(data_->Composition[0].BoardName, "LB71");
    EXPECT_FALSE(data_->Composition[0].FactoryNumber.empty());
    EXPECT_EQ(data_->Ports.size(), 150u);
    ASSERT_NE(FindPort(*data_, 201), nullptr);

    // Sixteen steps after the start at 0.
    ASSERT_EQ(ui_.ProgressSteps.size(), 17u);
    EXPECT_EQ(ui_.ProgressSteps.front(), std::make_pair(0, 16));
    EXPECT_EQ(ui_.ProgressSteps.back(), std::make_pair(16, 16));

    EXPECT_EQ(engine_->Lines.BlocksRead, 150);
    EXPECT_EQ(Payload(engine_->Lines, 149), Held(0x4C, 149));
    EXPECT_EQ(Payload(engine_->Trunks, 74), Held(0x48, 74));
    EXPECT_EQ(Payload(engine_->STAKeys, 44), Held(0x60, 44));
    // Block 39 of the group-book image must match what the simulator holds at address 0x33, so
    // image blocks and exchange addresses are numbered differently for this table.
    EXPECT_EQ(Payload(engine_->GroupBooks, 39), Held(0x58, 0x33));
    EXPECT_EQ(Payload(engine_->ProgNumbers, 1), Held(0x40, 0x11));
    EXPECT_EQ(Payload(engine_->BWBooks, 0), Held(0x40, 0x13));
    EXPECT_EQ(engine_->QuickConf[9].Entries, exchange_->State().conferences[9].entries);
}

TEST_F(EngineSimTest, EachModelReadsWhatItHas) {
    struct Case {
        const char* model;
        const char* firmware;
        bool confParams, quickConf, bwBooks;
    } cases[] = {
        {"KVT250", "24,3", true, true, false},
        {"RD16", "24,7", false, false, true},
        {"RD32", "24,4", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // The previous case's engine and simulator are dropped by hand before Start builds new
        // ones; the fixture's own TearDown handles the last case.
        TearDown();
        ui_ = RecordingUI{};
        Start({c.model, c.firmware});
        ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
        EXPECT_EQ(data_->Status.Model, c.model);
        EXPECT_EQ(data_->Status.VersionText, std::string("VX 7.7 / ") + c.firmware);
        EXPECT_FALSE(data_->Ports.empty());
        // Whether the conference parameters, quick conferences and BW books were requested is read
        // from transcript prefixes and must match each model's case.
        EXPECT_EQ(Requested("read 40 12"), c.confParams);
        EXPECT_EQ(Requested("conf-read"), c.quickConf);
        EXPECT_EQ(Requested("read 40 13"), c.bwBooks);
        // The lines image holds as many blocks as the identity reports lines for that model.
        EXPECT_EQ(engine_->Lines.BlocksRead, engine_->Identity.LineCount);
    }
}

TEST_F(EngineSimTest, NothingSelectedStillIdentifiesAndRebuildsPorts) {
    Start();
    SelectAll(*data_, false);
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
    EXPECT_EQ(data_->Status.Model, "KVT700-1");
    EXPECT_FALSE(data_->Ports.empty());
    // With nothing selected, the identification requests ("40 12" and "08") are still made while
    // table reads such as "4c" and "0a" are not, and progress still reaches 16 of 16.
    EXPECT_TRUE(Requested("read 40 12"));
    EXPECT_TRUE(Requested("read 08"));
    EXPECT_FALSE(Requested("read 4c"));
    EXPECT_FALSE(Requested("read 0a"));
    EXPECT_EQ(ui_.ProgressSteps.back(), std::make_pair(16, 16));
}

// The ports are built anew by every read and load; what the program numbers, intercoms and
// loudspeaker channels mark on them stays when those tables are not part of it, or an editor
// would show them empty and store them so.
TEST_F(EngineSimTest, APartialReadOrLoadKeepsWhatOtherTablesMarkOnThePorts) {
    Start();
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
    // Collects the number, kind and program number of each non-null port, which are the marks
    // other tables leave on it.
    auto marks = [&] {
        std::vector<std::tuple<std::int32_t, std::uint16_t, std::string>> m;
        for (const TPortPtr& p : data_->Ports)
            if (p) m.emplace_back(p->Number, p->Kind, p->Line.ProgramNumber);
        return m;
    };
    const auto before = marks();
    // The sample must carry both kinds of mark, or the comparisons below would pass trivially.
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](const auto& m) { return !std::get<2>(m).empty(); }));
    ASSERT_TRUE(std::any_of(before.begin(), before.end(),
                            [](const auto& m) { return std::get<1>(m) == kPortIntercom; }));

    SelectAll(*data_, false);
    data_->SelLines = true;
    // Only the lines are read again, yet the rebuilt ports must keep the marks.
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
    EXPECT_EQ(marks(), before);

    const std::string path = dir_.Path() + "/lines.ats";
    TFileList saved, loaded;
    // A save followed by a load of the configuration file must keep them too.
    ASSERT_EQ(SaveConfiguration(*engine_, *data_, saved, path, ui_), TSaveResult::Saved);
    ASSERT_EQ(LoadConfiguration(*engine_, *data_, loaded, path, ui_), TLoadResult::Loaded);
    EXPECT_EQ(marks(), before);
}

TEST_F(EngineSimTest, AnExchangeOfTwoUnitsHasNoTableRead) {
    Start();
    // Setting bit 0x02 of ident byte 4 makes the exchange report two units; no table is read, but
    // ports are still built.
    Change([](sim::ExchangeState& s) { s.ident[4] |= 0x02; });
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
    EXPECT_EQ(engine_->Identity.UnitCount, 2);
    EXPECT_FALSE(Requested("read 4c"));
    EXPECT_FALSE(data_->Ports.empty());
}

TEST_F(EngineSimTest, OldFirmwareIsRefusedAndThePreviousExchangeStays) {
    Start();
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
    // The whole state is replaced by a sample with older firmware; ReadAll gives -2, and nothing
    // from the earlier read is overwritten.
    exchange_->SetState(sim::MakeSample({"KVT250", "23,7"}));
    EXPECT_EQ(engine_->ReadAll(ui_, data_), -2);
    EXPECT_EQ(engine_->Identity.Model, "KVT700-1");
    EXPECT_EQ(engine_->Identity.Version, "24,7");
    EXPECT_EQ(data_->Status.VersionText, "VX 7.7 / 24,7");
    EXPECT_EQ(data_->Status.Name, "Офис Велетон");
    EXPECT_TRUE(engine_->VersionFlags->HasBWBooks);  // the flags of the exchange still described
}

TEST_F(EngineSimTest, ATableThatTimesOutIsReportedNotReadAndTheReadGoesOn) {
    Start();
    // An oversized block 3 (129 bytes of 1) spoils the lines table; ReadAll gives 0, marks the
    // lines as not read and goes on to the trunks.
    Change([](sim::ExchangeState& s) { s.blocks[{0x4C, 3}] = Bytes(129, 1); });
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 0);
    EXPECT_TRUE(engine_->NotRead[kTabLines]);
    ASSERT_EQ(ui_.Messages.size(), 1u);
    EXPECT_EQ(ui_.Messages[0], std::make_pair(std::string("Не могу прочитать таблицы АЛ. Выход по time-out"),
                                              std::string("Ошибка")));
    // A failed table is cleared whole rather than left half-read: no blocks are counted and every
    // count is zero.
    EXPECT_EQ(engine_->Lines.BlocksRead, 0);
    EXPECT_TRUE(std::all_of(engine_->Lines.Counts.begin(), engine_->Lines.Counts.end(), [](auto n) { return n == 0; }));
    EXPECT_EQ(Payload(engine_->Trunks, 0), Held(0x48, 0));  // read after the lines
}

// The three reads a configuration cannot do without end the read-all, and the model and
// the identity stay as they were.
TEST_F(EngineSimTest, ATimeOutOnTheStructureEndsTheReadAndKeepsTheModel) {
    struct Case {
        const char* message;
        void (*spoil)(sim::ExchangeState&);
    } cases[] = {
        {"Не могу прочитать таблицу состава АТС. Выход по time-out.",
         [](sim::ExchangeState& s) { s.boards[2] = Bytes(13, 1); }},
        {"Не могу прочитать таблицу умолчаний врем. установок. Выход по time-out.",
         [](sim::ExchangeState& s) { s.blocks[{0x08, -1}] = Bytes(101, 1); }},
        {"Не могу прочитать таблицу параметров конференций. Выход по time-out.",
         [](sim::ExchangeState& s) { s.blocks[{0x40, 0x12}] = Bytes(6, 1); }},
    };
    // A good read first gives the model and the port count, which are compared after each failed
    // read.
    Start();
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
    const auto ports = data_->Ports.size();
    const auto good = exchange_->State();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each spoiled state uses another model, so seeing KVT700-1 afterwards shows that nothing
        // from the failed read reached Identity or Status.
        sim::ExchangeState s = sim::MakeSample({"KVT250", "24,7"});
        c.spoil(s);
        exchange_->SetState(s);
        ui_.Messages.clear();
        EXPECT_EQ(engine_->ReadAll(ui_, data_), -1);
        EXPECT_TRUE(ui_.Showed(c.message));
        EXPECT_EQ(engine_->Identity.Model, "KVT700-1");
        EXPECT_EQ(data_->Status.Model, "KVT700-1");
        EXPECT_EQ(data_->Ports.size(), ports);
        exchange_->SetState(good);
    }
}

TEST_F(EngineSimTest, AnUnknownDeviceCodeEndsTheReadWithAMessage) {
    Start();
    // Ident byte 5 is set to a device code the engine does not know.
    Change([](sim::ExchangeState& s) { s.ident[5] = 12; });
    EXPECT_EQ(engine_->ReadAll(ui_, data_), -1);
    EXPECT_TRUE(ui_.Showed("Ошибка чтения кода устройства"));
    EXPECT_FALSE(engine_->Identified);
}

TEST_F(EngineSimTest, ClockDriftAsksAndOpensTheClockWindow) {
    Start();
    Change([](sim::ExchangeState& s) { s.clockOffsetSeconds = 3600; });
    // With Answer set to true, the recording UI says yes to the question, which leads to the clock
    // window being opened once.
    ui_.Answer = true;
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
    ASSERT_EQ(ui_.Questions.size(), 1u);
    EXPECT_EQ(ui_.Questions[0], "Время в АТС заметно отличается от времени в Вашем компьютере, переустановим время в АТС?");
    EXPECT_EQ(ui_.ClockWindows, 1);
}

TEST_F(EngineSimTest, SetClockReadsBackWithinOneTimeUnit) {
    Start();
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
    // A leap day, so the date must survive the set and read round trip.
    const TDateTime t{2020, 2, 29, 12, 0, 5};
    ASSERT_TRUE(SetClock(*engine_, t));
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
    const TExchangeClock& c = data_->Clock;
    EXPECT_EQ(std::make_tuple(c.Year, c.Month, c.Day, c.Hour, c.Minute), std::make_tuple(2020, 2, 29, 12, 0));
    // Seconds may advance between the set and the read, so only an upper bound is checked.
    EXPECT_LE(c.Second, 12);
}

TEST_F(EngineSimTest, WriteAllSendsTheImagesAndClearsTheFlagsOfWhatItSent) {
    Start();
    ASSERT_EQ(engine_->ReadAll(ui_, data_), 1);
    // One bit of block 5 is flipped, so the write has a change to send and the simulator's copy
    // can be compared with the image.
    engine_->Lines.Block(5)[0] ^= 0x01;
    engine_->Changed.fill(true);
    SelectAll(*data_, false);
    data_->SelLines = data_->SelIntercoms = data_->SelTimeSettings = true;
    exchange_->ClearTranscript();
    ASSERT_EQ(engine_->WriteAll(ui_, data_), 1);
    EXPECT_TRUE(ui_.Messages.empty());
    EXPECT_EQ(Held(0x4C, 5), Payload(engine_->Lines, 5));
    EXPECT_TRUE(Requested("ident"));
    // With only lines, intercoms and time settings selected, no "write c8" request is sent.
    EXPECT_FALSE(Requested("write c8"));
    EXPECT_FALSE(engine_->Changed[kTabLines]);
    EXPECT_FALSE(engine_->Changed[kTabIntercoms]);
    // Trunks were not selected, so their flag stays set.
    EXPECT_TRUE(engine_->Changed[kTabTrunks]);

    // Refused blocks: the intercoms, which have no message of their own, are named by the
    // write's summary, the lines by theirs; both stay ticked for the next write.
    engine_->Changed.fill(true);
    SelectAll(*data_, false);
    data_->SelIntercoms = true;
    // From here on the simulator refuses the writes.
    exchange_->SetFaults({.refuseWrites = -1});
    // A partial failure gives 0, and the summary names the intercom tables.
    EXPECT_EQ(engine_->WriteAll(ui_, data_), 0);
    EXPECT_EQ(ui_.Messages, (decltype(ui_.Messages){{"Не все таблицы записаны в АТС.\nНе записаны (остались "
                                                     "отмеченными для записи): Таблицы домофонов.", "Ошибка"}}));
    ui_.Messages.clear();
    data_->SelLines = true;
    // Adding the lines gives their own message, and both flags stay set for the next write.
    EXPECT_EQ(engine_->WriteAll(ui_, data_), 0);
    EXPECT_TRUE(ui_.Showed("Не могу записать таблицу АЛ, нет связи с АТС."));
    EXPECT_TRUE(engine_->Changed[kTabLines]);
    EXPECT_TRUE(engine_->Changed[kTabIntercoms]);
}

}  // namespace
}  // namespace stanset
