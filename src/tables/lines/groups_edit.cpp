/*
 * Implements the editing rules for groups. Membership is held only in each line's GroupIndex; the
 * call string, the intercept list and the other group values live in d.Groups. IncludeLineInGroup
 * and StoreGroup change the data stream and then call EncodeGroups, so the exchange image follows
 * each accepted edit. CheckGroup checks only the fields that differ from the stored record, and it
 * rewrites `edited` in place: the call string is closed up, the intercept list sorted, and both
 * are recounted. StoreGroup therefore stores exactly the record that passed the checks.
 */
#include "tables/lines/groups_edit.h"

#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "link/codecs.h"
#include "tables/lines/subscriber_lines.h"

namespace stanset {

namespace {

// Clamped to 0..kLineSlots so that loops over d.Lines stay inside the slots even when the context
// reports more lines than there are slots, or a negative count.
int LineCount(const TEditContext& c) { return std::clamp(c.LineCount, 0, lines::kLineSlots); }

bool IsLinePort(const TPort& p) { return p.Kind == kPortLine || p.Kind == kPortSTA; }

template <typename List, typename T>
bool Holds(const List& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// For example, a KVT reporting 6 intercoms gets 4 rows, any other model reporting 3 gets 2, and a
// negative count gives 0.
int GroupIntercomRows(const TEditContext& c) { return std::clamp(c.IntercomCount, 0, c.Kvt() ? 4 : 2); }

bool GroupTriggerEditable(const TEditContext& c, int k) {
    // RusSTA_ON is tested before the two ranges, so its own gate decides whatever range it falls
    // in. Each Df trigger is editable only when its offset from Df01 is below the intercom row
    // count; Df03 (offset 2), for example, needs at least 3 rows, which only a KVT can give.
    if (k < 0 || k >= lines::kTriggerCount) return false;
    if (k == lines::RusSTA_ON) return c.GateA();
    if (k >= lines::w_extnum_1th) return c.GateB();
    if (k >= lines::Df01 && k <= lines::Df04) return k - lines::Df01 < GroupIntercomRows(c);
    return true;
}

bool GroupHasMembers(const TEditContext& c, const TDataStream& d, int g) {
    for (int i = 0; i < LineCount(c); ++i)
        if (d.Lines[static_cast<std::size_t>(i)].GroupIndex == g) return true;
    return false;
}

// Walks the port list rather than the lines, so the numbers come out in port order. Null ports,
// ports of other kinds and numbers that map to no line slot are skipped.
std::vector<int> GroupMemberNumbers(const TEditContext& c, const TDataStream& d, int g) {
    std::vector<int> out;
    for (const TPortPtr& p : d.Ports) {
        if (!p || !IsLinePort(*p)) continue;
        const int line = LineOfNumber(c, p->Number);
        if (line >= 0 && d.Lines[static_cast<std::size_t>(line)].GroupIndex == g) out.push_back(p->Number);
    }
    return out;
}

void RemoveFromCallString(TGroup& group, int number) {
    auto& s = group.CallString;
    // For example, removing 12 from {12, 15, 12, 17, 0} leaves {15, 17, 0, 0, 0}.
    const auto end = std::remove(s.begin(), s.end(), number);
    std::fill(end, s.end(), 0);
}

TCheck IncludeLineInGroup(TMainClass& e, TDataStream& d, int line, int group) {
    const TEditContext c = EditContextOf(e);
    // The line index is checked against the clamped line count. The group is a slot index, 0 to
    // kSlots - 1.
    if (line < 0 || line >= LineCount(c)) return Refuse("no such line");
    if (group < 0 || group >= groups::kSlots) return Refuse("a line goes into a group 10-29");
    TAL& al = d.Lines[static_cast<std::size_t>(line)];
    const int old = al.GroupIndex;
    // A negative or out-of-range old index means the line was in no group, so no call string is
    // touched.
    if (old >= 0 && old < groups::kSlots && old != group)
        RemoveFromCallString(d.Groups[static_cast<std::size_t>(old)], LineIndexToNumber(c.Model, line));
    al.GroupIndex = group;
    // Both tables are encoded, because a group's string and the line record may both have changed.
    // This also happens when the line stays in the same group.
    EncodeGroups(e, d);
    EncodeSubscriberLines(e, d);
    return {};
}

void NormalizeCallString(std::array<int, groups::kCallPlaces>& places) {
    // Example: {0, 17, -1, 12, 0} partitions to {17, 12, 0, -1, 0}, sorts its filled front to {12,
    // 17} and ends as {12, 17, 0, 0, 0}. Negative places become 0 as well.
    std::stable_partition(places.begin(), places.end(), [](int n) { return n > 0; });
    const auto filled = std::find_if(places.begin(), places.end(), [](int n) { return n <= 0; });
    std::sort(places.begin(), filled);
    std::fill(filled, places.end(), 0);
}

std::array<int, groups::kCallPlaces> CallStringPlaces(const TGroup& group) {
    std::array<int, groups::kCallPlaces> places{};
    // Only the places within the count are copied, so entries left past a count that was not
    // lowered show as empty. A count of 0 gives all zeros.
    for (int k = 0; k < std::min<int>(group.CallStringCount, groups::kCallPlaces); ++k)
        places[static_cast<std::size_t>(k)] = group.CallString[static_cast<std::size_t>(k)];
    return places;
}

// Looks at the first place only, so it relies on the places being closed up at the left.
bool GroupTablesChoosable(const std::array<int, groups::kCallPlaces>& places) { return places[0] < 1; }

bool AcceptGroupDirectCallKey(std::string_view text, char key) {
    if (key == kBackspace) return true;
    // Backspace passes even on empty text. A digit passes only while the text is shorter than the
    // limit, so a fifth digit is refused.
    return key >= '0' && key <= '9' && text.size() < groups::kDirectCallDigits;
}

bool CanAddToIntercept(const std::vector<int>& list, int group) {
    return list.size() < groups::kInterceptPlaces && group >= groups::kFirstNumber &&
           group < groups::kFirstNumber + groups::kSlots && std::find(list.begin(), list.end(), group) == list.end();
}

bool AddToIntercept(std::vector<int>& list, int group) {
    if (!CanAddToIntercept(list, group)) return false;
    list.push_back(group);
    std::sort(list.begin(), list.end());
    return true;
}

void DeleteFromIntercept(std::vector<int>& list, int group) {
    list.erase(std::remove(list.begin(), list.end(), group), list.end());
}

std::vector<int> GroupsForAdding(const std::vector<int>& list) {
    std::vector<int> out;
    for (int g = groups::kFirstNumber; g < groups::kFirstNumber + groups::kSlots; ++g)
        if (std::find(list.begin(), list.end(), g) == list.end()) out.push_back(g);
    return out;
}

TCheck CheckGroup(const TEditContext& c, const TDataStream& d, int g, TGroup& edited) {
    if (g < 0 || g >= groups::kSlots) return Refuse("no such group");
    const TGroup& before = d.Groups[static_cast<std::size_t>(g)];

    for (int k = 0; k < lines::kTriggerCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (edited.Trigger[i] == before.Trigger[i]) continue;
        if (edited.Trigger[i] > 1) return Refuse("a trigger is 0 or 1");
        if (GroupTriggerEditable(c, k)) continue;
        if (k == lines::RusSTA_ON) return Refuse("RusSTA_ON needs firmware 24,3 or newer");
        if (k >= lines::w_extnum_1th) return Refuse("the phone-book triggers need firmware 24,4 or newer");
        return Refuse("this exchange has no such intercom for the group");
    }
    if (edited.Priority != before.Priority && edited.Priority > 9) return Refuse("Priority is 0-9");
    if (edited.GGSNumber != before.GGSNumber && edited.GGSNumber >= c.GGSCount)
        return Refuse("GGSNumber must be a loudspeaker channel of the exchange (0 to channels - 1)");
    if (edited.DirectCall != before.DirectCall &&
        (!AllDigits(edited.DirectCall) || edited.DirectCall.size() > groups::kDirectCallDigits))
        return Refuse("DirectCall of a group takes digits only, at most 4");
    if (edited.DayTable != before.DayTable && edited.DayTable > c.DirectionCount)
        return Refuse("DayTable is 0 (none) or a direction table of the exchange");
    if (edited.NightTable != before.NightTable && edited.NightTable > c.DirectionCount)
        return Refuse("NightTable is 0 (none) or a direction table of the exchange");

    if (edited.CallString != before.CallString) {
        const std::vector<int> members = GroupMemberNumbers(c, d, g);
        std::array<int, groups::kCallPlaces> places{};
        for (std::size_t k = 0; k < places.size(); ++k) {
            const int n = edited.CallString[k];
            if (n > 0 && !Holds(members, n) && !Holds(before.CallString, n))
                return Refuse("the group-call string takes lines of the group only; " + std::to_string(n) +
                              " is not in group " + std::to_string(groups::kFirstNumber + g));
            places[k] = n;
        }
        NormalizeCallString(places);
        std::copy(places.begin(), places.end(), edited.CallString.begin());
        edited.CallStringCount =
            static_cast<std::uint8_t>(std::count_if(places.begin(), places.end(), [](int n) { return n > 0; }));
    }
    if (edited.Intercept != before.Intercept) {
        std::vector<int> list;
        for (std::uint16_t n : edited.Intercept) {
            if (n == 0) continue;
            // An entry the old list held is kept without the range check. A second copy of it
            // fails `kept` and goes to AddToIntercept, which refuses the duplicate. A new entry
            // must pass the full range and size checks.
            const bool kept = Holds(before.Intercept, n) && !Holds(list, n) && list.size() < groups::kInterceptPlaces;
            if (kept) {
                list.push_back(n);
                std::sort(list.begin(), list.end());
            } else if (!AddToIntercept(list, n)) {
                return Refuse("the additional-intercept list takes up to five different groups 10-29");
            }
        }
        edited.Intercept.fill(0);
        std::copy(list.begin(), list.end(), edited.Intercept.begin());
        edited.InterceptCount = static_cast<std::uint16_t>(list.size());
    }
    if (edited.SLOff != before.SLOff) {
        const std::vector<int> trunks = TrunkPortNumbers(d);
        for (int t = 0; t < lines::kTrunkSlots; ++t) {
            const auto i = static_cast<std::size_t>(t);
            if (edited.SLOff[i] == before.SLOff[i]) continue;
            const int number = TrunkIndexToNumber(c.Model, t);
            // A changed flag must be 0 or 1, and its index must give a trunk number that maps back
            // to the same index and belongs to a trunk port. Flags that did not change are not
            // checked.
            if (edited.SLOff[i] > 1 || TrunkOfNumber(c, number) != t ||
                std::find(trunks.begin(), trunks.end(), number) == trunks.end())
                return Refuse("SLOff lists trunks of the exchange");
        }
    }
    return {};
}

// `edited` is taken by value so CheckGroup may rewrite it. The model changes only when no refusal
// comes back.
TCheck StoreGroup(TMainClass& e, TDataStream& d, int g, TGroup edited) {
    if (TCheck refused = CheckGroup(EditContextOf(e), d, g, edited)) return refused;
    d.Groups[static_cast<std::size_t>(g)] = edited;
    EncodeGroups(e, d);
    return {};
}

}  // namespace stanset
