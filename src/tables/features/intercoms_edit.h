// The rules of editing intercoms and loudspeaker channels: the ports their lists offer,
// what a store accepts, and the port marks that follow an attachment.
#pragma once

#include <string>
#include <vector>

#include "engine/editing.h"
#include "tables/features/intercoms.h"
#include "tables/features/loudspeakers.h"

namespace stanset {

struct TPortChoice {
    int Number = 0;
    std::string Text;  // as the list shows it: "205 (1034)", "205 ()", "301"
};

// The intercoms and channels the windows step through: the model's count, at most the
// engine's slots.
int IntercomsShown(const TMainClass& e, const TDataStream& d);
int LoudspeakersShown(const TMainClass& e, const TDataStream& d);

// The ports an intercom can be attached to, in port-list order: subscriber lines (with
// their program number), trunks, and ports an intercom already holds (" ()").
std::vector<TPortChoice> IntercomPortChoices(const TDataStream& d);
// The same for a loudspeaker channel: subscriber lines, trunks and loudspeaker ports.
std::vector<TPortChoice> LoudspeakerPortChoices(const TDataStream& d);

// The day and night table lists: "1" ... the exchange's count of direction tables.
std::vector<std::string> IntercomTableChoices(const TMainClass& e);

// The key filter of the door-opening code: digits and Backspace.
bool OpenCodeKeyAccepted(char c);

// What a script may set that the window could not: a port or table outside the lists, a
// code the window would refuse. Values equal to the record's are not checked.
TCheck CheckIntercom(const TMainClass& e, const TDataStream& d, int index, const TDf& edited);
TCheck CheckLoudspeaker(const TMainClass& e, const TDataStream& d, int index, const TGGS& edited);

// The intercom as the window stores it: the record goes into the model and the table is
// encoded. A changed code that is too long or not all digits is refused with the
// window's message and the old code stays; the other fields are stored all the same.
TCheck StoreIntercomEdit(TMainClass& e, TDataStream& d, int index, const TDf& edited);
// The channel as the window stores it, then encoded.
TCheck StoreLoudspeakerEdit(TMainClass& e, TDataStream& d, int index, const TGGS& edited);

// What closing either window does: the port list rebuilt from the composition, then the
// intercoms, the loudspeaker channels and the program numbers decoded again, so that the
// ports' kinds follow the new attachments.
void RefreshAttachedPorts(TMainClass& e, TDataStream& d);

}  // namespace stanset
