// The editors' rules of the three phone books: what "Внести данные" stores, refuses and
// encodes.
#include "phonebooks/book_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/main_class.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace stanset {
namespace {

struct Offline {
    Offline() {
        ClearCommonBook(e);
        DecodeCommonBook(e, d);
        ClearGroupBooks(e);
        DecodeGroupBooks(e, d);
        ClearBWBook(e);
        DecodeBWBook(e, d);
    }
    testing::TempDir dir;
    testing::RecordingUI ui;
    testing::FakeLine line;
    TMainClass e{ui, {dir.Path(), "", &line}};
    TDataStream d;
};

std::vector<std::uint8_t> Raw(const TRawImage& image) {
    std::vector<std::uint8_t> out;
    for (int b = 0; b < image.BlockCount(); ++b) {
        const auto p = image.Payload(b);
        out.push_back(static_cast<std::uint8_t>(image.Counts[b]));
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

enum class Book { Common, Group, BW };

// One number typed into the last entry of a book, stored, read back through the decoder.
struct Typed {
    Book book;
    std::string typed;
    std::string readBack;   // empty with a refusal
    const char* refusal;    // nullptr: accepted
};

TEST(BookEdit, StoredNumbersReadBackOrAreRefusedWithNothingStored) {
    const Typed cases[] = {
        {Book::Common, "1234567890*#PAT12", "", "Слишком много символов."},
        {Book::Common, "1234567890*#PAT1", "1234567890*#PAT1", nullptr},
        {Book::Common, "1234567890*#PAT", "1234567890*#PAT", nullptr},
        {Book::Common, "0", "", nullptr},
        {Book::Common, "8p495a12t", "8P495A12T", nullptr},
        {Book::Common, "12-34", "", "Ошибка во введенных данных"},
        {Book::Group, "12345678901234567", "", "Слишком много символов."},
        {Book::Group, "9876543210987654", "9876543210987654", nullptr},
        {Book::Group, "5t", "5T", nullptr},
        {Book::Group, "12 3", "", "Ошибка во введенных данных"},
        // The black and white entries hold 8 characters: a ninth would run into the next.
        {Book::BW, "123456789", "", "Слишком много символов."},
        {Book::BW, "12345678", "12345678", nullptr},
        {Book::BW, "120", "120", nullptr},
        {Book::BW, "8a#", "8A#", nullptr},
        {Book::BW, "12b", "", "Ошибка во введенных данных"},
    };
    // Each row gets its own Offline, so a store made in one row never carries over into the next.
    for (const Typed& k : cases) {
        SCOPED_TRACE(k.typed);
        // Each book's raw image is compared byte for byte before and after a refused store, and
        // the changed flag is checked against the result, so any write on refusal shows up.
        Offline o;
        std::vector<std::string> numbers;
        TCheck r;
        std::vector<std::uint8_t> before;
        std::string stored;
        switch (k.book) {
            case Book::Common:
                // Putting a value in another entry before the store lets the case check that
                // storing the last entry leaves that entry as it was.
                o.d.CommonBook->Numbers[0] = "111";
                EncodeCommonBook(o.e, o.d);
                // Encoding raises the book's changed flag, and clearing it here makes the flag
                // checked below reflect only the store.
                o.e.Changed.fill(false);
                before = Raw(o.e.CommonBook);
                numbers.assign(kCommonBookEntries, "");
                // The editor hands over the whole book, so the untouched first entry is passed in
                // with its stored value.
                numbers[0] = "111";
                numbers.back() = k.typed;
                r = StoreCommonBookEdit(o.e, o.d, numbers);
                // A truthy TCheck is a refusal. In that case the raw image, counts included, must
                // be exactly what it was before.
                if (r) {
                    EXPECT_EQ(Raw(o.e.CommonBook), before);
                }
                DecodeCommonBook(o.e, o.d);
                EXPECT_EQ(o.d.CommonBook->Numbers[0], "111");
                stored = o.d.CommonBook->Numbers[kCommonBookEntries - 1];
                // The changed flag is raised exactly when the store is accepted.
                EXPECT_EQ(o.e.Changed[kTabCommonBook], !r);
                break;
            case Book::Group:
                // There is no encode before this store, so the expected flag relies on the
                // constructor's decodes leaving the group books' changed flag false.
                before = Raw(o.e.GroupBooks);
                numbers.assign(kGroupBookEntries, "");
                numbers.back() = k.typed;
                // Group 7 is one book in range, and its last entry lies in the book's second half.
                r = StoreGroupBookEdit(o.e, o.d, 7, numbers);
                if (r) {
                    EXPECT_EQ(Raw(o.e.GroupBooks), before);
                }
                DecodeGroupBooks(o.e, o.d);
                stored = o.d.GroupBooks[7].Numbers[kGroupBookEntries - 1];
                EXPECT_EQ(o.e.Changed[kTabGroupBooks], !r);
                break;
            case Book::BW:
                // The black book's last entry is filled and passed back unchanged, so the case can
                // check that a store into a white entry leaves it as it was.
                o.d.BWBook.Numbers[kBWEntries - 1] = "77";  // the black book's last entry
                EncodeBWBook(o.e, o.d);
                o.e.Changed.fill(false);
                before = Raw(o.e.BWBooks);
                numbers.assign(kBWEntries, "");
                numbers[kBWEntries - 1] = "77";
                numbers[kBWEntries - 11] = k.typed;  // the last of the fifth white section
                r = StoreBWBookEdit(o.e, o.d, numbers);
                if (r) {
                    EXPECT_EQ(Raw(o.e.BWBooks), before);
                }
                DecodeBWBook(o.e, o.d);
                EXPECT_EQ(o.d.BWBook.Numbers[kBWEntries - 1], "77");
                stored = o.d.BWBook.Numbers[kBWEntries - 11];
                EXPECT_EQ(o.e.Changed[kTabBWBooks], !r);
                break;
        }
        // A refused row must carry both its message and the "Ошибка" caption, and an accepted row
        // must carry no TCheck.
        if (k.refusal) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->Message, k.refusal);
            EXPECT_EQ(r->Caption, "Ошибка");
        } else {
            // gtest evaluates the streamed message only when the expectation fails, so r->Message
            // is read only when r holds a refusal.
            EXPECT_FALSE(r) << r->Message;
        }
        // On a refusal the entry keeps what it held before. That was empty in every refused row,
        // which is why readBack is empty for them.
        EXPECT_EQ(stored, k.readBack);
    }
}

// "Внести данные" with only a comment changed still encodes; a number the filter would not
// take is kept when nobody touched it.
TEST(BookEdit, UntouchedNumbersAreKeptAndTheBookIsEncodedAnyway) {
    // The values are written into the decoded data directly, not typed, so they can be ones the
    // key filter and the checks would never let through.
    Offline o;
    o.d.CommonBook->Numbers[3] = "12345678901234567890";  // longer than any cell takes
    o.d.BWBook.Numbers[0] = "12x";
    // Passing the book exactly as stored touches no entry. The store is then accepted even though
    // entry 3 is too long, and the book is still encoded, which raises the changed flag.
    std::vector<std::string> common(o.d.CommonBook->Numbers.begin(), o.d.CommonBook->Numbers.begin() + kCommonBookEntries);
    EXPECT_FALSE(StoreCommonBookEdit(o.e, o.d, common));
    EXPECT_TRUE(o.e.Changed[kTabCommonBook]);
    EXPECT_EQ(o.d.CommonBook->Numbers[3], "12345678901234567890");

    std::vector<std::string> bw(o.d.BWBook.Numbers.begin(), o.d.BWBook.Numbers.begin() + kBWEntries);
    // Only entry 1 differs from what is stored, so only entry 1 is checked and entry 0's "12x" is
    // kept as it is.
    bw[1] = "5";
    EXPECT_FALSE(StoreBWBookEdit(o.e, o.d, bw));
    EXPECT_EQ(o.d.BWBook.Numbers[0], "12x");
    EXPECT_EQ(o.d.BWBook.Numbers[1], "5");
    // Entry 0 now differs from its stored value, so the check applies to it and the 'y' is refused
    // with the data error.
    bw[0] = "12y";
    const TCheck r = StoreBWBookEdit(o.e, o.d, bw);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Message, "Ошибка во введенных данных");
}

// Storing one group's book leaves the other books' blocks as they were.
TEST(BookEdit, AGroupStoreChangesOnlyItsBook) {
    // Each group book spans two blocks: block 2*book is its first half and block 2*book+1 its
    // second. So book 5's first half is block 10 and book 2's second half is block 5.
    Offline o;
    o.d.GroupBooks[5].Numbers[0] = "555";
    EncodeGroupBooks(o.e, o.d);
    const auto book5 = o.e.GroupBooks.Payload(10);
    const std::vector<std::uint8_t> before(book5.begin(), book5.end());
    std::vector<std::string> numbers(kGroupBookEntries);
    // Entry 10 is the first entry of the second half, so "42" lands at the start of block 5 as
    // 0x42 followed by the 0x00 terminator.
    numbers[10] = "42";
    ASSERT_FALSE(StoreGroupBookEdit(o.e, o.d, 2, numbers));
    const auto after = o.e.GroupBooks.Payload(10);
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin(), after.end()), before);
    const auto b = o.e.GroupBooks.Payload(5);  // book 2, block B
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(b[0], 0x42);
    EXPECT_EQ(b[1], 0x00);
    // Book 20 is one past the last of the books numbered 0 to 19, so the store is refused.
    EXPECT_TRUE(StoreGroupBookEdit(o.e, o.d, 20, numbers));
}

// The third argument is the length limit. A key that adds a character is taken only while the
// number is shorter than the limit: 't' at 15 of 16 passes, and '1' at 16 of 16 or at 8 against
// the black and white limit fails. Backspace passes even at a full number, and 'x' never passes.
TEST(BookEdit, KeyFilterStopsAtTheBookLength) {
    EXPECT_TRUE(BookKeyAccepted('t', 15, kBookNumberLength));
    EXPECT_FALSE(BookKeyAccepted('1', 16, kBookNumberLength));
    EXPECT_FALSE(BookKeyAccepted('1', 8, kBWNumberLength));
    EXPECT_TRUE(BookKeyAccepted(kKeyBackspace, 16, kBookNumberLength));
    EXPECT_FALSE(BookKeyAccepted('x', 0, kBookNumberLength));
}

}  // namespace
}  // namespace stanset
