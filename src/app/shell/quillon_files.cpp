// The main window's commands on whole files: new, open, save, save as, the
// save question, printing the map and the fixture list.
#include "quillon.h"

#include "mrulist.h"
#include "preferences.h"
#include "prompts.h"
#include "widgetutils.h"

#include "colorlib/paletteeditor.h"
#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "controllers/projectslots.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "map/nodeaddresseditwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/project.h"
#include "selection/effectpropertyeditwidget.h"
#include "selection/selectionmanager.h"
#include "undo/undomanager.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace {

const QString kProjectExtension = QStringLiteral(".proj");
const QString kFixtureListExtension = QStringLiteral(".csv");

QString projectFilter()
{
    return Quillon::tr("Project Files (*.proj);;All Files (*.* *)");
}

QString fixtureListFilter()
{
    return Quillon::tr("CSV Files (*.csv);;All Files (*.* *)");
}

// The lists spreadsheets save: CSV, and "Unicode text" (UTF-16 with tabs) as
// .txt or .tsv.
QString fixtureListImportFilter()
{
    return Quillon::tr("Fixture Lists (*.csv *.txt *.tsv);;All Files (*.* *)");
}

QString withExtension(const QString& name, const QString& extension)
{
    return name.endsWith(extension) ? name : name + extension;
}

// Makes the file's folder the process's current folder for as long as it
// lives, so that paths stored relative to the project resolve, and puts the
// old one back on every way out.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString& absoluteFile) : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(QFileInfo(absoluteFile).absolutePath());
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_previous;
};

// The loading flag for the whole of an open, cleared on every way out.
class LoadingFlag
{
public:
    explicit LoadingFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~LoadingFlag() { m_flag = false; }
    LoadingFlag(const LoadingFlag&) = delete;
    LoadingFlag& operator=(const LoadingFlag&) = delete;

private:
    bool& m_flag;
};

// A window-modal progress dialog with Cancel, shown from the start. Between
// steps the application handles its events, so the dialog paints and its
// Cancel is seen at the next step; the map, which would draw the work half
// done, waits for the end.
class ModalProgress
{
public:
    ModalProgress(QWidget* window, QWidget* map, const QString& title, const QString& label, int steps)
        : m_dialog(label, Quillon::tr("Cancel"), 0, steps, window), m_map(map), m_active(QApplication::activeWindow())
    {
        m_dialog.setWindowTitle(title);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_map->setUpdatesEnabled(false);
        m_dialog.show();
        QCoreApplication::processEvents();
    }
    ~ModalProgress()
    {
        m_dialog.close();
        if (m_map)
            m_map->setUpdatesEnabled(true);
        // The keys go back to the window that had them, as after any dialog.
        if (m_active)
            m_active->activateWindow();
    }
    ModalProgress(const ModalProgress&) = delete;
    ModalProgress& operator=(const ModalProgress&) = delete;

    // The bar at value (and the label, when given); false once Cancel was pressed.
    bool show(int value, const QString& label = QString())
    {
        if (m_dialog.wasCanceled())
            return false;
        if (!label.isNull())
            m_dialog.setLabelText(label);
        m_dialog.setValue(std::min(value, m_dialog.maximum()));
        QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    }
    int value() const { return m_dialog.value(); }
    bool cancelled() const { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
    QPointer<QWidget> m_map;
    QPointer<QWidget> m_active;
};

// An open's progress: a step for each loader, shown from the moment the file is chosen.
class OpenProgressDialog : public Project::OpenProgress
{
public:
    OpenProgressDialog(QWidget* window, QWidget* map, const QString& file)
        : m_progress(window, map, Quillon::tr("Open Project"),
                     Quillon::tr("Opening \"%1\"...").arg(QFileInfo(file).fileName()), Project::kOpenSteps)
    {
    }

    bool step(const QString& stage) override { return m_progress.show(m_progress.value() + 1, stage); }
    bool cancelled() const { return m_progress.cancelled(); }

private:
    ModalProgress m_progress;
};

void showFileBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                 const QString& reason = QString())
{
    PromptRequest r;
    r.icon = icon;
    r.title = title;
    r.text = text;
    r.informativeText = reason;
    r.buttons = QMessageBox::Ok;
    r.parent = parent;
    Prompts::instance()->messageBox(r);
}

} // namespace

void clearFocusWidget()
{
    QWidget* focus = QApplication::focusWidget();
    // The map's address editor goes on to the next node on its own terms.
    if (!focus || qobject_cast<NodeAddressEditWidget*>(focus))
        return;
    if (qobject_cast<QComboBox*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) || qobject_cast<QLineEdit*>(focus)
        || qobject_cast<EffectPropertyEditWidget*>(focus))
        focus->clearFocus();
}

// ---------------------------------------------------------------- the save question

void Quillon::offerToSaveIfNeeded(bool& cancelled)
{
    cancelled = false;
    if (!Project::Instance()->modified())
        return;

    PromptRequest r;
    r.icon = QMessageBox::Warning;
    r.text = tr("Do you want to save the changes you made to the project '%1'?").arg(getProjectDisplayName());
    r.informativeText = QStringLiteral("Your changes will be lost if you don't save them.");
    r.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    r.defaultButton = QMessageBox::Save;
    r.parent = this;
    const PromptAnswer answer = Prompts::instance()->messageBox(r);
    switch (answer.button) {
    case QMessageBox::Save:
        // A save that did not reach the file must not let the asking command
        // go on and throw the changes away.
        if (!m_currentProjectFilename.isEmpty())
            cancelled = !saveProject(m_currentProjectFilename);
        else
            doSaveProjectAs(cancelled);
        break;
    case QMessageBox::Discard:
        break;
    case QMessageBox::Cancel:
        cancelled = true;
        break;
    default:
        qDebug() << "offerToSaveIfNeeded: unknown result" << int(answer.button);
        cancelled = true;
        break;
    }
}

bool Quillon::okToDiscardChanges()
{
    // The desktop's open can come while a colour popup shows its edit live,
    // outside the history: that edit is given back before the project is
    // saved or let go, and no popup stays on an effect that goes with it.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        auto* editor = qobject_cast<PaletteEditor*>(window);
        if (editor && editor->isVisible())
            editor->cleanClose();
    }
    bool cancelled = false;
    offerToSaveIfNeeded(cancelled);
    return !cancelled;
}

void Quillon::offerToSaveAndOpenProject(const QString& filename)
{
    if (okToDiscardChanges())
        openProject(filename);
}

// ---------------------------------------------------------------- new and open

void Quillon::handleNewProjectAction()
{
    if (!okToDiscardChanges())
        return;
    clearFocusWidget();
    doNewProject();
}

void Quillon::doNewProject()
{
    SelectionManager::Instance()->setSelection(nullptr);
    ProjectSlots::clearProjectTriggersAndAlarms();
    Project* project = Project::Instance();
    project->clear(false);
    project->createDefaultConfiguration(false);
    activateFirstShowIfNone();
    // A new project starts at the zoom of a fresh window, not at the old one's.
    m_mapWidget->zoomToFit();
    updateCurrentProjectFilename(QString());
    UndoManager::Instance()->clear();
}

void Quillon::handleOpenProjectAction()
{
    if (!okToDiscardChanges())
        return;
    Preferences* prefs = Preferences::Instance();
    const QString name =
        Prompts::instance()->getOpenFileName(this, tr("Open Project"), prefs->lastAccessedDirectoryPath(), projectFilter());
    if (name.isEmpty())
        return;
    prefs->setLastAccessedDirectoryPath(name);
    openProject(name);
}

void Quillon::openProject(const QString& filename)
{
    // Events run between the steps of an open: a request for another waits
    // until this one is done.
    if (m_loadingProject) {
        qDebug() << "openProject: still opening a project, not opening" << filename;
        return;
    }
    LoadingFlag loading(m_loadingProject);
    StWaitCursor wait;
    clearFocusWidget();
    const QString path = QFileInfo(filename).absoluteFilePath();
    CurrentFolder folder(path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showFileBox(this, QMessageBox::Warning, tr("Open Error"),
                    tr("Cannot read file %1:\n%2.").arg(filename, file.errorString()));
        m_recentFiles->remove(filename);
        return;
    }

    // The project checks the file before it lets go of anything, empties the
    // trigger and alarm lists only for a file it takes, and brings the open
    // project back when a model refuses its part: a refused file leaves the
    // open project, its name and its modified mark as they were.
    QString error;
    bool opened = false;
    bool cancelled = false;
    {
        OpenProgressDialog progress(this, m_mapWidget, filename);
        opened = Project::Instance()->open(&file, error, &progress);
        cancelled = progress.cancelled();
    }
    activateFirstShowIfNone();
    if (opened) {
        updateCurrentProjectFilename(filename);
        m_recentFiles->append(filename);
        m_mapWidget->zoomToFit();
        reportDroppedCharacters(filename);
        reportNodesOffTheirPort(filename);
    } else if (!cancelled) {
        // A cancelled open leaves the open project as it was and the file as good as it was.
        showFileBox(this, QMessageBox::Critical, tr("Open Error"),
                    tr("Failed to open project file: %1\n%2").arg(filename, error));
        m_recentFiles->remove(filename);
    }
}

void Quillon::reportDroppedCharacters(const QString& filename)
{
    // Once for the whole file, however many there were.
    const qsizetype dropped = Project::Instance()->droppedCharactersOnOpen();
    if (dropped == 0)
        return;
    PromptRequest r;
    r.icon = QMessageBox::Warning;
    r.title = tr("Open Warning");
    const QString file = QFileInfo(filename).fileName();
    r.text = dropped == 1
        ? tr("%1 held a character that a project file cannot hold, such as a control character. It was left out "
             "of the name or text it stood in.")
              .arg(file)
        : tr("%1 held %2 characters that a project file cannot hold, such as control characters. They were left "
             "out of the names and texts they stood in.")
              .arg(file)
              .arg(qlonglong(dropped));
    r.informativeText = tr("Everything else opened as it was saved. Saving the project writes it without them.");
    r.buttons = QMessageBox::Ok;
    r.parent = this;
    Prompts::instance()->messageBox(r);
}

void Quillon::reportNodesOffTheirPort(const QString& filename)
{
    // Once for the whole file, after it opened: one box, not one per node.
    const QList<Fixture*> fixtures = m_mapWidget->fixtureLayer()->fixturesWithNodesOffTheirPort();
    if (fixtures.isEmpty())
        return;
    // Fixtures often share a name: the port and the address tell them apart.
    QStringList entries;
    for (Fixture* f : fixtures) {
        const Node* node = FixtureLayer::firstNodeOffItsPort(*f);
        const PowerSupplyPort* port = ControllerModel::Instance()->powerSupplyPort(f->portUid());
        entries << tr("%1 (%2, address %3)").arg(f->name(), port->portName()).arg(qlonglong(node->address()) + 1);
    }
    PromptRequest r;
    r.icon = QMessageBox::Warning;
    r.title = tr("Open Warning");
    const QString file = QFileInfo(filename).fileName();
    r.text = entries.size() == 1
        ? tr("In %1 a fixture has nodes whose addresses run past the end of its port. They were left off the port "
             "and send nothing:")
              .arg(file)
        : tr("In %1, %2 fixtures have nodes whose addresses run past the end of their port. Those nodes were left "
             "off their port and send nothing:")
              .arg(file)
              .arg(entries.size());
    const int shown = 10;
    r.informativeText = entries.mid(0, shown).join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (entries.size() > shown) {
        r.informativeText += tr("... and %1 more.").arg(entries.size() - shown) + QLatin1Char('\n');
        r.detailedText = entries.join(QLatin1Char('\n'));
    }
    r.informativeText += QLatin1Char('\n') + tr("Give them addresses that fit their port on the Patch page.");
    r.buttons = QMessageBox::Ok;
    r.parent = this;
    Prompts::instance()->messageBox(r);
}

// ---------------------------------------------------------------- save

void Quillon::handleSaveProjectAction()
{
    if (!m_currentProjectFilename.isEmpty()) {
        saveProject(m_currentProjectFilename);
        return;
    }
    bool cancelled = false;
    doSaveProjectAs(cancelled);
}

void Quillon::handleSaveProjectAsAction()
{
    bool cancelled = false;
    doSaveProjectAs(cancelled);
}

QString Quillon::askForSaveName(const QString& title, const QString& proposedName, const QString& filter,
                                const QString& extension)
{
    Preferences* prefs = Preferences::Instance();
    const QString proposed = QDir(prefs->lastAccessedDirectoryPath()).filePath(proposedName);
    for (;;) {
        const QString name = Prompts::instance()->getSaveFileName(this, title, proposed, filter);
        if (name.isEmpty())
            return QString();
        // The dialog itself asked about a name it was given in full.
        if (!name.endsWith(extension)) {
            QFileInfo target(name + extension);
            if (target.exists() && !WidgetUtils::replaceFileQuestion(this, target))
                continue;
        }
        prefs->setLastAccessedDirectoryPath(name);
        return name;
    }
}

void Quillon::doSaveProjectAs(bool& cancelled)
{
    const QString name = askForSaveName(tr("Save Project"), QStringLiteral("Untitled.proj"), projectFilter(),
                                        kProjectExtension);
    if (name.isEmpty()) {
        cancelled = true;
        return;
    }
    cancelled = !saveProject(name);
}

bool Quillon::saveProject(const QString& filename)
{
    StWaitCursor wait;
    const QString target = withExtension(filename, kProjectExtension);
    const QString path = QFileInfo(target).absoluteFilePath();
    CurrentFolder folder(path);

    // Written beside the old file and put in its place only once complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        showFileBox(this, QMessageBox::Warning, tr("Save Error"),
                    tr("Cannot open file %1:\n%2.").arg(target, file.errorString()));
        return false;
    }
    Project* project = Project::Instance();
    // Written as a copy: the modified mark goes only once the file is in place.
    QByteArray written;
    if (!project->save(&file, path, true, &written) || !file.commit()) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QString();
        file.cancelWriting();
        showFileBox(this, QMessageBox::Critical, tr("Save Error"), tr("Failed to save project file: %1").arg(target),
                    reason);
        return false;
    }
    project->markSaved(std::move(written));
    updateCurrentProjectFilename(target);
    m_recentFiles->append(target);
    return true;
}

void Quillon::updateCurrentProjectFilename(const QString& filename)
{
    m_currentProjectFilename = filename;
    const QString shown = QFileInfo(filename).fileName();
    m_saveAction->setText(tr("&Save %1").arg(shown));
    m_saveAsAction->setText(tr("Save %1 &As...").arg(shown));
    setApplicationCaption();
}

// ---------------------------------------------------------------- printing

void Quillon::handlePrintAction()
{
    doPrint();
}

void Quillon::doPrint()
{
    QPrinter printer(QPrinter::ScreenResolution);
    if (Prompts::instance()->printDialog(&printer, this))
        m_mapWidget->print(printer);
}

// ---------------------------------------------------------------- fixture list

void Quillon::handleImportFixturesAction()
{
    Preferences* prefs = Preferences::Instance();
    const QString name = Prompts::instance()->getOpenFileName(this, tr("Import Fixtures Info"),
                                                              prefs->lastAccessedDirectoryPath(),
                                                              fixtureListImportFilter());
    if (name.isEmpty())
        return;
    prefs->setLastAccessedDirectoryPath(name);
    importFixtureInfo(name);
}

namespace {

// A list this large shows its import's progress, from the start.
constexpr qint64 kImportShownFrom = 256 * 1024;

// A long import's progress, told as the rows are read.
class ImportProgressDialog : public FixtureLayer::ImportProgress
{
public:
    ImportProgressDialog(QWidget* window, QWidget* map, const QString& file)
        : m_progress(window, map, Quillon::tr("Import Fixtures"),
                     Quillon::tr("Importing \"%1\"...").arg(QFileInfo(file).fileName()), kSteps)
    {
    }

    bool advance(qint64 done, qint64 total) override
    {
        return m_progress.show(int(std::min<qint64>(kSteps, done * kSteps / std::max<qint64>(total, 1))));
    }

private:
    static constexpr int kSteps = 1000;
    ModalProgress m_progress;
};

// The first rows, then how many more there were.
QString firstRows(const FixtureLayer::ImportNotes& notes, int shown)
{
    QString text = notes.skipped.mid(0, shown).join(QLatin1Char('\n'));
    const qint64 more = notes.skippedRows - std::min<qint64>(shown, notes.skipped.size());
    if (more > 0)
        text += QLatin1Char('\n') + Quillon::tr("... and %1 more.").arg(more);
    return text;
}

} // namespace

void Quillon::importFixtureInfo(const QString& filename)
{
    StWaitCursor wait;
    // The file chosen, as named: an open never adds an extension.
    const QString target = filename;
    const QString path = QFileInfo(target).absoluteFilePath();
    CurrentFolder folder(path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showFileBox(this, QMessageBox::Warning, tr("Import Error"),
                    tr("Cannot open file %1:\n%2.").arg(target, file.errorString()));
        return;
    }
    QString error;
    FixtureLayer::ImportNotes notes;
    bool imported = false;
    {
        std::unique_ptr<ImportProgressDialog> progress;
        if (file.size() >= kImportShownFrom)
            progress = std::make_unique<ImportProgressDialog>(this, m_mapWidget, target);
        imported = m_mapWidget->fixtureLayer()->importFixtureInfo(file, &error, &notes, progress.get());
    }
    if (!imported) {
        // A cancelled import left the project as it was: nothing to say.
        if (!error.isEmpty())
            showFileBox(this, QMessageBox::Critical, tr("Import Error"),
                        tr("Failed to import fixture information: %1").arg(target), error);
        return;
    }
    // Straight to the page, not as an undo step of its own.
    m_mapWidget->setActiveLayer(FixtureLayerType);
    const QString name = QFileInfo(target).fileName();
    // What did not come as the list says, in one box after the import.
    QStringList text;
    if (notes.imported == 0) {
        text << (notes.skippedRows == 0
                     ? tr("%1 holds no fixtures: there are no rows below its first line. Nothing was imported.")
                           .arg(name)
                     : tr("None of the %1 rows of %2 could be read. Nothing was imported.")
                           .arg(notes.skippedRows)
                           .arg(name));
    } else if (notes.skippedRows == 1) {
        text << tr("One line of %1 could not be read and was left out; the others were imported.").arg(name);
    } else if (notes.skippedRows > 1) {
        text << tr("%1 lines of %2 could not be read and were left out; the others were imported.")
                    .arg(notes.skippedRows)
                    .arg(name);
    }
    if (notes.notInProject == 1)
        text << tr("One fixture was left unpatched: its row names an output or supply this project does not have.");
    else if (notes.notInProject > 1)
        text << tr("%1 fixtures were left unpatched: their rows name outputs or supplies this project does not "
                   "have.")
                    .arg(notes.notInProject);
    if (notes.notInProject > 0)
        text << tr("Add the outputs on the Patch page, then patch the fixtures there.");
    if (notes.noRoom == 1)
        text << tr("One fixture was left unpatched: the output its row names has no free addresses for it.");
    else if (notes.noRoom > 1)
        text << tr("%1 fixtures were left unpatched: the outputs their rows name have no free addresses for them.")
                    .arg(notes.noRoom);
    if (notes.noRoom > 0)
        text << tr("Free addresses on those outputs on the Patch page, then patch the fixtures there.");
    if (text.isEmpty())
        return;
    PromptRequest r;
    r.icon = QMessageBox::Warning;
    r.title = tr("Import Warning");
    r.text = text.join(QLatin1Char(' '));
    // The first rows in the box, more of them in its details.
    const int shown = 10;
    r.informativeText = firstRows(notes, shown);
    if (notes.skippedRows > shown)
        r.detailedText = firstRows(notes, FixtureLayer::ImportNotes::kNamedRows);
    r.buttons = QMessageBox::Ok;
    r.parent = this;
    Prompts::instance()->messageBox(r);
}

void Quillon::handleExportFixturesAction()
{
    const QString name = askForSaveName(tr("Export Fixtures Info"), QStringLiteral("fixtures.csv"),
                                        fixtureListFilter(), kFixtureListExtension);
    if (!name.isEmpty())
        exportFixtureInfo(name);
}

void Quillon::exportFixtureInfo(const QString& filename)
{
    StWaitCursor wait;
    const QString target = withExtension(filename, kFixtureListExtension);
    const QString path = QFileInfo(target).absoluteFilePath();
    CurrentFolder folder(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        showFileBox(this, QMessageBox::Warning, tr("Export Error"),
                    tr("Cannot open file %1:\n%2.").arg(target, file.errorString()));
        return;
    }
    QString error;
    if (!m_mapWidget->fixtureLayer()->exportFixtureInfo(file, &error) || !file.commit()) {
        if (error.isEmpty() && file.error() != QFileDevice::NoError)
            error = file.errorString();
        file.cancelWriting();
        showFileBox(this, QMessageBox::Critical, tr("Export Error"),
                    tr("Failed to export fixture information: %1").arg(target), error);
    }
}
