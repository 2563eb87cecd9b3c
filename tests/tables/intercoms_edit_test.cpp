// The rules of the intercom and loudspeaker-channel editors, which the windows and
// stanset-cli set share: the ports their lists offer and the kinds that follow an
// attachment, the door-opening code, and stores that keep what the person did not touch.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/sample_config.h"
#include "support/sim_engine.h"
#include "tables/features/directions_edit.h"
#include "tables/features/intercoms_edit.h"

namespace stanset {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::SampleConfig;

// Copies the payload of record i into a vector so it can be compared.
Bytes Held(const TRawImage& raw, int i) {
    const auto p = raw.Payload(i);
    return {p.begin(), p.end()};
}

// Port numbers of one kind, in the order of d.Ports; null entries are skipped.
std::vector<int> PortsOfKind(const TDataStream& d, std::uint16_t kind) {
    std::vector<int> out;
    for (const TPortPtr& p : d.Ports)
        if (p && p->Kind == kind) out.push_back(p->Number);
    return out;
}

// When no port has the number, returns a reference to a static empty pointer, so the reference
// stays valid for the caller. The tests dereference only ports taken from PortsOfKind.
const TPortPtr& Port(TDataStream& d, int number) {
    for (const TPortPtr& p : d.Ports)
        if (p && p->Number == number) return p;
    static const TPortPtr none;
    return none;
}

// The pointer points into the list passed in. The tests call it on a temporary list and use the
// result within the same full expression, while that list still exists.
const TPortChoice* Offered(const std::vector<TPortChoice>& list, int number) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const TPortChoice& c) { return c.Number == number; });
    return it == list.end() ? nullptr : &*it;
}

// Attaching and releasing moves the port's kind, and with it the lists that offer it.
TEST(IntercomsEdit, PortKindsFollowAttachmentsAndTheListsFollowTheKinds) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;
    ASSERT_GE(IntercomsShown(e, d), 1);
    ASSERT_GE(LoudspeakersShown(e, d), 1);
    // Every intercom and channel is detached first, so encoding and the refresh return the ports
    // to line and trunk kinds before the test attaches its own.
    for (int i = 0; i < IntercomsShown(e, d); ++i) d.Intercoms[static_cast<std::size_t>(i)].LinkPort.clear();
    for (int i = 0; i < LoudspeakersShown(e, d); ++i) d.GGS[static_cast<std::size_t>(i)].LinkPort.clear();
    EncodeIntercoms(e, d);
    EncodeLoudspeakers(e, d);
    RefreshAttachedPorts(e, d);
    const std::vector<int> lines = PortsOfKind(d, kPortLine), trunks = PortsOfKind(d, kPortTrunk);
    ASSERT_GE(lines.size(), 2u);
    ASSERT_FALSE(trunks.empty());
    // The first two line ports become the door and the loudspeaker.
    const int door = lines[0], speaker = lines[1];
    // The program number is kept to check that the list shows it and that it returns once the port
    // is released.
    const std::string program = Port(d, door)->Line.ProgramNumber;
    ASSERT_TRUE(Offered(IntercomPortChoices(d), door));
    EXPECT_EQ(Offered(IntercomPortChoices(d), door)->Text, std::to_string(door) + " (" + program + ")");
    EXPECT_EQ(Offered(LoudspeakerPortChoices(d), trunks[0])->Text, std::to_string(trunks[0]));
    for (int sta : PortsOfKind(d, kPortSTA)) EXPECT_FALSE(Offered(IntercomPortChoices(d), sta)) << sta;

    TDf df = d.Intercoms[0];
    df.LinkPort = std::to_string(door);
    // Store returns a check that tests false on success.
    ASSERT_FALSE(StoreIntercomEdit(e, d, 0, df));
    TGGS g = d.GGS[0];
    g.LinkPort = std::to_string(speaker);
    ASSERT_FALSE(StoreLoudspeakerEdit(e, d, 0, g));
    RefreshAttachedPorts(e, d);
    EXPECT_EQ(Port(d, door)->Kind, kPortIntercom);
    EXPECT_EQ(Port(d, door)->KindText, "Дф");
    EXPECT_EQ(Port(d, speaker)->Kind, kPortGGS);
    EXPECT_EQ(Port(d, speaker)->KindText, "ГГС");
    // The attached door is still offered to intercoms, with empty brackets since no program number
    // is shown. The speaker is offered only to channels.
    EXPECT_EQ(Offered(IntercomPortChoices(d), door)->Text, std::to_string(door) + " ()");
    EXPECT_FALSE(Offered(IntercomPortChoices(d), speaker));
    EXPECT_EQ(Offered(LoudspeakerPortChoices(d), speaker)->Text, std::to_string(speaker));
    EXPECT_FALSE(Offered(LoudspeakerPortChoices(d), door));
    EXPECT_TRUE(e.Changed[kTabIntercoms] && e.Changed[kTabGGS]);
    // A script cannot attach where the window's list offers nothing.
    TDf other = d.Intercoms[0];
    other.LinkPort = std::to_string(speaker);
    // Check gives a result that tests true when it refuses. The speaker is a GGS port now and the
    // door an intercom, while a trunk is still offered to channels.
    EXPECT_TRUE(CheckIntercom(e, d, 0, other));
    TGGS otherChannel = d.GGS[0];
    otherChannel.LinkPort = std::to_string(door);
    EXPECT_TRUE(CheckLoudspeaker(e, d, 0, otherChannel));
    otherChannel.LinkPort = std::to_string(trunks[0]);
    EXPECT_FALSE(CheckLoudspeaker(e, d, 0, otherChannel));

    // Released: a subscriber line again, with its program number.
    df.LinkPort.clear();
    ASSERT_FALSE(StoreIntercomEdit(e, d, 0, df));
    RefreshAttachedPorts(e, d);
    // Released, the door is a line again with the same program number, and the speaker keeps its
    // channel.
    EXPECT_EQ(Port(d, door)->Kind, kPortLine);
    EXPECT_EQ(Port(d, door)->Line.ProgramNumber, program);
    EXPECT_EQ(Port(d, speaker)->Kind, kPortGGS);
}

TEST(IntercomsEdit, TheCodeIsRefusedWithTheOldOneKeptAndTheOtherFieldsStored) {
    struct Case {
        const char* code;
        bool refused;
        const char* stored;
    } cases[] = {
        {"1234567", true, "1203"}, {"12a", true, "1203"},  {"123456", false, "123456"},
        {"10", false, "10"},       {"", false, ""},        {"  99", false, ""},
        {"77  ", false, "77"},     {"1234567 ", true, "1203"},
    };
    // Each case starts from 1203 stored, bytes 0x12 0xA3 from byte 4 on. Codes over six digits or
    // with a non-digit are refused and 1203 stays. Trailing spaces are dropped.
    for (const Case& c : cases) {
        SampleConfig s;
        ASSERT_TRUE(s.loaded);
        TMainClass& e = *s.engine;
        TDataStream& d = *s.data;
        ASSERT_GE(IntercomsShown(e, d), 1);
        TDf df = d.Intercoms[0];
        df.OpenCode = "1203";
        // The day table is cleared here so that storing 2 later is a visible change even when the
        // code is refused.
        df.DayTable.clear();
        ASSERT_FALSE(StoreIntercomEdit(e, d, 0, df));
        const Bytes before = Held(e.Intercoms, 0);
        EXPECT_EQ(Bytes(before.begin() + 4, before.end()), (Bytes{0x12, 0xA3}));

        df.OpenCode = c.code;
        df.DayTable = "2";
        // Check and Store refuse the same codes.
        const TCheck checked = CheckIntercom(e, d, 0, df);
        const TCheck stored = StoreIntercomEdit(e, d, 0, df);
        EXPECT_EQ(bool(checked), c.refused) << c.code;
        ASSERT_EQ(bool(stored), c.refused) << c.code;
        // A refused code leaves the code bytes as they were.
        if (c.refused) {
            EXPECT_EQ(stored->Message, "Ошибка во введенных данных.");
            EXPECT_EQ(stored->Caption, "Ошибка");
            const Bytes after = Held(e.Intercoms, 0);
            EXPECT_EQ(Bytes(after.begin() + 4, after.end()), (Bytes{0x12, 0xA3}));
        }
        EXPECT_EQ(d.Intercoms[0].OpenCode, c.stored) << c.code;
        // The day table is stored whatever happens to the code, and it lands in byte 1 of the
        // block.
        EXPECT_EQ(d.Intercoms[0].DayTable, "2") << c.code;
        EXPECT_EQ(Held(e.Intercoms, 0)[1], 2) << c.code;
    }
    // Only digits and backspace are accepted as keys.
    EXPECT_TRUE(OpenCodeKeyAccepted('0') && OpenCodeKeyAccepted('9') && OpenCodeKeyAccepted(kBackspace));
    EXPECT_FALSE(OpenCodeKeyAccepted('a') || OpenCodeKeyAccepted(' ') || OpenCodeKeyAccepted('*'));
}

// A port outside the list, a table above the count and a code of other nibbles, all from
// the exchange, go back byte for byte when the record is stored untouched.
TEST(IntercomsEdit, ValuesTheListsCannotShowSurviveAnUnchangedStore) {
    SampleConfig s;
    ASSERT_TRUE(s.loaded);
    TMainClass& e = *s.engine;
    TDataStream& d = *s.data;
    ASSERT_GE(IntercomsShown(e, d), 1);
    // Number of tables the list offers. The block's table is one above that, so no list can show
    // it; below 250, it still fits a byte.
    const int tables = static_cast<int>(IntercomTableChoices(e).size());
    ASSERT_LT(tables, 250);
    // Switches with bits the editor does not interpret, a table above the list, port byte 250 that
    // no list offers, and code nibbles B and C, which are not digits.
    const Bytes block{0xF9, static_cast<std::uint8_t>(tables + 1), 0, 250, 0x1B, 0xC0};
    std::copy(block.begin(), block.end(), e.Intercoms.Block(0).begin());
    e.Intercoms.Counts[0] = static_cast<std::uint16_t>(block.size());
    DecodeIntercoms(e, d);
    const TDf held = d.Intercoms[0];
    ASSERT_EQ(held.DayTable, std::to_string(tables + 1));
    ASSERT_FALSE(Offered(IntercomPortChoices(d), std::stoi(held.LinkPort)));
    // The untouched record passes the check even though its values lie outside the lists.
    ASSERT_FALSE(CheckIntercom(e, d, 0, held));
    ASSERT_FALSE(StoreIntercomEdit(e, d, 0, held));
    // An unchanged store writes back exactly the bytes read.
    EXPECT_EQ(Held(e.Intercoms, 0), block);
    // Choosing a new night table above the list is refused, so only values already held get
    // through.
    EXPECT_TRUE(CheckIntercom(e, d, 0, [&] {
        TDf x = held;
        x.NightTable = std::to_string(tables + 1);
        return x;
    }()));

    // The switches: bit 0 cleared, the uninterpreted bits kept.
    TDf df = held;
    df.AllALOpening = 0;
    ASSERT_FALSE(StoreIntercomEdit(e, d, 0, df));
    // 0xF9 with bit 0 cleared is 0xF8.
    EXPECT_EQ(Held(e.Intercoms, 0)[0], 0xF8);

    // A channel attached outside its list keeps its port.
    ASSERT_GE(LoudspeakersShown(e, d), 1);
    // Port 250 and a second byte of 0xFF. Storing the decoded record keeps port 250 and writes the
    // second byte as 1.
    e.GGS.Block(0)[0] = 250;
    e.GGS.Block(0)[1] = 0xFF;
    e.GGS.Counts[0] = 2;
    DecodeLoudspeakers(e, d);
    const TGGS channel = d.GGS[0];
    ASSERT_FALSE(CheckLoudspeaker(e, d, 0, channel));
    ASSERT_FALSE(StoreLoudspeakerEdit(e, d, 0, channel));
    EXPECT_EQ(Held(e.GGS, 0), (Bytes{250, 1}));
}

// Edits through the rules reach the exchange with a write and come back with a read.
TEST(IntercomsEdit, EditsSurviveAWriteAndAReadBack) {
    // For both families, the sample is read, edited through the rules, written, and read again
    // into a fresh data stream.
    for (const char* model : {"KVT700-1", "RD16"}) {
        SCOPED_TRACE(model);
        testing::SimEngine sim({model, "24,7"});
        sim.Select({&TDataStream::SelDirections, &TDataStream::SelIntercoms, &TDataStream::SelGGS});
        ASSERT_EQ(sim.ReadAll(), 1);
        TMainClass& e = *sim.engine;
        TDataStream& d = *sim.data;
        ASSERT_GE(IntercomsShown(e, d), 1);
        ASSERT_GE(LoudspeakersShown(e, d), 1);

        // Table 1 gets the last line the direction list offers.
        const int line = DirectionChoices(d).back();
        DirectionTables::Table shown = d.Directions.Tables[1];
        ASSERT_FALSE(ChangeDirectionPlace(e, d, 1, shown, 0, 0, line));
        const DirectionTables::Table table = d.Directions.Tables[1];
        TDf df = d.Intercoms[0];
        df.OpenCode = "4321";
        df.DayTable = "3";
        df.DTMFOpening = !df.DTMFOpening;
        ASSERT_FALSE(StoreIntercomEdit(e, d, 0, df));
        const TDf intercom = d.Intercoms[0];
        TGGS g = d.GGS[0];
        g.AutoOff = !g.AutoOff;
        ASSERT_FALSE(StoreLoudspeakerEdit(e, d, 0, g));
        RefreshAttachedPorts(e, d);
        ASSERT_TRUE(e.Changed[kTabDirections] && e.Changed[kTabIntercoms] && e.Changed[kTabGGS]);
        ASSERT_EQ(sim.WriteAll(), 1);

        // A fresh data stream makes sure the compared values come from the read and not from the
        // edited records.
        sim.data = std::make_shared<TDataStream>();
        sim.Select({&TDataStream::SelDirections, &TDataStream::SelIntercoms, &TDataStream::SelGGS});
        ASSERT_EQ(sim.ReadAll(), 1);
        EXPECT_EQ(sim.data->Directions.Tables[1], table);
        EXPECT_TRUE(sim.data->Intercoms[0] == intercom);
        EXPECT_EQ(sim.data->GGS[0].AutoOff, g.AutoOff);
        EXPECT_EQ(sim.data->GGS[0].LinkPort, g.LinkPort);
    }
}

}  // namespace
}  // namespace stanset
