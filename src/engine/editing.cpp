/*
 * Shared helpers for the editor rules. EditContextOf copies the engine's identification and
 * firmware flags into a TEditContext. LineOfNumber and TrunkOfNumber turn a directory number into
 * a 0-based slot of that context's model, and answer -1 for any number that is not one.
 * TrunkPortNumbers and AllDigits serve the input checks.
 */
#include "engine/editing.h"

#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "link/codecs.h"

namespace stanset {

TEditContext EditContextOf(const TMainClass& e) {
    const TStatusAndOptions& id = e.Identity;
    TEditContext c;
    c.Model = id.Model;
    c.Flags = MakeTableVerRWFlags(id.Model, id.Version);
    c.LineCount = id.LineCount;
    c.TrunkCount = id.TrunkCount;
    c.IntercomCount = id.IntercomBlocks;
    c.GGSCount = id.GGSBlocks;
    c.DirectionCount = id.DirectionCount;
    // The count the exchange reports is capped at the engine's conference slots, so a larger
    // report cannot index past QuickConf.
    c.ConferenceCount = std::min<int>(e.ConfParams[0], static_cast<int>(e.QuickConf.size()));
    c.STACount = id.STACount;
    return c;
}

int LineOfNumber(const TEditContext& c, int number) {
    if (number < 0) return -1;
    try {
        // The conversion gives a 1-based index, shifted here to 0-based. The result must also fall
        // within the exchange's line count and the table's slots.
        const int line = NumberToLineIndex(std::to_string(number), c.Model) - 1;
        if (line < 0 || line >= c.LineCount || line >= lines::kLineSlots) return -1;
        // The plan maps some numbers of no line onto an index; only a true round trip counts.
        return LineIndexToNumber(c.Model, line) == number ? line : -1;
    } catch (const EConvertError&) {
        return -1;
    }
}

int TrunkOfNumber(const TEditContext& c, int number) {
    if (number < 0) return -1;
    try {
        // Unlike the line conversion, this index is already 0-based. The same bounds and
        // round-trip checks apply.
        const int t = NumberToTrunkIndex(std::to_string(number), c.Model);
        if (t < 0 || t >= c.TrunkCount || t >= lines::kTrunkSlots) return -1;
        return TrunkIndexToNumber(c.Model, t) == number ? t : -1;
    } catch (const EConvertError&) {
        return -1;
    }
}

std::vector<int> TrunkPortNumbers(const TDataStream& d) {
    std::vector<int> out;
    // Null entries of the port list are skipped.
    for (const TPortPtr& p : d.Ports)
        if (p && p->Kind == kPortTrunk) out.push_back(p->Number);
    return out;
}

bool AllDigits(std::string_view text) {
    // An empty text counts as all digits, since all_of over no characters is true.
    return std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace stanset
