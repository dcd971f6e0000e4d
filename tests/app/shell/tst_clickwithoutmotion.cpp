/*
 * Builds a fresh window for each data row, puts one object under the mouse and clicks it without
 * moving, then compares the undo count and the saved project with those taken just before. The
 * timeline test also compares the effect's start and duration, after a real drag of another
 * effect. Each map gesture has its own setup that picks a surface and a point, and a shared ending
 * does the click. Setup records undo steps of its own, so the baseline must be taken after it.
 * Events are sent synchronously, so results can be checked right after a click.
 */
#include "effects/effect.h"
#include "effects/imagefadeeffect.h"
#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "groups/group.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "map/mapwidgettoolbar.h"
#include "map/resizeobjectwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "selection/effectpropertyeditwidget.h"
#include "selection/effectselection.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "shows/show.h"
#include "shows/showchooserwidget.h"
#include "shows/timelinelocation.h"
#include "shows/timelinewidget.h"
#include "undo/command.h"
#include "undo/macrocommand.h"
#include "undo/undomanager.h"

#include "support/fakeclock.h"
#include "support/fakevisualizer.h"
#include "support/savedproject.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/testmain.h"
#include "support/undotext.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>

// A press and release at one point, with no motion between (or only a move
// that stays on the point), on every press-drag gesture of the timeline and
// the map, at more than one zoom: whatever it grabbed stays as it was, the
// saved file is the same and no undo step is recorded, even after an earlier
// drag in the same session.
class TestClickWithoutMotion : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void timelineClickChangesNothing_data();
    void timelineClickChangesNothing();
    void mapClickChangesNothing_data();
    void mapClickChangesNothing();

private:
    // Mouse events where a user's mouse gives them: to the widget of the
    // window under the point of the surface (an overlay over the map gets
    // them before the map), passed on to its parents when it declines.
    void send(QWidget* surface, QEvent::Type type, QPoint p, Qt::MouseButtons buttons);
    // A move with no button held, for objects that must know what is under the pointer before the
    // press.
    void hover(QWidget* surface, QPoint p) { send(surface, QEvent::MouseMove, p, Qt::NoButton); }
    // Press, with still a move that stays on the press point, and release.
    void click(QWidget* surface, QPoint p, bool still);
    void drag(QWidget* surface, QPoint from, QPoint to);

    // The middle of a frame on a row of the timeline, in canvas pixels.
    QPoint timelinePoint(double frame, int row) const;
    // Sets the zoom slider to the value whose pixels per second come
    // closest to pps from above.
    void zoomTimeline(double pps);
    Fixture* addFixture(double x, double y);
    QPoint onMap(double x, double y) const { return map()->toApparentCoords(QPointF(x, y)).toPoint(); }
    MapWidget* map() const { return m_window->mapWidget(); }

    // Declared before the window, so that it is also destroyed after it, the same order as in
    // cleanup().
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
    // The saved file's date stays the same between two saves.
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
};

void TestClickWithoutMotion::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    m_clock.install();
}

void TestClickWithoutMotion::init()
{
    useFreshSettings();
    Preferences::Instance()->setShowDebugProperties(false);
    Preferences::Instance()->setSnapToGrid(false);
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window, true));
    // A fixed size keeps the layout alike from row to row; the events must run before points are
    // worked out from it.
    m_window->resize(1400, 1000);
    QCoreApplication::processEvents();
}

void TestClickWithoutMotion::cleanup()
{
    // The window goes first, while the prompts can still answer a dialog that closing might open.
    closeMainWindow(m_window);
    m_prompts.reset();
}

// Converts the point to window coordinates, looks up the child lying there and converts back to
// that child's own coordinates, so the receiver may be a different widget from surface.
void TestClickWithoutMotion::send(QWidget* surface, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    QWidget* top = surface->window();
    const QPoint at = surface->mapTo(top, p);
    QWidget* target = top->childAt(at);
    // childAt() gives null where no child lies; the window itself then takes the event.
    if (!target)
        target = top;
    const QPointF local = target->mapFrom(top, at);
    // By Qt's convention a move names no button as its cause and lists the held ones in buttons,
    // while a release names the left button with none held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, QPointF(top->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void TestClickWithoutMotion::click(QWidget* surface, QPoint p, bool still)
{
    send(surface, QEvent::MouseButtonPress, p, Qt::LeftButton);
    // The left button is held, so to the receiver this is a drag of zero length.
    if (still)
        send(surface, QEvent::MouseMove, p, Qt::LeftButton);
    send(surface, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

void TestClickWithoutMotion::drag(QWidget* surface, QPoint from, QPoint to)
{
    hover(surface, from);
    send(surface, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Goes halfway first, so the target sees a drag in progress: a drag by 30 pixels arrives as
    // moves at 15 and 30.
    send(surface, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(surface, QEvent::MouseMove, to, Qt::LeftButton);
    send(surface, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Reads the zoom and scroll position at the time of the call, so points must be worked out after
// zoomTimeline(). With first frame 0 and 0.1 pixels a frame, frame 300 lies at x = 10 + 30 = 40.
QPoint TestClickWithoutMotion::timelinePoint(double frame, int row) const
{
    const ActiveLocation l = ShowChooserWidget::Instance()->location()->activeLocation();
    return QPoint(int(10.0 + (frame - double(l.firstFrame)) * l.pixelsPerFrame),
                  int(l.firstRowY + (row - l.firstRow) * l.pixelsPerRow + 12));
}

void TestClickWithoutMotion::zoomTimeline(double pps)
{
    ShowChooserWidget* chooser = ShowChooserWidget::Instance();
    QSlider* slider = chooser->findChild<QSlider*>();
    QVERIFY(slider);
    int best = -1;
    double bestPps = 0.0;
    // The scale of a slider value is known only by setting it, so each is tried. If values gave
    // 3.5, 4.2 and 5.0 for a wanted 4, the one giving 4.2 would be kept.
    for (int v = slider->minimum(); v <= slider->maximum(); ++v) {
        slider->setValue(v);
        const double at = chooser->location()->pixelsPerSecond();
        if (at >= pps && (best < 0 || at < bestPps)) {
            best = v;
            bestPps = at;
        }
    }
    QVERIFY(best >= 0);
    // The search leaves the slider at its maximum, so the value found has to be set again.
    slider->setValue(best);
}

// The fixture gets its place and its one 10 x 10 node before the layer receives it. With the
// fixture at (200, 200), the click at (205, 205) lands in the middle of that node.
Fixture* TestClickWithoutMotion::addFixture(double x, double y)
{
    FixtureLayer* fixtures = map()->fixtureLayer();
    auto* fixture = new Fixture(fixtures, *fixtures, -1, "RectangularFixture", 0);
    fixture->setLocation(x, y);
    fixture->addNode(*new Node(*map(), fixture, -1, 0, 0, 10, 10, Node::Rectangle));
    fixtures->addFixture(fixture);
    return fixture;
}

void TestClickWithoutMotion::timelineClickChangesNothing_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<double>("pps"); // 0: the zoom the show opens with
    QTest::addColumn<bool>("still");
    // A Chasing Node effect from 1.8 s for 5 s. Zoomed out to about four
    // pixels a second it is some 20 pixels wide and its start lies within 8
    // pixels of 0:00, where a left resize snaps to.
    for (bool still : {false, true}) {
        const char* how = still ? ", a move on the spot" : "";
        for (double pps : {0.0, 4.0}) {
            const char* zoom = pps > 0 ? "zoomed out to 4 px/s" : "default zoom";
            for (const char* where : {"middle", "left edge", "right edge"})
                QTest::addRow("%s, %s%s", where, zoom, how) << where << pps << still;
        }
    }
}

void TestClickWithoutMotion::timelineClickChangesNothing()
{
    QFETCH(QString, where);
    QFETCH(double, pps);
    QFETCH(bool, still);
    Group* first = m_window->createGroup(0, 200, 200);
    Group* second = m_window->createGroup(0, 600, 200);
    QVERIFY(first && second);
    Effect* other = m_window->addEffectToGroup(second->uid(), 0);
    Effect* chase = m_window->addEffectToGroup(first->uid(), 20);
    QVERIFY(other && chase);
    Show* show = chase->show();
    QVERIFY(show);
    const double fps = show->frameRate();
    // Times are given in seconds and turned into whole frames: at 40 frames a second the start is
    // frame 72 and the duration 200.
    chase->setStartFrame(qint64(1.8 * fps));
    chase->setDuration(qint64(5 * fps));
    // Long enough that its middle is far from both edges even when zoomed out: at 4 pixels a
    // second it is 240 pixels wide, so the drag below moves it instead of resizing it.
    other->setStartFrame(qint64(20 * fps));
    other->setDuration(qint64(60 * fps));
    QVERIFY(show->effectsInValidLocations());
    if (pps > 0)
        zoomTimeline(pps);
    const ActiveLocation l = ShowChooserWidget::Instance()->location()->activeLocation();
    // At 4.4 pixels a second the start would lie 1.8 x 4.4 = 7.92 pixels from 0:00, just inside
    // the 8 pixel snapping range this row is about.
    if (pps > 0)
        QVERIFY2(l.pixelsPerSecond < 4.4, qPrintable(QString::number(l.pixelsPerSecond)));
    TimelineWidget* canvas = ShowChooserWidget::Instance()->timelineWidget();
    EffectSelection* selection = canvas->effectSelection();

    // An earlier drag in the session, of another effect.
    const QPoint otherMiddle = timelinePoint(other->startFrame() + other->duration() / 2.0, other->row());
    // Leaves behind whatever a finished drag leaves in the canvas and the selection; the click on
    // the other effect must not pick it up.
    drag(canvas, otherMiddle, otherMiddle + QPoint(30, 0));
    QCOMPARE(lastUndoText(), QStringLiteral("Move Selected Effect"));
    QVERIFY(other->startFrame() > qint64(20 * fps));
    // Selecting records a step of its own, so it is done before the steps are counted, and the
    // click then finds its effect already selected.
    QVERIFY(selection->removeAllAndAddEffect(chase, QStringLiteral("Select Effect")));

    const qint64 start = chase->startFrame();
    const qint64 duration = chase->duration();
    const QByteArray before = savedProjectBytes();
    const int steps = UndoManager::Instance()->undoCount();
    // At exactly 4 pixels a second, with frame 0 at the left, the edges are at x = 17 and 37, so
    // the three places clicked are 19, 27 and 35.
    const QPoint left = timelinePoint(start, chase->row());
    const QPoint right = timelinePoint(start + duration, chase->row());
    QPoint p = (left + right) / 2;
    if (where == QLatin1String("left edge"))
        p = left + QPoint(2, 0);
    else if (where == QLatin1String("right edge"))
        p = right - QPoint(2, 0);
    hover(canvas, p);
    // Read between hover and press, as the state the press will meet. It is compared last, so that
    // a change made by the click is reported first.
    const bool onEdge = chase->mayResize();
    click(canvas, p, still);

    QVERIFY(chase->active());
    QCOMPARE(chase->startFrame(), start);
    QCOMPARE(chase->duration(), duration);
    // On failure the message names the step that was recorded.
    QVERIFY2(UndoManager::Instance()->undoCount() == steps, qPrintable(lastUndoText()));
    QCOMPARE(savedProjectBytes(), before);
    // The edges were resize handles; the middle of the narrow block is not.
    QCOMPARE(onEdge, where != QLatin1String("middle"));
}

void TestClickWithoutMotion::mapClickChangesNothing_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("still");
    // The test picks its setup by the start of these names, and anything not matched there is
    // treated as an effect gesture, so a renamed entry can land in the wrong branch. Thirteen
    // gestures at two zooms, with and without the move, make 52 rows.
    const char* gestures[] = {
        "fixture move",      "fixture clone",    "group move",        "group resize",     "outline point",
        "annotation move",   "annotation resize", "editor icon",      "editor centre",    "editor focal point",
        "editor rotation",   "image move",        "image resize",
    };
    for (const char* gesture : gestures) {
        for (double zoom : {1.0, 1.5}) {
            for (bool still : {false, true})
                QTest::addRow("%s, zoom %g%s", gesture, zoom, still ? ", a move on the spot" : "")
                    << gesture << zoom << still;
        }
    }
}

void TestClickWithoutMotion::mapClickChangesNothing()
{
    QFETCH(QString, gesture);
    QFETCH(double, zoom);
    QFETCH(bool, still);
    MapWidget* m = map();
    m->zoomTo({zoom, QPointF()});
    // The map has to grow with the zoom, or points further out would fall outside it: 300 units
    // are 450 pixels at zoom 1.5.
    m->resize(m->sizeHint());
    QCoreApplication::processEvents();
    QCOMPARE(m->currentScale(), zoom);

    // Branches that click an overlay or the effect editor replace this, and p is then in that
    // widget's coordinates.
    QWidget* surface = m;
    QPoint p;
    const auto page = [this](Qt::Key key) { QTest::keyClick(m_window.get(), key, Qt::ControlModifier); };
    if (gesture.startsWith(QLatin1String("fixture"))) {
        page(Qt::Key_1);
        Fixture* f = addFixture(200, 200);
        f->setActive(true);
        QCoreApplication::processEvents();
        // Emits the tool bar's signal directly, as if its button had been switched on, so the same
        // press now starts a clone.
        if (gesture == QLatin1String("fixture clone"))
            emit m_window->mapToolBar()->cloneFixturesToggled(true);
        p = onMap(205, 205);
    } else if (gesture.startsWith(QLatin1String("group")) || gesture == QLatin1String("outline point")) {
        page(Qt::Key_3);
        Group* g = m_window->createGroup(0, 300, 300);
        QVERIFY(g);
        m->groupLayer()->setGroupSelected(g, true);
        if (gesture == QLatin1String("group move")) {
            p = onMap(g->x() + g->width() * 0.6, g->y() + g->height() * 0.6);
        } else if (gesture == QLatin1String("group resize")) {
            // Three pixels beyond the bottom right corner, added after scaling so that the
            // distance is the same at both zooms.
            p = onMap(g->x() + g->width(), g->y() + g->height()) + QPoint(3, 3);
            QVERIFY(g->overResizeWidget(p) != 0);
            hover(surface, p);
        } else {
            emit m_window->mapToolBar()->editPointsToggled(true);
            // A unit inside the outline, within reach of its top left point.
            p = onMap(g->x() + 1, g->y() + 1);
            // This click may record a selection step, which is harmless because the baseline is
            // taken further down.
            click(surface, p, false); // selects the point
            // Never sent: it only carries the position to overPoint(), which confirms that the
            // point is within reach.
            QMouseEvent at(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QVERIFY(g->overPoint(&at));
            // Built for its count and never run: one command inside means that exactly one point
            // is selected.
            std::unique_ptr<MacroCommand> deselect(g->createDeselectAllPointsCommand(nullptr));
            QCOMPARE(deselect->commandCount(), 1);
        }
    } else if (gesture.startsWith(QLatin1String("annotation"))) {
        page(Qt::Key_5);
        Annotation* a = AnnotationModel::Instance()->addNewAnnotation(*m);
        a->setX(200);
        a->setY(200);
        m->backgroundLayer()->setAnnotationSelected(a, true);
        QCoreApplication::processEvents();
        // Already in the map widget's pixels, so its centre serves as the click point without
        // onMap().
        const QRectF r = a->apparentRect();
        if (gesture == QLatin1String("annotation move")) {
            p = r.center().toPoint();
        } else {
            ResizeObjectWidget* overlay = m->findChild<ResizeObjectWidget*>();
            QVERIFY(overlay && overlay->isVisible());
            surface = overlay;
            // Halfway down the right side, 7 pixels in; handleAt() confirms that a handle is
            // there.
            p = QPoint(overlay->width() - 7, overlay->height() / 2);
            QVERIFY(overlay->handleAt(p) != 0);
        }
    } else {
        page(Qt::Key_4);
        Group* g = m_window->createGroup(0, 300, 300);
        QVERIFY(g);
        // The number decides what can be grabbed: 10 has to give an ImageFadeEffect for the cast
        // below, and the handle checks further down confirm that the others show what their
        // gesture needs.
        const int type = gesture == QLatin1String("editor focal point") ? 9
            : gesture == QLatin1String("editor rotation")              ? 3
            : gesture.startsWith(QLatin1String("image"))               ? 10
                                                                        : 14;
        Effect* e = m_window->addEffectToGroup(g->uid(), type);
        QVERIFY(e);
        e->setEditable(true);
        if (auto* fade = qobject_cast<ImageFadeEffect*>(e)) {
            fade->setStartX(10);
            fade->setStartY(20);
            fade->setStartWidth(200);
            fade->setStartHeight(100);
            // The picture's start position is relative to the group, so the group's own position
            // is added before scaling.
            const QPoint corner = onMap(g->x() + 10, g->y() + 20);
            if (gesture == QLatin1String("image move")) {
                // The middle of the 200 x 100 rectangle, in scaled pixels.
                p = corner + QPoint(int(100 * zoom), int(50 * zoom));
                hover(surface, p);
                // The cursor proves that the hover found the picture as something to move, so the
                // press will grab it.
                QCOMPARE(m_window->cursor().shape(), Qt::SizeAllCursor);
            } else {
                // Hovering just inside the left edge comes first, as the overlay must be visible
                // before it can be clicked.
                hover(surface, corner + QPoint(2, int(50 * zoom)));
                ResizeObjectWidget* overlay = fade->resizeWidget();
                QVERIFY(overlay && overlay->isVisible());
                surface = overlay;
                // Near the left side at half height: an overlay 121 pixels high gives (121 - 21) /
                // 2 + 10 = 60.
                p = QPoint(7, (overlay->height() - 21) / 2 + 10);
                QVERIFY(overlay->handleAt(p) != 0);
            }
        } else {
            hover(surface, onMap(g->x() + g->width() / 2, g->y() + g->height() / 2));
            // Steps the opening animation by hand instead of waiting for it; the editor must be
            // fully open before its handles are looked up.
            for (int i = 0; i < 3; ++i)
                e->doAnimateEditWidget();
            QCOMPARE(e->editWidgetState(), int(Effect::Open));
            EffectPropertyEditWidget* w = m->editWidget();
            QVERIFY(w->isVisible());
            surface = w;
            const QPoint centre(w->width() / 2, w->height() / 2);
            if (gesture == QLatin1String("editor icon")) {
                p = w->iconRect(0).center();
            } else if (gesture == QLatin1String("editor rotation")) {
                // About 31 pixels from the centre, diagonally. The checks below make sure a rotate
                // handle is shown and that no property lies under the point and would take the
                // press.
                p = centre + QPoint(22, 22);
                QVERIFY(w->showsRotateHandle());
                QCOMPARE(w->overProperty(p), -1);
            } else {
                p = centre;
                QVERIFY(w->showsCenterPointHandle() || w->showsFocalPointHandle());
            }
        }
    }

    const QByteArray before = savedProjectBytes();
    // Two empty results would compare as equal, so an empty one is ruled out here.
    QVERIFY(!before.isEmpty());
    const int steps = UndoManager::Instance()->undoCount();
    click(surface, p, still);
    QVERIFY2(UndoManager::Instance()->undoCount() == steps, qPrintable(lastUndoText()));
    QCOMPARE(savedProjectBytes(), before);
}

LP_TEST_MAIN(TestClickWithoutMotion)
#include "tst_clickwithoutmotion.moc"
