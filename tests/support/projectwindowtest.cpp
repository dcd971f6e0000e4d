/*
 * Drives the program's main window for tests through key presses and context menu events. Opening
 * gives each window a temporary directory and scripted prompts, which the other steps rely on, so
 * openWindow() has to run before them. Answers are queued before the event that needs them,
 * because sending the event returns only after its handler has run. A failed check returns from
 * the helper alone, not from the test function that called it.
 */
#include "support/projectwindowtest.h"

#include "controllers/configurationlistmodel.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/project.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "zqcommon/timer.h"

#include "support/abortpresser.h"
#include "support/fakevisualizer.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>

ProjectWindowTest::ProjectWindowTest() = default;
ProjectWindowTest::~ProjectWindowTest() = default;

void ProjectWindowTest::startTests()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    m_clock.install();
}

void ProjectWindowTest::openWindow()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    useFreshSettings();
    m_prompts = std::make_unique<ScriptedPrompts>();
    // The page keys need the window to have the keys.
    QVERIFY(showMainWindow(m_window, true));
    Preferences::Instance()->setLastAccessedDirectoryPath(filePath("x"));
}

void ProjectWindowTest::closeWindow()
{
    // The window goes first, while the prompts can still answer a box raised by closing and the
    // directory still exists.
    closeMainWindow(m_window);
    m_prompts.reset();
    m_dir.reset();
}

QString ProjectWindowTest::filePath(const QString& name) const { return m_dir->filePath(name); }

int ProjectWindowTest::fixtureCount() const { return m_window->mapWidget()->fixtureLayer()->fixtures().size(); }

QAction* ProjectWindowTest::fileAction(const QString& text) const
{
    return fileMenuEntry(*m_window, text);
}

void ProjectWindowTest::chooseFromMapMenu(const QString& entry, const QString& file)
{
    m_prompts->answerMenuEntry(entry);
    // An entry that asks for no file must get no text answer: it would stay queued and fail the
    // count below.
    if (!file.isEmpty())
        m_prompts->answerText(file);
    MapWidget* map = m_window->mapWidget();
    const QPoint at(40, 40);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, map->mapToGlobal(at));
    QApplication::sendEvent(map, &event);
    QCOMPARE(m_prompts->pendingAnswers(), 0);
}

void ProjectWindowTest::giveWindowTheKeys()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Tries to open a file and expects the current project's file name to stay. With cancel, the
// progress dialog is aborted once and no error box may appear; without it, the open must fail by
// itself with exactly one "Open Error" box.
void ProjectWindowTest::openThatComesBack(const QString& file, bool cancel)
{
    const QString open = m_window->currentProjectFilename();
    if (Project::Instance()->modified())
        m_prompts->answerButton(QMessageBox::Discard);
    m_prompts->answerText(file);
    // Earlier calls are dropped so that the error boxes counted below come from this open alone.
    m_prompts->calls.clear();
    // Has to exist before the key press, which returns only when the open is over. Matching the
    // label confines the abort to the fixture loading stage.
    AbortPresser presser([cancel](QProgressDialog* dialog) {
        return cancel && dialog->labelText() == QLatin1String("Loading fixtures and groups...");
    });
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(presser.presses, cancel ? 1 : 0);
    QCOMPARE(m_prompts->messageBoxes().filter(QStringLiteral("Open Error|")).size(), cancel ? 0 : 1);
    QCOMPARE(m_window->currentProjectFilename(), open);
    // The keys come back once the open's progress is gone.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void ProjectWindowTest::settleTriggerList()
{
    const auto timers =
        ConfigurationListModel::Instance()->findChildren<ZqCommonUtils::Timer*>(Qt::FindDirectChildrenOnly);
    // The wait runs the event loop, so a pending timer can fire and stop; each timer gets its own
    // time limit.
    for (ZqCommonUtils::Timer* timer : timers)
        QTRY_VERIFY(!timer->isActive());
}
