// The small windows: composition, clock, options, constructor, clearing.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/ats_complect_form.h"
#include "engine/ats_time_form.h"
#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "files/clear_all_form.h"
#include "files/constructor_form.h"
#include "files/options.h"
#include "files/options_form.h"
#include "link/comm_port.h"
#include "simulator.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::FakeLine;
using stanset::testing::RecordingUI;
using stanset::testing::TempDir;

namespace {

// An engine on an in-memory line in a working folder of its own; the line answers
// nothing unless a test scripts it.
struct LineEngine {
    TempDir dir;
    RecordingUI ui;
    FakeLine line;
    // Members are built in declaration order, so the folder, the recording UI and the line already
    // exist when the engine is given them; moving this member above them would pass unbuilt
    // objects. The engine gets no device and talks only to the in-memory line.
    std::unique_ptr<TMainClass> engine =
        std::make_unique<TMainClass>(ui, TEngineOptions{.workDir = dir.Path(), .device = {}, .line = &line});
    // The data stream works in the same folder as the engine, so both see the same files.
    std::shared_ptr<TDataStream> data = std::make_shared<TDataStream>(dir.Path());
};

// Reads the whole file as raw bytes; a file that does not exist yields an empty string, so a
// missing file can still be compared before and after.
std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QString Cell(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell that was never filled has no item, so it reads as an empty string, the same as a cell
    // that was emptied.
    return item ? item->text() : QString();
}

// Double-clicks a slot cell of the constructor and picks a board from the list it opens.
void PickBoard(TConstructorForm& form, int column, const QString& board) {
    // Row 1 holds the boards; column is the slot.
    form.StringGrid1DblClick(1, column);
    QVERIFY(form.AddPlateComboBox->isVisible());
    const int index = form.AddPlateComboBox->findText(board);
    QVERIFY(index >= 0);
    form.AddPlateComboBox->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand for the form to take the board. An empty board name empties the
    // slot.
    emit form.AddPlateComboBox->activated(index);
    // A failed check here leaves only this helper; the test is already marked failed, and the
    // calling test goes on.
    QVERIFY(!form.AddPlateComboBox->isVisible());
}

}  // namespace

class SmallFormsTest : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void optionsReopenShowsPortInUse();
    void optionsShowTheDevice_data();
    void optionsShowTheDevice();
    void optionsKeepHowAWriteSends();
    void constructorSecondUnitAndModelSwitch();
    void constructorForgetsBoardsOfAnotherModel();
    void clearingSkipsWhatTheFirmwareLacks();
    void clearingAsksFirst();
    void compositionAfterRead();
    void clockWithoutLink();
    void screenshots();
};

// For each row: what is typed or picked into the port box, whether it is taken from the list, the
// error expected (empty when the port is accepted), the port the engine ends with, and the byte
// written to the options file.
void SmallFormsTest::options_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pickFromList");
    QTest::addColumn<QString>("message");  // empty: accepted
    QTest::addColumn<QString>("portName");
    QTest::addColumn<int>("stored");      // the byte in the file, -1: file unchanged

    // Told apart by the case of the last letter of "СОМ".
    const QString badNumber = U("Некорректный номер СОМ-порта.");
    // Every refused row leaves the engine on COM1 and the options file as it was; port numbers 0
    // and 123, a missing number and a letter are all refused.
    QTest::newRow("COM0") << "COM0" << false << badNumber << "COM1" << -1;
    QTest::newRow("COM123") << "COM123" << false << badNumber << "COM1" << -1;
    QTest::newRow("COM") << "COM" << false << badNumber << "COM1" << -1;
    QTest::newRow("com1") << "com1" << false << U("Некорректный номер СОм-порта.") << "COM1" << -1;
    QTest::newRow("COMx") << "COMx" << false << badNumber << "COM1" << -1;
    // COM16 is chosen from the list rather than typed, so both ways of entry are covered.
    QTest::newRow("COM16 picked") << "COM16" << true << QString() << "COM16" << 16;
    // A leading zero is accepted and dropped: COM01 becomes COM1 and the stored byte is 1.
    QTest::newRow("COM01") << "COM01" << false << QString() << "COM1" << 1;
    QTest::newRow("COM99") << "COM99" << false << QString() << "COM99" << 99;
}

void SmallFormsTest::options() {
    QFETCH(QString, typed);
    QFETCH(bool, pickFromList);
    QFETCH(QString, message);
    QFETCH(QString, portName);
    QFETCH(int, stored);

    LineEngine e;
    const auto cfg = std::filesystem::path(e.dir.Path()) / "Stanset_M.cfg";
    // Taken before the form exists, so a refused row can prove the form wrote nothing at all.
    const std::string before = FileBytes(cfg);
    TOptionsForm form(e.engine.get(), e.data);
    // A recording UI of its own for the form keeps its messages apart from those of the engine.
    RecordingUI ui;
    form.SetInteraction(&ui);
    form.show();
    if (pickFromList)
        form.OptComComboBox->setCurrentIndex(form.OptComComboBox->findText(typed));
    else
        form.OptComComboBox->setEditText(typed);
    form.SetOptions->click();

    // COM1 in each refused row shows that this is the port the engine starts with.
    QCOMPARE(QString::fromStdString(e.engine->Identity.PortName), portName);
    if (message.isEmpty()) {
        QVERIFY(ui.Messages.empty());
        QVERIFY(!form.isVisible());
        QCOMPARE(form.NComLabel->text(), portName);
        // An accepted port leaves a file of exactly two bytes, the port number and a zero; COM99
        // gives the bytes 99 and 0.
        QCOMPARE(FileBytes(cfg), std::string({static_cast<char>(stored), 0}));
    } else {
        QCOMPARE(ui.Messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(ui.Messages[0].first), message);
        // The error's caption is the second element of each recorded message.
        QCOMPARE(QString::fromStdString(ui.Messages[0].second), U("Ошибка"));
        QVERIFY(form.isVisible());
        QCOMPARE(form.NComLabel->text(), typed);  // the rejected text stays in view
        QCOMPARE(FileBytes(cfg), before);
    }
}

void SmallFormsTest::optionsReopenShowsPortInUse() {
    LineEngine e;
    e.engine->Identity.PortName = "COM7";
    TOptionsForm form(e.engine.get(), e.data);
    RecordingUI ui;
    form.SetInteraction(&ui);
    form.show();
    // On opening, the label shows the port the engine uses now.
    QCOMPARE(form.NComLabel->text(), QString("COM7"));
    form.OptComComboBox->setEditText("COM3");
    form.SetOptions->click();
    QVERIFY(!form.isVisible());
    form.show();
    QCOMPARE(form.NComLabel->text(), QString("COM3"));
    // After an accepted change, a reopened window shows the new port in the label and an empty
    // port box.
    QCOMPARE(form.OptComComboBox->currentText(), QString());
}

void SmallFormsTest::optionsShowTheDevice_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");  // the device shown
    QTest::addColumn<QString>("offered"); // the combo's text on opening
    // The device for COM200 has one of two forms, depending on what DevicePathForPort returns
    // here; either way it ends in 199.
    const QString com200 = DevicePathForPort("COM200") == "/dev/ttyUSB199" ? "/dev/ttyUSB199" : "/dev/ttyS199";
    // A numbered port is shown but not offered, so the port box opens empty; a device path is both
    // shown and offered.
    QTest::newRow("COM200") << "COM200" << com200 << QString();
    QTest::newRow("--device") << "/dev/pts/42" << "/dev/pts/42" << "/dev/pts/42";
}

// The device a port stands for is shown; a device given on the command line is the port in
// use and is offered, and accepting it keeps it without touching the options file.
void SmallFormsTest::optionsShowTheDevice() {
    QFETCH(QString, port);
    QFETCH(QString, device);
    QFETCH(QString, offered);
    LineEngine e;
    e.engine->Identity.PortName = port.toStdString();
    const auto cfg = std::filesystem::path(e.dir.Path()) / "Stanset_M.cfg";
    const std::string before = FileBytes(cfg);
    TOptionsForm form(e.engine.get(), e.data);
    RecordingUI ui;
    form.SetInteraction(&ui);
    form.show();
    QCOMPARE(form.NComLabel->text(), port);
    QCOMPARE(form.DeviceLabel->text(), device);
    QCOMPARE(form.DeviceLabel->isVisible(), device != port);  // a device path is not said twice
    QCOMPARE(form.OptComComboBox->currentText(), offered);
    // A numbered port stops here; the rest checks accepting a device path.
    if (offered.isEmpty()) return;
    // The device in use is placed first in the list.
    QCOMPARE(form.OptComComboBox->itemText(0), offered);
    form.SetOptions->click();
    QVERIFY(ui.Messages.empty());
    QVERIFY(!form.isVisible());
    QCOMPARE(QString::fromStdString(e.engine->Identity.PortName), port);
    // Accepting the device changes neither the engine's port nor the options file.
    QCOMPARE(FileBytes(cfg), before);
    form.show();  // offered once
    QCOMPARE(form.OptComComboBox->findText(offered), 0);
    // Seventeen items, the device first, shows a second opening did not add the device again.
    QCOMPARE(form.OptComComboBox->count(), 17);
}

// "Записывать только изменённые блоки": off without a file, kept in Stanset_M.ini by
// "Принять изменения" even when the port is refused (the port's box starts empty), shown at
// the next opening; a window closed otherwise keeps nothing, and a file that cannot be
// written is said.
void SmallFormsTest::optionsKeepHowAWriteSends() {
    LineEngine e;
    // Reads the options file afresh at each call, so each check sees what is on disk at that
    // moment.
    const auto stored = [&] { return ReadProgramOptions(e.dir.Path()).ChangedBlocksOnly; };
    TOptionsForm form(e.engine.get(), e.data);
    RecordingUI ui;
    form.SetInteraction(&ui);
    form.show();
    QVERIFY(!form.ChangedBlocksOnlyBox->isChecked());
    form.ChangedBlocksOnlyBox->click();
    // Closing with reject drops the box just ticked, so nothing is stored.
    form.reject();
    QVERIFY(!stored());

    form.show();
    QVERIFY(!form.ChangedBlocksOnlyBox->isChecked());
    form.ChangedBlocksOnlyBox->click();
    // A valid port is typed, so this acceptance goes through and the tick is written.
    form.OptComComboBox->setEditText("COM2");
    form.SetOptions->click();
    QVERIFY(!form.isVisible());
    QVERIFY(stored());
    QVERIFY(ui.Messages.empty());

    form.show();
    QVERIFY(form.ChangedBlocksOnlyBox->isChecked());
    form.ChangedBlocksOnlyBox->click();
    // The port box is empty this time, so the port is refused and the window stays open, yet the
    // unticked box is still written.
    form.SetOptions->click();
    QVERIFY(form.isVisible());
    QVERIFY(!stored());
    QCOMPARE(ui.Messages.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(ui.Messages[0].first), U("Некорректный номер СОМ-порта."));
    form.reject();

    const auto file = std::filesystem::path(e.dir.Path()) / "Stanset_M.ini";
    std::filesystem::remove(file);
    // A folder now stands where the ini file was, with something inside so it is not empty, and
    // writing the options there fails.
    std::filesystem::create_directories(file / "taken");
    form.show();
    form.ChangedBlocksOnlyBox->click();
    form.OptComComboBox->setEditText("COM2");
    form.SetOptions->click();
    // The failed write is reported as a second message, and the window still closes.
    QCOMPARE(ui.Messages.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(ui.Messages[1].first), U("Не могу записать опции программы в файл Stanset_M.ini."));
    QVERIFY(!form.isVisible());
}

void SmallFormsTest::constructorSecondUnitAndModelSwitch() {
    LineEngine e;
    TConstructorForm form(e.engine.get(), e.data);
    form.show();
    const int kvt250 = form.ATSNameComboBox->findText("KVT250");
    form.ATSNameComboBox->setCurrentIndex(kvt250);
    // activated is emitted by hand because setCurrentIndex does not send it.
    emit form.ATSNameComboBox->activated(kvt250);
    // KVT250 has twelve slot columns, numbered 0 to 11.
    QCOMPARE(form.StringGrid1->columnCount(), 12);
    QVERIFY(form.DoubleCheckBox->isEnabled());
    // The second unit starts off, so the next steps show what turns it on.
    form.DoubleCheckBox->setChecked(false);

    // Neither the heading row nor a slot the model lacks opens the board list.
    form.StringGrid1DblClick(0, 3);
    QVERIFY(!form.AddPlateComboBox->isVisible());
    // Column 12 lies past the last slot of this model.
    form.StringGrid1DblClick(1, 12);
    QVERIFY(!form.AddPlateComboBox->isVisible());

    // A board in slot 2 leaves the second unit off, while one in slot 7 turns it on; slot 7 is on
    // the second unit.
    PickBoard(form, 2, "LB43");
    QVERIFY(!form.DoubleCheckBox->isChecked());  // the first unit's slots need no second unit
    PickBoard(form, 7, "LB71");
    QCOMPARE(Cell(form.StringGrid1, 1, 7), QString("LB71"));
    QVERIFY(form.DoubleCheckBox->isChecked());
    form.DoubleCheckBox->click();  // a board in slot 7 keeps the second unit
    QVERIFY(form.DoubleCheckBox->isChecked());
    // An empty name empties slot 7, after which the second unit can be turned off.
    PickBoard(form, 7, "");
    form.DoubleCheckBox->click();
    QVERIFY(!form.DoubleCheckBox->isChecked());

    // Another model empties row 1, and coming back does not bring the boards back.
    const int rd16 = form.ATSNameComboBox->findText("RD16");
    form.ATSNameComboBox->setCurrentIndex(rd16);
    emit form.ATSNameComboBox->activated(rd16);
    // RD16 has six slot columns and no second unit to choose.
    QCOMPARE(form.StringGrid1->columnCount(), 6);
    QVERIFY(!form.DoubleCheckBox->isEnabled());
    for (int c = 0; c < 6; ++c) QCOMPARE(Cell(form.StringGrid1, 1, c), QString());
    form.ATSNameComboBox->setCurrentIndex(kvt250);
    emit form.ATSNameComboBox->activated(kvt250);
    QCOMPARE(form.SlotBoard(2), QString());
    QCOMPARE(Cell(form.StringGrid1, 1, 2), QString());
    // The heading row is rebuilt with slot numbers, so the last KVT250 column reads 11.
    QCOMPARE(Cell(form.StringGrid1, 0, 11), QString("11"));
}

void SmallFormsTest::constructorForgetsBoardsOfAnotherModel() {
    LineEngine e;
    // Set before the form opens, so the form starts on this model.
    e.engine->Identity.Model = "RD32";
    {
        TConstructorForm form(e.engine.get(), e.data);
        form.show();
        QCOMPARE(form.ATSNameComboBox->currentText(), QString("RD32"));
        PickBoard(form, 0, "TQ05");
        // Closed in its own scope; the next form is made from the same engine and data and finds
        // the board again.
        form.close();
    }
    {
        // The boards are offered again for the same model...
        TConstructorForm form(e.engine.get(), e.data);
        form.show();
        QCOMPARE(Cell(form.StringGrid1, 1, 0), QString("TQ05"));
        form.close();
    }
    // ...but not to an exchange of another family, which has no such board.
    e.engine->Identity.Model = "KVT250";
    TConstructorForm form(e.engine.get(), e.data);
    form.show();
    QCOMPARE(form.ATSNameComboBox->currentText(), QString("KVT250"));
    QCOMPARE(Cell(form.StringGrid1, 1, 0), QString());
    PickBoard(form, 0, "LB71");
    // Creating the exchange closes the window, sets the engine's model and fills the composition
    // from the chosen boards.
    form.CreateATSButton->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(e.engine->Identity.Model, std::string("KVT250"));
    // The count is checked first, so an empty composition fails the comparison instead of reading
    // an entry that is not there.
    QCOMPARE(e.data->CompositionCount > 0 ? QString::fromStdString(e.data->Composition[0].BoardName) : QString(),
             QString("LB71"));
}

void SmallFormsTest::clearingSkipsWhatTheFirmwareLacks() {
    LineEngine e;
    e.engine->Identity.Model = "KVT700-1";
    // With this model and firmware version the extension-number box is disabled.
    e.engine->Identity.Version = "24,3";
    // The recording UI answers yes to the question before clearing.
    e.ui.Answer = true;
    {
        TClearAllForm form(e.engine.get(), e.data);
        form.SetInteraction(&e.ui);
        form.show();
        // Button1 ticks the boxes, the disabled one included.
        form.Button1Click();
        QVERIFY(!form.BW_ExtNumCheckBox->isEnabled());
        QVERIFY(form.BW_ExtNumCheckBox->isChecked());  // disabled, still ticked
        QVERIFY(form.ALCheckBox->isEnabled());
        form.Button2->click();
        form.ALCheckBox->setChecked(true);
        form.FlashCheckBox->setChecked(true);
        form.BW_ExtNumCheckBox->setChecked(true);
        form.Button3->click();
        QVERIFY(!form.isVisible());
    }
    // Only the lines and the flash tables count as changed: the disabled box, though ticked,
    // clears nothing.
    std::array<bool, kTableCount> expected{};
    expected[kTabLines] = expected[kTabFlash] = true;
    QCOMPARE(e.engine->Changed, expected);
    // The question names what is cleared, not the disabled box.
    QCOMPARE(e.ui.Questions,
             std::vector<std::string>{"Обнулить таблицы: Установки АЛ, Flash установки? Отменить будет нельзя."});

    // The next opening starts with nothing ticked again.
    TClearAllForm again(e.engine.get(), e.data);
    again.show();
    for (QCheckBox* box : again.Boxes()) QVERIFY(!box->isChecked());
    again.close();
}

void SmallFormsTest::clearingAsksFirst() {
    LineEngine e;
    e.engine->Identity.Model = "KVT700-1";
    e.engine->Identity.Version = "24,7";
    // A nonzero byte in the lines table makes clearing visible as a zero.
    e.engine->Lines.Bytes[0] = 0x55;
    // Clearing the groups table must also drop its not-read mark, which the last check confirms.
    e.engine->NotRead[kTabGroups] = true;
    TClearAllForm form(e.engine.get(), e.data);
    form.SetInteraction(&e.ui);
    form.show();
    for (QCheckBox* box : form.Boxes()) QVERIFY(!box->isChecked());
    // Nothing ticked: nothing to ask, nothing cleared.
    form.Button3->click();
    QVERIFY(e.ui.Questions.empty() && !form.isVisible());
    // No table is marked changed.
    QCOMPARE(e.engine->Changed, (std::array<bool, kTableCount>{}));

    form.show();
    form.ALCheckBox->setChecked(true);
    form.GroupCheckBox->setChecked(true);
    // The recording UI now answers no, as a person pressing Cancel would.
    e.ui.Answer = false;
    form.Button3->click();
    QCOMPARE(e.ui.Questions,
             std::vector<std::string>{"Обнулить таблицы: Установки АЛ, Установки групп? Отменить будет нельзя."});
    // Cancel: the panel stays with its ticks and nothing is cleared.
    QVERIFY(form.isVisible() && form.ALCheckBox->isChecked());
    QCOMPARE(int(e.engine->Lines.Bytes[0]), 0x55);
    QCOMPARE(e.engine->Changed, (std::array<bool, kTableCount>{}));
    QVERIFY(e.engine->NotRead[kTabGroups]);

    e.ui.Answer = true;
    form.Button3->click();
    QVERIFY(!form.isVisible());
    std::array<bool, kTableCount> cleared{};
    cleared[kTabLines] = cleared[kTabGroups] = true;
    QCOMPARE(e.engine->Changed, cleared);
    // After the yes, the marked byte is zero and the groups table is no longer marked unread.
    QCOMPARE(int(e.engine->Lines.Bytes[0]), 0);
    QVERIFY(!e.engine->NotRead[kTabGroups]);
}

void SmallFormsTest::compositionAfterRead() {
    // A simulated KVT250 exchange on firmware 24,7; the engine reaches it through the simulator's
    // device path.
    sim::Simulator exchange(sim::MakeSample({"KVT250", "24,7"}));
    exchange.Start();
    TempDir dir;
    RecordingUI ui;
    TMainClass engine(ui, {.workDir = dir.Path(), .device = exchange.SlavePath()});
    auto data = std::make_shared<TDataStream>(dir.Path());
    // Every selection is turned off, and the composition is still expected to be filled by the
    // read.
    for (bool* sel : {&data->SelTimeSettings, &data->SelAllSys, &data->SelCommonBook, &data->SelRedirects,
                      &data->SelProgNumbers, &data->SelFlash, &data->SelDirections, &data->SelTrunks,
                      &data->SelLines, &data->SelGroups, &data->SelIntercoms, &data->SelGroupBooks, &data->SelGGS,
                      &data->SelSTAKeys, &data->SelQuickConf, &data->SelBWBooks})
        *sel = false;
    // A read of the whole exchange is expected to return 1.
    QCOMPARE(engine.ReadAll(ui, data), 1);
    exchange.Stop();
    QVERIFY(data->CompositionCount > 0);

    TATSComplectForm form(&engine, data);
    form.show();
    QCOMPARE(form.windowTitle(), U("Состав АТС"));
    QCOMPARE(Cell(form.StringGrid1, 0, 1), U("Тип платы"));
    // Rows are numbered from 0 under the heading row, so grid row 15 is labelled 14, making
    // fifteen board rows.
    QCOMPARE(Cell(form.StringGrid1, 15, 0), QString("14"));
    QCOMPARE(form.StringGrid1->columnWidth(0), 30);
    // At most fifteen boards fit the grid, so only that many are compared.
    const int count = std::min(data->CompositionCount, 15);
    for (int i = 0; i < count; ++i) {
        const TATSConfig& b = data->Composition[i];
        QCOMPARE(Cell(form.StringGrid1, i + 1, 1), QString::fromStdString(b.BoardName));
        QCOMPARE(Cell(form.StringGrid1, i + 1, 2), QString::fromStdString(b.FactoryNumber));
        QCOMPARE(Cell(form.StringGrid1, i + 1, 3), QString::fromStdString(b.SoftVersion));
        QCOMPARE(Cell(form.StringGrid1, i + 1, 4), QString::fromStdString(b.FirmwareDate));
    }
    // The sample gives a factory number, so the loop compared real text and not empty cells.
    QVERIFY(!Cell(form.StringGrid1, 1, 2).isEmpty());

    // Every showing starts from empty cells: a shorter composition leaves no old rows.
    form.hide();
    // Cutting the count to 1 leaves the old boards in the array; only a grid emptied on showing
    // keeps row 2 blank.
    data->CompositionCount = 1;
    form.show();
    QCOMPARE(Cell(form.StringGrid1, 1, 1), QString::fromStdString(data->Composition[0].BoardName));
    for (int c = 1; c < 5; ++c) QCOMPARE(Cell(form.StringGrid1, 2, c), QString());
}

void SmallFormsTest::clockWithoutLink() {
    LineEngine e;
    TATSTimeForm form(e.engine.get(), e.data);
    RecordingUI ui;
    form.SetInteraction(&ui);
    form.show();
    QCOMPARE(form.Label3->text(), QString());  // no exchange clock read yet
    // With no reply on the line, each button reports a lost link on its own, giving two messages.
    form.Button1->click();
    form.Button2->click();
    QCOMPARE(ui.Messages.size(), std::size_t{2});
    for (const auto& [text, caption] : ui.Messages) {
        QCOMPARE(QString::fromStdString(text), U("Нет связи со станцией."));
        QCOMPARE(QString::fromStdString(caption), U("Ошибка"));
    }
    QCOMPARE(form.Label3->text(), QString());

    // An exchange that identifies itself and takes the clock: no message, and the window
    // now shows the PC's date as the exchange's.
    e.line.OnWrite = [clockBytes = 0](FakeLine& l, std::uint8_t b) mutable {
        // The lambda is mutable so clockBytes survives between writes: after 0x85 the next six
        // bytes are counted down, and only after the sixth is a single zero queued as the reply.
        if (clockBytes > 0) {
            if (--clockBytes == 0) l.Pending.push_back(0);
        } else if (b == 0x85) {
            clockBytes = 6;
        } else if (b == 0x00) {
            // A lone 0x00 byte is answered with a zero.
            l.Pending.push_back(0);
        } else if (b == 0x01) {
            // The 0x01 byte gets this whole fixed reply at once, replacing anything still pending.
            l.Pending = {21, 0, 0, 0, 0, 0, 6, 0x47, 2, 75, 150, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0};
        }
    };
    ui.Messages.clear();
    form.Button2->click();
    QVERIFY(ui.Messages.empty());
    // The exchange's date is now today's date on the PC.
    QCOMPARE(form.DateTimePicker4->date(), QDate::currentDate());
    QVERIFY(!form.Label3->text().isEmpty());
}

// Pictures of the windows for a person to look at: scripts/screenshots-forms.sh.
void SmallFormsTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    // Pictures are made only when STANSET_FORM_SHOTS names a folder; otherwise the test is
    // skipped.
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));  // as the program does
    for (const char* model : {"KVT700-1", "RD16"}) {
        sim::Simulator exchange(sim::MakeSample({model, "24,7"}));
        exchange.Start();
        TempDir work;
        RecordingUI ui;
        TMainClass engine(ui, {.workDir = work.Path(), .device = exchange.SlavePath()});
        auto data = std::make_shared<TDataStream>(work.Path());
        // A full read fills every window from the sample before its picture is taken.
        QCOMPARE(engine.ReadAll(ui, data), 1);
        exchange.Stop();

        const QString suffix = "-" + QString(model) + ".png";
        // Each window is shown, given 50 ms to paint, grabbed into a file, then hidden.
        const auto save = [&](QWidget& w, const char* name) {
            w.show();
            QTest::qWait(50);
            QVERIFY(w.grab().save(dir + "/" + name + suffix));
            w.hide();
        };
        TATSComplectForm complect(&engine, data);
        save(complect, "composition");
        TATSTimeForm clock(&engine, data);
        save(clock, "clock");
        TOptionsForm options(&engine, data);
        save(options, "options");
        TClearAllForm clearing(&engine, data);
        save(clearing, "clearing");
        TConstructorForm constructor(&engine, data);
        constructor.show();
        // KVT models get board LBQ619 in slot 3, other models LB19.
        PickBoard(constructor, 3, QString(model).startsWith("KVT") ? "LBQ619" : "LB19");
        constructor.StringGrid1DblClick(1, 5);
        // Slot 5's board list is left open but its drop-down is closed before the picture is
        // taken.
        constructor.AddPlateComboBox->hidePopup();
        QTest::qWait(50);
        QVERIFY(constructor.grab().save(dir + "/constructor" + suffix));
    }
}

QTEST_MAIN(SmallFormsTest)
#include "small_forms_uitest.moc"
