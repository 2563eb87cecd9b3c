// The fields of the phone books as dumps and scripts see them. A common-book entry is
// known by its code ("070"), a group book by its group, a black and white entry by its
// place in the book.
#include <array>

#include "engine/data_stream.h"
#include "engine/record_fields.h"
#include "phonebooks/book_edit.h"

namespace stanset {

namespace {

// An empty comment when no names list is loaded.
std::string NameOf(const TDataStream& d, TNameFile file, int index) {
    return d.NamesList ? d.NamesList->NameOf(file, index) : std::string();
}

// ---- common book -----------------------------------------------------------------------

constexpr int kFirstCode = 70;  // entry i has the code "0" + (70 + i)

struct TCommonEntry {
    int Index = 0;
    std::string Entry, Number, Comment;
};

// The common book's entries numbered by code: with a record count of 30 the numbers run from 70 to
// 99, one per entry shown, and any other number is unreachable.
class TCommonBookFields final : public TRecordFields<TCommonEntry> {
public:
    TCommonBookFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabCommonBook; }
    std::vector<int> Numbers(const TEditContext&, const TDataStream& d) const override {
        std::vector<int> out;
        for (int i = 0; i < CommonBookShown(d); ++i) out.push_back(kFirstCode + i);
        return out;
    }
    bool Reachable(const TEditContext&, const TDataStream& d, int number) const override {
        return number >= kFirstCode && number < kFirstCode + CommonBookShown(d);
    }

protected:
    // Index is the zero-based place in the book; the number stays empty when there is no book or
    // the index lies outside it, while the comment comes from the names list.
    TCommonEntry Load(const TEditContext&, const TDataStream& d, int number) const override {
        TCommonEntry r;
        r.Index = number - kFirstCode;
        r.Entry = BookEntryCode(r.Index);
        if (d.CommonBook && r.Index >= 0 && r.Index < static_cast<int>(d.CommonBook->Numbers.size()))
            r.Number = d.CommonBook->Numbers[static_cast<std::size_t>(r.Index)];
        r.Comment = NameOf(d, TNameFile(TNameKind::CommonBook), r.Index);
        return r;
    }
    // The edit goes in as the whole shown list with only this entry replaced, so
    // StoreCommonBookEdit checks just the changed number; the comment is queued as a name change
    // only after the numbers were accepted, and only when it differs.
    TCheck Store(TMainClass& e, TDataStream& d, int, const TCommonEntry& before, const TCommonEntry& edited,
                 std::vector<TNameChange>& names) const override {
        std::vector<std::string> numbers(d.CommonBook->Numbers.begin(),
                                         d.CommonBook->Numbers.begin() + CommonBookShown(d));
        numbers[static_cast<std::size_t>(edited.Index)] = edited.Number;
        if (TCheck r = StoreCommonBookEdit(e, d, numbers)) return r;
        if (edited.Comment != before.Comment)
            names.push_back({TNameFile(TNameKind::CommonBook), edited.Index, edited.Comment});
        return {};
    }

private:
    // Entry, Number and Comment rows; the entry and the number refer to nothing else.
    static std::vector<TFieldRow<TCommonEntry>> Rows() {
        using R = TCommonEntry;
        return {WithRef(TextRow<R>("Entry", &R::Entry, false), refs::Nothing()),
                WithRef(TextRow<R>("Number", &R::Number), refs::Nothing()), TextRow<R>("Comment", &R::Comment, true, true)};
    }
};

// ---- group books -----------------------------------------------------------------------

struct TGroupBook {
    // Book is zero-based; both arrays hold every entry of the book, not only those the record's
    // count shows.
    int Book = 0;
    std::array<std::string, kGroupBookEntries> Numbers, Comments;
};

class TGroupBookFields final : public TRecordFields<TGroupBook> {
public:
    TGroupBookFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabGroupBooks; }
    // Every group book is listed, numbered by its group from kFirstBookGroup, whatever the data
    // holds.
    std::vector<int> Numbers(const TEditContext&, const TDataStream&) const override {
        std::vector<int> out;
        for (int g = 0; g < kGroupBooks; ++g) out.push_back(kFirstBookGroup + g);
        return out;
    }
    bool Reachable(const TEditContext&, const TDataStream&, int number) const override {
        return number >= kFirstBookGroup && number < kFirstBookGroup + kGroupBooks;
    }

protected:
    TGroupBook Load(const TEditContext&, const TDataStream& d, int number) const override {
        TGroupBook r;
        r.Book = number - kFirstBookGroup;
        // An out-of-range number gives a record with empty entries rather than touching
        // GroupBooks.
        if (r.Book < 0 || r.Book >= kGroupBooks) return r;
        const auto& book = d.GroupBooks[static_cast<std::size_t>(r.Book)];
        for (int i = 0; i < kGroupBookEntries; ++i) {
            r.Numbers[static_cast<std::size_t>(i)] = book.Numbers[static_cast<std::size_t>(i)];
            r.Comments[static_cast<std::size_t>(i)] = NameOf(d, TNameFile(TNameKind::GroupBook, r.Book), i);
        }
        return r;
    }
    TCheck Store(TMainClass& e, TDataStream& d, int, const TGroupBook& before, const TGroupBook& edited,
                 std::vector<TNameChange>& names) const override {
        // All entries are passed, but StoreGroupBookEdit takes only as many as GroupBookShown
        // allows, so a number past the count is dropped while a comment there is still queued once
        // the numbers are accepted.
        if (TCheck r = StoreGroupBookEdit(e, d, edited.Book, edited.Numbers)) return r;
        for (int i = 0; i < kGroupBookEntries; ++i)
            if (edited.Comments[static_cast<std::size_t>(i)] != before.Comments[static_cast<std::size_t>(i)])
                names.push_back({TNameFile(TNameKind::GroupBook, edited.Book), i,
                                 edited.Comments[static_cast<std::size_t>(i)]});
        return {};
    }

private:
    // "Numbers.070" and "Comments.070": the book's entries side by side, by code.
    static TFieldRow<TGroupBook> EntryRow(const char* group, std::array<std::string, kGroupBookEntries> TGroupBook::*list,
                                          int i, bool omitEmpty) {
        // Getter and setter both index the chosen array through the member pointer, so one helper
        // serves the Numbers and the Comments rows.
        const auto at = static_cast<std::size_t>(i);
        return {{std::string(group) + "." + BookEntryCode(i), TFieldType::Text, true, omitEmpty, refs::Nothing()},
                [list, at](const TEditContext&, const TGroupBook& s) { return TFieldValue((s.*list)[at]); },
                [list, at](const TEditContext&, TGroupBook& s, const TFieldValue& v) -> TCheck {
                    (s.*list)[at] = std::get<std::string>(v);
                    return {};
                }};
    }
    static std::vector<TFieldRow<TGroupBook>> Rows() {
        std::vector<TFieldRow<TGroupBook>> rows;
        // The group number is read-only (no setter) and refers to the group itself; the rows
        // follow in the order Number, every Numbers.<code>, then every Comments.<code>, empty
        // comments being omitted.
        rows.push_back({{"Number", TFieldType::Number, false, false, refs::Own(TRefKind::Group)},
                        [](const TEditContext&, const TGroupBook& s) {
                            return TFieldValue(std::int64_t{s.Book + kFirstBookGroup});
                        },
                        nullptr});
        for (int i = 0; i < kGroupBookEntries; ++i) rows.push_back(EntryRow("Numbers", &TGroupBook::Numbers, i, false));
        for (int i = 0; i < kGroupBookEntries; ++i) rows.push_back(EntryRow("Comments", &TGroupBook::Comments, i, true));
        return rows;
    }
};

// ---- black and white book --------------------------------------------------------------

struct TBWEntry {
    int Entry = 0;
    std::string Section, Number;
};

// Clamps the count so that a count below zero or above the book's size cannot widen the listing.
int BWShown(const TDataStream& d) { return std::clamp<int>(d.BWBook.Count, 0, kBWEntries); }

class TBWBookFields final : public TRecordFields<TBWEntry> {
public:
    TBWBookFields() : TRecordFields(Rows()) {}
    TTableIndex Table() const override { return kTabBWBooks; }
    // Black and white entries are numbered by place, from 0.
    std::vector<int> Numbers(const TEditContext&, const TDataStream& d) const override {
        std::vector<int> out;
        for (int i = 0; i < BWShown(d); ++i) out.push_back(i);
        return out;
    }
    // The window exists only where the firmware has the book.
    bool Reachable(const TEditContext& c, const TDataStream& d, int number) const override {
        return c.GateB() && number >= 0 && number < BWShown(d);
    }

protected:
    TBWEntry Load(const TEditContext&, const TDataStream& d, int number) const override {
        TBWEntry r;
        r.Entry = number;
        if (number < 0 || number >= kBWEntries) return r;
        // The section is the place divided by kBWSectionEntries: place kBWSectionEntries is the
        // first of "white 2", and the last section is "black".
        r.Section = kBWSectionNames[number / kBWSectionEntries];
        r.Number = d.BWBook.Numbers[static_cast<std::size_t>(number)];
        return r;
    }
    TCheck Store(TMainClass& e, TDataStream& d, int, const TBWEntry&, const TBWEntry& edited,
                 std::vector<TNameChange>&) const override {
        // Every slot is passed, not only the shown ones, since StoreBWBookEdit works on all
        // kBWEntries.
        std::vector<std::string> numbers(d.BWBook.Numbers.begin(), d.BWBook.Numbers.begin() + kBWEntries);
        numbers[static_cast<std::size_t>(edited.Entry)] = edited.Number;
        return StoreBWBookEdit(e, d, numbers);
    }

private:
    static std::vector<TFieldRow<TBWEntry>> Rows() {
        using R = TBWEntry;
        // Entry, Section and Number, none of them referring to another table.
        return {WithRef(NumberRow<R>("Entry", &R::Entry, false), refs::Nothing()),
                WithRef(TextRow<R>("Section", &R::Section, false), refs::Nothing()),
                WithRef(TextRow<R>("Number", &R::Number), refs::Nothing())};
    }
};

}  // namespace

// Each accessor returns one function-local instance, built on the first call and shared by every
// caller after it.
const TTableFields* CommonBookTableFields() {
    static const TCommonBookFields fields;
    return &fields;
}
const TTableFields* GroupBookTableFields() {
    static const TGroupBookFields fields;
    return &fields;
}
const TTableFields* BWBookTableFields() {
    static const TBWBookFields fields;
    return &fields;
}

}  // namespace stanset
