/*
 * Checks that a video effect's rectangle can be moved, resized and given another movie with the
 * mouse on the map, and that an edit leaves one undo step, or none when nothing changed. For each
 * test, init() builds a new scene, scripted prompts and synthetic decoders. A test then usually
 * calls placed() for an editable effect at a known place, feeds it events through send() or calls
 * its resize handlers, and compares rect() and the undo stack. send() and rect() work on m_effect,
 * so it has to be set first. The undo manager is shared by all tests, which is why both placed()
 * and cleanup() empty it.
 */
#include "support/placeeffect.h"
#include "support/scriptedprompts.h"
#include "support/syntheticvideodecoder.h"
#include "support/testeffect.h"
#include "support/testmain.h"
#include "support/testmovies.h"

#include "effects/videoeffect.h"
#include "groups/group.h"
#include "map/resizeobjectwidget.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QFile>
#include <climits>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// Editing a video effect's rectangle on the map: its box and handle, the
// drag and the resize as undo steps, the overlay coming and going, and
// choosing a movie by a double-click.
class TestVideoEditing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void boxAndGhost();
    void pressOnTheHandle_data();
    void pressOnTheHandle();
    void borderBand_data();
    void borderBand();
    void dragAtZoomTwo();
    void resizeIsOneStep();
    void resizeEndingWhereItBeganRecordsNothing();
    void resizeToNothingRestoresAndRecordsNothing();
    void overlayGoes_data();
    void overlayGoes();
    void doubleClickChoosesAMovie();
    void cancelledChoiceChangesNothing();
    void pathChangedIsAnUndoStep();
    void editingNeedsAGroup();
    void extremeStoredValuesAreHarmless_data();
    void extremeStoredValuesAreHarmless();

private:
    // Zoom 1, group at (100, 50), a 200 x 100 rectangle at (10, 20): on the
    // map widget 110 .. 310 by 70 .. 170, its handle 180 .. 240 by 90 .. 150.
    VideoEffect* placed();
    // Passes on the handler's answer: true when the effect took the event. Points are pixels of
    // the map widget, so a test has to work in the zoom and the group's position itself.
    bool send(QEvent::Type type, const QPointF& p, Qt::MouseButtons buttons = Qt::NoButton);
    // X, y, width and height in map units, relative to the group's corner, so the zoom does not
    // change them.
    QList<int> rect() const;
    QString lastStep() const;
    QString movie(const QString& name);

    EffectScene* m_scene = nullptr;
    ScriptedPrompts* m_prompts = nullptr;
    SyntheticDecoders* m_decoders = nullptr;
    VideoEffect* m_effect = nullptr;
    // One folder serves the whole run, so a file made by one test is still there in the next, and
    // movie() overwrites it if the name comes again.
    QTemporaryDir m_dir;
};

void TestVideoEditing::init()
{
    // The decoders are made before the scene and deleted after it, so they are in place for as
    // long as an effect of the scene can open a movie.
    m_decoders = new SyntheticDecoders;
    m_scene = new EffectScene;
    m_prompts = new ScriptedPrompts;
    m_effect = nullptr;
}

void TestVideoEditing::cleanup()
{
    // The undo steps go while the scene they were recorded in still exists.
    UndoManager::Instance()->clear();
    delete m_scene;
    m_scene = nullptr;
    delete m_prompts;
    m_prompts = nullptr;
    delete m_decoders;
    m_decoders = nullptr;
}

QString TestVideoEditing::movie(const QString& name)
{
    // The synthetic decoder opens any file that exists.
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too: "movie" is five bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write("movie") != 5)
        return QString();
    return path;
}

VideoEffect* TestVideoEditing::placed()
{
    m_scene->group->setX(100);
    m_scene->group->setY(50);
    // The effect covers frames 0 .. 399, so the frames these tests ask for fall inside it.
    m_effect = placeEffect(*m_scene, new VideoEffect(m_scene->show, &m_scene->map), 0, 400);
    m_effect->setVideoPath(movie("first.mov"));
    m_effect->setStartX(10);
    m_effect->setStartY(20);
    m_effect->setStartWidth(200);
    m_effect->setStartHeight(100);
    // Without this the border band would show no overlay; overlayGoes() checks that switching it
    // off also removes one that is showing.
    m_effect->setEditable(true);
    // Drops whatever the setup may have recorded, so that a test can count its own undo steps from
    // 0.
    UndoManager::Instance()->clear();
    return m_effect;
}

bool TestVideoEditing::send(QEvent::Type type, const QPointF& p, Qt::MouseButtons buttons)
{
    // Qt reports no button as the cause of a move; the buttons held during it travel in the
    // separate buttons argument. A release names the left button here but passes none as held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, p, p, button, buttons, Qt::NoModifier);
    switch (type) {
    case QEvent::MouseButtonPress: return m_effect->handleMousePress(&event);
    case QEvent::MouseMove: return m_effect->handleMouseMove(&event);
    case QEvent::MouseButtonRelease: return m_effect->handleMouseRelease(&event);
    // Any other type ends up here, so a new kind of event needs its own case or it is sent as a
    // double-click.
    default: return m_effect->handleMouseDoubleClick(&event);
    }
}

QList<int> TestVideoEditing::rect() const
{
    return {m_effect->getStartX(), m_effect->getStartY(), m_effect->getStartWidth(), m_effect->getStartHeight()};
}

QString TestVideoEditing::lastStep() const
{
    const Command* c = UndoManager::Instance()->lastCommand();
    return c ? c->description() : QString();
}

void TestVideoEditing::boxAndGhost()
{
    placed();
    // A frame to show: second 1, green.
    m_effect->colorAtPoint(60, 0, QPointF(20, 30), ZqColor(Qt::black));
    QImage screen(400, 300, QImage::Format_ARGB32);
    screen.fill(Qt::transparent);
    QPainter painter(&screen);
    painter.translate(100, 50); // the group's corner, as the group paints it
    m_effect->paintEditDecoration(painter, QRectF());
    painter.end();
    const QRgb green = qRgb(0, 255, 0);
    // The box spans 110 .. 310 by 70 .. 170 with the far edges excluded, so its corner pixels are
    // (110, 70) and (309, 169).
    QCOMPARE(screen.pixel(110, 70), green);
    QCOMPARE(screen.pixel(309, 169), green);
    QCOMPARE(screen.pixel(209, 119), green); // the handle's disc
    QVERIFY(screen.pixel(202, 119) != green); // just left of the disc
    // The frame as a faint ghost.
    const QRgb ghost = screen.pixel(150, 100);
    // The point lies inside the box but left of the handle, so only the frame's picture colours
    // it. The alpha range proves that the picture is there and still lets the map show through.
    QVERIFY(qAlpha(ghost) > 30 && qAlpha(ghost) < 80);
    QVERIFY(qGreen(ghost) > 0 && qRed(ghost) == 0);
}

void TestVideoEditing::pressOnTheHandle_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("taken");
    QTest::newRow("top left corner") << QPoint(180, 90) << true;
    // The handle is 60 pixels wide around the middle of the rectangle, 210 - 30 = 180, so x = 179
    // is the first column outside it.
    QTest::newRow("left of it") << QPoint(179, 120) << false;
}

void TestVideoEditing::pressOnTheHandle()
{
    QFETCH(QPoint, point);
    QFETCH(bool, taken);
    placed();
    QCOMPARE(send(QEvent::MouseButtonPress, point, Qt::LeftButton), taken);
    // The effect takes a release only if it took the press before it.
    QCOMPARE(send(QEvent::MouseButtonRelease, point), taken);
    // Taken or not, a click without motion records nothing.
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QCOMPARE(rect(), (QList<int>{10, 20, 200, 100}));
}

void TestVideoEditing::borderBand_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("band");
    QTest::newRow("left edge") << QPoint(110, 120) << true;
    // 13 pixels in from the left edge is already past the band, and still well short of the handle
    // at 180.
    QTest::newRow("inside") << QPoint(123, 120) << false;
}

void TestVideoEditing::borderBand()
{
    QFETCH(QPoint, point);
    QFETCH(bool, band);
    placed();
    ResizeObjectWidget* overlay = m_effect->resizeWidget();
    // The overlay widget exists from the start and is only shown and hidden, so the pointer stays
    // good through the test.
    QVERIFY(overlay && !overlay->isVisible());
    // Over the band the move is the effect's; elsewhere the framework's.
    const bool handled = send(QEvent::MouseMove, point);
    if (band)
        QVERIFY(handled);
    QCOMPARE(overlay->isVisible(), band);
    QCOMPARE(m_effect->resizing(), band);
    if (band) {
        // The overlay lies in widget pixels: 100 + 10 = 110 and 50 + 20 = 70 at zoom 1.
        QCOMPARE(overlay->pos(), QPoint(110, 70));
        QCOMPARE(overlay->size(), QSize(200, 100));
        // Still over the band: handled, the overlay stays.
        QVERIFY(send(QEvent::MouseMove, point + QPoint(0, 1)));
        QVERIFY(overlay->isVisible());
    }
    // Inside, away from the handle: the overlay goes.
    send(QEvent::MouseMove, QPoint(140, 140));
    QVERIFY(!overlay->isVisible());
}

void TestVideoEditing::dragAtZoomTwo()
{
    // The editor's steps in map units, as one undo step of the effect.
    const int step = 2, x = 14;
    placed();
    m_scene->map.zoom = 2.0;
    // The handle's middle: (100 + 10) x 2 + 400 / 2, (50 + 20) x 2 + 200 / 2.
    QPoint p(420, 240);
    QVERIFY(send(QEvent::MouseButtonPress, p, Qt::LeftButton));
    for (int i = 0; i < 4; ++i) {
        // Four moves of 2 pixels make 8 pixels, which at zoom 2 are 4 map units: x goes from 10 to
        // 14 and y from 20 to 24.
        p += QPoint(step, 2);
        QVERIFY(send(QEvent::MouseMove, p, Qt::LeftButton));
    }
    QCOMPARE(m_effect->getStartX(), x); // live
    QVERIFY(send(QEvent::MouseButtonRelease, p));
    QCOMPARE(rect(), (QList<int>{x, 24, 200, 100}));
    // The four moves changed the effect live, but only the release records a step, and it spans
    // the whole drag.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(lastStep(), QStringLiteral("Change Video Position"));
    UndoManager::Instance()->undo();
    QCOMPARE(rect(), (QList<int>{10, 20, 200, 100}));
    UndoManager::Instance()->redo();
    QCOMPARE(rect(), (QList<int>{x, 24, 200, 100}));
}

void TestVideoEditing::resizeIsOneStep()
{
    placed();
    // Hovering over the band comes first because it shows the overlay and connects its signals to
    // the effect; without it the signals below would change nothing.
    QVERIFY(send(QEvent::MouseMove, QPoint(112, 120)));
    ResizeObjectWidget* overlay = m_effect->resizeWidget();
    emit overlay->startResize(QRectF(110, 70, 200, 100));
    emit overlay->resize(QRectF(112, 70, 120.6, 100));
    // The signal carries widget pixels: 112 - 100 = 12 for x. While resizing, the width 120.6 is
    // cut to 120.
    QCOMPARE(rect(), (QList<int>{12, 20, 120, 100})); // live, whole map units
    emit overlay->stopResize(QRectF(112, 70, 120.6, 100));
    // The end of the resize rounds instead, so 120.6 becomes 121. Undo and redo go between the
    // rectangle at the start and this one.
    QCOMPARE(rect(), (QList<int>{12, 20, 121, 100}));
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(lastStep(), QStringLiteral("Set Video Dimensions"));
    UndoManager::Instance()->undo();
    QCOMPARE(rect(), (QList<int>{10, 20, 200, 100}));
    UndoManager::Instance()->redo();
    QCOMPARE(rect(), (QList<int>{12, 20, 121, 100}));
}

void TestVideoEditing::resizeEndingWhereItBeganRecordsNothing()
{
    placed();
    m_effect->handleVideoStartResize(QRectF(110, 70, 200, 100));
    m_effect->handleVideoResize(QRectF(112, 70, 120.6, 100));
    // The last rectangle equals the first, so the live change to x 12 and width 120 is taken back
    // and no step is left behind.
    m_effect->handleVideoStopResize(QRectF(110, 70, 200, 100));
    QCOMPARE(rect(), (QList<int>{10, 20, 200, 100}));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestVideoEditing::resizeToNothingRestoresAndRecordsNothing()
{
    placed();
    m_effect->handleVideoStartResize(QRectF(110, 70, 200, 100));
    m_effect->handleVideoResize(QRectF(110, 70, 30, 100));
    QCOMPARE(m_effect->getStartWidth(), 30);
    m_effect->handleVideoResize(QRectF(110, 70, 0, 100)); // nothing live either
    QCOMPARE(m_effect->getStartWidth(), 30);
    // Ending on an empty rectangle goes back to the one from the start, width 200, and not to the
    // last live width of 30.
    m_effect->handleVideoStopResize(QRectF(110, 70, 0, 100));
    QCOMPARE(rect(), (QList<int>{10, 20, 200, 100}));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestVideoEditing::overlayGoes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a node colour") << "colour";
    QTest::newRow("no longer editable") << "editable";
    QTest::newRow("no longer active") << "active";
    QTest::newRow("the layer leaves") << "layer";
    QTest::newRow("onto the handle") << "handle";
}

void TestVideoEditing::overlayGoes()
{
    QFETCH(QString, how);
    placed();
    m_effect->setActive(true);
    // Each row starts with the overlay showing, so that what follows is what makes it go.
    QVERIFY(send(QEvent::MouseMove, QPoint(112, 120)));
    ResizeObjectWidget* overlay = m_effect->resizeWidget();
    QVERIFY(overlay->isVisible());
    if (how == "colour")
        m_effect->colorAtPoint(10, 0, QPointF(1, 1), ZqColor(Qt::black));
    else if (how == "editable")
        m_effect->setEditable(false);
    else if (how == "active")
        m_effect->setActive(false);
    else if (how == "layer")
        m_effect->layerDeactivating();
    else
        QVERIFY(send(QEvent::MouseMove, QPoint(210, 120)));
    QVERIFY(!overlay->isVisible());
    QVERIFY(!m_effect->resizing());
    // Unwired: a late signal of the overlay changes nothing.
    emit overlay->resize(QRectF(110, 70, 50, 50));
    // The signal asked for 50; the width stays at 200 because hiding the overlay also disconnected
    // it.
    QCOMPARE(m_effect->getStartWidth(), 200);
}

void TestVideoEditing::doubleClickChoosesAMovie()
{
    placed();
    const QString first = m_effect->getVideoPath();
    const QString second = movie("second.mov");
    // The length is set before the new movie is chosen, because the out time is worked out when
    // the path changes: 4.0 + 1 = 5.0 below.
    m_decoders->last()->duration = 4.0;
    m_prompts->answerText(second);
    // (150, 80) is inside the rectangle but outside the handle, so the whole rectangle answers a
    // double-click.
    QVERIFY(send(QEvent::MouseButtonDblClick, QPointF(150, 80), Qt::LeftButton));
    QCOMPARE(m_prompts->calls.size(), 1);
    QCOMPARE(m_prompts->lastCall().kind, QStringLiteral("open"));
    QCOMPARE(m_prompts->lastCall().title, QStringLiteral("Choose Video File"));
    QCOMPARE(m_effect->getVideoPath(), second);
    QCOMPARE(m_effect->getOutTime(), 5.0);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(lastStep(), QStringLiteral("Change Video File"));
    UndoManager::Instance()->undo();
    QCOMPARE(m_effect->getVideoPath(), first);
}

void TestVideoEditing::cancelledChoiceChangesNothing()
{
    placed();
    const QString first = m_effect->getVideoPath();
    m_prompts->answerCancel();
    // This point is inside the rectangle, so the dialog does open, and false comes from the
    // cancelled answer.
    QVERIFY(!send(QEvent::MouseButtonDblClick, QPointF(150, 120), Qt::LeftButton));
    QCOMPARE(m_effect->getVideoPath(), first);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    // Off the rectangle no dialog opens.
    m_prompts->calls.clear();
    QVERIFY(!send(QEvent::MouseButtonDblClick, QPointF(390, 290), Qt::LeftButton));
    QVERIFY(m_prompts->calls.isEmpty());
}

void TestVideoEditing::pathChangedIsAnUndoStep()
{
    placed();
    const QString first = m_effect->getVideoPath();
    const QString second = movie("third.mov");
    // Takes the old path and the new one, sets the new one and records the change, so undo can
    // return to the old.
    m_effect->handleVideoPathChanged(first, second);
    QCOMPARE(m_effect->getVideoPath(), second);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(m_effect->getVideoPath(), first);
}

void TestVideoEditing::editingNeedsAGroup()
{
    // This effect is never placed in a row and so has no group to measure from. Its 500 x 500
    // rectangle would contain the point (10, 10), so a refusal cannot come from missing it.
    m_effect = new VideoEffect(m_scene->show, &m_scene->map);
    m_effect->setStartWidth(500);
    m_effect->setStartHeight(500);
    QVERIFY(!send(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton));
    QVERIFY(!send(QEvent::MouseMove, QPoint(10, 10)));
    QVERIFY(!send(QEvent::MouseButtonRelease, QPoint(10, 10)));
    QVERIFY(!send(QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton));
    // The resize handlers return nothing; that they did nothing shows in the width, which stays at
    // 500 instead of becoming 10.
    m_effect->handleVideoStartResize(QRectF(0, 0, 10, 10));
    m_effect->handleVideoResize(QRectF(0, 0, 10, 10));
    m_effect->handleVideoStopResize(QRectF(0, 0, 10, 10));
    QCOMPARE(m_effect->getStartWidth(), 500);
    QVERIFY(m_prompts->calls.isEmpty());
}

void TestVideoEditing::extremeStoredValuesAreHarmless_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("zoom");
    QTest::newRow("largest size") << 0 << INT_MAX << 1.0;
    // Corner plus size already exceeds the range of int here, before the zoom doubles it.
    QTest::newRow("far corner, largest size") << INT_MAX << INT_MAX << 2.0;
    QTest::newRow("far negative corner") << INT_MIN << 50 << 3.0;
}

void TestVideoEditing::extremeStoredValuesAreHarmless()
{
    // Values a file or a paste may carry: painting, hovering and pressing
    // stay within the range of int.
    QFETCH(int, x);
    QFETCH(int, size);
    QFETCH(double, zoom);
    placed();
    m_scene->map.zoom = zoom;
    m_effect->setStartX(x);
    m_effect->setStartY(x);
    m_effect->setStartWidth(size);
    m_effect->setStartHeight(size);
    QImage screen(200, 200, QImage::Format_ARGB32);
    screen.fill(Qt::transparent);
    QPainter painter(&screen);
    m_effect->paintEditDecoration(painter, QRectF());
    QPainterPath outline;
    outline.addRect(0, 0, 200, 100);
    m_effect->paintMapImage(10, outline, nullptr, nullptr, &painter);
    painter.end();
    // The answers are ignored on purpose, since a press may or may not hit such a rectangle; what
    // counts is that the calls get through.
    for (const QPoint& p : {QPoint(0, 0), QPoint(150, 120), QPoint(199, 199)}) {
        send(QEvent::MouseMove, p);
        send(QEvent::MouseButtonPress, p, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p);
    }
    // However large the stored size, the displayed width is held to 2^24 = 16777216.
    QVERIFY(m_effect->displayedSize().width() <= (1 << 24));
}

LP_TEST_MAIN(TestVideoEditing)
#include "tst_videoediting.moc"
