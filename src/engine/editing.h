// What every editor rule needs: the exchange it edits for (model, firmware gates, counts)
// and the shape of a refusal. The rules themselves live beside each table's codec.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/refusal.h"
#include "link/status.h"

namespace stanset {

class TMainClass;
struct TDataStream;

struct TEditContext {
    std::string Model;
    TTableVerRWFlags Flags;
    int LineCount = 0;
    int TrunkCount = 0;
    int IntercomCount = 0;   // identification: intercoms of the exchange
    int GGSCount = 0;        // loudspeaker channels
    int DirectionCount = 0;  // direction tables
    int ConferenceCount = 0; // conference records the exchange reports, at most the engine's slots
    int STACount = 0;        // system phones the exchange reports

    bool Kvt() const { return Model.find("KVT") != std::string::npos; }
    bool Rd() const { return Model.find("RD") != std::string::npos; }
    // Firmware 24,3 and 24,4 and newer.
    bool GateA() const { return Flags.LinesFrom24_3; }
    bool GateB() const { return Flags.From24_4; }
};

TEditContext EditContextOf(const TMainClass& e);

// The 0-based line of a directory number, -1 when the number is no line of this model.
int LineOfNumber(const TEditContext& c, int number);
// The 0-based trunk of a trunk number, -1 when the number is no trunk of this model.
int TrunkOfNumber(const TEditContext& c, int number);
// The numbers of the trunk ports of the port list, in its order.
std::vector<int> TrunkPortNumbers(const TDataStream& d);

bool AllDigits(std::string_view text);

// Key filters answer whether a typed character joins the text; backspace is always taken.
constexpr char kBackspace = '\b';

}  // namespace stanset
