/*
 * Asks for a row and a column count in two spin boxes that are preset from the stored settings.
 * The constructor reads the settings through countBox, and accept writes them back before closing,
 * so the two sides have to agree on the keys. The caller reads the counts from the boxes through
 * rows and cols.
 */
#include "cloneselectedfixturesdialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const char* const kRowsKey = "CFD_Rows";
const char* const kColsKey = "CFD_Cols";
const int kLimit = 999;

QSpinBox* countBox(QWidget* parent, const char* objectName, const QVariant& stored)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    // The range has to come before the value. A spin box starts out with 0 to 99 and clamps what
    // it is given, so a stored -3 would turn into 0 and 500 into 99.
    box->setRange(-kLimit, kLimit);
    bool ok = false;
    const int value = stored.toInt(&ok);
    // A missing or unreadable setting starts at one cell.
    box->setValue(ok ? value : 1);
    return box;
}

} // namespace

CloneSelectedFixturesDialog::CloneSelectedFixturesDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CloneSelectedFixturesDialog"));
    setWindowTitle(tr("Clone Fixtures"));
    setFixedSize(256, 166);

    const QSettings settings;
    m_rows = countBox(this, "m_rows", settings.value(QString::fromLatin1(kRowsKey)));
    m_cols = countBox(this, "m_cols", settings.value(QString::fromLatin1(kColsKey)));

    auto* grid = new QGridLayout;
    auto* rowsLabel = new QLabel(tr("Rows:"), this);
    auto* colsLabel = new QLabel(tr("Columns:"), this);
    rowsLabel->setBuddy(m_rows);
    colsLabel->setBuddy(m_cols);
    grid->addWidget(rowsLabel, 0, 0);
    grid->addWidget(m_rows, 0, 1);
    grid->addWidget(colsLabel, 1, 0);
    grid->addWidget(m_cols, 1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CloneSelectedFixturesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CloneSelectedFixturesDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // With the text selected, typing replaces the restored count at once.
    m_rows->setFocus();
    m_rows->selectAll();
}

int CloneSelectedFixturesDialog::rows() const { return m_rows->value(); }
int CloneSelectedFixturesDialog::cols() const { return m_cols->value(); }

void CloneSelectedFixturesDialog::accept()
{
    // A value still being typed counts as entered.
    m_rows->interpretText();
    m_cols->interpretText();
    // Both boxes have been interpreted by now, so the stored counts equal what rows and cols
    // return afterwards.
    QSettings settings;
    settings.setValue(QString::fromLatin1(kRowsKey), m_rows->value());
    settings.setValue(QString::fromLatin1(kColsKey), m_cols->value());
    QDialog::accept();
}
