/*
 * Asks for a destination folder and whether to write DMX data, starting from the answers kept in
 * QSettings. The buttons and keys that end the dialog all go through close(), so closeEvent is the
 * one place that stores the answers or discards them, depending on m_cancelled. After a cancel
 * outputPath() is empty.
 */
#include "os3savetodiskdialog.h"

#include "ui_os3savetodiskdialog.h"

#include "shell/widgetutils.h"

#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QSettings>

namespace {
const QString PathKey = QStringLiteral("Os3SaveToDiskPath");
const QString DmxKey = QStringLiteral("Os3SaveToDiskDMX");
} // namespace

Os3SaveToDiskDialog::Os3SaveToDiskDialog() : Os3SaveToDiskDialog(nullptr) {}

Os3SaveToDiskDialog::Os3SaveToDiskDialog(QWidget* parent) : QDialog(parent), m_ui(new Ui_Os3SaveToDiskDialog)
{
    // Also connects the on_m_..._clicked slots by object name, so renaming a button or its slot
    // breaks the click without a compile error.
    m_ui->setupUi(this);
    QSettings settings;
    // With nothing stored yet, the folder starts as the process's current directory.
    m_ui->m_outputPath->setText(settings.value(PathKey, QDir::currentPath()).toString());
    m_ui->m_writeDmxData->setChecked(settings.value(DmxKey, false).toBool());
}

Os3SaveToDiskDialog::~Os3SaveToDiskDialog() = default;

QString Os3SaveToDiskDialog::outputPath() const
{
    return m_ui->m_outputPath->text();
}

bool Os3SaveToDiskDialog::writeDmxData() const
{
    return m_ui->m_writeDmxData->isChecked();
}

QLineEdit* Os3SaveToDiskDialog::folderField() const
{
    return m_ui->m_outputPath;
}

QCheckBox* Os3SaveToDiskDialog::dmxBox() const
{
    return m_ui->m_writeDmxData;
}

QPushButton* Os3SaveToDiskDialog::browseButton() const
{
    return m_ui->m_browseButton;
}

QPushButton* Os3SaveToDiskDialog::okButton() const
{
    return m_ui->m_okButton;
}

QPushButton* Os3SaveToDiskDialog::cancelButton() const
{
    return m_ui->m_cancelButton;
}

void Os3SaveToDiskDialog::on_m_browseButton_clicked()
{
    const QString folder =
        WidgetUtils::browseForDirectory(tr("Please choose a destination directory"), m_ui->m_outputPath->text());
    // An empty answer keeps the folder already in the field.
    if (!folder.isEmpty())
        m_ui->m_outputPath->setText(folder);
}

void Os3SaveToDiskDialog::on_m_okButton_clicked()
{
    m_cancelled = false;
    close();
}

void Os3SaveToDiskDialog::on_m_cancelButton_clicked()
{
    m_cancelled = true;
    close();
}

void Os3SaveToDiskDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handler is not called: its Escape would run reject() without setting
    // m_cancelled, which closeEvent goes by.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        break;
    case Qt::Key_Escape:
        m_cancelled = true;
        close();
        break;
    default:
        // Nothing else reaches the dialog's own key handling.
        event->ignore();
        return;
    }
    event->accept();
}

void Os3SaveToDiskDialog::closeEvent(QCloseEvent* event)
{
    if (m_cancelled) {
        // The settings stay untouched here, so the next dialog offers the last accepted folder
        // again.
        m_ui->m_outputPath->clear();
    } else {
        QSettings settings;
        settings.setValue(PathKey, m_ui->m_outputPath->text());
        settings.setValue(DmxKey, m_ui->m_writeDmxData->isChecked());
    }
    // Closing ends a modal run; its result says whether the folder stands.
    setResult(m_cancelled ? Rejected : Accepted);
    event->accept();
}
