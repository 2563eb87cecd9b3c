/*
 * Turns a copy request into assignments and stores them only if every one is accepted.
 * ParseCopyParts and ParseNumberRanges turn the --what text and the target list into a part mask
 * and a list of numbers. CopiedFields picks the fields those parts cover, and CopyAssignments
 * gives each reachable target the source's values for those fields. CopyIntoModel first runs the
 * list through TryOnCopies on a scratch copy and applies it to the model through ApplyAssignments
 * only when no target was refused. Errors and refusals come back in TCopyOutcome.
 */
#include "cli/copy_command.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "engine/editing.h"
#include "engine/exchange_snapshot.h"
#include "files/config_file.h"
#include "tables/lines/subscriber_lines_edit.h"

namespace stanset::cli {

namespace {

// Maps each --what word to its TCopyPart bit; ParseCopyParts ORs together the bits of the words it
// is given.
struct TPartName {
    const char* name;
    TCopyPart part;
};
constexpr TPartName kParts[] = {{"triggers", kCopyTriggers},
                                {"closed-trunks", kCopyClosedTrunks},
                                {"priority", kCopyPriority},
                                {"ggs", kCopyGGS},
                                {"intercoms", kCopyIntercoms}};

// Strips spaces and tabs at both ends; an empty or all-blank string becomes empty.
std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(" \t") + 1 - first);
}

// Accepts only trimmed text that from_chars reads completely and that lies between 0 and 99999: "
// 205 " gives 205, while "20x" and "-3" fail.
bool Number(const std::string& text, int& n) {
    const std::string t = Trimmed(text);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size() && n >= 0 && n <= 99999;
}

// The part of a line's field, 0 for a field a copy leaves alone.
unsigned PartOf(const std::string& field) {
    // The prefix test puts a trigger field whose name holds ".Df0" (such as "Trigger.Df01") in
    // kCopyIntercoms, and every other "Trigger." or "TriggerOwn." field in kCopyTriggers.
    for (const char* group : {"Trigger.", "TriggerOwn."})
        if (field.rfind(group, 0) == 0) return field.find(".Df0") != std::string::npos ? kCopyIntercoms : kCopyTriggers;
    if (field == "SLOff" || field == "SLOffOwn") return kCopyClosedTrunks;
    if (field == "Priority") return kCopyPriority;
    if (field == "GGSNumber") return kCopyGGS;
    return 0;
}

// A setting the exchange's panel does not offer (intercoms 03-04 on an RD, what newer
// firmware brings) stays the target's own: no window could change it.
bool Offered(const TEditContext& c, bool trunks, const std::string& field) {
    // For trunks only ActivePauseAfter8 depends on the exchange, through GateB; for lines a field
    // without a dot is always offered.
    if (trunks) return field != "ActivePauseAfter8" || c.GateB();
    const auto dot = field.find('.');
    if (dot == std::string::npos) return true;
    // The text after the first dot is looked up among the trigger names; a name not found there is
    // offered, and a trigger is offered only when LineTriggerEditable allows its index.
    const auto k = std::find(lines::kTriggerNames.begin(), lines::kTriggerNames.end(), field.substr(dot + 1));
    return k == lines::kTriggerNames.end() || LineTriggerEditable(c, static_cast<int>(k - lines::kTriggerNames.begin()));
}

}  // namespace

// Splits the text on commas and trims each item; a blank item fails as an unknown name. Repeating
// a name only ORs its bit again, so "ggs, priority" gives 8|4 = 12.
bool ParseCopyParts(const std::string& text, unsigned& parts, std::string& error) {
    parts = 0;
    std::stringstream in(text);
    for (std::string name; std::getline(in, name, ',');) {
        const auto it = std::find_if(std::begin(kParts), std::end(kParts),
                                     [&](const TPartName& p) { return Trimmed(name) == p.name; });
        if (it == std::end(kParts)) {
            error = "--what takes triggers, closed-trunks, priority, ggs, intercoms, not \"" + Trimmed(name) + "\"";
            return false;
        }
        parts |= it->part;
    }
    // Reached with empty text, where getline yields no item at all.
    if (!parts) error = "--what names nothing to copy";
    return parts != 0;
}

// Each comma item is one number or a first-last range: "201-203, 240" yields 201, 202, 203, 240. A
// number seen again is dropped, so the first occurrence fixes the order.
bool ParseNumberRanges(const std::string& text, std::vector<int>& numbers, std::string& error,
                       std::string* badItem) {
    numbers.clear();
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        const auto dash = item.find('-');
        int first = 0, last = 0;
        // Without a dash the same item is read as both first and last, so a single number becomes
        // a range of one.
        const bool ok = dash == std::string::npos ? Number(item, first) && Number(item, last)
                                                  : Number(item.substr(0, dash), first) && Number(item.substr(dash + 1), last);
        // A reversed range such as "240-201", or one spanning more than 1000, is refused; this
        // bounds the expansion loop below.
        if (!ok || last < first || last - first > 1000) {
            if (badItem) *badItem = Trimmed(item);
            error = "\"" + Trimmed(item) + "\" is no number or range of numbers (201-229, 240)";
            return false;
        }
        for (int n = first; n <= last; ++n)
            if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    // Only empty text ends here, and badItem is cleared because no single item is at fault.
    if (numbers.empty()) {
        error = "no numbers given";
        if (badItem) badItem->clear();
    }
    return !numbers.empty();
}

// For trunks every editable field except BlockedWith and Name is taken, whatever parts holds. For
// lines an editable field is taken only when its part bit is in parts, so a field of part 0 is
// never taken.
std::vector<std::string> CopiedFields(bool trunks, unsigned parts) {
    std::vector<std::string> out;
    for (const TFieldInfo& f : FieldsOf(trunks ? kTabTrunks : kTabLines)->Fields()) {
        if (!f.Editable) continue;
        if (trunks ? f.Name != "BlockedWith" && f.Name != "Name" : (PartOf(f.Name) & parts) != 0) out.push_back(f.Name);
    }
    return out;
}

bool CopyAssignments(const TMainClass& e, const TDataStream& d, bool trunks, int from, const std::vector<int>& to,
                     unsigned parts, std::vector<TAssignment>& out, std::string& error) {
    const TTableFields& fields = *FieldsOf(trunks ? kTabTrunks : kTabLines);
    const char* table = trunks ? "trunks" : "lines";
    const TEditContext c = EditContextOf(e);
    const std::vector<int> numbers = fields.Numbers(c, d);
    // The source must be one of the table's numbers and reachable from a window; otherwise no
    // assignment is produced.
    if (std::find(numbers.begin(), numbers.end(), from) == numbers.end() || !fields.Reachable(c, d, from)) {
        error = std::to_string(from) + (trunks ? " is no trunk of the file" : " is no subscriber line of the file");
        return false;
    }
    // values is indexed by field index, and the FieldIndex lookups below rely on that.
    const auto values = fields.Values(c, d, from);
    const std::vector<std::string> copied = CopiedFields(trunks, parts);
    // The exchange's trunk ports; closed-trunk lists are split below by whether a trunk is among
    // them.
    const std::vector<int> exchangeTrunks = TrunkPortNumbers(d);
    auto onExchange = [&](std::int64_t n) {
        return std::find(exchangeTrunks.begin(), exchangeTrunks.end(), n) != exchangeTrunks.end();
    };
    std::vector<std::string> strangers;
    for (int target : to) {
        // A source that appears in its own target list is skipped rather than reported.
        if (target == from) continue;
        // Unknown targets are gathered instead of returned at once, so the error names all of
        // them; out may already hold assignments for earlier targets when false is returned.
        if (std::find(numbers.begin(), numbers.end(), target) == numbers.end() || !fields.Reachable(c, d, target)) {
            strangers.push_back(std::to_string(target));
            continue;
        }
        const auto held = fields.Values(c, d, target);
        for (const std::string& name : copied) {
            const int field = fields.FieldIndex(name);
            const auto& v = values[static_cast<std::size_t>(field)];
            // No assignment is made for a field the source holds no value for, or one the target's
            // panel does not offer.
            if (!v || !Offered(c, trunks, name)) continue;
            TAssignment a;
            a.source = std::string(table) + " " + std::to_string(target) + ": " + name;
            a.table = table;
            a.path = std::to_string(target) + "." + name;
            a.json = ValueJson(*v);
            if (name == "SLOff" || name == "SLOffOwn") {
                // Closed trunks the exchange has come from the source; a flag the target holds
                // for a trunk the exchange lacks no window shows, and it stays.
                std::vector<std::int64_t> list;
                // Example: the source holds {3, 9} with 9 not on the exchange, and the target
                // holds {5, 12} with 12 not on the exchange; the result is {3, 12}, sorted.
                for (std::int64_t n : std::get<std::vector<std::int64_t>>(*v))
                    if (onExchange(n)) list.push_back(n);
                if (const auto& h = held[static_cast<std::size_t>(field)])
                    for (std::int64_t n : std::get<std::vector<std::int64_t>>(*h))
                        if (!onExchange(n)) list.push_back(n);
                std::sort(list.begin(), list.end());
                a.json = list;
            }
            out.push_back(std::move(a));
        }
    }
    // The message agrees in number with the count, as in "301, 302 are no trunks of the file".
    if (!strangers.empty()) {
        std::string joined;
        for (const std::string& n : strangers) joined += (joined.empty() ? "" : ", ") + n;
        error = joined + (strangers.size() > 1 ? " are no " : " is no ") +
                (trunks ? "trunks of the file" : "subscriber lines of the file");
        return false;
    }
    return true;
}

// Stops at the first failing stage: a bad request fills error, and refusals from the trial on
// copies return before the model is touched.
TCopyOutcome CopyIntoModel(TMainClass& e, TDataStream& d, const TSelection& held, bool trunks, int from,
                           const std::vector<int>& to, unsigned parts) {
    TCopyOutcome out;
    std::vector<TAssignment> list;
    if (!CopyAssignments(e, d, trunks, from, to, parts, list, out.error)) return out;
    std::unique_ptr<TScratchEngine> scratch;
    // scratch receives the trial engine; only its errors are used here.
    out.refusals = TryOnCopies(e, d, held, list, scratch).errors;
    if (!out.refusals.empty()) return out;
    const TRWFileStatus status{};
    // Accepted on a copy of the same model, so accepted here too.
    if (TSetOutcome r = ApplyAssignments(e, d, status, held, list); r.code != TSetOutcome::Accepted)
        out.refusals.push_back(r.message);
    return out;
}

}  // namespace stanset::cli
