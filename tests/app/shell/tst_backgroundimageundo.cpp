#include "groups/background.h"
#include "map/backgroundlayer.h"
#include "map/mapwidget.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include "support/fakeclock.h"
#include "support/fakevisualizer.h"
#include "support/propertytyping.h"
#include "support/savedproject.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QTemporaryDir>

// The background page of the window: a picture chosen from the map's menu,
// sized and placed in the property table, then cleared or replaced by
// another, and undone with the keys: it comes back as large and where the
// designer had put it, and the saved file is the one from before.
class TestBackgroundImageUndo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void undoGivesBackThePlacement_data();
    void undoGivesBackThePlacement();
    void firstPictureUndoneGivesBackTheFile();

private:
    QString writeImage(const QString& name, const QSize& size);
    // Chooses an entry of the map's menu on the background page; a file
    // dialog it opens is answered with file.
    void chooseFromMapMenu(const QString& entry, const QString& file = QString());
    // Width, height and top left corner, as "W x H at (X, Y)".
    QString placement() const;

    MapWidget* map() const { return m_window->mapWidget(); }
    BackgroundLayer* layer() const { return map()->backgroundLayer(); }

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
    // The saved file's date stays the same between two saves.
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
};

void TestBackgroundImageUndo::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    m_clock.install();
    QVERIFY(m_dir.isValid());
}

void TestBackgroundImageUndo::init()
{
    useFreshSettings();
    Preferences::Instance()->setShowDebugProperties(false);
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window, true));
}

void TestBackgroundImageUndo::cleanup()
{
    closeMainWindow(m_window);
    m_prompts.reset();
}

QString TestBackgroundImageUndo::writeImage(const QString& name, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = m_dir.filePath(name);
    if (!image.save(path))
        qFatal("cannot write the test image");
    return path;
}

void TestBackgroundImageUndo::chooseFromMapMenu(const QString& entry, const QString& file)
{
    m_prompts->answerMenuEntry(entry);
    if (!file.isEmpty())
        m_prompts->answerText(file);
    const QPoint at(40, 40);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, map()->mapToGlobal(at));
    QApplication::sendEvent(map(), &event);
    QCOMPARE(m_prompts->pendingAnswers(), 0);
}

QString TestBackgroundImageUndo::placement() const
{
    const Background* b = layer()->background();
    return QStringLiteral("%1 x %2 at (%3, %4)")
        .arg(b->getImageWidth())
        .arg(b->getImageHeight())
        .arg(b->getImageXOffset())
        .arg(b->getImageYOffset());
}

void TestBackgroundImageUndo::undoGivesBackThePlacement_data()
{
    QTest::addColumn<QStringList>("typed"); // "row=text", typed in that order
    QTest::addColumn<QString>("then"); // the menu entry that takes the picture away
    QTest::addColumn<QString>("placed");
    // The picture's file is 1200 x 800. Typing a width or a height changes
    // that one, the aspect ratio lock on or not; a scale follows the lock.
    QTest::newRow("width, cleared") << QStringList{"Width=2400"} << "Clear Image" << "2400 x 800 at (0, 0)";
    QTest::newRow("height and position, cleared")
        << QStringList{"Height=300", "X=35.5", "Y=-20"} << "Clear Image" << "1200 x 300 at (35.5, -20)";
    QTest::newRow("scale with the lock on, cleared")
        << QStringList{"Horizontal Scale=2"} << "Clear Image" << "2400 x 1600 at (0, 0)";
    QTest::newRow("width, another picture chosen")
        << QStringList{"Width=2400", "Y=12"} << "Choose Image..." << "2400 x 800 at (0, 12)";
}

void TestBackgroundImageUndo::undoGivesBackThePlacement()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, then);
    QFETCH(QString, placed);
    const QString plan = writeImage(QStringLiteral("plan.png"), QSize(1200, 800));
    const QString other = writeImage(QStringLiteral("other.png"), QSize(300, 200));
    QTest::keyClick(m_window.get(), Qt::Key_5, Qt::ControlModifier); // the background page
    QCOMPARE(map()->activeLayer(), BackgroundLayerType);

    chooseFromMapMenu(QStringLiteral("Choose Image..."), plan);
    QCOMPARE(layer()->getBackgroundImage(), plan);
    QCOMPARE(placement(), QStringLiteral("1200 x 800 at (0, 0)"));
    QVERIFY(layer()->background()->isScaleLocked());
    for (const QString& edit : typed) {
        const int eq = edit.indexOf(QLatin1Char('='));
        typeIntoPropertyCell(*layer()->background(), edit.left(eq), edit.mid(eq + 1));
    }
    QCOMPARE(placement(), placed);
    const QByteArray savedBefore = savedProjectBytes();
    QVERIFY(!savedBefore.isEmpty());
    UndoManager* undo = UndoManager::Instance();
    const int steps = undo->undoCount();

    const bool clear = then == QLatin1String("Clear Image");
    chooseFromMapMenu(then, clear ? QString() : other);
    QCOMPARE(undo->undoCount(), steps + 1);
    QCOMPARE(layer()->hasImage(), !clear);
    // A new picture comes in at its natural size at (0, 0).
    const QString replaced = placement();
    if (!clear)
        QCOMPARE(replaced, QStringLiteral("300 x 200 at (0, 0)"));
    const QByteArray savedReplaced = savedProjectBytes();

    // Ctrl+Z, Ctrl+Shift+Z, Ctrl+Z: back, forth and back again.
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(layer()->getBackgroundImage(), plan);
        QVERIFY(layer()->hasImage());
        QCOMPARE(placement(), placed);
        QCOMPARE(savedProjectBytes(), savedBefore);
        if (round == 0) {
            QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(layer()->hasImage(), !clear);
            QCOMPARE(placement(), replaced);
            QCOMPARE(savedProjectBytes(), savedReplaced);
        }
    }
    QCOMPARE(undo->undoCount(), steps);
}

void TestBackgroundImageUndo::firstPictureUndoneGivesBackTheFile()
{
    const QString plan = writeImage(QStringLiteral("plan.png"), QSize(1200, 800));
    QTest::keyClick(m_window.get(), Qt::Key_5, Qt::ControlModifier);
    const QByteArray savedBefore = savedProjectBytes();
    QVERIFY(!savedBefore.isEmpty());
    const QString before = placement();

    chooseFromMapMenu(QStringLiteral("Choose Image..."), plan);
    QCOMPARE(placement(), QStringLiteral("1200 x 800 at (0, 0)"));
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!layer()->hasImage());
        QCOMPARE(placement(), before);
        QCOMPARE(savedProjectBytes(), savedBefore);
        if (round == 0) {
            QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(placement(), QStringLiteral("1200 x 800 at (0, 0)"));
        }
    }
}

LP_TEST_MAIN(TestBackgroundImageUndo)
#include "tst_backgroundimageundo.moc"
