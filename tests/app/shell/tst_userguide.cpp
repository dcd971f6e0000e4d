/*
 * Holds the user guide's wording against the running program: a test first looks for phrases in a
 * bullet of the guide, then drives the main window and checks that it behaves as the bullet says.
 * guideItem() supplies the bullet as one line. Scripted prompts give the user's answers and are
 * made afresh, together with the window, for each test.
 */
#include "dmxmapper/dmxmapwidget.h"
#include "map/addresslayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "shell/preferences.h"
#include "shell/quillon.h"

#include "support/fakevisualizer.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QFile>
#include <QSettings>

namespace {

// The guide's bullet that begins with the bold title, joined into one line.
QString guideItem(const QString& title)
{
    QFile file(QStringLiteral(LP_USER_GUIDE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString start = QStringLiteral("- ") + title;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).startsWith(start))
            continue;
        QString item = lines.at(i);
        // Lines indented by two blanks continue the bullet, so a blank line or the next bullet
        // ends it: "- **Leave** by" followed by "  Ctrl+1" gives "- **Leave** by Ctrl+1".
        for (int j = i + 1; j < lines.size() && lines.at(j).startsWith(QLatin1String("  ")); ++j)
            item += QLatin1Char(' ') + lines.at(j).trimmed();
        return item;
    }
    // An empty text, here or when the guide cannot be opened, fails the callers' first check,
    // which looks for a phrase that must be there. The checks for absent words would pass on it,
    // so they come later.
    return QString();
}

} // namespace

// What the user guide tells of the program is what the program does.
class TestUserGuide : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void patchPageIsLeftForAnotherPage();
    void groupDeleteWarningCountsTheShows();

private:
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
};

void TestUserGuide::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
}

void TestUserGuide::init()
{
    useFreshSettings();
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window, true));
}

void TestUserGuide::cleanup()
{
    // The window closes while the scripted prompts still exist, so a question asked on closing
    // finds them.
    closeMainWindow(m_window);
    m_prompts.reset();
}

void TestUserGuide::patchPageIsLeftForAnotherPage()
{
    const QString leave = guideItem(QStringLiteral("**Leave**"));
    QVERIFY(leave.contains(QLatin1String("Ctrl+1")));
    QVERIFY2(!leave.contains(QLatin1String("Escape")), qPrintable(leave));

    MapWidget* map = m_window->mapWidget();
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(map->activeLayer(), AddressLayerType);
    DmxMapWidget* page = map->addressLayer()->widget();
    QVERIFY(page->isVisible());
    // Sent to the page itself, not the window, and expected to leave both the active layer and the
    // page as they were.
    QTest::keyClick(page, Qt::Key_Escape);
    QCOMPARE(map->activeLayer(), AddressLayerType);
    QVERIFY(page->isVisible());
    QTest::keyClick(m_window.get(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(map->activeLayer(), FixtureLayerType);
}

void TestUserGuide::groupDeleteWarningCountsTheShows()
{
    const QString deleting = guideItem(QStringLiteral("Deleting a group"));
    QVERIFY(deleting.contains(QLatin1String("says how many shows use it")));
    QVERIFY2(!deleting.contains(QLatin1String("names")), qPrintable(deleting));
    // The effects on a deleted group leave their shows with it (tst_groupcommands).
    QVERIFY2(deleting.contains(QLatin1String("effects go with it")), qPrintable(deleting));
    QVERIFY2(!deleting.contains(QLatin1String("stay")), qPrintable(deleting));
    QVERIFY2(deleting.contains(QLatin1String("Undo brings back")), qPrintable(deleting));

    // Queued beforehand, since the warning asks at once and its answer has to be waiting.
    m_prompts->answerButton(QMessageBox::Discard);
    m_window->mapWidget()->groupLayer()->warnBeforeDeleting(QStringLiteral("Row"), false, 2);
    QCOMPARE(m_prompts->lastCall().text,
             QStringLiteral("Row is being used by 2 shows. Are you sure you want to delete it?"));
}

LP_TEST_MAIN(TestUserGuide)
#include "tst_userguide.moc"
