#include "dmxmapper/dmxmapchannel.h"
#include "dmxmapper/dmxmapfixture.h"
#include "dmxmapper/dmxmapview.h"
#include "dmxmapper/dmxmapwidget.h"
#include "effects/effect.h"
#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/addresslayer.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "map/resizeobjectwidget.h"
#include "project/fixture.h"
#include "selection/effectpropertyeditwidget.h"
#include "selection/effectselection.h"
#include "selection/propertytable.h"
#include "selection/propertytablewidget.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "shows/show.h"
#include "shows/showchooserwidget.h"
#include "shows/showmodel.h"
#include "shows/timelinelocation.h"
#include "shows/timelinewidget.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include "support/fakeclock.h"
#include "support/fakevisualizer.h"
#include "support/mapevents.h"
#include "support/propertycells.h"
#include "support/savedproject.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/syntheticvideodecoder.h"
#include "support/testmain.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

namespace {
enum class Held {
    RoundEditor,
    PictureEditor,
    FrameEditor,
    AnnotationHandles,
    GroupHandles,
    FixtureHandle,
    TimelineEffect,
    PatchCell,
    PropertyCell,
};
enum class Goes { New, Open, UndoCreation, Delete, Cut, AnotherShow, AnotherPage };

// The first point of the area where hit gives true, scanning rows from the top.
template <class Hit>
QPoint firstPointWhere(const QRect& area, Hit hit)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (hit(QPoint(x, y)))
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}
} // namespace
Q_DECLARE_METATYPE(Held)
Q_DECLARE_METATYPE(Goes)

// An editor or handle on the map, shown over a project object, while the
// object goes: the project closed by New or Open, its creation undone, the
// object deleted or cut, or another show or page opened. The editor lets go
// of it: it is no longer drawn, and a drag and a click where it was change
// nothing and record no step. Run under the sanitizer build, a holder left
// pointing at the gone object shows as a use after free. Of the same kind:
// the property table's rows of a show's selection when a group goes, and the
// background's picture size when the next project comes.
class TestEditorsLetGo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editorLetsGo_data();
    void editorLetsGo();
    // The selection of the open show, in the property table, after the
    // group its selected effect colours is deleted and the delete undone.
    void tableForgetsTheEffectsOfADeletedGroup();
    // A project with a picture on the map, then another without one opened,
    // or a new one: no size of the picture goes into its file.
    void nextProjectKeepsNoPictureSize_data();
    void nextProjectKeepsNoPictureSize();

private:
    // Where an editor was shown: its handles in the pixels of the widget
    // they lie on (the map unless told), and the overlay it has, if any.
    struct Shown
    {
        QList<QPoint> handles;
        QPointer<QWidget> overlay;
        QWidget* surface = nullptr;
        // A property cell's editor, typed into afterwards.
        QPointer<QWidget> cellEditor;
        // The project object it edits.
        QPointer<QObject> object;
        // The undo steps since the object was made.
        int madeBy = 1;
    };

    MapWidget* map() const { return m_window->mapWidget(); }
    // Fixtures of one node in a 3 x 3 square, made on the map as a script
    // makes them.
    void placeFixtures();
    // The fixtures under a 250 x 250 group centred on (215, 215), selected.
    Group* placeGroup();
    // On the effects page, a new effect of the type on the group, the
    // editable one.
    Effect* placeEffect(Group* group, int type);
    Shown show(Held held);
    Shown showRoundEditor();
    // The effect's rectangle at (10, 10) from the group's corner: hovering
    // its border brings up the resize overlay.
    Shown showRectangleEditor(Effect* effect);
    Shown showAnnotationHandles();
    Shown showGroupHandles();
    Shown showFixtureHandle();
    // An effect on the timeline, selected.
    Shown showTimelineEffect();
    // The first cell of a fixture on the patch page.
    Shown showPatchCell();
    // The editor of an effect's Start cell in the property table, open.
    Shown showPropertyCell();
    // undoSteps: how many steps undo the object's creation.
    void letGo(Goes goes, int undoSteps);
    // Presses, drags and releases at each point of the surface, then clicks
    // there, as the window hands the mouse to whatever it has there.
    void dragAndClickAt(QWidget* surface, const QList<QPoint>& points);
    // Whether the object is part of the open project (a show's effect, an
    // annotation, group or fixture of the map).
    bool inProject(const QObject* object) const;
    QPoint inMap(const QWidget* widget, const QPoint& p) const
    {
        return map()->mapFromGlobal(widget->mapToGlobal(p));
    }

    QTemporaryDir m_dir;
    QString m_otherProject;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<SyntheticDecoders> m_decoders;
    std::unique_ptr<Quillon> m_window;
    // The saved file's date stays the same between two saves.
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
};

void TestEditorsLetGo::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    m_clock.install();
    QVERIFY(m_dir.isValid());
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(m_dir.filePath(QStringLiteral("picture.png"))));
    // The synthetic decoder opens any file that exists.
    QFile movie(m_dir.filePath(QStringLiteral("movie.mov")));
    QVERIFY(movie.open(QIODevice::WriteOnly) && movie.write("movie") == 5);

    // Another project to open: a group of its own with a spiral on it.
    useFreshSettings();
    ScriptedPrompts prompts;
    QVERIFY(showMainWindow(m_window));
    QVERIFY(placeEffect(m_window->createGroup(0, 600, 400), 14));
    m_otherProject = m_dir.filePath(QStringLiteral("other.proj"));
    QFile file(m_otherProject);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(savedProjectBytes()) > 0);
    closeMainWindow(m_window);
}

void TestEditorsLetGo::init()
{
    useFreshSettings();
    Preferences::Instance()->setShowDebugProperties(false);
    Preferences::Instance()->setSnapToGrid(false);
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_decoders = std::make_unique<SyntheticDecoders>();
    QVERIFY(showMainWindow(m_window, true));
    // The whole rig in sight at its natural size, at the map's top left corner.
    m_window->resize(1600, 1200);
    map()->setScale(1.0);
    map()->scrollArea()->horizontalScrollBar()->setValue(0);
    map()->scrollArea()->verticalScrollBar()->setValue(0);
}

void TestEditorsLetGo::cleanup()
{
    closeMainWindow(m_window);
    m_decoders.reset();
    m_prompts.reset();
}

void TestEditorsLetGo::placeFixtures()
{
    for (int i = 0; i < 9; ++i)
        m_window->createFixture(-1, 110 + 80 * (i % 3), 110 + 80 * (i / 3));
}

Group* TestEditorsLetGo::placeGroup()
{
    placeFixtures();
    return m_window->createGroup(0, 215, 215);
}

Effect* TestEditorsLetGo::placeEffect(Group* group, int type)
{
    if (!group)
        return nullptr;
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier); // the effects page
    Effect* effect = m_window->addEffectToGroup(group->uid(), type);
    return effect && effect->editable() ? effect : nullptr;
}

TestEditorsLetGo::Shown TestEditorsLetGo::show(Held held)
{
    switch (held) {
    case Held::RoundEditor:
        return showRoundEditor();
    case Held::PictureEditor: {
        Effect* fade = placeEffect(placeGroup(), 10);
        if (!fade)
            return {};
        fade->setProperty("startImage", m_dir.filePath(QStringLiteral("picture.png")));
        return showRectangleEditor(fade);
    }
    case Held::FrameEditor: {
        Effect* video = placeEffect(placeGroup(), 18);
        if (!video)
            return {};
        video->setProperty("videoPath", m_dir.filePath(QStringLiteral("movie.mov")));
        video->setProperty("startWidth", 120);
        video->setProperty("startHeight", 80);
        return showRectangleEditor(video);
    }
    case Held::AnnotationHandles:
        return showAnnotationHandles();
    case Held::GroupHandles:
        return showGroupHandles();
    case Held::FixtureHandle:
        return showFixtureHandle();
    case Held::TimelineEffect:
        return showTimelineEffect();
    case Held::PatchCell:
        return showPatchCell();
    case Held::PropertyCell:
        return showPropertyCell();
    }
    return {};
}

TestEditorsLetGo::Shown TestEditorsLetGo::showRoundEditor()
{
    Effect* spiral = placeEffect(placeGroup(), 14);
    if (!spiral)
        return {};
    // Resting on the effect's centre opens the editor; it grows in three steps.
    MapEvents::moveTo(map(), spiral->editWidgetHotspot().toPoint(), Qt::NoButton);
    for (int i = 0; i < 3; ++i)
        spiral->doAnimateEditWidget();
    EffectPropertyEditWidget* editor = map()->editWidget();
    if (!editor->isVisible() || editor->effect() != spiral || editor->width() != 125)
        return {};
    // The centre point, and the first icon of the ring.
    Shown shown;
    shown.handles = {editor->geometry().center(), editor->mapToParent(editor->iconRect(0).center())};
    shown.overlay = editor;
    shown.object = spiral;
    return shown;
}

TestEditorsLetGo::Shown TestEditorsLetGo::showRectangleEditor(Effect* effect)
{
    effect->setProperty("startX", 10);
    effect->setProperty("startY", 10);
    Group* g = effect->group();
    // On the rectangle's left border band, half way down.
    MapEvents::moveTo(map(), map()->toApparentCoords(QPointF(g->x() + 15, g->y() + 50)).toPoint(), Qt::NoButton);
    ResizeObjectWidget* overlay = nullptr;
    for (auto* w : map()->parentWidget()->findChildren<ResizeObjectWidget*>()) {
        if (w->isVisible())
            overlay = w;
    }
    if (!overlay)
        return {};
    const QPoint corner = firstPointWhere(overlay->rect(), [&](QPoint p) { return overlay->handleAt(p) != 0; });
    // A handle of the overlay, and the rectangle's move handle in its middle.
    const QPoint middle = map()->toApparentCoords(QPointF(g->x() + 70, g->y() + 50)).toPoint();
    Shown shown;
    shown.handles = {inMap(overlay, corner), middle};
    shown.overlay = overlay;
    shown.object = effect;
    return shown;
}

TestEditorsLetGo::Shown TestEditorsLetGo::showAnnotationHandles()
{
    QTest::keyClick(m_window.get(), Qt::Key_5, Qt::ControlModifier); // the background page
    BackgroundLayer* layer = map()->backgroundLayer();
    Command* add = layer->createAddAnnotationCommand(m_window.get(), 0, 200, 200);
    if (!add->execute()) {
        delete add;
        return {};
    }
    Annotation* annotation = layer->currentAnnotation();
    if (!annotation || !annotation->resizeWidget() || !annotation->resizeWidget()->isVisible())
        return {};
    const QRect box = map()->toApparentCoords(annotation->rect()).toRect();
    const QPoint handle = firstPointWhere(box.adjusted(-12, -12, 12, 12),
                                          [&](QPoint p) { return annotation->overResizeWidget(p) != 0; });
    // A resize handle, and the middle of the box, where a drag moves it.
    Shown shown;
    shown.handles = {handle, box.center()};
    shown.overlay = annotation->resizeWidget();
    shown.object = annotation;
    return shown;
}

TestEditorsLetGo::Shown TestEditorsLetGo::showGroupHandles()
{
    QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier); // the groups page
    Group* group = placeGroup();
    if (!group || !group->active())
        return {};
    const QRect box = map()->toApparentCoords(QRectF(group->x(), group->y(), group->width(), group->height())).toRect();
    const QPoint handle = firstPointWhere(box.adjusted(-12, -12, 12, 12),
                                          [&](QPoint p) { return group->overResizeWidget(p) != 0; });
    // A resize handle, and a place inside the outline between the nodes.
    Shown shown;
    shown.handles = {handle, box.topLeft() + QPoint(65, 65)};
    shown.object = group;
    return shown;
}

TestEditorsLetGo::Shown TestEditorsLetGo::showFixtureHandle()
{
    QTest::keyClick(m_window.get(), Qt::Key_1, Qt::ControlModifier); // the fixtures page
    placeFixtures();
    Fixture* fixture = map()->fixtureLayer()->lastFixtureAdded();
    if (!fixture)
        return {};
    const QPoint middle =
        map()->toApparentCoords(QRectF(fixture->x(), fixture->y(), fixture->width(), fixture->height())).center().toPoint();
    // Selected with a click, as the designer does.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, map()->mapTo(m_window.get(), middle));
    // The layer's selection follows the fixtures' flags a moment later.
    if (!QTest::qWaitFor([&] { return map()->fixtureLayer()->selectedFixtures() == QList<Fixture*>{fixture}; }))
        return {};
    Shown shown;
    shown.handles = {middle};
    shown.object = fixture;
    shown.madeBy = 2; // made, then selected
    return shown;
}

TestEditorsLetGo::Shown TestEditorsLetGo::showTimelineEffect()
{
    Effect* wash = placeEffect(placeGroup(), 4);
    if (!wash || !wash->active())
        return {};
    TimelineWidget* timeline = ShowChooserWidget::Instance()->timelineWidget();
    const ActiveLocation l = ShowChooserWidget::Instance()->location()->activeLocation();
    const qint64 middle = wash->startFrame() + wash->duration() / 2;
    const QPoint at(int(10.0 + double(middle - l.firstFrame) * l.pixelsPerFrame),
                    int(l.firstRowY + (wash->row() - l.firstRow) * l.pixelsPerRow + 12));
    QMouseEvent probe(QEvent::MouseMove, QPointF(at), timeline->mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    long long frame = 0;
    int row = 0;
    if (timeline->overEffect(&probe, frame, row) != wash)
        return {};
    Shown shown;
    shown.handles = {at};
    shown.surface = timeline;
    shown.object = wash;
    return shown;
}

TestEditorsLetGo::Shown TestEditorsLetGo::showPatchCell()
{
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier); // the patch page
    // One alone: a drag from its cell catches no other.
    Fixture* fixture = m_window->createFixture(-1, 110, 110);
    DmxMapWidget* page = map()->addressLayer()->widget();
    DmxMapFixture* item = fixture ? page->itemForFixture(fixture) : nullptr;
    if (!item || item->channelList().isEmpty())
        return {};
    DmxMapView* view = page->view();
    // The page lays itself out when the window has its turn.
    QCoreApplication::processEvents();
    const QGraphicsItem* cell = item->channelList().first();
    view->ensureVisible(cell);
    Shown shown;
    shown.surface = view->viewport();
    shown.handles = {view->mapFromScene(cell->sceneBoundingRect().center())};
    // Selected with a click on the cell, as the designer does.
    const int before = UndoManager::Instance()->undoCount();
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {},
                      shown.surface->mapTo(m_window.get(), shown.handles.first()));
    if (!QTest::qWaitFor([&] { return map()->fixtureLayer()->selectedFixtures() == QList<Fixture*>{fixture}; }))
        return {};
    shown.madeBy = 1 + UndoManager::Instance()->undoCount() - before;
    shown.object = fixture;
    return shown;
}

TestEditorsLetGo::Shown TestEditorsLetGo::showPropertyCell()
{
    Effect* wash = placeEffect(placeGroup(), 4);
    EffectSelection* selection = ShowModel::Instance()->activeShow()->effectSelection();
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    if (!wash || table->model() != selection)
        return {};
    const QModelIndex cell = propertyValueCell(*selection, QStringLiteral("Start"));
    table->setCurrentIndex(cell);
    QTest::keyClick(table, Qt::Key_F2);
    Shown shown;
    shown.cellEditor = table->indexWidget(cell);
    shown.overlay = shown.cellEditor;
    shown.object = wash;
    return shown;
}

bool TestEditorsLetGo::inProject(const QObject* object) const
{
    if (auto* effect = qobject_cast<const Effect*>(object)) {
        for (Show* show : ShowModel::Instance()->listShows()) {
            if (show->listEffects().contains(effect))
                return true;
        }
        return false;
    }
    if (auto* annotation = qobject_cast<const Annotation*>(object))
        return AnnotationModel::Instance()->annotationList().contains(annotation);
    if (auto* group = qobject_cast<const Group*>(object))
        return GroupListModel::Instance()->groupList().contains(group);
    if (auto* fixture = qobject_cast<const Fixture*>(object))
        return map()->fixtureLayer()->fixtures().value(fixture->uid()) == fixture;
    return false;
}

void TestEditorsLetGo::letGo(Goes goes, int undoSteps)
{
    switch (goes) {
    case Goes::New:
        m_prompts->answerButton(QMessageBox::Discard);
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
        break;
    case Goes::Open:
        m_prompts->answerButton(QMessageBox::Discard);
        m_prompts->answerText(m_otherProject);
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
        break;
    case Goes::UndoCreation:
        for (int i = 0; i < undoSteps; ++i)
            QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        break;
    case Goes::Delete:
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        break;
    case Goes::Cut:
        QTest::keyClick(m_window.get(), Qt::Key_X, Qt::ControlModifier);
        break;
    case Goes::AnotherShow: {
        ShowModel* shows = ShowModel::Instance();
        const QString open = shows->activeShowUid();
        shows->createNewShow();
        ShowChooserWidget* panel = ShowChooserWidget::Instance();
        for (int i = 0; i < shows->listShows().size(); ++i) {
            if (shows->listShows().at(i)->uid() != open)
                panel->handleCurrentTabChanged(i);
        }
        break;
    }
    case Goes::AnotherPage:
        // A page with nothing where the editor was.
        QTest::keyClick(m_window.get(), map()->activeLayer() == BackgroundLayerType ? Qt::Key_1 : Qt::Key_5,
                        Qt::ControlModifier);
        break;
    }
}

void TestEditorsLetGo::dragAndClickAt(QWidget* surface, const QList<QPoint>& points)
{
    // The window lays itself out anew first, as it does before the next event.
    QCoreApplication::processEvents();
    QWindow* window = m_window->windowHandle();
    // An opened project may bring its own page: nothing is left to click then.
    if (surface != map() && !surface->isVisible())
        return;
    for (const QPoint& p : points) {
        QVERIFY2(surface->visibleRegion().contains(p), "the point lies off the shown part of its widget");
        const QPoint at = surface->mapTo(m_window.get(), p);
        QTest::mouseMove(window, at);
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseMove(window, at + QPoint(10, -20));
        QTest::mouseMove(window, at + QPoint(20, -40));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(20, -40));
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
    }
}

void TestEditorsLetGo::tableForgetsTheEffectsOfADeletedGroup()
{
    QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
    Group* washed = placeGroup();
    Group* other = m_window->createGroup(0, 700, 500);
    QVERIFY(washed && other);
    // Three shows wash both groups; in the open one the wash of the first is selected.
    ShowModel* shows = ShowModel::Instance();
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            shows->createNewShow();
            ShowChooserWidget::Instance()->handleCurrentTabChanged(shows->listShows().size() - 1);
        }
        QVERIFY(m_window->addEffectToGroup(other->uid(), 4));
        QVERIFY(m_window->addEffectToGroup(washed->uid(), 4));
    }
    Show* show = shows->activeShow();
    EffectSelection* selection = show->effectSelection();
    QCOMPARE(selection->count(), 1);
    QCOMPARE(selection->selection().first()->group(), washed);
    // The table shows effects the open show has, each in one of its rows.
    const auto shownEffects = [&]() -> QString {
        if (PropertyTable::Instance()->model() != selection)
            return QStringLiteral("not shown");
        QStringList shown;
        for (Effect* effect : selection->selection()) {
            if (!show->listEffects().contains(effect))
                return QStringLiteral("an effect the show no longer has");
            shown << effect->effectTypeName();
        }
        const QModelIndex row = propertyValueCell(*selection, QStringLiteral("Row"));
        if (!row.isValid() || row.data().toInt() < 1 || row.data().toInt() > show->canvasHeightInRows())
            return QStringLiteral("Row %1 of %2").arg(row.data().toString()).arg(show->canvasHeightInRows());
        return shown.join(QLatin1Char(' '));
    };
    QCOMPARE(shownEffects(), QStringLiteral("Color Wash Effect"));

    // The group deleted on its page, its use by the shows confirmed.
    QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
    map()->groupLayer()->prepare_SetCurrentGroup(washed->uid());
    m_prompts->answerCustomButton(1);
    QTest::keyClick(m_window.get(), Qt::Key_Delete);
    const QString deleted = UndoManager::Instance()->lastCommand()->description();
    QVERIFY2(deleted.startsWith(QStringLiteral("Delete Group")), qPrintable(deleted));
    QVERIFY(!GroupListModel::Instance()->groupList().contains(washed));
    QVERIFY(GroupListModel::Instance()->groupList().contains(other));
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(shownEffects(), QStringLiteral("not shown"));
    QCOMPARE(selection->count(), 0);

    // Undone, the wash is back on its row and selected as it was.
    UndoManager* undo = UndoManager::Instance();
    while (undo->lastCommand()->description() != deleted)
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(selection->count(), 1);
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(shownEffects(), QStringLiteral("Color Wash Effect"));
}

// The map's background element as the file holds it.
static QByteArray backgroundElement(const QByteArray& file)
{
    const qsizetype from = file.indexOf("<BackgroundLayer");
    return from < 0 ? QByteArray() : file.mid(from, file.indexOf('>', from) + 1 - from);
}

void TestEditorsLetGo::nextProjectKeepsNoPictureSize_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("File > Open") << true;
    QTest::newRow("File > New") << false;
}

void TestEditorsLetGo::nextProjectKeepsNoPictureSize()
{
    QFETCH(bool, open);
    // A project of the program's without a picture, saved.
    placeFixtures();
    const QString plain = m_dir.filePath(QStringLiteral("plain.proj"));
    QFile::remove(plain);
    m_prompts->answerText(plain);
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QFile file(plain);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    const QByteArray noPicture = backgroundElement(written);
    QVERIFY(noPicture.contains("backgroundImageWidth=\"-1\""));

    // A new project (the saved one needs no asking) with a 1200 x 800
    // picture chosen on the background page.
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_5, Qt::ControlModifier);
    QImage plan(1200, 800, QImage::Format_RGB32);
    plan.fill(Qt::darkCyan);
    const QString planFile = m_dir.filePath(QStringLiteral("plan.png"));
    QVERIFY(plan.save(planFile));
    m_prompts->answerMenuEntry(QStringLiteral("Choose Image..."));
    m_prompts->answerText(planFile);
    const QPoint at(40, 40);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, map()->mapToGlobal(at));
    QApplication::sendEvent(map(), &menu);
    QCOMPARE(m_prompts->pendingAnswers(), 0);
    QVERIFY(backgroundElement(savedProjectBytes()).contains("backgroundImageWidth=\"1200\""));

    m_prompts->answerButton(QMessageBox::Discard);
    if (open) {
        m_prompts->answerText(plain);
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
        // The keys come back to the window after the open's progress.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Saved again under its name, the file is the one that was read.
        m_prompts->answerText(plain);
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_prompts->pendingAnswers(), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);
    } else {
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_prompts->pendingAnswers(), 0);
        QCOMPARE(backgroundElement(savedProjectBytes()), noPicture);
    }
}

void TestEditorsLetGo::editorLetsGo_data()
{
    QTest::addColumn<Held>("held");
    QTest::addColumn<Goes>("goes");
    const struct
    {
        const char* name;
        Held held;
    } editors[] = {
        {"round editor", Held::RoundEditor},         {"picture editor", Held::PictureEditor},
        {"frame editor", Held::FrameEditor},         {"annotation handles", Held::AnnotationHandles},
        {"group handles", Held::GroupHandles},       {"fixture", Held::FixtureHandle},
        {"timeline", Held::TimelineEffect},          {"patch cell", Held::PatchCell},
        {"property cell", Held::PropertyCell},
    };
    const struct
    {
        const char* name;
        Goes goes;
    } ways[] = {
        {"File > New", Goes::New},
        {"File > Open", Goes::Open},
        {"its creation undone", Goes::UndoCreation},
        {"deleted", Goes::Delete},
        {"cut", Goes::Cut},
        {"another show", Goes::AnotherShow},
        {"another page", Goes::AnotherPage},
    };
    for (const auto& editor : editors) {
        // The timeline and the patch page are no pages of the map's; a drag
        // on another page of the map may do what it does there.
        const bool onMap = editor.held != Held::TimelineEffect && editor.held != Held::PatchCell;
        const bool effect = editor.held == Held::RoundEditor || editor.held == Held::PictureEditor
            || editor.held == Held::FrameEditor || editor.held == Held::TimelineEffect
            || editor.held == Held::PropertyCell;
        for (const auto& way : ways) {
            // Only effects belong to a show; the timeline stays on every page.
            if ((way.goes == Goes::AnotherShow && !effect) || (way.goes == Goes::AnotherPage && !onMap))
                continue;
            QTest::addRow("%s, %s", editor.name, way.name) << editor.held << way.goes;
        }
    }
}

void TestEditorsLetGo::editorLetsGo()
{
    QFETCH(Held, held);
    QFETCH(Goes, goes);
    const Shown shown = show(held);
    QVERIFY(!shown.handles.isEmpty() || shown.cellEditor);
    for (const QPoint& p : shown.handles)
        QVERIFY(p.x() >= 0);

    QVERIFY(inProject(shown.object));
    letGo(goes, shown.madeBy);
    QCOMPARE(m_prompts->pendingAnswers(), 0);
    QCOMPARE(inProject(shown.object), goes == Goes::AnotherShow || goes == Goes::AnotherPage);
    // Switching the show or the page hides the round editor at the next step
    // of its animation.
    if (shown.overlay)
        QTRY_VERIFY(!shown.overlay->isVisible());
    UndoManager* undo = UndoManager::Instance();
    const int steps = undo->undoCount();
    const QByteArray saved = savedProjectBytes();
    QVERIFY(!saved.isEmpty());

    dragAndClickAt(shown.surface ? shown.surface : map(), shown.handles);
    if (shown.cellEditor) {
        QTest::keyClicks(shown.cellEditor, QStringLiteral("12"));
        QTest::keyClick(shown.cellEditor, Qt::Key_Return);
    }
    QCOMPARE(undo->undoCount(), steps);
    QCOMPARE(savedProjectBytes(), saved);
    if (shown.overlay)
        QVERIFY(!shown.overlay->isVisible());
}

LP_TEST_MAIN(TestEditorsLetGo)
#include "tst_editorsletgo.moc"
