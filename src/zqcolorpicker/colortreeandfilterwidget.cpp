/*
 * Connects a filter box and three tool buttons to the colour library tree. Each filter edit goes
 * both to the tree's own handler and into a static string that outlives the widget; when a tree is
 * shown, the box is refilled from that string. Creating and loading groups act directly on the
 * shared library, while export is passed on to the tree view.
 */
#include "zqcolorpicker/colortreeandfilterwidget.h"

#include "ui_colortreeandfilterwidget.h"

#include "zqcolorpicker/zqcolorlibrarytreeview.h"

#include "zqcolor/zqcolorlibrary.h"

#include "zqcommon/prompts.h"
#include "zqwidgets/filterbox.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ZqColorPickerLib {

// Shared by all instances and held in memory alone, so it starts empty with each run of the
// program.
QString ColorTreeAndFilterWidget::m_filterText;

namespace {
const QString kExportDirKey = QStringLiteral("colorPickerExportDir");
}

ColorTreeAndFilterWidget::ColorTreeAndFilterWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_ColorTreeAndFilterWidget>())
{
    m_ui->setupUi(this);
    connect(m_ui->treeViewFilter, &QLineEdit::textChanged, m_ui->colorTreeView,
            &ZqColorLibraryTreeView::handleFilterChanged);
    connect(m_ui->treeViewFilter, &QLineEdit::textChanged, this, &ColorTreeAndFilterWidget::handleFilterChanged);
    connect(m_ui->newGroupButton, &QToolButton::clicked, this, &ColorTreeAndFilterWidget::handleNewGroupButtonClicked);
    connect(m_ui->loadGroupButton, &QToolButton::clicked, this, &ColorTreeAndFilterWidget::handleLoadGroupFromFile);
    connect(m_ui->exportButton, &QToolButton::clicked, this,
            &ColorTreeAndFilterWidget::handleExportSwatchesButtonClicked);
    connect(m_ui->colorTreeView, &ZqColorLibraryTreeView::selectionChangedSignal, this,
            &ColorTreeAndFilterWidget::handleSelectionChanged);
    connect(m_ui->colorTreeView, &ZqColorLibraryTreeView::showed, this, &ColorTreeAndFilterWidget::reloadSavedFilter);
    // Export stays off until handleSelectionChanged sees a selection that is not empty.
    m_ui->exportButton->setEnabled(false);
    // Must follow the connections above: a saved text that is not empty then reaches the tree
    // through textChanged. Set earlier, it would show in the box without the tree having been
    // told.
    m_ui->treeViewFilter->setText(m_filterText);
}

ColorTreeAndFilterWidget::~ColorTreeAndFilterWidget() = default;

ZqColorLibraryTreeView* ColorTreeAndFilterWidget::getTreeView() const
{
    return m_ui ? m_ui->colorTreeView : nullptr;
}

ZqWidgetsLib::FilterBox* ColorTreeAndFilterWidget::getFilterBox() const
{
    return m_ui ? m_ui->treeViewFilter : nullptr;
}

void ColorTreeAndFilterWidget::showToolButtons()
{
    setToolButtonsVisible(true);
}

void ColorTreeAndFilterWidget::hideToolButtons()
{
    setToolButtonsVisible(false);
}

void ColorTreeAndFilterWidget::setToolButtonsVisible(bool visible)
{
    m_ui->newGroupButton->setVisible(visible);
    m_ui->loadGroupButton->setVisible(visible);
    m_ui->exportButton->setVisible(visible);
}

void ColorTreeAndFilterWidget::handleFilterChanged(const QString& text)
{
    m_filterText = text;
}

void ColorTreeAndFilterWidget::reloadSavedFilter()
{
    // Text equal to the box's content emits no textChanged. Different text runs
    // handleFilterChanged, which stores the same string again, so this cannot loop.
    m_ui->treeViewFilter->setText(m_filterText);
}

void ColorTreeAndFilterWidget::handleSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    m_ui->exportButton->setEnabled(!selected.isEmpty());
}

void ColorTreeAndFilterWidget::handleNewGroupButtonClicked()
{
    ZqColorLibrary::Instance()->createColorList(tr("New Color Group"), true);
}

void ColorTreeAndFilterWidget::handleExportSwatchesButtonClicked()
{
    m_ui->colorTreeView->handleExportRequest();
}

void ColorTreeAndFilterWidget::handleLoadGroupFromFile()
{
    // A default-constructed QSettings finds its store by the organisation and application names
    // set on QCoreApplication.
    QSettings settings;
    // Falls back to the home directory while no folder is stored.
    const QString folder = settings.value(kExportDirKey, QDir::homePath()).toString();
    const QString path = Prompts::instance()->getOpenFileName(this, tr("Load Color Group From File"), folder,
                                                              tr("Zq Color Files (*.zqcolors);;All Files (*.* *)"));
    // No path means that no file was chosen; the stored folder stays as it was.
    if (path.isEmpty())
        return;
    // Stored before loading, so the next dialog opens in this folder even if the file turns out to
    // be unreadable. absolutePath drops the file name and keeps the directory.
    settings.setValue(kExportDirKey, QFileInfo(path).absolutePath());
    QString error;
    if (!ZqColorLibrary::Instance()->loadUserColors(path, &error))
        ZqColorLibraryTreeView::showErrorBox(this, error);
}

} // namespace ZqColorPickerLib
