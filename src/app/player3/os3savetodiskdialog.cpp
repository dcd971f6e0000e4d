#include "os3savetodiskdialog.h"

#include "shell/widgetutils.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const QString PathKey = QStringLiteral("Os3SaveToDiskPath");
const QString DmxKey = QStringLiteral("Os3SaveToDiskDMX");
} // namespace

Os3SaveToDiskDialog::Os3SaveToDiskDialog(QWidget* parent)
    : QDialog(parent),
      m_folder(new QLineEdit(this)),
      m_browse(new QPushButton(tr("Browse..."), this)),
      m_dmx(new QCheckBox(tr("Also write DMX Data"), this))
{
    setWindowTitle(tr("Save to Disk"));
    QSettings settings;
    m_folder->setText(settings.value(PathKey).toString());
    m_dmx->setChecked(settings.value(DmxKey, false).toBool());

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(tr("Output folder:"), this));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folderRow);
    layout->addWidget(m_dmx);
    layout->addWidget(buttons);

    connect(m_browse, &QPushButton::clicked, this, &Os3SaveToDiskDialog::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &Os3SaveToDiskDialog::acceptAndStore);
    connect(buttons, &QDialogButtonBox::rejected, this, &Os3SaveToDiskDialog::reject);
}

QString Os3SaveToDiskDialog::outputPath() const
{
    return m_folder->text();
}

bool Os3SaveToDiskDialog::writeDmxData() const
{
    return m_dmx->isChecked();
}

void Os3SaveToDiskDialog::browse()
{
    const QString folder = WidgetUtils::browseForDirectory(tr("Choose the output folder"), m_folder->text());
    if (!folder.isEmpty())
        m_folder->setText(folder);
}

void Os3SaveToDiskDialog::acceptAndStore()
{
    QSettings settings;
    settings.setValue(PathKey, m_folder->text());
    settings.setValue(DmxKey, m_dmx->isChecked());
    accept();
}

void Os3SaveToDiskDialog::reject()
{
    m_folder->clear();
    QDialog::reject();
}
