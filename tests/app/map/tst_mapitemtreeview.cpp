/*
 * Drives a real, visible tree view with synthesized mouse and key events and checks what it shows,
 * emits and stores. Before each slot init() empties the settings and m_added and builds a new
 * view, whose doubleClickedOnWidget signal is recorded in m_added. The helpers look up rows in the
 * view's current model, so a slot picks its page with handleLayerChanged() before using them.
 * Pages 0 and 1 list fixtures in categories, 2 to 4 list groups, effects and annotations, and 5
 * has no model.
 */
#include "support/testmain.h"

#include "map/mapitemtreeview.h"
#include "map/mapitemtreeviewdelegate.h"
#include "map/mapitemtypemodel.h"
#include "map/mapwidgetselector.h"
#include "map/mapwidgettabbar.h"
#include "shell/contextmenu.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Holds copies of what one add delivered, because the signal passes its QMimeData by reference and
// the object need not outlive the call.
struct Added
{
    QStringList formats;
    // Bytes of formats.at(0) only. For a fixture that is data/x-fixture-type; its second format is
    // seen in the names alone.
    QByteArray firstPayload;
};

} // namespace

// The element picker: its item model over each page's tree, the drag data of
// entries, adding by double click and context menu, the per-page filter and
// the remembered open categories.
class TestMapItemTreeView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void modelServesTheRowsUnderItsRoot();
    void modelWithoutRootIsEmpty();
    void dragData_data();
    void dragData();
    void categoriesAndEmptySpaceGiveNoDragData();
    void doubleClickAddsAnEntry_data();
    void doubleClickAddsAnEntry();
    void doubleClickOnEmptySpaceAddsNothing();
    void pageMenus_data();
    void pageMenus();
    void contextMenuAddsOnlyAnEntry();
    void filter_data();
    void filter();
    void emptyFilterShowsEveryRow();
    void filterBelongsToItsPage();
    void followsThePageTabsAndTheFilterBox();
    void singleClickRemembersAnOpenCategory();
    void storedExpansion_data();
    void storedExpansion();
    void delegatePaintsCategoriesAsButtons();

private:
    // Null while the view has no model, as on page 5. The helpers below use the result unchecked.
    MapItemTypeModel* model() const { return qobject_cast<MapItemTypeModel*>(m_view->model()); }
    // The row under the root, or the entry row of that category.
    QModelIndex row(int category, int entry = -1) const;
    QModelIndex categoryNamed(const QString& name) const;
    QStringList visibleCategories() const;
    QStringList visibleEntries() const;
    void click(const QModelIndex& index);
    void doubleClick(QPoint pos);

    std::unique_ptr<MapItemTreeView> m_view;
    QList<Added> m_added;
};

void TestMapItemTreeView::init()
{
    // Open categories are remembered in QSettings, so keys left by an earlier slot would open rows
    // in this one.
    QSettings().clear();
    m_added.clear();
    m_view = std::make_unique<MapItemTreeView>();
    connect(m_view.get(), &MapItemTreeView::doubleClickedOnWidget, this, [this](const QMimeData& data) {
        m_added.append({data.formats(), data.data(data.formats().value(0))});
    });
    // The height matters: slots that click 10 pixels above the bottom edge rely on the two group
    // rows leaving that spot empty.
    m_view->resize(320, 760);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestMapItemTreeView::cleanup()
{
    // QtTest calls this after a failed slot too, so the old view is gone before init() clears the
    // settings for the next.
    m_view.reset();
}

// With the default entry of -1 the result is a top-level row. That is a category on the fixture
// pages but an entry on the flat ones: row(6) on page 3 is an effect, while row(0, 2) on page 0 is
// the third fixture of the first category.
QModelIndex TestMapItemTreeView::row(int category, int entry) const
{
    const QModelIndex top = model()->index(category, 0, model()->rootIndex());
    return entry < 0 ? top : model()->index(entry, 0, top);
}

// Matches the whole display text, case included, and gives an invalid index when no top-level row
// has that name.
QModelIndex TestMapItemTreeView::categoryNamed(const QString& name) const
{
    for (int r = 0; r < model()->rowCount(model()->rootIndex()); ++r) {
        if (row(r).data().toString() == name)
            return row(r);
    }
    return QModelIndex();
}

// Looks at the hidden state of the category's own row, so a category whose entries are all
// filtered out still counts until the view hides it as well.
QStringList TestMapItemTreeView::visibleCategories() const
{
    QStringList names;
    const QModelIndex root = model()->rootIndex();
    for (int r = 0; r < model()->rowCount(root); ++r) {
        if (model()->hasChildren(row(r)) && !m_view->isRowHidden(r, root))
            names << row(r).data().toString();
    }
    return names;
}

// Entries are the rows without children, at the top level or in a category.
QStringList TestMapItemTreeView::visibleEntries() const
{
    QStringList names;
    const QModelIndex root = model()->rootIndex();
    for (int r = 0; r < model()->rowCount(root); ++r) {
        if (!model()->hasChildren(row(r)) && !m_view->isRowHidden(r, root))
            names << row(r).data().toString();
        for (int e = 0; e < model()->rowCount(row(r)); ++e) {
            // Tests the entry's own hidden flag only. Entries of a closed category therefore count
            // as visible, and a filter has to hide each entry itself, not just its category.
            if (!m_view->isRowHidden(e, row(r)))
                names << row(r, e).data().toString();
        }
    }
    return names;
}

// Scrolls first because the click goes to the centre of the row's rectangle, which must lie inside
// the viewport. For an entry the category has to be open already, since visualRect() is empty for
// rows in a collapsed branch.
void TestMapItemTreeView::click(const QModelIndex& index)
{
    m_view->scrollTo(index);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, m_view->visualRect(index).center());
}

// Puts a plain click before the double click and a release after it, as a user's hand would, so
// the view's single-click handling has its say first.
void TestMapItemTreeView::doubleClick(QPoint pos)
{
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}

void TestMapItemTreeView::modelServesTheRowsUnderItsRoot()
{
    auto* effects = qobject_cast<MapItemTypeModel*>(m_view->pageModel(3));
    QVERIFY(effects);
    const QModelIndex root = effects->rootIndex();
    QVERIFY(root.isValid());
    QCOMPARE(root.row(), 0);
    QCOMPARE(effects->rowCount(root), 25);
    // An invalid parent stands for the page's root when counting rows, so both calls give 25.
    QCOMPARE(effects->rowCount(), 25);
    QVERIFY(effects->hasChildren(root));
    // Unlike rowCount(), hasChildren() does not treat an invalid index as the root: it answers
    // false although 25 rows are counted there.
    QVERIFY(!effects->hasChildren(QModelIndex()));
    QVERIFY(!effects->hasChildren(effects->index(0, 0)));
    QCOMPARE(effects->index(0, 0), effects->index(0, 0, root));
    // The parent of a top-level row is the invalid index and not rootIndex(), even though index()
    // accepts either as parent.
    QVERIFY(!effects->parent(effects->index(0, 0)).isValid());
    // Rows run from 0 to 24 in a single column, so row 25, column 1 and row -1 each fall just
    // outside and must give invalid indexes.
    QVERIFY(!effects->index(25, 0).isValid());
    QVERIFY(!effects->index(0, 1).isValid());
    QVERIFY(!effects->index(-1, 0).isValid());
    QCOMPARE(effects->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Types"));
    QVERIFY(!effects->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QVERIFY(!effects->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QCOMPARE(effects->flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsEnabled));
    QCOMPARE(effects->flags(effects->index(6, 0)),
             Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    QCOMPARE(effects->mimeTypes(), QStringList{"data/x-effect-type"});

    // The two fixture pages share one model; the fixture tree's top level is
    // its categories, "Generic Fixtures" first.
    QCOMPARE(m_view->pageModel(0), m_view->pageModel(1));
    auto* fixtures = qobject_cast<MapItemTypeModel*>(m_view->pageModel(0));
    const QModelIndex generic = fixtures->index(0, 0, fixtures->rootIndex());
    QCOMPARE(generic.data().toString(), QString("Generic Fixtures"));
    // No drag flag here, in contrast to the effect row above: a category can be selected but not
    // dragged.
    QCOMPARE(fixtures->flags(generic), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(fixtures->hasChildren(generic));
    QCOMPARE(fixtures->parent(fixtures->index(1, 0, generic)), generic);
    QVERIFY(!m_view->pageModel(5));
}

// A model that was given no root must answer every one of these calls with something empty instead
// of reaching into a tree it does not have.
void TestMapItemTreeView::modelWithoutRootIsEmpty()
{
    MapItemTypeModel empty;
    QCOMPARE(empty.rowCount(), 0);
    QVERIFY(empty.mimeTypes().isEmpty());
    QVERIFY(!empty.mimeData({empty.rootIndex()}));
    QVERIFY(!empty.data(empty.rootIndex(), Qt::DisplayRole).isValid());
    QVERIFY(!empty.index(0, 0).isValid());
}

void TestMapItemTreeView::dragData_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QStringList>("payloads");
    // Payloads are written as hex digits. Row 6 carries 0000000d, which is 13, so the data holds a
    // value of the entry and not its row number.
    QTest::newRow("effect: sweep") << 3 << 6 << -1 << QStringList{"data/x-effect-type"} << QStringList{"0000000d"};
    QTest::newRow("effect: the first") << 3 << 0 << -1 << QStringList{"data/x-effect-type"}
                                       << QStringList{"00000000"};
    // A fixture travels in two formats at once. The payload list runs parallel to the format list:
    // four bytes for the first, twelve for the second.
    QTest::newRow("fixture: single channel")
        << 0 << 0 << 2 << QStringList{"data/x-fixture-type", "fixture/x-fixture"}
        << QStringList{"00000015", "000000000000000000000001"};
    QTest::newRow("fixture on the DMX page: Velta Tile FX")
        << 1 << 5 << 7 << QStringList{"data/x-fixture-type", "fixture/x-fixture"}
        << QStringList{"00000002", "0000000000000000000001b0"};
    QTest::newRow("group: circular") << 2 << 1 << -1 << QStringList{"data/x-group-type"} << QStringList{"00000001"};
    QTest::newRow("annotation: text box") << 4 << 0 << -1 << QStringList{"data/x-annotation-type"}
                                          << QStringList{"00000000"};
}

void TestMapItemTreeView::dragData()
{
    QFETCH(int, page);
    QFETCH(int, category);
    QFETCH(int, entry);
    QFETCH(QStringList, formats);
    QFETCH(QStringList, payloads);
    m_view->handleLayerChanged(page);
    const QModelIndex index = row(category, entry);
    // Views start a drag only from rows with this flag, so it has to agree with mimeData() giving
    // data for the same row.
    QVERIFY(model()->flags(index) & Qt::ItemIsDragEnabled);
    // By Qt's convention mimeData() returns a new object that the caller owns, hence the smart
    // pointer.
    std::unique_ptr<QMimeData> data(model()->mimeData({index}));
    QVERIFY(data);
    // The order counts as well as the names, since init() records the payload of whichever format
    // comes first.
    QCOMPARE(data->formats(), formats);
    for (int i = 0; i < formats.size(); ++i)
        QCOMPARE(data->data(formats.at(i)).toHex(), payloads.at(i).toLatin1());
}

void TestMapItemTreeView::categoriesAndEmptySpaceGiveNoDragData()
{
    m_view->handleLayerChanged(0);
    // Null, not an empty object, is the answer for nothing to drag: QAbstractItemView gives up the
    // drag when it gets a null pointer.
    QVERIFY(!model()->mimeData({row(0)}));
    QVERIFY(!model()->mimeData({QModelIndex()}));
    QVERIFY(!model()->mimeData({}));
    // A category among entries adds nothing to their records.
    std::unique_ptr<QMimeData> data(model()->mimeData({row(0), row(0, 2)}));
    // Four bytes, the same as for the entry alone; a record for the category would have made the
    // data longer.
    QCOMPARE(data->data("data/x-fixture-type").toHex(), QByteArray("00000015"));
}

void TestMapItemTreeView::doubleClickAddsAnEntry_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("effect") << 3 << 6 << -1 << "data/x-effect-type" << QByteArray("0000000d");
    QTest::newRow("group") << 2 << 0 << -1 << "data/x-group-type" << QByteArray("00000000");
    QTest::newRow("annotation") << 4 << 0 << -1 << "data/x-annotation-type" << QByteArray("00000000");
    QTest::newRow("fixture") << 0 << 0 << 1 << "data/x-fixture-type" << QByteArray("0000000e");
    QTest::newRow("fixture on the DMX page") << 1 << 0 << 0 << "data/x-fixture-type" << QByteArray("00000000");
    // The empty format marks a row whose double click must add nothing.
    QTest::newRow("fixture category") << 0 << 0 << -1 << "" << QByteArray();
}

void TestMapItemTreeView::doubleClickAddsAnEntry()
{
    QFETCH(int, page);
    QFETCH(int, category);
    QFETCH(int, entry);
    QFETCH(QString, format);
    QFETCH(QByteArray, payload);
    m_view->handleLayerChanged(page);
    // An entry has no rectangle to click until its category is open. Expanding directly also keeps
    // the single-click handling of the category out of the picture.
    if (entry >= 0)
        m_view->expand(row(category));
    const QModelIndex index = row(category, entry);
    m_view->scrollTo(index);
    doubleClick(m_view->visualRect(index).center());
    if (format.isEmpty()) {
        QCOMPARE(m_added.size(), 0);
        return;
    }
    QCOMPARE(m_added.size(), 1);
    // Asks only whether the format is among those delivered, because fixtures bring a second one
    // that the rows don't list.
    QVERIFY(m_added.at(0).formats.contains(format));
    QCOMPARE(m_added.at(0).firstPayload.toHex(), payload);
}

void TestMapItemTreeView::doubleClickOnEmptySpaceAddsNothing()
{
    m_view->handleLayerChanged(2);
    // Row 0 is made current first, so the double click below it would add a group if the view fell
    // back on the current row instead of the one under the cursor.
    click(row(0));
    QCOMPARE(m_view->currentIndex(), row(0));
    doubleClick(QPoint(40, m_view->viewport()->height() - 10));
    QCOMPARE(m_added.size(), 0);
}

void TestMapItemTreeView::pageMenus_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("action");
    QTest::newRow("fixtures") << 0 << "fixtureContextMenu" << "Add to Map";
    QTest::newRow("DMX address map") << 1 << "fixtureContextMenu" << "Add to Map";
    QTest::newRow("groups") << 2 << "groupContextMenu" << "Add to Map";
    QTest::newRow("effects") << 3 << "effectContextMenu" << "Add to Timeline";
    QTest::newRow("background") << 4 << "annotationContextMenu" << "Add to Map";
    // Empty strings mark the page that has neither menu nor model.
    QTest::newRow("configuration") << 5 << "" << "";
}

void TestMapItemTreeView::pageMenus()
{
    QFETCH(int, page);
    QFETCH(QString, menu);
    QFETCH(QString, action);
    // No page shown yet: the view carries no menu and indents by 10.
    QVERIFY(m_view->actions().isEmpty());
    QCOMPARE(m_view->indentation(), 10);
    m_view->handleLayerChanged(4 - page % 2); // another page first
    m_view->handleLayerChanged(page);
    QCOMPARE(m_view->currentPage(), page);
    QCOMPARE(m_view->indentation(), 0);
    if (menu.isEmpty()) {
        QVERIFY(!m_view->model());
        QVERIFY(m_view->actions().isEmpty());
        QVERIFY(!m_view->pageContextMenu(page));
        // Both ways of adding are tried without a model, where there is no index to work on.
        doubleClick(QPoint(40, 20));
        m_view->handleContextMenuAdd();
        QCOMPARE(m_added.size(), 0);
        return;
    }
    QCOMPARE(m_view->pageContextMenu(page)->objectName(), menu);
    // Exactly one action: changing pages has to replace the menu of the page before, not add to
    // it.
    QCOMPARE(m_view->actions().size(), 1);
    QCOMPARE(m_view->actions().at(0)->text(), action);
    // Under this policy Qt builds the popup from the widget's own actions(), which is why the
    // checks above look at that list.
    QCOMPARE(m_view->contextMenuPolicy(), Qt::ActionsContextMenu);
}

void TestMapItemTreeView::contextMenuAddsOnlyAnEntry()
{
    m_view->handleLayerChanged(0);
    // value(0) gives null for an empty list where at(0) would assert, so a missing action shows up
    // as a failed check.
    QAction* add = m_view->actions().value(0);
    QVERIFY(add);
    add->trigger(); // no current row
    QCOMPARE(m_added.size(), 0);
    m_view->setCurrentIndex(row(0));
    add->trigger(); // a category
    QCOMPARE(m_added.size(), 0);
    m_view->setCurrentIndex(row(0, 2));
    add->trigger();
    QCOMPARE(m_added.size(), 1);
    QCOMPARE(m_added.at(0).formats, QStringList({"data/x-fixture-type", "fixture/x-fixture"}));
    QCOMPARE(m_added.at(0).firstPayload.toHex(), QByteArray("00000015"));

    m_view->handleLayerChanged(3);
    m_view->setCurrentIndex(row(6));
    // The action is fetched again because each page puts its own menu on the view; the one held in
    // add came from the fixtures page.
    m_view->actions().value(0)->trigger();
    QCOMPARE(m_added.size(), 2);
    QCOMPARE(m_added.at(1).formats, QStringList{"data/x-effect-type"});

    // A right click on empty space, below the two group entries, opens the
    // menu for nothing.
    m_view->handleLayerChanged(2);
    // Gives the right click a current row to clear. Were it kept, the trigger below would add the
    // circular group.
    m_view->setCurrentIndex(row(1));
    // QTest sends just the press and release of the button and no context menu event, so no popup
    // blocks the test and the action is triggered by hand.
    QTest::mouseClick(m_view->viewport(), Qt::RightButton, Qt::NoModifier,
                      QPoint(40, m_view->viewport()->height() - 10));
    QVERIFY(!m_view->currentIndex().isValid());
    m_view->actions().value(0)->trigger();
    QCOMPARE(m_added.size(), 2);
}

void TestMapItemTreeView::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("capitals find lower case") << "RECTANGULAR" << QStringList{"Generic Fixtures"}
                                              << QStringList{"Rectangular Fixture"};
    // One word may match in several categories: the three entries come from two of them and are
    // listed in tree order.
    QTest::newRow("lower case finds mixed case")
        << "ambrel" << QStringList{"Sheen / Wash Fixtures", "Theatrical / Touring Fixtures"}
        << QStringList{"Ambrel 6", "Ambrel 12", "Ambrel ZRT"};
    QTest::newRow("mixed case with a space") << "TorVanElite 2" << QStringList{"Flood / Spot Fixtures"}
                                             << QStringList{"TorvanElite 200"};
    // With no match the categories have to vanish too, not just their entries.
    QTest::newRow("nothing matches") << "zzz" << QStringList() << QStringList();
}

void TestMapItemTreeView::filter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, entries);
    m_view->handleLayerChanged(0);
    const QModelIndex generic = categoryNamed("Generic Fixtures");
    const QModelIndex sheen = categoryNamed("Sheen / Wash Fixtures");
    // Opens one category and leaves the other closed, so the filter meets both states and must
    // preserve each.
    click(generic);
    QVERIFY(m_view->isExpanded(generic));
    QVERIFY(!m_view->isExpanded(sheen));

    m_view->handleFilterChanged(text);
    QCOMPARE(visibleCategories(), categories);
    QCOMPARE(visibleEntries(), entries);
    // Matching categories stay as open or closed as they were.
    QVERIFY(m_view->isExpanded(generic));
    QVERIFY(!m_view->isExpanded(sheen));
    // The text is kept as it was typed, capitals included, although matching ignores case.
    QCOMPARE(m_view->pageFilterText(0), text);
}

void TestMapItemTreeView::emptyFilterShowsEveryRow()
{
    m_view->handleLayerChanged(0);
    m_view->handleFilterChanged("velta");
    QCOMPARE(visibleCategories().size(), 1);
    m_view->handleFilterChanged(QString());
    QCOMPARE(visibleCategories().size(), 7);
    // All 46 count even though the categories are closed, because visibleEntries() ignores
    // expansion.
    QCOMPARE(visibleEntries().size(), 46);
}

void TestMapItemTreeView::filterBelongsToItsPage()
{
    QSignalSpy shown(m_view.get(), &MapItemTreeView::filterText);
    // Needs at least one emission before it is called; the page change ahead of each use provides
    // it.
    auto lastShown = [&shown] { return shown.last().at(0).toString(); };
    m_view->handleLayerChanged(0);
    m_view->handleFilterChanged("ambrel");

    // The DMX address map page shows the fixtures page's filter.
    m_view->handleLayerChanged(1);
    QCOMPARE(lastShown(), QString("ambrel"));
    QCOMPARE(visibleCategories().size(), 2);

    // The groups page has its own, empty until typed.
    m_view->handleLayerChanged(2);
    QCOMPARE(lastShown(), QString());
    QCOMPARE(visibleEntries(), QStringList({"Rectangular Group", "Circular Group"}));
    m_view->handleFilterChanged("CIRC");
    QCOMPARE(visibleEntries(), QStringList{"Circular Group"});

    // Typed on the DMX page, it is the fixtures page's too.
    m_view->handleLayerChanged(1);
    QCOMPARE(lastShown(), QString("ambrel"));
    m_view->handleFilterChanged("niche");
    QCOMPARE(m_view->pageFilterText(0), QString("niche"));

    // Back on a page whose rows the view forgot with its model, the filter
    // holds again without the filter box having to send it back.
    m_view->handleLayerChanged(2);
    QCOMPARE(visibleEntries(), QStringList{"Circular Group"});
    m_view->handleLayerChanged(0);
    QCOMPARE(lastShown(), QString("niche"));
    QCOMPARE(visibleCategories(), QStringList{"Niche Fixtures"});

    // The configuration page has none and keeps none.
    const int before = shown.count();
    m_view->handleLayerChanged(5);
    m_view->handleFilterChanged("x");
    QCOMPARE(shown.count(), before);
    for (int page = 0; page < 5; ++page)
        QVERIFY(m_view->pageFilterText(page) != QString("x"));
}

void TestMapItemTreeView::followsThePageTabsAndTheFilterBox()
{
    // Wired as the main window wires them.
    MapWidgetSelector selector;
    QLineEdit filterBox;
    connect(&selector, &MapWidgetSelector::currentChanged, m_view.get(), &MapItemTreeView::handleLayerChanged);
    connect(&filterBox, &QLineEdit::textChanged, m_view.get(), &MapItemTreeView::handleFilterChanged);
    // This closes a circle: filterText sets the box, whose textChanged calls handleFilterChanged()
    // again. It comes to rest because QLineEdit emits textChanged only when the text differs.
    connect(m_view.get(), &MapItemTreeView::filterText, &filterBox, &QLineEdit::setText);
    selector.show();
    filterBox.show();
    QVERIFY(QTest::qWaitForWindowExposed(&filterBox));
    // The connection reports later tab changes only, so the tab that is already active is passed
    // on by hand.
    m_view->handleLayerChanged(selector.activeTab());

    // Keys arrive one by one, so the filter runs for N, NI, NIC and so on, each time over rows the
    // previous run has hidden.
    QTest::keyClicks(&filterBox, "NICHE");
    QCOMPARE(visibleCategories(), QStringList{"Niche Fixtures"});

    MapWidgetTabBar* tabs = selector.tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(3).center());
    QCOMPARE(m_view->currentPage(), 3);
    // The page's empty filter clears the box, and that clearing comes back as a filter change. The
    // view must already be on page 3 by then, or the empty text would wipe the fixtures filter
    // that is checked further down.
    QCOMPARE(filterBox.text(), QString());
    QCOMPARE(visibleEntries().size(), 25);
    QTest::keyClicks(&filterBox, "Sweep");
    QCOMPARE(visibleEntries(), QStringList({"Sweep Effect", "Sweep Node Effect"}));

    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QCOMPARE(filterBox.text(), QString("NICHE"));
    QCOMPARE(visibleCategories(), QStringList{"Niche Fixtures"});
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(5).center());
    QVERIFY(!m_view->model());
    // Page 5 sends no text, so the box still shows what the last page put there.
    QCOMPARE(filterBox.text(), QString("NICHE"));
}

void TestMapItemTreeView::singleClickRemembersAnOpenCategory()
{
    m_view->handleLayerChanged(0);
    const QModelIndex generic = categoryNamed("Generic Fixtures");
    click(generic);
    QVERIFY(m_view->isExpanded(generic));
    // The key is the category's name with underscores for spaces, followed by _expanded.
    QCOMPARE(QSettings().value("Generic_Fixtures_expanded"), QVariant(true));
    click(categoryNamed("Sheen / Wash Fixtures"));
    // The slash stays in the key. QSettings reads it as a group separator, but the same string
    // still finds the value.
    QCOMPARE(QSettings().value("Sheen_/_Wash_Fixtures_expanded"), QVariant(true));
    // An entry has nothing to remember.
    const QStringList keys = QSettings().allKeys();
    click(row(0, 0));
    // Comparing the full key list also catches an entry stored under an unexpected name.
    QCOMPARE(QSettings().allKeys(), keys);

    // A new picker opens the category when its page is shown.
    MapItemTreeView second;
    second.handleLayerChanged(0);
    QVERIFY(second.isExpanded(second.model()->index(0, 0, second.rootIndex())));

    click(generic);
    QVERIFY(!m_view->isExpanded(generic));
    // Closing writes false instead of removing the key.
    QCOMPARE(QSettings().value("Generic_Fixtures_expanded"), QVariant(false));
}

void TestMapItemTreeView::storedExpansion_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("open");
    QTest::newRow("nothing stored") << QVariant() << false;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    // Settings files hold text, so a stored true may come back as the string "true" and has to
    // count.
    QTest::newRow("true as read from disk") << QVariant(QString("true")) << true;
    // QVariant::toBool() would call this string true, and the number 1 below as well. Both must
    // leave the category closed, so a plain toBool() is not enough to read the setting.
    QTest::newRow("not a bool") << QVariant(QString("banana")) << false;
    QTest::newRow("a number") << QVariant(1) << false;
}

void TestMapItemTreeView::storedExpansion()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, open);
    // The invalid variant means that nothing is written, which leaves the key absent as on a first
    // start.
    if (stored.isValid())
        QSettings().setValue(MapItemTreeView::expansionKey("Generic Fixtures"), stored);
    // Built after the value is stored, since the state is taken up when the page is shown, not
    // followed afterwards.
    MapItemTreeView view;
    view.handleLayerChanged(0);
    QCOMPARE(view.isExpanded(view.model()->index(0, 0, view.rootIndex())), open);
    // The second category has no key of its own and stays closed whatever was stored for the
    // first.
    QVERIFY(!view.isExpanded(view.model()->index(1, 0, view.rootIndex())));
}

void TestMapItemTreeView::delegatePaintsCategoriesAsButtons()
{
    m_view->handleLayerChanged(0);
    auto* delegate = qobject_cast<MapItemTreeViewDelegate*>(m_view->itemDelegate());
    QVERIFY(delegate);
    QStyleOptionViewItem option;
    option.initFrom(m_view.get());
    option.rect = QRect(0, 0, 220, 30);
    QStyledItemDelegate plain;
    // Entries get two pixels more in each direction than the stock delegate asks for.
    QCOMPARE(delegate->sizeHint(option, row(0, 0)), plain.sizeHint(option, row(0, 0)) + QSize(2, 2));

    auto paint = [&](const QModelIndex& index, QStyledItemDelegate& d) {
        QImage image(220, 30, QImage::Format_RGB32);
        // Magenta marks what was left unpainted: a pixel that still has this colour was not
        // covered by the delegate.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        d.paint(&painter, option, index);
        return image;
    };
    // A category covers its whole strip; its name and arrow sit in it.
    const QImage category = paint(row(0), *delegate);
    // Probes one pixel in from either end, x = 1 and x = 218 of 220, at half height. Text alone
    // would not reach both, so this shows a background over the full width.
    QVERIFY(category.pixel(1, 15) != QColor(Qt::magenta).rgb());
    QVERIFY(category.pixel(218, 15) != QColor(Qt::magenta).rgb());
    QVERIFY(category != paint(row(0), plain));
    // Entries must come out pixel for pixel as the stock delegate draws them; only categories get
    // the special look.
    QCOMPARE(paint(row(0, 0), *delegate), paint(row(0, 0), plain));
}

LP_TEST_MAIN(TestMapItemTreeView)
#include "tst_mapitemtreeview.moc"
