/*
 * Drives an image fade effect with synthetic mouse and menu events and checks the rectangles,
 * images and undo steps that result. placed() sets up known rectangles and empties the undo list;
 * press(), move(), release() and doubleClick() then call the effect's handlers directly, and the
 * returned bool tells whether the effect took the event. Resizes are driven by emitting the
 * overlay's signals or calling the resize handlers by hand. Dialogs and menus get their answers
 * from m_prompts in advance, which also records the calls. init() and cleanup() renew the scene
 * and prompts, while the UndoManager and the temporary folder live on between tests.
 */
#include "support/placeeffect.h"
#include "support/scriptedprompts.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "effects/imagefadeeffect.h"
#include "groups/group.h"
#include "map/resizeobjectwidget.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// Editing an image fade's rectangles on the map: the boxes and handles, the
// drags and resizes as undo steps, and choosing and clearing images.
class TestImageFadeEditing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void boxesAndHandles();
    void pressOnTheHandle_data();
    void pressOnTheHandle();
    void borderBand_data();
    void borderBand();
    void dragAtZoomTwo();
    void pressAndReleaseChangesNothing();
    void resizeIsOneStep();
    void resizeToNothingRecordsNothing();
    void resizeEnds_data();
    void resizeEnds();
    void doubleClickChoosesTheStartImage();
    void cancelledChoiceChangesNothing();
    void contextMenuClearsTheStartImage();
    void imageChangedUndoesToTheOldImage();
    void editingNeedsAGroup();

private:
    // Zoom 1, group at (100, 50), a 200 x 100 start rectangle at (10, 20);
    // the end rectangle covers the group (100 x 50 at its corner).
    ImageFadeEffect* placed();
    bool press(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // With the default buttons a move is a hover; a drag step has to pass Qt::LeftButton itself.
    bool move(const QPointF& p, Qt::MouseButtons buttons = Qt::NoButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool release(const QPointF& p);
    bool doubleClick(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // In the order x, y, width, height, so that one comparison covers the whole start rectangle.
    QList<int> startValues() const;
    QString lastStep() const;

    EffectScene* m_scene = nullptr;
    ScriptedPrompts* m_prompts = nullptr;
    ImageFadeEffect* m_effect = nullptr;
    QTemporaryDir m_dir;
};

// Qt Test calls this before each test function and again for each data row, so a row starts
// without the rectangles or recorded calls of the row before it. m_effect stays null until a test
// calls placed() or sets it.
void TestImageFadeEditing::init()
{
    m_scene = new EffectScene;
    m_prompts = new ScriptedPrompts;
    m_effect = nullptr;
}

void TestImageFadeEditing::cleanup()
{
    delete m_scene;
    m_scene = nullptr;
    delete m_prompts;
    m_prompts = nullptr;
}

// Has to run before the event helpers, which work through m_effect. In map units the start
// rectangle ends up at 110 .. 310 by 70 .. 170 and the end rectangle at 100 .. 200 by 50 .. 100,
// which puts their middles at (210, 120) and (150, 75). The points in the tests below are derived
// from these numbers.
ImageFadeEffect* TestImageFadeEditing::placed()
{
    m_scene->group->setX(100);
    m_scene->group->setY(50);
    m_effect = placeEffect(*m_scene, new ImageFadeEffect(m_scene->show, &m_scene->map), 0, 101);
    m_effect->setStartX(10);
    m_effect->setStartY(20);
    m_effect->setStartWidth(200);
    m_effect->setStartHeight(100);
    m_effect->setEditable(true);
    // Comes last, because the manager is one instance for the whole program: steps left by an
    // earlier test, or by the set-up above, would otherwise upset the tests that expect an undo
    // count of 0 or 1.
    UndoManager::Instance()->clear();
    return m_effect;
}

// Calls the matching handler without going through Qt's event delivery and returns its answer. A
// type other than press, move or release ends up in the double click handler, so a new event type
// needs its own case.
static bool send(Effect* e, QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, p, p, button, buttons, modifiers);
    switch (type) {
    case QEvent::MouseButtonPress: return e->handleMousePress(&event);
    case QEvent::MouseMove: return e->handleMouseMove(&event);
    case QEvent::MouseButtonRelease: return e->handleMouseRelease(&event);
    default: return e->handleMouseDoubleClick(&event);
    }
}

bool TestImageFadeEditing::press(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    return send(m_effect, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
}

bool TestImageFadeEditing::move(const QPointF& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Qt reports a move with NoButton as the causing button; what is held down appears only in the
    // buttons argument.
    return send(m_effect, QEvent::MouseMove, p, Qt::NoButton, buttons, modifiers);
}

bool TestImageFadeEditing::release(const QPointF& p)
{
    // The left button caused the event but is already up, so the held buttons are empty.
    return send(m_effect, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
}

bool TestImageFadeEditing::doubleClick(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    return send(m_effect, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, modifiers);
}

QList<int> TestImageFadeEditing::startValues() const
{
    return {m_effect->getStartX(), m_effect->getStartY(), m_effect->getStartWidth(), m_effect->getStartHeight()};
}

// Gives an empty string when nothing has been recorded, so a comparison with a step's name fails
// cleanly instead of dereferencing null.
QString TestImageFadeEditing::lastStep() const
{
    const Command* c = UndoManager::Instance()->lastCommand();
    return c ? c->description() : QString();
}

void TestImageFadeEditing::boxesAndHandles()
{
    placed();
    QImage screen(400, 300, QImage::Format_ARGB32);
    screen.fill(Qt::transparent);
    QPainter painter(&screen);
    painter.translate(100, 50); // the group's corner, as the group paints it
    m_effect->paintEditDecoration(painter, QRectF());
    painter.end();
    const QRgb green = qRgb(0, 255, 0);
    // The start box's outline and its handle's disc, in screen pixels.
    QCOMPARE(screen.pixel(110, 70), green);
    // The box's last pixel is one short of its far corner: 110 + 200 - 1 = 309 and 70 + 100 - 1 =
    // 169. The next point, (209, 119), is beside the box's middle, where the handle sits.
    QCOMPARE(screen.pixel(309, 169), green);
    QCOMPARE(screen.pixel(209, 119), green);
    // The end box under it in red, and the pictures as faint ghosts.
    QCOMPARE(screen.pixel(100, 75), qRgb(255, 0, 0));
    // This point is inside the start rectangle, right of the end rectangle (which stops at 200)
    // and clear of the handle, so only the ghost picture can colour it. Its alpha must show
    // something yet stay faint.
    const QRgb ghost = screen.pixel(250, 150);
    QVERIFY(qAlpha(ghost) > 0 && qAlpha(ghost) < 80);
}

// The handle reaches 30 pixels left and up from the middle (210, 120), so (180, 90) is its first
// point and x = 179 just misses it. Alt switches the press to the end rectangle's handle around
// (150, 75), which is why the start handle no longer answers while Alt is held.
void TestImageFadeEditing::pressOnTheHandle_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("taken");
    QTest::newRow("top left corner") << QPoint(180, 90) << false << true;
    QTest::newRow("left of it") << QPoint(179, 120) << false << false;
    QTest::newRow("Alt on the start handle") << QPoint(210, 120) << true << false;
    QTest::newRow("Alt on the end handle") << QPoint(150, 75) << true << true;
}

void TestImageFadeEditing::pressOnTheHandle()
{
    QFETCH(QPoint, point);
    QFETCH(bool, alt);
    QFETCH(bool, taken);
    placed();
    QCOMPARE(press(point, alt ? Qt::AltModifier : Qt::NoModifier), taken);
    QCOMPARE(release(point), taken);
    // Taken or not, a click without motion records nothing.
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestImageFadeEditing::borderBand_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("band");
    // The start rectangle spans 110 .. 310 by 70 .. 170.
    QTest::newRow("left edge") << QPoint(110, 120) << true;
    // 13 pixels in from the edge at 110 the band is already over.
    QTest::newRow("inside") << QPoint(123, 120) << false;
}

void TestImageFadeEditing::borderBand()
{
    QFETCH(QPoint, point);
    QFETCH(bool, band);
    placed();
    ResizeObjectWidget* overlay = m_effect->resizeWidget();
    // The overlay exists as soon as the effect is editable, but stays hidden until the pointer
    // reaches the border band.
    QVERIFY(overlay && !overlay->isVisible());
    // A hover is passed on either way, to the framework's own handling.
    move(point);
    QCOMPARE(m_effect->resizingStart(), band);
    QCOMPARE(overlay->isVisible(), band);
    if (band) {
        QCOMPARE(overlay->pos(), QPoint(110, 70));
        QCOMPARE(overlay->size(), QSize(200, 100));
        // Back inside: the overlay goes.
        move(QPoint(150, 140));
        QVERIFY(!overlay->isVisible());
        QVERIFY(!m_effect->resizingStart());
    }
}

// Four moves of 2 screen pixels make 8, which at zoom 2 are 4 map units, so x goes from 10 to 14.
// The value follows during the drag, but only the release records a step; a single undo must
// therefore return to 10 and not to the position before the last move.
void TestImageFadeEditing::dragAtZoomTwo()
{
    // The editor's steps in map units, as one undo step of the effect.
    const int step = 2, x = 14;
    placed();
    m_scene->map.zoom = 2.0;
    // The handle's middle: (100 + 10) x 2 + 400 / 2, (50 + 20) x 2 + 200 / 2.
    QPoint p(420, 240);
    QVERIFY(press(p));
    for (int i = 0; i < 4; ++i) {
        p += QPoint(step, 0);
        QVERIFY(move(p, Qt::LeftButton));
    }
    QCOMPARE(m_effect->getStartX(), x); // live
    QVERIFY(release(p));
    QCOMPARE(startValues(), (QList<int>{x, 20, 200, 100}));
    QCOMPARE(lastStep(), QStringLiteral("Change Start Image Pos"));
    UndoManager::Instance()->undo();
    QCOMPARE(startValues(), (QList<int>{10, 20, 200, 100}));
    UndoManager::Instance()->redo();
    QCOMPARE(m_effect->getStartX(), x);
}

void TestImageFadeEditing::pressAndReleaseChangesNothing()
{
    placed();
    QVERIFY(press(QPoint(210, 120)));
    QVERIFY(release(QPoint(210, 120)));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QCOMPARE(startValues(), (QList<int>{10, 20, 200, 100}));
    // A release without a drag is the framework's.
    QVERIFY(!release(QPoint(210, 120)));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestImageFadeEditing::resizeIsOneStep()
{
    placed();
    move(QPoint(112, 120)); // the overlay comes up over the start rectangle
    ResizeObjectWidget* overlay = m_effect->resizeWidget();
    QVERIFY(m_effect->resizingStart());
    // The overlay's signals are emitted by hand in the order of a real resize: start, live change,
    // stop. The rectangles are in screen pixels, so at zoom 1 the group's corner (100, 50) is
    // taken off: 112 becomes 12 and 70 becomes 20.
    emit overlay->startResize(QRectF(110, 70, 200, 100));
    emit overlay->resize(QRectF(112, 70, 120.6, 100));
    // Live, by the setters: whole map units.
    QCOMPARE(startValues(), (QList<int>{12, 20, 120, 100}));
    emit overlay->stopResize(QRectF(112, 70, 120.6, 100));
    // The end of the resize rounds where the live change cuts off: a width of 120.6 was 120 a
    // moment ago and is stored as 121.
    QCOMPARE(startValues(), (QList<int>{12, 20, 121, 100}));
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(lastStep(), QStringLiteral("Set Start Image Dimensions"));
    // Goes back to the values from before the resize started, not to the live ones set on the way.
    UndoManager::Instance()->undo();
    QCOMPARE(startValues(), (QList<int>{10, 20, 200, 100}));
}

// The live resize to 30 is accepted, but a final width of 0 is no valid size, so the stop handler
// records no step. It does not restore the old width either.
void TestImageFadeEditing::resizeToNothingRecordsNothing()
{
    placed();
    m_effect->handleEndImageStartResize(QRectF(100, 50, 100, 50));
    m_effect->handleEndImageResize(QRectF(100, 50, 30, 50));
    QCOMPARE(m_effect->getEndWidth(), 30);
    m_effect->handleEndImageStopResize(QRectF(100, 50, 0, 50));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QCOMPARE(m_effect->getEndWidth(), 30); // the live value stays
}

void TestImageFadeEditing::resizeEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a colour request") << "colour";
    QTest::newRow("no longer editable") << "editable";
    QTest::newRow("no longer active") << "active";
    QTest::newRow("the layer leaves") << "layer";
}

// Each row brings the overlay up by a hover on the border and then ends the resize in another way.
// The last branch catches whatever name is left, so a new row needs its own branch or it will
// silently test the layer case.
void TestImageFadeEditing::resizeEnds()
{
    QFETCH(QString, how);
    placed();
    m_effect->setActive(true);
    move(QPoint(112, 120));
    QVERIFY(m_effect->resizeWidget()->isVisible());
    if (how == "colour")
        m_effect->colorAtPoint(10, 0, QPointF(1, 1), ZqColor(Qt::black));
    else if (how == "editable")
        m_effect->setEditable(false);
    else if (how == "active")
        m_effect->setActive(false);
    else
        m_effect->layerDeactivating();
    QVERIFY(!m_effect->resizeWidget()->isVisible());
    QVERIFY(!m_effect->resizingStart());
    // Disconnected: a late signal of the overlay changes nothing.
    emit m_effect->resizeWidget()->resize(QRectF(110, 70, 50, 50));
    QCOMPARE(m_effect->getStartWidth(), 200);
}

void TestImageFadeEditing::doubleClickChoosesTheStartImage()
{
    placed();
    QImage blue(4, 4, QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 255));
    const QString file = m_dir.filePath("blue.png");
    // The picture has to exist on disk, because choosing an image loads it and a file that cannot
    // be read is refused.
    QVERIFY(blue.save(file));
    // Both rectangles lie under (150, 80): the start one wins, Alt or not.
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        m_prompts->calls.clear();
        m_prompts->answerText(file);
        QVERIFY(doubleClick(QPointF(150, 80), modifiers));
        QCOMPARE(m_prompts->calls.size(), 1);
        QCOMPARE(m_prompts->calls.first().kind, QStringLiteral("open"));
        QCOMPARE(m_prompts->calls.first().title, QStringLiteral("Choose Start Image"));
        QCOMPARE(m_effect->getStartImage(), file);
        QCOMPARE(lastStep(), QStringLiteral("Change Start Image"));
        // Puts the built-in image back, so the second pass, with Alt, starts from the same state
        // as the first.
        UndoManager::Instance()->undo();
        QCOMPARE(m_effect->getStartImage(), ImageFadeEffect::kDefaultImage);
    }
    // Only over the end rectangle: the end image.
    m_prompts->calls.clear();
    m_prompts->answerText(file);
    // Left of 110 and above 70, so outside the start rectangle but still within the end one, which
    // begins at (100, 50).
    QVERIFY(doubleClick(QPointF(105, 55)));
    QCOMPARE(m_prompts->calls.first().title, QStringLiteral("Choose End Image"));
    QCOMPARE(m_effect->getEndImage(), file);
    QCOMPARE(lastStep(), QStringLiteral("Change End Image"));
}

void TestImageFadeEditing::cancelledChoiceChangesNothing()
{
    placed();
    m_prompts->answerCancel();
    // A cancelled dialog makes the double click count as not taken, though the point is inside the
    // start rectangle.
    QVERIFY(!doubleClick(QPointF(150, 120)));
    QCOMPARE(m_effect->getStartImage(), ImageFadeEffect::kDefaultImage);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    // Over neither rectangle no dialog opens.
    m_prompts->calls.clear();
    QVERIFY(!doubleClick(QPointF(390, 290)));
    QVERIFY(m_prompts->calls.isEmpty());
}

void TestImageFadeEditing::contextMenuClearsTheStartImage()
{
    placed();
    m_prompts->answerMenuEntry(QStringLiteral("Clear Start Image"));
    // The position (5, 5) is in neither rectangle; the menu still offers the entries for both
    // images.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QVERIFY(m_effect->handleContextMenu(&event));
    QCOMPARE(m_prompts->lastCall().kind, QStringLiteral("menu"));
    QCOMPARE(m_prompts->lastCall().items, (QStringList{"Select Start Image", "Clear Start Image",
                                                        "Select End Image", "Clear End Image"}));
    QCOMPARE(m_effect->getStartImage(), QString());
    QVERIFY(m_effect->startPicture().isNull());
    // With no end image of its own the effect uses the start picture at the end too, so clearing
    // the start image empties both.
    QVERIFY(m_effect->endPicture().isNull());
    QCOMPARE(lastStep(), QStringLiteral("Change Start Image"));
    // Nothing left to show: transparent black nodes.
    QCOMPARE(m_effect->colorAtPoint(10, 0, QPointF(20, 30), ZqColor(Qt::black)).rgba(), 0u);
    UndoManager::Instance()->undo();
    QCOMPARE(m_effect->getStartImage(), ImageFadeEffect::kDefaultImage);
    QVERIFY(!m_effect->startPicture().isNull());
}

// placed() sets no end image, so oldFile can only come back from the first argument: the undo step
// trusts the names handed to the handler and does not read the old one from the effect. Both files
// are real, since setting an image loads it.
void TestImageFadeEditing::imageChangedUndoesToTheOldImage()
{
    placed();
    QImage red(3, 3, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    const QString oldFile = m_dir.filePath("old.png");
    const QString newFile = m_dir.filePath("new.png");
    QVERIFY(red.save(oldFile) && red.save(newFile));
    m_effect->handleEndImageChanged(oldFile, newFile);
    QCOMPARE(m_effect->getEndImage(), newFile);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    UndoManager::Instance()->undo();
    QCOMPARE(m_effect->getEndImage(), oldFile);
}

// The effect is created but never placed, so it has no group to measure positions against. Its
// handlers must then decline the events and open no dialog. The helpers send through m_effect,
// which is why it is set by hand here.
void TestImageFadeEditing::editingNeedsAGroup()
{
    auto* e = new ImageFadeEffect(m_scene->show, &m_scene->map);
    m_effect = e;
    QVERIFY(!press(QPoint(10, 10)));
    QVERIFY(!move(QPoint(10, 10)));
    QVERIFY(!release(QPoint(10, 10)));
    QVERIFY(!doubleClick(QPoint(10, 10)));
    QVERIFY(m_prompts->calls.isEmpty());
}

LP_TEST_MAIN(TestImageFadeEditing)
#include "tst_imagefadeediting.moc"
