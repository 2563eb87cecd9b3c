// The rules of editing quick conferences: what the window lists, which lines a
// conference can take and what adding or removing a member stores.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/editing.h"
#include "tables/features/conferences.h"

namespace stanset {

struct TConferenceItem {
    int Number = 0;
    std::string Text;  // "205 (1034)", "205 ()"
};

// The conferences the window lists and a script reaches: the exchange's count, at most
// the engine's slots.
int ConferencesShown(const TMainClass& e);
// The exchange's maximum of members per conference.
int ConferenceMaxMembers(const TMainClass& e);

// "0  Sales": the list numbers conferences from 0.
std::string ConferenceListItem(int index, const std::string& name);

// Every member the record holds, in order, even those the exchange's maximum or the
// port list would not offer now: they stay until the person removes them.
std::vector<TConferenceItem> ConferenceMembers(const TMainClass& e, const TDataStream& d, int index);
// The subscriber lines and system phones, in port-list order, that are not members yet.
std::vector<TConferenceItem> ConferenceCandidates(const TMainClass& e, const TDataStream& d, int index);

// Whether one more member fits (the add item's condition).
bool ConferenceHasRoom(const TMainClass& e, const TDataStream& d, int index);

// A member appended; refused when the conference is full, the number is no line or system
// phone of the port list, or already a member. The other members are kept as they are.
TCheck AddConferenceMember(TMainClass& e, TDataStream& d, int index, int number);
// The member at a place removed, the others kept in order.
TCheck RemoveConferenceMember(TMainClass& e, TDataStream& d, int index, int place);

// A whole member list as a script sets it: members the record held are kept whatever
// they are, new ones must be lines the window offers, and the count may grow only up to
// the maximum. Stored and encoded, as closing the window does.
TCheck StoreConferenceMembers(TMainClass& e, TDataStream& d, int index, std::span<const int> members);

// What closing the window does: the table encoded for writing.
void CloseConferences(TMainClass& e, TDataStream& d);

}  // namespace stanset
