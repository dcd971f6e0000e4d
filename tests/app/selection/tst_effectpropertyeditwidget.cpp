/*
 * Presses, drags and hovers on the round editing overlay and checks its signals, its painted
 * pixels, its tooltips and cursors, and what reaches the widget beneath. A RingEffect tells the
 * overlay which icons and hotspots to offer; setEffect() hands them over, so a test fills in the
 * fields first and calls it afterwards. A gesture runs from startChangingProperty, through
 * propertyChanged if the mouse moves a value, to stopChangingProperty, with the property names as
 * first argument. The last test instead lets a map and a TestEffect open the overlay, to follow a
 * drag as far as the undo stack.
 */
#include "support/testeffect.h"
#include "support/testmain.h"

#include "groups/group.h"
#include "map/mapwidget.h"
#include "selection/effectpropertyeditwidget.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Property = EffectPropertyEditWidget::Property;

// A test effect whose ring and hotspots the test chooses.
class RingEffect : public TestEffect
{
    Q_OBJECT
public:
    using TestEffect::TestEffect;
    // Read through the overrides below. After a change here, setEffect() has to be called again,
    // as centreHotspotMovesFocalAndCentre() does when it turns the focal point off.
    QList<Property> ring;
    bool rotate = false;
    bool center = false;
    bool focal = false;

protected:
    QList<Property> propertyList_impl() override { return ring; }
    bool needsRotateWidget_impl() override { return rotate; }
    bool needsCenterPointWidget_impl() override { return center; }
    bool needsFocalPointWidget_impl() override { return focal; }
};

// Records the presses that reach it, as the map beneath the overlay would.
class PressRecorder : public QWidget
{
public:
    int presses = 0;
    int releases = 0;

protected:
    // Qt offers a mouse event that a child widget ignores to its parent. These counters therefore
    // rise only for presses and releases the overlay did not keep for itself.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// One icon of the ring. The same picture serves as plain, on and off icon, and the label is the
// name in capitals, so "radius" has the tooltip "RADIUS". Without an icon path the entry can still
// be pressed and dragged.
Property entry(const QString& name, int kind, const QVariant& value, const QString& icon = QString())
{
    Property p;
    p.name = name;
    p.kind = kind;
    p.icon = icon;
    p.iconOn = icon;
    p.iconOff = icon;
    p.label = name.toUpper();
    p.value = value;
    return p;
}

// The property names sent with one emission, where call counts from zero. The spy must have seen
// at least call + 1 emissions, since at() does not accept an index past the end.
QStringList names(const QSignalSpy& spy, int call)
{
    return spy.at(call).at(0).toStringList();
}

} // namespace

// The ring of on-map controls of the effect being edited: its layout and
// paint, the gestures on icons and hotspots, and how hiding ends a drag.
class TestEffectPropertyEditWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mapCreatesItHidden();
    void fourIconsAroundTheCentre();
    void emptyRingPassesPressesOn();
    void toggleClickIsAWholeChange();
    void pressWithoutMovingChangesNothing();
    void iconDragStepsFromThePress();
    void centreHotspotMovesFocalAndCentre();
    void rotationFollowsTheMouse_data();
    void rotationFollowsTheMouse();
    void hoverNamesWhatIsUnderTheMouse();
    void hidingDuringADragEndsIt();

private:
    RingEffect* addRingEffect();
    QString solidIcon(const QColor& color);

    EffectScene* m_scene = nullptr;
    // Kept for the whole run, so icon files are shared between the tests.
    QTemporaryDir m_icons;
    // A child of m_mapStandIn, which deletes it.
    EffectPropertyEditWidget* m_overlay = nullptr;
    PressRecorder* m_mapStandIn = nullptr;
};

void TestEffectPropertyEditWidget::init()
{
    // The undo manager is shared by all tests, so each one starts and ends with an empty stack.
    UndoManager::Instance()->clear();
    m_scene = new EffectScene;
    m_mapStandIn = new PressRecorder;
    m_mapStandIn->resize(400, 300);
    m_overlay = new EffectPropertyEditWidget(m_mapStandIn);
    // Gives the overlay a known place: its centre (62, 62) lies at (162, 162) on the parent. The
    // hotspot test computes its map positions from this.
    m_overlay->move(100, 100);
    m_mapStandIn->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mapStandIn));
}

void TestEffectPropertyEditWidget::cleanup()
{
    // Deletes the overlay too, so that pointer is only reset. The widgets go before the scene,
    // whose effect the overlay was given.
    delete m_mapStandIn;
    m_mapStandIn = nullptr;
    m_overlay = nullptr;
    delete m_scene;
    m_scene = nullptr;
    UndoManager::Instance()->clear();
}

// Adds an effect with an empty ring and no hotspots to the scene's row. The caller sets the fields
// it needs and then passes the effect to setEffect().
RingEffect* TestEffectPropertyEditWidget::addRingEffect()
{
    auto* e = new RingEffect(m_scene->show, &m_scene->map);
    e->setShowUid(m_scene->show->uid());
    e->setStartFrame(0);
    e->setDuration(30);
    m_scene->row->addEffect(e);
    return e;
}

QString TestEffectPropertyEditWidget::solidIcon(const QColor& color)
{
    // The colour name without its "#", so red becomes ff0000.svg. Asking for the same colour again
    // gives the same path.
    const QString path = m_icons.filePath(color.name().mid(1) + QStringLiteral(".svg"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // One rectangle fills the whole picture, so at whatever size the icon is drawn, the pixel
        // at its centre has exactly this colour.
        file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                  "<rect width=\"10\" height=\"10\" fill=\"%1\"/></svg>")
                       .arg(color.name())
                       .toUtf8());
    }
    return path;
}

void TestEffectPropertyEditWidget::mapCreatesItHidden()
{
    MapWidget map;
    // The map's own overlay, not the one made by init(). It must exist as soon as the map does,
    // but stay out of sight until an effect needs it.
    EffectPropertyEditWidget* overlay = map.editWidget();
    QVERIFY(overlay);
    QCOMPARE(overlay->parentWidget(), &map);
    QVERIFY(overlay->isHidden());
    QCOMPARE(overlay->size(), QSize(125, 125));
    // Without mouse tracking Qt sends no move events while no button is down, and hovering would
    // show neither tooltip nor cursor.
    QVERIFY(overlay->hasMouseTracking());
    QCOMPARE(overlay->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

void TestEffectPropertyEditWidget::fourIconsAroundTheCentre()
{
    RingEffect* e = addRingEffect();
    const QString red = solidIcon(Qt::red);
    const QString blue = solidIcon(Qt::blue);
    e->ring = {entry("a", 3, 1, red), entry("b", 4, 2, blue), entry("c", 5, 0.5, red), entry("d", 2, 0.2, red)};
    m_overlay->setEffect(*e);
    // The first icon sits to the right of the centre: its middle is (81 + 18, 43 + 18) = (99, 61),
    // 37 pixels from the overlay's middle at 62. The second one follows below, so the order is
    // clockwise.
    QCOMPARE(m_overlay->iconRect(0), QRect(81, 43, 37, 37));
    const QRect below = m_overlay->iconRect(1);
    QCOMPARE(below.size(), QSize(37, 37));
    // A pixel of tolerance sideways allows for rounding when the icon's place is computed.
    QVERIFY(below.top() > 62 && qAbs(below.center().x() - 62) <= 1);
    QCOMPARE(m_overlay->overProperty(QPoint(99, 61)), 0);
    QCOMPARE(m_overlay->overProperty(below.center()), 1);
    QCOMPARE(m_overlay->overProperty(QPoint(62, 62)), -1); // the hole

    QImage image(m_overlay->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground, pixels the overlay does not paint stay transparent. That is
    // how the hole can be told from the ring.
    m_overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(image.pixelColor(99, 61), QColor(Qt::red));
    QCOMPARE(image.pixelColor(below.center()), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(62, 62).alpha(), 0); // the map shows through the hole
    // Served from the cache afterwards.
    QCOMPARE(m_overlay->iconPixmap(red, 37).cacheKey(), m_overlay->iconPixmap(red, 37).cacheKey());
}

void TestEffectPropertyEditWidget::emptyRingPassesPressesOn()
{
    RingEffect* e = addRingEffect();
    m_overlay->setEffect(*e);
    QImage image(m_overlay->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    m_overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(image.pixelColor(20, 62).alpha() > 0); // the ring
    QCOMPARE(image.pixelColor(62, 62).alpha(), 0);

    QSignalSpy start(m_overlay, &EffectPropertyEditWidget::startChangingProperty);
    // This point is on the painted ring, as the alpha check above shows. With no icon there the
    // press must still go through to the parent, and so must its release.
    QTest::mousePress(m_overlay, Qt::LeftButton, {}, QPoint(20, 62));
    QTest::mouseRelease(m_overlay, Qt::LeftButton, {}, QPoint(20, 62));
    QCOMPARE(start.count(), 0);
    QCOMPARE(m_mapStandIn->presses, 1);
    QCOMPARE(m_mapStandIn->releases, 1);
}

void TestEffectPropertyEditWidget::toggleClickIsAWholeChange()
{
    RingEffect* e = addRingEffect();
    const QString on = solidIcon(Qt::green);
    const QString off = solidIcon(Qt::black);
    // The value is an int on purpose: the click has to turn it into a real bool.
    Property toggle = entry("reverse", 12, 2); // any truthy value
    toggle.iconOn = on;
    toggle.iconOff = off;
    e->ring = {toggle};
    m_overlay->setEffect(*e);
    QSignalSpy start(m_overlay, &EffectPropertyEditWidget::startChangingProperty);
    QSignalSpy changed(m_overlay, &EffectPropertyEditWidget::propertyChanged);
    QSignalSpy stop(m_overlay, &EffectPropertyEditWidget::stopChangingProperty);
    // Three separate spies cannot show which signal came first, so one list collects them all.
    QStringList order;
    connect(m_overlay, &EffectPropertyEditWidget::startChangingProperty, this, [&] { order << "start"; });
    connect(m_overlay, &EffectPropertyEditWidget::propertyChanged, this, [&] { order << "changed"; });
    connect(m_overlay, &EffectPropertyEditWidget::stopChangingProperty, this, [&] { order << "stop"; });

    const QPoint icon = m_overlay->iconRect(0).center();
    QTest::mouseClick(m_overlay, Qt::LeftButton, {}, icon);
    QCOMPARE(order, QStringList({"start", "changed", "stop"}));
    QCOMPARE(names(start, 0), QStringList({"reverse"}));
    QCOMPARE(changed.first().at(1).toList(), QVariantList({false}));
    QCOMPARE(names(stop, 0), QStringList({"reverse"}));
    // The type is checked apart from the value, because comparing variants may take the number 0
    // and false as equal.
    QCOMPARE(m_overlay->properties().first().value.typeId(), QMetaType::Bool);
    QCOMPARE(m_overlay->properties().first().value, QVariant(false));
    QImage image(m_overlay->size(), QImage::Format_ARGB32_Premultiplied);
    m_overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(image.pixelColor(icon), QColor(Qt::black));

    // A move after the click drags nothing; a second click flips it back.
    QTest::mouseMove(m_overlay, icon - QPoint(0, 30));
    // Still the one change from the click: a toggle is finished with the click and leaves no drag
    // behind.
    QCOMPARE(changed.count(), 1);
    QTest::mouseClick(m_overlay, Qt::LeftButton, {}, icon);
    QCOMPARE(changed.last().at(1).toList(), QVariantList({true}));
    m_overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(image.pixelColor(icon), QColor(Qt::green));
}

void TestEffectPropertyEditWidget::pressWithoutMovingChangesNothing()
{
    RingEffect* e = addRingEffect();
    e->ring = {entry("radius", 4, 3)};
    m_overlay->setEffect(*e);
    QSignalSpy start(m_overlay, &EffectPropertyEditWidget::startChangingProperty);
    QSignalSpy changed(m_overlay, &EffectPropertyEditWidget::propertyChanged);
    QSignalSpy stop(m_overlay, &EffectPropertyEditWidget::stopChangingProperty);
    const QPoint icon = m_overlay->iconRect(0).center();
    QTest::mousePress(m_overlay, Qt::LeftButton, {}, icon);
    QTest::mouseRelease(m_overlay, Qt::LeftButton, {}, icon);
    // A press opens the gesture and the release closes it, even though no value was sent in
    // between. A listener therefore has to cope with a start and stop without a change.
    QCOMPARE(start.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(stop.count(), 1);
    QCOMPARE(m_overlay->properties().first().value, QVariant(3));
    // An icon keeps its press; compare emptyRingPassesPressesOn().
    QCOMPARE(m_mapStandIn->presses, 0);
}

void TestEffectPropertyEditWidget::iconDragStepsFromThePress()
{
    RingEffect* e = addRingEffect();
    e->ring = {entry("radius", 4, 3), entry("density", 2, 0.5)};
    m_overlay->setEffect(*e);
    QSignalSpy changed(m_overlay, &EffectPropertyEditWidget::propertyChanged);
    const QPoint icon = m_overlay->iconRect(0).center();
    QTest::mousePress(m_overlay, Qt::LeftButton, {}, icon);
    // Upwards raises the value. 25 pixels give 2 whole steps, 3 + 2 = 5, and so do 26, which fits
    // ten pixels a step with the remainder dropped.
    QTest::mouseMove(m_overlay, icon + QPoint(0, -25));
    QTest::mouseMove(m_overlay, icon + QPoint(0, -26)); // the same value, reported again
    QTest::mouseRelease(m_overlay, Qt::LeftButton, {}, icon + QPoint(0, -26));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(1).toList(), QVariantList({5}));
    QCOMPARE(changed.at(1).at(1).toList(), QVariantList({5}));
    // The next drag of this icon starts from where this one ended.
    QCOMPARE(m_overlay->properties().first().value, QVariant(5));
    QTest::mousePress(m_overlay, Qt::LeftButton, {}, icon);
    // 40 pixels down are 4 steps, 5 - 4 = 1. Counted from the original 3, the result would have
    // been -1.
    QTest::mouseMove(m_overlay, icon + QPoint(0, 40));
    QTest::mouseRelease(m_overlay, Qt::LeftButton, {}, icon + QPoint(0, 40));
    QCOMPARE(changed.last().at(1).toList(), QVariantList({1}));
}

void TestEffectPropertyEditWidget::centreHotspotMovesFocalAndCentre()
{
    RingEffect* e = addRingEffect();
    e->center = true;
    e->focal = true;
    m_overlay->setEffect(*e);
    QSignalSpy start(m_overlay, &EffectPropertyEditWidget::startChangingProperty);
    QSignalSpy changed(m_overlay, &EffectPropertyEditWidget::propertyChanged);
    QSignalSpy stop(m_overlay, &EffectPropertyEditWidget::stopChangingProperty);
    // The order matters: propertyChanged sends its values in the same order as these names.
    const QStringList all{"focalPointX", "focalPointY", "centerX", "centerY"};
    QTest::mousePress(m_overlay, Qt::LeftButton, {}, QPoint(62, 62));
    QCOMPARE(names(start, 0), all);
    QTest::mouseMove(m_overlay, QPoint(72, 52));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toStringList(), all);
    // In map units from the group's centre (150, 125): the overlay's (72, 52) is (172, 152) on the map.
    const QVariantList values = changed.first().at(1).toList();
    // 172 - 150 = 22 across and 152 - 125 = 27 down, once for the focal point and once for the
    // centre. y grows downwards here, unlike in the rotation test.
    QCOMPARE(values, QVariantList({22.0, 27.0, 22.0, 27.0}));
    // The overlay stays centred under the mouse.
    QCOMPARE(m_overlay->pos(), QPoint(172 - 62, 152 - 62));
    // The overlay has moved along with the mouse, so the point under the mouse is its own centre
    // again, no longer (72, 52).
    QTest::mouseRelease(m_overlay, Qt::LeftButton, {}, QPoint(62, 62));
    QCOMPARE(names(stop, 0), all);

    // Without a focal point only the centre moves.
    e->focal = false;
    // Makes the overlay ask the effect again; changing the field alone does not tell it.
    m_overlay->setEffect(*e);
    QTest::mousePress(m_overlay, Qt::LeftButton, {}, QPoint(62, 62));
    QCOMPARE(names(start, 1), QStringList({"centerX", "centerY"}));
    QTest::mouseRelease(m_overlay, Qt::LeftButton, {}, QPoint(62, 62));
}

void TestEffectPropertyEditWidget::rotationFollowsTheMouse_data()
{
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<double>("angle");
    // Angles run counterclockwise from the right, with y turned upwards: (62, 35) is 27 pixels
    // above the centre (62, 62) and gives 90. Straight left gives 180, not -180.
    QTest::newRow("straight above") << QPoint(62, 35) << 90.0;
    QTest::newRow("straight below") << QPoint(62, 90) << -90.0;
    QTest::newRow("right") << QPoint(90, 62) << 0.0;
    QTest::newRow("left") << QPoint(35, 62) << 180.0;
}

void TestEffectPropertyEditWidget::rotationFollowsTheMouse()
{
    QFETCH(QPoint, mouse);
    QFETCH(double, angle);
    RingEffect* e = addRingEffect();
    e->rotate = true;
    // The mouse points in the rows assume the centre (62, 62), which holds for this size.
    m_overlay->resize(125, 125);
    m_overlay->setEffect(*e);
    QSignalSpy start(m_overlay, &EffectPropertyEditWidget::startChangingProperty);
    QSignalSpy changed(m_overlay, &EffectPropertyEditWidget::propertyChanged);
    QSignalSpy stop(m_overlay, &EffectPropertyEditWidget::stopChangingProperty);
    // All rows press at the same place, and the angle expected is that of the mouse position
    // itself, not the turn made since the press.
    QTest::mousePress(m_overlay, Qt::LeftButton, {}, QPoint(80, 80));
    QCOMPARE(names(start, 0), QStringList({"angle"}));
    QTest::mouseMove(m_overlay, mouse);
    QCOMPARE(changed.count(), 1);
    // Compared with a tolerance, since an angle worked out in floating point need not be exact.
    QVERIFY2(qAbs(changed.first().at(1).toList().first().toDouble() - angle) < 1e-6,
             qPrintable(changed.first().at(1).toList().first().toString()));
    QTest::mouseRelease(m_overlay, Qt::LeftButton, {}, mouse);
    QCOMPARE(names(stop, 0), QStringList({"angle"}));
    QCOMPARE(m_mapStandIn->presses, 0);
}

void TestEffectPropertyEditWidget::hoverNamesWhatIsUnderTheMouse()
{
    RingEffect* e = addRingEffect();
    e->ring = {entry("radius", 4, 3), entry("reverse", 12, false)};
    e->rotate = true;
    e->center = true;
    m_overlay->setEffect(*e);
    QSignalSpy entered(m_overlay, &EffectPropertyEditWidget::gotMouseEnterEvent);
    // Where zones could meet, the icons and the centre point must be found as themselves although
    // rotation is switched on as well.
    QTest::mouseMove(m_overlay, m_overlay->iconRect(0).center());
    QCOMPARE(m_overlay->toolTip(), QStringLiteral("RADIUS"));
    // The cursor tells the gesture: a value icon is dragged up and down, while a toggle is
    // clicked.
    QCOMPARE(m_overlay->cursor().shape(), Qt::SizeVerCursor);
    QTest::mouseMove(m_overlay, m_overlay->iconRect(1).center());
    QCOMPARE(m_overlay->toolTip(), QStringLiteral("REVERSE"));
    QCOMPARE(m_overlay->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(m_overlay, QPoint(62, 62));
    QCOMPARE(m_overlay->toolTip(), QStringLiteral("Center Point"));
    QCOMPARE(m_overlay->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(m_overlay, QPoint(45, 45)); // the rotation zone, off the icons
    QCOMPARE(m_overlay->toolTip(), QStringLiteral("Rotate"));
    // Qt reports BitmapCursor for a cursor made from a picture, so the rotation zone has one of
    // its own.
    QCOMPARE(m_overlay->cursor().shape(), Qt::BitmapCursor);
    // 52 pixels above the centre there is neither icon nor hotspot, so tooltip and cursor must
    // fall back to the plain ones.
    QTest::mouseMove(m_overlay, QPoint(62, 10));
    QCOMPARE(m_overlay->toolTip(), QString());
    QCOMPARE(m_overlay->cursor().shape(), Qt::ArrowCursor);
    // One signal for each of the five moves, including the last, which landed on nothing.
    QCOMPARE(entered.count(), 5);
}

void TestEffectPropertyEditWidget::hidingDuringADragEndsIt()
{
    // The effect opens the map's overlay itself and stops listening when asked to hide it.
    TestEffect* e = m_scene->addEffect(0, 30);
    EffectPropertyEditWidget* overlay = m_scene->map.editWidget();
    // Must come before the move is handed over, because the effect offers its overlay while it is
    // being edited.
    e->setEditable(true); // the effect being edited
    Group* g = m_scene->group;
    // The middle of the group as it appears on the map. The event is passed straight to the
    // effect, so no map window has to be shown for it.
    const QPointF hotspot(g->xApparent() + g->widthApparent() * 0.5, g->yApparent() + g->heightApparent() * 0.5);
    QMouseEvent over(QEvent::MouseMove, hotspot, hotspot, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(e->handleMouseMove(&over));
    // Waits, as the overlay need not be open at its full size when handleMouseMove() returns.
    QTRY_VERIFY(overlay->isVisible() && overlay->width() == 125);
    QCOMPARE(overlay->properties().size(), 1);

    const QPoint icon = overlay->iconRect(0).center();
    QTest::mousePress(overlay, Qt::LeftButton, {}, icon);
    QTest::mouseMove(overlay, icon - QPoint(0, 40));
    // The level starts at 5, and 40 pixels up add 4. The effect follows during the drag, but the
    // undo step is not made until the drag ends.
    QCOMPARE(e->level(), 9); // live
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    // The drag has to be closed before the effect stops listening, or the new level would stay
    // without an undo step. So the step is checked at once, while the hiding itself may take a
    // little longer.
    overlay->requestHide();
    QCOMPARE(e->level(), 9);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QStringLiteral("Change Effect Properties"));
    QTRY_VERIFY(overlay->isHidden());
    UndoManager::Instance()->undo();
    // One undo goes back to the level before the drag.
    QCOMPARE(e->level(), 5);

    // A hide by other means ends the drag the same way.
    QSignalSpy stop(overlay, &EffectPropertyEditWidget::stopChangingProperty);
    overlay->show();
    // The button is never released: the hide that follows has to end this gesture by itself.
    QTest::mousePress(overlay, Qt::LeftButton, {}, icon);
    overlay->hide();
    QCOMPARE(stop.count(), 1);
    QTest::mouseMove(overlay, icon - QPoint(0, 40));
    // The gesture is already over, so a late move neither resumes it nor ends it a second time.
    QCOMPARE(stop.count(), 1);
}

LP_TEST_MAIN(TestEffectPropertyEditWidget)
#include "tst_effectpropertyeditwidget.moc"
