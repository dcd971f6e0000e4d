#include "dmxmapper/dmxmapview.h"
#include "dmxmapper/dmxmapwidget.h"
#include "groups/annotationmodel.h"
#include "groups/grouplistmodel.h"
#include "map/addresslayer.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapitemtreeview.h"
#include "map/mapitemtypemodel.h"
#include "map/mapwidget.h"
#include "map/mapwidgetselector.h"
#include "map/mapwidgettabbar.h"
#include "shell/quillon.h"
#include "shows/show.h"
#include "shows/showchooserwidget.h"
#include "shows/showmodel.h"
#include "shows/timelinewidget.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include "support/dropdata.h"
#include "support/fakevisualizer.h"
#include "support/pickerdrag.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QSettings>

namespace {

const char* const kPageNames[] = {"Fixtures", "Patch", "Groups", "Effects", "Background"};

} // namespace

// Drags from the element picker right after the user switched the map page,
// by the page's Ctrl key or its tab: every entry adds what it carries, in one
// undo step, the first drag as every later one.
class TestPickerDrags : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void firstDragAfterAPageSwitchAdds_data();
    void firstDragAfterAPageSwitchAdds();
    // The window closed while the last drag's object still waits for the
    // event loop to delete it: the picker goes without being told of the
    // drag's end as it is torn down.
    void windowClosedRightAfterADrag();

private:
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
};

void TestPickerDrags::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    useFreshSettings();
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window, true));
    // A window of a working size, with the map in sight beside the docks.
    m_window->resize(1280, 900);
    QCoreApplication::processEvents();
}

void TestPickerDrags::cleanupTestCase()
{
    closeMainWindow(m_window);
    m_prompts.reset();
}

void TestPickerDrags::init()
{
    m_window->doNewProject();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestPickerDrags::firstDragAfterAPageSwitchAdds_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("page");
    // The page passed on the way there by its Ctrl key, -1 for none.
    QTest::addColumn<int>("via");
    QTest::addColumn<bool>("byShortcut");
    for (int page = 0; page < 5; ++page) {
        for (int from = 0; from < 5; ++from) {
            if (from == page)
                continue;
            const char* const a = kPageNames[from];
            const char* const b = kPageNames[page];
            QTest::addRow("%s to %s by Ctrl key", a, b) << from << page << -1 << true;
            QTest::addRow("%s to %s by tab", a, b) << from << page << -1 << false;
            // A tab clicked after the keys went elsewhere: the effects page takes them.
            int via = 3;
            while (via == from || via == page)
                via = (via + 1) % 5;
            QTest::addRow("%s to %s by tab after Ctrl key to %s", a, b, kPageNames[via])
                << from << page << via << false;
        }
    }
}

void TestPickerDrags::firstDragAfterAPageSwitchAdds()
{
    QFETCH(int, from);
    QFETCH(int, page);
    QFETCH(int, via);
    QFETCH(bool, byShortcut);
    Quillon& w = *m_window;
    MapWidget* map = w.mapWidget();
    MapItemTreeView* picker = w.pickerView();
    TimelineWidget* timeline = ShowChooserWidget::Instance()->timelineWidget();
    auto* dmxView = map->addressLayer()->widget()->findChild<DmxMapView*>();
    QVERIFY(dmxView);
    UndoManager* undo = UndoManager::Instance();

    // The fixture categories open, as a user who has worked with them finds them.
    const QAbstractItemModel* fixtureTypes = picker->pageModel(0);
    const auto* typeModel = qobject_cast<const MapItemTypeModel*>(fixtureTypes);
    QVERIFY(typeModel);
    for (int r = 0; r < fixtureTypes->rowCount(typeModel->rootIndex()); ++r) {
        const QString category = fixtureTypes->index(r, 0, typeModel->rootIndex()).data().toString();
        QSettings().setValue(MapItemTreeView::expansionKey(category), true);
    }
    // A group in the middle of the map in sight: effects have a row to go
    // on, and a group on the map.
    w.layerSelector()->activateTab(0);
    QCoreApplication::processEvents();
    const QRect mapInSight = map->visibleRegion().boundingRect();
    QVERIFY(mapInSight.width() > 300 && mapInSight.height() > 300);
    const QPointF groupCentre = map->toActualCoords(QPointF(mapInSight.center()));
    QVERIFY(map->groupLayer()->createAddGroupCommand(nullptr, 0, groupCentre.x(), groupCentre.y())->execute());
    QCOMPARE(GroupListModel::Instance()->groupList().size(), 1);
    Show* show = ShowModel::Instance()->activeShow();
    QVERIFY(show);

    // A point on the first row of the timeline, where nothing lies yet.
    const QPoint onRow = onFirstRow(timeline);
    QVERIFY(!onRow.isNull());
    const QPoint onMap = map->mapToGlobal(mapInSight.topLeft() + QPoint(40, 40));
    const QPoint onGroup = map->mapToGlobal(mapInSight.center());

    // The user works on the page before: the keys go where they clicked.
    w.layerSelector()->activateTab(from);
    QCoreApplication::processEvents();
    if (from == 1)
        QTest::mouseClick(dmxView->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    else if (from == 3)
        QTest::mouseClick(timeline, Qt::LeftButton, {}, timeline->mapFromGlobal(onRow));
    else
        QTest::mouseClick(map, Qt::LeftButton, {}, map->mapFromGlobal(onMap));
    undo->clear();

    // The keys go to the widget that has them at each press and release.
    if (via >= 0)
        QTest::keyClick(w.windowHandle(), Qt::Key(Qt::Key_1 + via), Qt::ControlModifier);
    if (byShortcut) {
        QTest::keyClick(w.windowHandle(), Qt::Key(Qt::Key_1 + page), Qt::ControlModifier);
    } else {
        MapWidgetTabBar* tabs = w.layerSelector()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    }
    // The page laid out, as the user sees it before reaching for the picker.
    QCoreApplication::processEvents();
    QCOMPARE(w.layerSelector()->activeTab(), page);
    QCOMPARE(picker->currentPage(), page);
    QCOMPARE(undo->lastCommand()->description(), QStringLiteral("Set Active Layer"));

    // The entries of the page: one model of each fixture category, every
    // group shape, effect type and annotation kind; each where it goes.
    struct Drag
    {
        QPersistentModelIndex entry;
        QList<QPoint> path; // from the picker over the window, let go at the last point
        QString what;
    };
    QList<Drag> drags;
    const QAbstractItemModel* model = picker->model();
    const QModelIndex root = picker->rootIndex();
    QWidget* patchGrid = dmxView->viewport();
    const QPoint onPatch = patchGrid->mapToGlobal(patchGrid->visibleRegion().boundingRect().center());
    for (int r = 0; r < model->rowCount(root); ++r) {
        const QModelIndex row = model->index(r, 0, root);
        const QModelIndex entry = model->hasChildren(row) ? model->index(0, 0, row) : row;
        switch (page) {
        case 0: drags.append({entry, {onMap}, QStringLiteral("fixture")}); break;
        case 1: drags.append({entry, {onPatch}, QStringLiteral("fixture")}); break;
        case 2: drags.append({entry, {onMap}, QStringLiteral("group")}); break;
        case 3:
            // Onto the group on the map, and onto a row across the map.
            drags.append({entry, {onGroup}, QStringLiteral("effect")});
            drags.append({entry, {onGroup, onMap, onRow}, QStringLiteral("effect")});
            break;
        default: drags.append({entry, {onMap}, QStringLiteral("annotation")}); break;
        }
    }
    QVERIFY(!drags.isEmpty());
    const auto count = [&](const QString& what) -> int {
        if (what == QLatin1String("fixture"))
            return int(map->fixtureLayer()->fixtures().size());
        if (what == QLatin1String("group"))
            return int(GroupListModel::Instance()->groupList().size());
        if (what == QLatin1String("effect"))
            return int(show->listEffects().size());
        return int(AnnotationModel::Instance()->annotationList().size());
    };

    for (const Drag& drag : std::as_const(drags)) {
        const QString name = drag.entry.data().toString();
        const int steps = undo->undoCount();
        const int before = count(drag.what);
        std::unique_ptr<QMimeData> data = dragFromPicker(picker, drag.entry);
        QVERIFY2(data, qPrintable(name));
        // Taken and added, in one step, which undo takes back.
        QVERIFY2(DropData::dragAndDrop(&w, drag.path, data.get()), qPrintable(name));
        QVERIFY2(count(drag.what) == before + 1, qPrintable(name));
        QVERIFY2(undo->undoCount() == steps + 1, qPrintable(name + ": " + undo->lastCommand()->description()));
        undo->undo();
        QVERIFY2(count(drag.what) == before, qPrintable(name));
    }
}

void TestPickerDrags::windowClosedRightAfterADrag()
{
    MapItemTreeView* picker = m_window->pickerView();
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(picker->currentPage(), 3);
    const QModelIndex entry = picker->model()->index(0, 0, picker->rootIndex());
    QVERIFY(entry.isValid());
    QVERIFY(dragFromPicker(picker, entry));
    QCOMPARE(picker->findChildren<QDrag*>().size(), 1);
    closeMainWindow(m_window);
    QVERIFY(showMainWindow(m_window, true));
}

LP_TEST_MAIN(TestPickerDrags)


#include "tst_pickerdrags.moc"
