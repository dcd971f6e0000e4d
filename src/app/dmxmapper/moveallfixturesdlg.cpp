/*
 * Builds a small dialog that asks for one whole number from 1 to 512 and hands it out through
 * dmxValue. The constructor lets setupUi create the widgets and give them their texts, then ties
 * the OK and Cancel buttons to the dialog's accept and reject.
 */
#include "moveallfixturesdlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

void Ui_MoveAllFixturesDlg::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("MoveAllFixturesDlg"));
    dialog->resize(310, 144);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    verticalLayout->addWidget(label);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    spinBox = new QSpinBox(dialog);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    spinBox->setAlignment(Qt::AlignCenter);
    // The spin box enforces the range itself, so dmxValue needs no check of its own. Raising the
    // minimum also lifts the initial value from 0 to 1.
    spinBox->setMinimum(1);
    spinBox->setMaximum(512);
    horizontalLayout->addWidget(spinBox);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    // Comes last because it writes to the label, which has to exist by then.
    retranslateUi(dialog);
}

void Ui_MoveAllFixturesDlg::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("MoveAllFixturesDlg", "Move Fixtures"));
    label->setText(
        QCoreApplication::translate("MoveAllFixturesDlg", "Move all fixtures on the map to the following DMX address:"));
}

MoveAllFixturesDlg::MoveAllFixturesDlg(QWidget* parent) : QDialog(parent)
{
    // Has to run before the connections: buttonBox is null until then.
    m_ui.setupUi(this);
    connect(m_ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Gives the number shown however the dialog was closed, so a caller has to look at the dialog's
// result to tell OK from Cancel.
int MoveAllFixturesDlg::dmxValue() const { return m_ui.spinBox->value(); }
