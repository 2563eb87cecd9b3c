/*
 * Holds the redirect editor's rules over d.Redirects, indexed by line index. A cell is editable
 * only inside RedirectCount and the entries, and only with State >= 0. Two paths write targets:
 * StoreRedirectCells takes the window's texts, and StoreRedirectTarget takes a script's numbers.
 * Both set Target and then call EncodeRedirects. New targets must be subscriber lines or system
 * phones, while display also recognises trunk ports.
 */
#include "tables/features/redirects_edit.h"

#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "link/codecs.h"

namespace stanset {

namespace {

const char kWrongNumber[] = "Введен неправильный номер.";

const TPort* RedirectablePort(const TDataStream& d, int number) {
    for (const TPortPtr& p : d.Ports)
        if (p && p->Number == number && (p->Kind == kPortLine || p->Kind == kPortSTA)) return p.get();
    return nullptr;
}

const TPort* AnyLinePort(const TDataStream& d, int number) {
    for (const TPortPtr& p : d.Ports)
        if (p && p->Number == number && (p->Kind == kPortLine || p->Kind == kPortSTA || p->Kind == kPortTrunk))
            return p.get();
    return nullptr;
}

bool Editable(const TDataStream& d, int index) {
    return index >= 0 && index < std::min<int>(d.RedirectCount, static_cast<int>(d.Redirects.size())) &&
           d.Redirects[static_cast<std::size_t>(index)].State >= 0;
}

}  // namespace

TRedirectGrid RedirectGridOf(const std::string& model) {
    // Only these exact names have a matrix; any other model gets zero rows and columns, so Cells()
    // is 0.
    if (model == "KVT700-1") return {15, 10};
    if (model == "KVT250") return {12, 10};
    if (model == "RD32") return {10, 8};
    if (model == "RD16") return {6, 8};
    return {};
}

std::string RedirectCellText(const TDataStream& d, int index) {
    if (!Editable(d, index)) return kNoRedirect;
    const int target = d.Redirects[static_cast<std::size_t>(index)].Target;
    // Target 0 means not redirected.
    if (target == 0) return {};
    // A target no port carries is shown as it is, not hidden: OK keeps it.
    if (!AnyLinePort(d, target)) return std::to_string(target);
    return RedirectShownText(d, target);
}

TCheck RedirectCellOpens(const TDataStream& d, int index) {
    if (!Editable(d, index)) return Refuse("Порт недоступен для данной операции", "Предупреждение");
    return {};
}

TRedirectText CheckRedirectText(const TDataStream& d, const std::string& text) {
    if (text.size() >= 3) {
        try {
            // Only the first three characters are parsed, so "207(1034)" from RedirectShownText
            // reads back as 207. A non-numeric prefix throws EConvertError, which falls through to
            // the refusal, and a text shorter than three characters is never valid.
            const int number = StrToInt(std::string_view(text).substr(0, 3));
            if (RedirectablePort(d, number)) return {number, {}};
        } catch (const EConvertError&) {
        }
    }
    if (text.empty()) return {0, TRefusal{}};
    return {0, Refuse(kWrongNumber, "Ошибка")};
}

std::string RedirectShownText(const TDataStream& d, int number) {
    const TPort* p = AnyLinePort(d, number);
    // When no port carries the number, the parentheses are left empty.
    return std::to_string(number) + "(" + (p ? p->Line.ProgramNumber : std::string()) + ")";
}

void StoreRedirectCells(TMainClass& e, TDataStream& d, const std::vector<std::optional<std::string>>& edited) {
    for (std::size_t i = 0; i < edited.size(); ++i) {
        // Cells left alone, or no longer editable, are skipped. A refused text stores 0, since
        // CheckRedirectText then returns Number 0.
        if (!edited[i] || !Editable(d, static_cast<int>(i))) continue;
        d.Redirects[i].Target = CheckRedirectText(d, *edited[i]).Number;
    }
    // The table is encoded and marked changed even when nothing was edited.
    EncodeRedirects(e, d);
}

TCheck StoreRedirectTarget(TMainClass& e, TDataStream& d, int index, int target) {
    // An index of -1 (a number with no entry) is refused here too, because Editable requires index
    // >= 0.
    if (TCheck r = RedirectCellOpens(d, index)) return r;
    // Zero passes this check and takes the redirection away.
    if (target != 0 && !RedirectablePort(d, target)) return Refuse(kWrongNumber, "Ошибка");
    d.Redirects[static_cast<std::size_t>(index)].Target = target;
    EncodeRedirects(e, d);
    return {};
}

}  // namespace stanset
