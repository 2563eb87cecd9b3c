// The message boxes of the windowed program as the person sees them: caption, buttons.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "ui/language.h"
#include "ui/qt_interaction.h"

using namespace stanset;

namespace {

// What Watch saw of the box: its window title and the text of each of its buttons, in the order
// the box lists them.
struct Seen {
    QString title;
    QStringList buttons;
};

// Runs open() while a timer looks at the box it shows and presses the given button.
Seen Watch(const std::function<void()>& open, QMessageBox::StandardButton press) {
    // The timer is started before open() because open() blocks in the modal box's own event loop;
    // the ten-millisecond ticks run inside that loop, so they can find the box and close it.
    Seen seen;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until the box is shown the active modal widget is absent or not a message box, and the
        // tick does nothing but wait for the next one.
        if (!box) return;
        // Stopped before the click, so no later tick acts on a box that is closing or on a later
        // one.
        timer.stop();
        seen.title = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
        // Clicking the button ends the modal loop, which lets open() return and Watch hand back
        // what it saw.
        box->button(press)->click();
    });
    timer.start();
    open();
    return seen;
}

}  // namespace

class QtInteractionTest : public QObject {
    Q_OBJECT

private slots:
    // Every check of Russian text below needs the translation loaded; the failure message names
    // the Qt translation file and the Debian package that ships it.
    void initTestCase() { QVERIFY2(UseRussian(), "qtbase_ru.qm (Debian: qt6-translations-l10n)"); }

    void captions_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        // With no caption given, the box takes the program's own title.
        QTest::newRow("none: the program's title") << QString() << QString("Stanset 1.23");
        QTest::newRow("its own") << QString::fromUtf8("Ошибка") << QString::fromUtf8("Ошибка");
    }
    void captions() {
        QFETCH(QString, caption);
        QFETCH(QString, title);
        TQtInteraction ui;
        const std::string text = "Нет связи со станцией.";
        // Message and Ask are held to the same caption rule; pressing Ok only closes the box.
        QCOMPARE(Watch([&] { ui.Message(text, caption.toStdString()); }, QMessageBox::Ok).title, title);
        QCOMPARE(Watch([&] { ui.Ask(text, caption.toStdString()); }, QMessageBox::Ok).title, title);
    }

    void buttonsSpeakRussian() {
        TQtInteraction ui;
        bool answer = true;
        // Pressing Cancel must make Ask return false, which the check after the button texts
        // confirms.
        const Seen seen = Watch([&] { answer = ui.Ask("Файл уже существует, перезаписать его?", "Предупреждение"); },
                                QMessageBox::Cancel);
        QVERIFY2(seen.buttons.contains(QString::fromUtf8("Отмена")), qPrintable(seen.buttons.join(", ")));
        QVERIFY(!answer);

        QFileDialog dialog;
        // Only the non-native dialog is built from Qt widgets, so only then does it hold a
        // QDialogButtonBox whose translated text can be read.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* box = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(box && box->button(QDialogButtonBox::Cancel));
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("Отмена"));
    }
};

// QTEST_MAIN provides the QApplication that the message boxes and the file dialog need.
QTEST_MAIN(QtInteractionTest)
#include "qt_interaction_uitest.moc"
