/*
 * Builds the cross-connection dialog. A radio pair picks lines or trunks, and two single-selection
 * lists both show the ports CrossItems returns for that mode. The button passes the two selected
 * port numbers to CrossConnect and afterwards rebuilds both lists. A refusal goes to the
 * interaction set by SetInteraction, or else to the boxes_ message-box interaction.
 */
#include "tables/lines/cross_alsl_form.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

TCrossALSLForm::TCrossALSLForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)), boxes_(std::make_unique<TQtInteraction>(this)) {
    setObjectName("TCrossALSLForm");
    setWindowTitle(U("Программная перекроссировка АЛ и СЛ"));
    move(30, 20);

    RadioGroup1 = new QGroupBox(U("Выберите тип перекроссировки"));
    RadioGroup1->setObjectName("RadioGroup1");
    LinesRadio = new QRadioButton(U("Перекроссировка АЛ"));
    LinesRadio->setObjectName("RadioGroup1Item0");
    TrunksRadio = new QRadioButton(U("Перекроссировка СЛ"));
    TrunksRadio->setObjectName("RadioGroup1Item1");
    auto* radios = new QHBoxLayout(RadioGroup1);
    radios->addWidget(LinesRadio);
    radios->addWidget(TrunksRadio);
    radios->addStretch(1);
    // Only LinesRadio is connected. The radios share a group box, so switching either way toggles
    // LinesRadio and calls the handler once.
    connect(LinesRadio, &QRadioButton::toggled, this, [this] { RadioGroup1Click(); });

    // Creates a group box holding one single-selection list, storing both pointers through the
    // references.
    auto list = [](QGroupBox*& box, QListWidget*& listBox, const char* boxName, const char* listName) {
        box = new QGroupBox;
        box->setObjectName(boxName);
        listBox = new QListWidget(box);
        listBox->setObjectName(listName);
        listBox->setSelectionMode(QAbstractItemView::SingleSelection);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(listBox);
    };
    list(GroupBox1, ListBox1, "GroupBox1", "ListBox1");
    list(GroupBox2, ListBox2, "GroupBox2", "ListBox2");

    Button1 = new QPushButton(U("Выполнить"));
    Button1->setObjectName("Button1");
    Button1->setAccessibleName(U("Выполнить"));
    Button1->setToolTip(U("Произвести перекроссировку ВЫБРАННЫХ портов."));
    connect(Button1, &QPushButton::clicked, this, &TCrossALSLForm::Button1Click);

    auto* lists = new QHBoxLayout;
    lists->addWidget(GroupBox1, 1);
    lists->addWidget(GroupBox2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(720, 520);
}

// Trunks only when TrunksRadio is checked; with neither radio checked the mode is Lines.
TCrossMode TCrossALSLForm::Mode() const { return TrunksRadio->isChecked() ? TCrossMode::Trunks : TCrossMode::Lines; }

void TCrossALSLForm::showEvent(QShowEvent* event) {
    {
        // The blocker keeps setChecked from refilling the lists. The explicit call below fills
        // them exactly once, even when LinesRadio was already checked and no toggled signal would
        // fire.
        const QSignalBlocker quiet(LinesRadio);
        LinesRadio->setChecked(true);
    }
    RadioGroup1Click();
    // Screens narrower than 1024 pixels get the window maximized.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->geometry().width() < 1024)
        setWindowState(windowState() | Qt::WindowMaximized);
    QDialog::showEvent(event);
}

void TCrossALSLForm::RadioGroup1Click() {
    const bool lines = Mode() == TCrossMode::Lines;
    GroupBox1->setTitle(U(lines ? "АЛ 1" : "СЛ 1"));
    GroupBox2->setTitle(U(lines ? "АЛ 2" : "СЛ 2"));
    ListBox1->setAccessibleName(GroupBox1->title());
    ListBox2->setAccessibleName(GroupBox2->title());
    for (QListWidget* box : {ListBox1, ListBox2}) {
        box->clear();
        // Without an engine or a names list both lists stay empty.
        if (!engine_ || !data_->NamesList) continue;
        for (const TCrossItem& item : CrossItems(*engine_, *data_, *data_->NamesList, Mode())) {
            auto* row = new QListWidgetItem(U(item.Text), box);
            // The port number under UserRole is what Button1Click passes on; the text is display
            // only.
            row->setData(Qt::UserRole, item.Number);
        }
    }
}

void TCrossALSLForm::Button1Click() {
    QListWidgetItem* first = ListBox1->currentItem();
    QListWidgetItem* second = ListBox2->currentItem();
    // A current item whose selection was cleared counts as no choice, and then nothing happens.
    if (!engine_ || !data_->NamesList || !first || !second || !first->isSelected() || !second->isSelected()) return;
    const int p = first->data(Qt::UserRole).toInt(), q = second->data(Qt::UserRole).toInt();
    // A non-empty TCheck is a refusal carrying its message and caption.
    if (TCheck refused = CrossConnect(*engine_, *data_, *data_->NamesList, Mode(), p, q)) {
        TUserInteraction& ui = ui_ ? *ui_ : *boxes_;
        ui.Message(refused->Message, refused->Caption);
    }
    // The lists are rebuilt even after a refusal, which also clears both selections.
    RadioGroup1Click();
}

}  // namespace stanset
