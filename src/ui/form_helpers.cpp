#include "ui/form_helpers.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace stanset {

void LayOutRecordPages(QDialog* window, QLabel* caption, QLabel* number, QLabel* nameLabel, QLineEdit* name,
                       QGroupBox* first, QGroupBox* second, QPushButton* previous, QPushButton* next) {
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    number->setFont(bold);
    nameLabel->setBuddy(name);

    auto* heading = new QHBoxLayout;
    heading->addWidget(caption);
    heading->addWidget(number);
    heading->addStretch(1);
    auto* naming = new QHBoxLayout;
    naming->addWidget(nameLabel);
    naming->addWidget(name, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(previous);
    buttons->addStretch(1);
    buttons->addWidget(next);
    auto* layout = new QVBoxLayout(window);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(heading);
    layout->addLayout(naming);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addLayout(buttons);
}

}  // namespace stanset
