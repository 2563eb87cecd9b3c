// The redirect table as dumps and scripts see it: one record per line, by its number.
#include "engine/data_stream.h"
#include "engine/record_fields.h"
#include "link/codecs.h"
#include "tables/features/redirects_edit.h"

namespace stanset {

namespace {

struct TRedirectRecord {
    int Number = 0;
    std::int32_t State = 0;
    std::int32_t Target = 0;
};

int Entries(const TDataStream& d) { return std::min<int>(d.RedirectCount, static_cast<int>(d.Redirects.size())); }

// The line index of a number among the entries, -1 when none.
int IndexOf(const TEditContext& c, const TDataStream& d, int number) {
    for (int i = 0; i < Entries(d); ++i)
        if (LineIndexToNumber(c.Model, i) == number) return i;
    return -1;
}

class TRedirectFields final : public TRecordFields<TRedirectRecord> {
public:
    TRedirectFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabRedirects; }

    std::vector<int> Numbers(const TEditContext& c, const TDataStream& d) const override {
        std::vector<int> out;
        for (int i = 0; i < Entries(d); ++i) out.push_back(LineIndexToNumber(c.Model, i));
        return out;
    }
    // The lines the model's matrix has a cell for.
    bool Reachable(const TEditContext& c, const TDataStream& d, int number) const override {
        const int i = IndexOf(c, d, number);
        return i >= 0 && i < RedirectGridOf(c.Model).Cells();
    }

protected:
    TRedirectRecord Load(const TEditContext& c, const TDataStream& d, int number) const override {
        TRedirectRecord r;
        r.Number = number;
        if (const int i = IndexOf(c, d, number); i >= 0) {
            r.State = d.Redirects[static_cast<std::size_t>(i)].State;
            r.Target = d.Redirects[static_cast<std::size_t>(i)].Target;
        }
        return r;
    }
    TCheck Store(TMainClass& e, TDataStream& d, int number, const TRedirectRecord&, const TRedirectRecord& edited,
                 std::vector<TNameChange>&) const override {
        return StoreRedirectTarget(e, d, IndexOf(EditContextOf(e), d, number), edited.Target);
    }

private:
    static std::vector<TFieldRow<TRedirectRecord>> Rows() {
        using R = TRedirectRecord;
        // Only a line that can be redirected has a redirect of its own, or one at all.
        TFieldRef own = refs::When(TRefKind::Line, "State", 0);
        own.Key = true;
        return {WithRef(NumberRow<R>("Number", &R::Number, false), own),
                WithRef(NumberRow<R>("State", &R::State, false), refs::Nothing()),
                WithRef(NumberRow<R>("Target", &R::Target), refs::When(TRefKind::Line, "State", 0))};
    }
};

}  // namespace

const TTableFields* RedirectTableFields() {
    static const TRedirectFields fields;
    return &fields;
}

}  // namespace stanset
