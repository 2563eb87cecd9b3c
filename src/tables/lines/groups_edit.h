// The rules of editing groups: membership of lines, the group-call string, the
// additional-intercept list and the values the group panel accepts.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/editing.h"
#include "tables/lines/groups.h"

namespace stanset {

namespace groups {
constexpr int kCallPlaces = 5;
constexpr int kInterceptPlaces = 5;
constexpr int kDirectCallDigits = 4;
}  // namespace groups

// Intercom items of the group panel that reach a trigger (3, 4, ...): the exchange's
// intercoms, at most four on a KVT and two elsewhere.
int GroupIntercomRows(const TEditContext& c);
// Whether a group's trigger k can be set on this exchange: 18 needs 24,3, 19-24 need
// 24,4, an intercom trigger needs its intercom.
bool GroupTriggerEditable(const TEditContext& c, int k);

// True when a line 0 .. N-1 belongs to group g (its button is captioned black).
bool GroupHasMembers(const TEditContext& c, const TDataStream& d, int g);
// Directory numbers of the line ports (kinds 10 and 14) whose line is in group g, in
// port-list order.
std::vector<int> GroupMemberNumbers(const TEditContext& c, const TDataStream& d, int g);

// Every entry equal to number leaves the string: later entries move one place forward and
// the last place becomes 0. The count stays as it was.
void RemoveFromCallString(TGroup& group, int number);

// Moves line into group (0-19): the line leaves the call string of the group it was in
// (unless that is the same group), then groups and lines are encoded.
TCheck IncludeLineInGroup(TMainClass& e, TDataStream& d, int line, int group);

// Filled places (above 0) close up at the left in ascending order; empty places become 0.
void NormalizeCallString(std::array<int, groups::kCallPlaces>& places);

// The call string's places as the group panel shows them: the entries within the count,
// the rest empty (0).
std::array<int, groups::kCallPlaces> CallStringPlaces(const TGroup& group);
// The group's direction tables are chosen only while the first place of the call string is
// empty: the panel greys both while it is filled.
bool GroupTablesChoosable(const std::array<int, groups::kCallPlaces>& places);

// The group direct-call field: digits only, at most four.
bool AcceptGroupDirectCallKey(std::string_view text, char key);

// The additional-intercept list holds up to five group numbers 10-29, kept ascending.
bool CanAddToIntercept(const std::vector<int>& list, int group);
// Appends and sorts; false (nothing changed) when the list is full or holds the group.
bool AddToIntercept(std::vector<int>& list, int group);
void DeleteFromIntercept(std::vector<int>& list, int group);
// Groups 10-29 the list does not hold, ascending.
std::vector<int> GroupsForAdding(const std::vector<int>& list);

// Checks an edited record of group g against the one the model holds; only what changed
// is checked. A changed call string is normalised and counted, a changed intercept list
// sorted and counted; an entry the old list held passes as it is, since the exchange's
// data need not follow the editor's rules. On acceptance `edited` holds what is stored.
TCheck CheckGroup(const TEditContext& c, const TDataStream& d, int g, TGroup& edited);
// CheckGroup, then the record into the model and the groups encoded.
TCheck StoreGroup(TMainClass& e, TDataStream& d, int g, TGroup edited);

}  // namespace stanset
