/*
 * Editing rules over the decoded conference records in d.Conferences. The queries and changes here
 * accept only indexes below ConferencesShown. Reads go through HeldCount, so a MemberCount outside
 * the array never indexes past it. AddConferenceMember and RemoveConferenceMember change one
 * record in place. StoreConferenceMembers checks a whole list in a fresh record before replacing
 * the stored one and encoding. Ports are looked up in d.Ports: lines and system phones can be
 * offered, while trunks are found but refused.
 */
#include "tables/features/conferences_edit.h"

#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"

namespace stanset {

namespace {

// Index of the maximum member count within ConfParams.
constexpr int kMaxMembersAt = 1;
// Numbers at or above this bound, and numbers below 1, are shown bare.
constexpr int kMemberBelow = 350;  // numbers the member list shows with their program number

bool InRange(const TMainClass& e, int index) { return index >= 0 && index < ConferencesShown(e); }

// A negative count reads as 0, and a count above the array reads as the array size.
int HeldCount(const ConferenceRecord& r) {
    return std::clamp<int>(r.MemberCount, 0, static_cast<int>(r.Member.size()));
}

// Returns the first port with the number whose kind is line, system phone or trunk; a trunk is
// found here but refused by Offerable.
const TPort* PortOf(const TDataStream& d, int number) {
    for (const TPortPtr& p : d.Ports)
        if (p && p->Number == number && (p->Kind == kPortLine || p->Kind == kPortSTA || p->Kind == kPortTrunk))
            return p.get();
    return nullptr;
}

bool Offerable(const TPort& p) { return p.Kind == kPortLine || p.Kind == kPortSTA; }

std::string ItemText(const TDataStream& d, int number) {
    std::string text = std::to_string(number);
    if (number < 1 || number >= kMemberBelow) return text;
    const TPort* p = PortOf(d, number);
    // "205 (1034)" when the port is found, and "205 ()" when no port has the number.
    return text + " (" + (p ? p->Line.ProgramNumber : std::string()) + ")";
}

bool IsMember(const ConferenceRecord& r, int number) {
    const int n = HeldCount(r);
    return std::find(r.Member.begin(), r.Member.begin() + n, number) != r.Member.begin() + n;
}

// Used to count twins when a whole list is stored.
int Count(const ConferenceRecord& r, int number) {
    return static_cast<int>(std::count(r.Member.begin(), r.Member.begin() + HeldCount(r), number));
}

TCheck NoConference(int index) { return Refuse("no conference " + std::to_string(index)); }

}  // namespace

int ConferencesShown(const TMainClass& e) {
    // Parameter byte 0, capped at the number of engine slots.
    return std::min<int>(e.ConfParams[0], static_cast<int>(e.QuickConf.size()));
}

int ConferenceMaxMembers(const TMainClass& e) { return e.ConfParams[kMaxMembersAt]; }

std::string ConferenceListItem(int index, const std::string& name) { return std::to_string(index) + "  " + name; }

std::vector<TConferenceItem> ConferenceMembers(const TMainClass& e, const TDataStream& d, int index) {
    std::vector<TConferenceItem> out;
    if (!InRange(e, index)) return out;
    const ConferenceRecord& r = d.Conferences[static_cast<std::size_t>(index)];
    for (int j = 0; j < HeldCount(r); ++j) out.push_back({r.Member[j], ItemText(d, r.Member[j])});
    return out;
}

std::vector<TConferenceItem> ConferenceCandidates(const TMainClass& e, const TDataStream& d, int index) {
    std::vector<TConferenceItem> out;
    if (!InRange(e, index)) return out;
    const ConferenceRecord& r = d.Conferences[static_cast<std::size_t>(index)];
    for (const TPortPtr& p : d.Ports) {
        if (!p || !Offerable(*p) || IsMember(r, p->Number)) continue;
        // A number a port list repeats is offered once.
        if (std::any_of(out.begin(), out.end(), [&](const TConferenceItem& c) { return c.Number == p->Number; }))
            continue;
        out.push_back({p->Number, ItemText(d, p->Number)});
    }
    return out;
}

bool ConferenceHasRoom(const TMainClass& e, const TDataStream& d, int index) {
    if (!InRange(e, index)) return false;
    // The limit is the exchange's maximum, capped at the array size; a maximum of 0 never leaves
    // room.
    const int max = std::min<int>(ConferenceMaxMembers(e), ConferenceRecord{}.Member.size());
    return HeldCount(d.Conferences[static_cast<std::size_t>(index)]) < max;
}

TCheck AddConferenceMember(TMainClass& e, TDataStream& d, int index, int number) {
    if (!InRange(e, index)) return NoConference(index);
    if (!ConferenceHasRoom(e, d, index))
        return Refuse("conference " + std::to_string(index) + " holds at most " +
                      std::to_string(ConferenceMaxMembers(e)) + " members");
    ConferenceRecord& r = d.Conferences[static_cast<std::size_t>(index)];
    const TPort* p = PortOf(d, number);
    if (!p || !Offerable(*p)) return Refuse(std::to_string(number) + " is no subscriber line or system phone");
    if (IsMember(r, number)) return Refuse(std::to_string(number) + " is already a member");
    const int n = HeldCount(r);
    // Room was checked above, so n is below the array size.
    r.Member[static_cast<std::size_t>(n)] = number;
    r.MemberCount = n + 1;
    return {};
}

TCheck RemoveConferenceMember(TMainClass& e, TDataStream& d, int index, int place) {
    if (!InRange(e, index)) return NoConference(index);
    ConferenceRecord& r = d.Conferences[static_cast<std::size_t>(index)];
    const int n = HeldCount(r);
    if (place < 0 || place >= n) return Refuse("no member at place " + std::to_string(place));
    // Later members shift down one place: [10, 20, 30] with place 1 becomes [10, 30, 0] with count
    // 2.
    std::copy(r.Member.begin() + place + 1, r.Member.begin() + n, r.Member.begin() + place);
    r.Member[static_cast<std::size_t>(n - 1)] = 0;
    r.MemberCount = n - 1;
    return {};
}

TCheck StoreConferenceMembers(TMainClass& e, TDataStream& d, int index, std::span<const int> members) {
    if (!InRange(e, index)) return NoConference(index);
    const ConferenceRecord& held = d.Conferences[static_cast<std::size_t>(index)];
    // A list longer than the array is refused before anything changes.
    if (members.size() > held.Member.size()) return Refuse("a conference holds at most 255 members");
    // Built in a fresh record, so a refusal leaves d as it was.
    ConferenceRecord edited;
    int added = 0;
    for (int number : members) {
        // Twins the record already held stay; a new twin is refused as in the window.
        if (IsMember(edited, number) && Count(edited, number) >= Count(held, number))
            return Refuse(std::to_string(number) + " is already a member");
        // Numbers the record already held are not checked against the port list.
        if (!IsMember(held, number)) {
            const TPort* p = PortOf(d, number);
            if (!p || !Offerable(*p)) return Refuse(std::to_string(number) + " is no subscriber line or system phone");
            ++added;
        }
        edited.Member[static_cast<std::size_t>(edited.MemberCount++)] = number;
    }
    // Removing is always possible in the window; adding only below the maximum.
    if (added > 0 && edited.MemberCount > ConferenceMaxMembers(e))
        return Refuse("conference " + std::to_string(index) + " holds at most " +
                      std::to_string(ConferenceMaxMembers(e)) + " members");
    d.Conferences[static_cast<std::size_t>(index)] = edited;
    // Stored lists are encoded at once, as closing the window would do.
    CloseConferences(e, d);
    return {};
}

void CloseConferences(TMainClass& e, TDataStream& d) { EncodeConferences(e, d); }

}  // namespace stanset
