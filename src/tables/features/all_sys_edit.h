// The rules of editing the system-wide settings: the two mode times and what a confirm
// stores.
#pragma once

#include <array>
#include <string>

#include "engine/editing.h"
#include "tables/features/all_sys.h"

namespace stanset {

namespace allsys {
// The flag fields in bit order, with the captions of their check boxes.
struct TFlagInfo {
    std::uint8_t TAllSys::*Field;
    const char* Name;
    const char* Caption;
};
extern const std::array<TFlagInfo, 8> kFlagInfo;
}  // namespace allsys

// The latest time of day a mode time can take: 23:59:59, or earlier when the time unit is
// so short that 16 bits of counts end before midnight.
TTimeOfDay LatestModeTime(unsigned timeUnit);

// "HH:MM:SS" as a dump prints it ("HH:MM" too); false for anything that is no time of day.
bool ParseModeTime(const std::string& text, TTimeOfDay& out);
std::string ModeTimeText(const TTimeOfDay& t);

// The settings as the window confirms them: a changed time later than the block can hold
// is refused; the record goes into the model and is encoded (count 5). A time the person
// left as it was keeps its counts, even where the decoded time of day could not give them
// back (a count beyond midnight).
TCheck StoreAllSys(TMainClass& e, TDataStream& d, const TAllSys& edited);

}  // namespace stanset
