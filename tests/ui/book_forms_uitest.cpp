// The three phone-book windows through their real controls, on simulator samples loaded
// from their files: the key filter of the shared grid, "Внести данные" through the core's
// rules, a refusal that keeps the window and the book, and an accepted change reaching
// the raw image, the write panel's changed flags and the names list.
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "phonebooks/book_edit.h"
#include "phonebooks/bw_extnum_form.h"
#include "phonebooks/glob_extern_num_form.h"
#include "phonebooks/group_ext_num_form.h"
#include "support/book_typing.h"
#include "support/sample_config.h"
#include "ui/book_grid.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;
using stanset::testing::TypeInto;

namespace {

// Opens a real form on the sample's engine and data, with a RecordingUI collecting its messages.
// The constructor body runs only after both members exist, so SetInteraction gets a constructed
// RecordingUI. The destructor closes the form before the RecordingUI is destroyed.
template <typename Form>
struct Window {
    explicit Window(SampleConfig& s) : form(s.engine.get(), s.data) {
        form.SetInteraction(&ui);
        form.show();
        // Makes the form the application's active window while the test clicks and types into it.
        QApplication::setActiveWindow(&form);
    }
    ~Window() { form.close(); }
    Form form;
    RecordingUI ui;
};

// Flattens the image block by block: each block's count as one byte, then its payload. Two images
// compare equal only when every count and every payload byte match. Example: counts 2 and 1 with
// payloads {a,b} and {c} give {2,a,b,1,c}.
std::vector<std::uint8_t> Raw(const TRawImage& image) {
    std::vector<std::uint8_t> out;
    for (int b = 0; b < image.BlockCount(); ++b) {
        const auto p = image.Payload(b);
        out.push_back(static_cast<std::uint8_t>(image.Counts[b]));
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

}  // namespace

class BookFormsTest : public QObject {
    Q_OBJECT
private slots:
    void commonBookControlsAndKeys();
    void commonBookRefusalKeepsWindowAndBook();
    void groupBooksSwitchStoreAndStayOpen();
    void bwBooksCheckedAsTheOthers();
    void screenshots();
};

void BookFormsTest::commonBookControlsAndKeys() {
    SampleConfig s;
    QVERIFY(s.loaded);
    s.data->CommonBook->Numbers[4] = "12x45";  // nothing the filter would let in
    s.data->NamesList->StoreName(TNameKind::CommonBook, 1, "Касса");
    Window<TGlobExternNumForm> w(s);
    TGlobExternNumForm& f = w.form;
    QCOMPARE(f.windowTitle(), U("Программирование общей записной книжки"));
    QCOMPARE(f.StringGrid1->objectName(), QString("StringGrid1"));
    QVERIFY(!f.StringGrid1->accessibleName().isEmpty());
    QCOMPARE(f.SetDataButton->objectName(), QString("SetDataButton"));
    QCOMPARE(f.SetDataButton->text(), U("Внести данные"));
    // Rows run from 070 to 099 in the read-only first column, so index n of the book sits in row
    // n.
    QCOMPARE(f.StringGrid1->rowCount(), 30);
    QCOMPARE(f.StringGrid1->horizontalHeaderItem(1)->text(), U("Номер телефона"));
    QCOMPARE(f.StringGrid1->horizontalHeaderItem(2)->text(), U("Комментарий"));
    QCOMPARE(f.StringGrid1->item(0, 0)->text(), QString("070"));
    QCOMPARE(f.StringGrid1->item(29, 0)->text(), QString("099"));
    // The name stored under index 1 shows in row 1 of the comment column.
    QCOMPARE(f.StringGrid1->item(1, 2)->text(), U("Касса"));
    QCOMPARE(f.StringGrid1->item(4, 1)->text(), QString("12x45"));
    QVERIFY(!(f.StringGrid1->item(0, 0)->flags() & Qt::ItemIsEditable));

    // Letters outside the alphabet and the 17th character are dropped; p, a, t stored upper-case.
    QLineEdit* editor = TypeInto(f.StringGrid1, 2, 1, "8p49x5a1234567t890");
    QVERIFY(editor);
    QVERIFY(!editor->accessibleName().isEmpty());
    // The x is dropped, which leaves 17 keys; the final 0 would be the 17th and is dropped too.
    // The 16 that remain are still shown lower-case, and are raised only when stored.
    QCOMPARE(editor->text(), QString("8p495a1234567t89"));
    // Moves the open editor's text into the grid item, which is what the button reads.
    f.StringGrid1->CommitEditing();
    QLineEdit* comment = TypeInto(f.StringGrid1, 3, 2, "No 2");  // any key in a comment
    QVERIFY(comment);
    // The typed keys only show that the comment column opens an editor. The stored text is set
    // directly because № is not a key the test can type.
    comment->setText(U("Склад №2"));
    f.StringGrid1->CommitEditing();
    QCOMPARE(f.StringGrid1->item(3, 2)->text(), U("Склад №2"));

    // A snapshot of the encoded book, to prove the click re-encoded it.
    const auto before = Raw(s.engine->CommonBook);
    QTest::mouseClick(f.SetDataButton, Qt::LeftButton);
    QVERIFY(w.ui.Messages.empty());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(!f.isVisible());
    QCOMPARE(s.data->CommonBook->Numbers[2], std::string("8P495A1234567T89"));
    // The entry the filter would never let in, loaded into the grid and left untouched, is stored
    // as it was.
    QCOMPARE(s.data->CommonBook->Numbers[4], std::string("12x45"));
    QCOMPARE(s.data->NamesList->NameOf(TNameKind::CommonBook, 3), std::string("Склад №2"));
    // The common book's changed flag is raised along with the raw image.
    QVERIFY(s.engine->Changed[kTabCommonBook]);
    QVERIFY(Raw(s.engine->CommonBook) != before);
}

void BookFormsTest::commonBookRefusalKeepsWindowAndBook() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window<TGlobExternNumForm> w(s);
    TGlobExternNumForm& f = w.form;
    const auto before = Raw(s.engine->CommonBook);
    // A copy of every number, to prove that a refused click stores nothing back.
    const auto held = s.data->CommonBook->Numbers;
    struct Case {
        const char* pasted;
        const char* message;
    } cases[] = {{"12345678901234567", "Слишком много символов."}, {"12-45", "Ошибка во введенных данных"}};
    for (const Case& k : cases) {
        // Cleared on each pass so that each case counts only its own message.
        w.ui.Messages.clear();
        // Empty keys: this only opens an editor on row 0.
        QLineEdit* editor = TypeInto(f.StringGrid1, 0, 1, "");
        QVERIFY(editor);
        editor->insert(k.pasted);  // a paste passes the key filter
        f.StringGrid1->CommitEditing();
        // Set straight on the item, without an editor, to show that a refused click stores no
        // names either.
        f.StringGrid1->item(5, 2)->setText(U("не сохранится"));
        // Calls the slot directly instead of clicking.
        f.SetDataButtonClick();
        QCOMPARE(w.ui.Messages.size(), std::size_t{1});
        QCOMPARE(w.ui.Messages[0].first, std::string(k.message));
        QCOMPARE(w.ui.Messages[0].second, std::string("Ошибка"));
        QVERIFY(f.isVisible());
        QVERIFY(Raw(s.engine->CommonBook) == before);
        QVERIFY(s.data->CommonBook->Numbers == held);
        QVERIFY(!s.engine->Changed[kTabCommonBook]);
        QCOMPARE(s.data->NamesList->NameOf(TNameKind::CommonBook, 5), std::string());
    }
}

void BookFormsTest::groupBooksSwitchStoreAndStayOpen() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // Group index 2 is list row 2, shown as group 12 because row 0 is group 10.
    s.data->NamesList->StoreName(TNameKind::Groups, 2, "Бухгалтерия");
    s.data->GroupBooks[2].Numbers[0] = "111";
    // Kept to prove that storing book 2 leaves other books alone.
    const auto book5 = s.data->GroupBooks[5];
    Window<TGroupExtNumForm> w(s);
    TGroupExtNumForm& f = w.form;
    QCOMPARE(f.windowTitle(), U("Программирование групповых записных книжек"));
    QCOMPARE(f.Label1->text(), U("Список групп"));
    QCOMPARE(f.GroupNumListBox->objectName(), QString("GroupNumListBox"));
    QVERIFY(!f.GroupNumListBox->accessibleName().isEmpty());
    QCOMPARE(f.Button1->text(), U("Внести данные"));
    QCOMPARE(f.GroupNumListBox->count(), 20);
    QCOMPARE(f.GroupNumListBox->currentRow(), 0);  // group 10 first
    QCOMPARE(f.GroupNumListBox->item(2)->text(), U("12  Бухгалтерия"));
    QCOMPARE(f.StringGrid1->rowCount(), 20);
    // Twenty rows, 070 to 089.
    QCOMPARE(f.StringGrid1->item(19, 0)->text(), QString("089"));

    // Typed into group 12, then group 15 chosen: the edit is gone.
    f.GroupNumListBox->setCurrentRow(2);
    QCOMPARE(f.StringGrid1->item(0, 1)->text(), QString("111"));
    // Typed but never stored, so switching away and back reloads 111 from the data.
    QVERIFY(TypeInto(f.StringGrid1, 0, 1, "999"));
    f.GroupNumListBox->setCurrentRow(5);
    f.GroupNumListBox->setCurrentRow(2);
    QCOMPARE(f.StringGrid1->item(0, 1)->text(), QString("111"));
    QCOMPARE(s.data->GroupBooks[2].Numbers[0], std::string("111"));

    // The keys are 17 characters, so the last 4 goes and 42t1234567890123 remains.
    QLineEdit* editor = TypeInto(f.StringGrid1, 10, 1, "42t12345678901234");
    QVERIFY(editor);
    QCOMPARE(editor->text().size(), 16);
    f.StringGrid1->CommitEditing();
    f.StringGrid1->item(10, 2)->setText(U("Охрана"));
    // Cleared so that the flag checked after the click proves this click raised it.
    s.engine->Changed.fill(false);
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    QVERIFY(w.ui.Messages.empty());
    QVERIFY(f.isVisible());
    // Unlike the common book, a stored group book keeps its window open and disables the button
    // until the next key.
    QVERIFY(!f.Button1->isEnabled());
    QCOMPARE(s.data->GroupBooks[2].Numbers[10], std::string("42T1234567890123"));
    QCOMPARE(f.StringGrid1->item(10, 1)->text(), QString("42T1234567890123"));
    // Comments of a group book are named under the book's own name file, here book 2 entry 10.
    QCOMPARE(s.data->NamesList->NameOf(TNameFile(TNameKind::GroupBook, 2), 10), std::string("Охрана"));
    QVERIFY(s.data->GroupBooks[5].Numbers == book5.Numbers);
    QVERIFY(s.engine->Changed[kTabGroupBooks]);
    // The check reads only the first two bytes, after making sure there are at least eight.
    const auto b = s.engine->GroupBooks.Payload(5);  // book 2, block B: entry 10 first
    QVERIFY(b.size() >= 8);
    QCOMPARE(int(b[0]), 0x42);
    QCOMPARE(int(b[1]), 0xF1);

    // Any key in the grid enables the button again.
    QTest::keyClick(f.StringGrid1, Qt::Key_Down);
    QVERIFY(f.Button1->isEnabled());
}

void BookFormsTest::bwBooksCheckedAsTheOthers() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // The black book starts at index 50, which is row 0 of the sixth grid.
    s.data->BWBook.Numbers[50] = "777";
    Window<TBW_extnum_Form> w(s);
    TBW_extnum_Form& f = w.form;
    QCOMPARE(f.windowTitle(), U("Белые и черная записные книжки"));
    QCOMPARE(f.GroupBox1->title(), U("1,2,3,4 и 5-я секции белой книжки"));
    QCOMPARE(f.GroupBox2->title(), U("Черная книжка"));
    const char* names[] = {"W1_StringGrid", "W2_StringGrid", "W3_StringGrid", "W4_StringGrid", "W5_StringGrid",
                           "B_StringGrid"};
    // Six grids in this order: five white sections, then the black book at index 5.
    for (int g = 0; g < kBWSections; ++g) {
        QCOMPARE(f.Grids[static_cast<std::size_t>(g)]->objectName(), QString(names[g]));
        QVERIFY(!f.Grids[static_cast<std::size_t>(g)]->accessibleName().isEmpty());
        QCOMPARE(f.Grids[static_cast<std::size_t>(g)]->rowCount(), 10);
    }
    TBookGrid* black = f.Grids[5];
    QCOMPARE(black->item(0, 0)->text(), QString("777"));

    // A pasted ninth character would run into the next entry: refused, nothing stored.
    const auto before = Raw(s.engine->BWBooks);
    // Grid 4, row 9 is index 49 (4×10+9), next to the black book's index 50.
    QLineEdit* editor = TypeInto(f.Grids[4], 9, 0, "");
    QVERIFY(editor);
    editor->insert("123456789");
    f.Grids[4]->CommitEditing();
    // The slot called directly, as in a refused click.
    f.Button1Click();
    QCOMPARE(w.ui.Messages.size(), std::size_t{1});
    QCOMPARE(w.ui.Messages[0].first, std::string("Слишком много символов."));
    QVERIFY(f.isVisible());
    QVERIFY(Raw(s.engine->BWBooks) == before);
    QVERIFY(!s.engine->Changed[kTabBWBooks]);

    // Typed, the ninth key is dropped.
    editor = TypeInto(f.Grids[4], 9, 0, "12a4567#9");
    QVERIFY(editor);
    // Nine keys: the ninth is dropped, and the a stays lower-case until stored.
    QCOMPARE(editor->text(), QString("12a4567#"));
    f.Grids[4]->CommitEditing();
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    // Still one message: the earlier refusal, since Messages was not cleared. So the accepted
    // click added none.
    QCOMPARE(w.ui.Messages.size(), std::size_t{1});
    QVERIFY(!f.isVisible());
    QCOMPARE(s.data->BWBook.Numbers[49], std::string("12A4567#"));
    QCOMPARE(s.data->BWBook.Numbers[50], std::string("777"));
    QVERIFY(s.engine->Changed[kTabBWBooks]);
    // Decodes the raw image back into the data, proving that entry 49 and its neighbour 50 survive
    // encoding unchanged.
    DecodeBWBook(*s.engine, *s.data);
    QCOMPARE(s.data->BWBook.Numbers[49], std::string("12A4567#"));
    QCOMPARE(s.data->BWBook.Numbers[50], std::string("777"));
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void BookFormsTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    // Without a folder there is nothing to save, so the test is skipped rather than failed.
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    // Russian formatting for the pictures, on both sample models.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        // A sample per model, with the same "24,7" option.
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        s.data->NamesList->StoreName(TNameKind::CommonBook, 0, "Такси");
        s.data->NamesList->StoreName(TNameFile(TNameKind::GroupBook, 0), 1, "Дежурная часть");
        {
            Window<TGlobExternNumForm> w(s);
            // Gives the window time to lay out and paint before it is grabbed.
            QTest::qWait(100);
            QVERIFY(w.form.grab().save(dir + "/commonbook-" + QString(model) + ".png"));
        }
        {
            Window<TGroupExtNumForm> w(s);
            QTest::qWait(100);
            QVERIFY(w.form.grab().save(dir + "/groupbooks-" + QString(model) + ".png"));
        }
        {
            Window<TBW_extnum_Form> w(s);
            QTest::qWait(100);
            QVERIFY(w.form.grab().save(dir + "/bwbooks-" + QString(model) + ".png"));
        }
    }
}

QTEST_MAIN(BookFormsTest)
#include "book_forms_uitest.moc"
