/*
 * Runs the page that shows DMX addresses as cells in one scene, with a tab for each output port
 * and "Not Associated" as the last tab. Fixtures handed over while the page is inactive wait in
 * m_pending and are built in one batch when it becomes active. m_fixtures maps items to fixtures
 * and m_items maps them back, so the two must change together. Drops and finished drags leave as
 * commands or signals, while address, port and selection changes come in through the handlers and
 * update the cells.
 */
#include "dmxmapwidget.h"

#include "dmxmapchannel.h"
#include "dmxmapfixture.h"
#include "dmxmapscene.h"
#include "dmxmapview.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/outputportnames.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/node.h"
#include "project/nodeprofile.h"
#include "project/nodeprofilefactory.h"
#include "selection/selectionmanager.h"
#include "shell/prompts.h"
#include "undo/command.h"
#include "undo/macrocommand.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QShortcut>
#include <QTabBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

const QColor kBorder(48, 48, 48);
const QColor kFill(240, 240, 240);
// Tab data of the "Not Associated" tab (others hold their output's index).
const int kNotAssociatedTab = -2;

} // namespace

// Creates the tab bar above the map view and puts both in nested layouts. It must run before
// anything else touches m_ui, since the pointers are set here; the widgets belong to the page
// through Qt's parent links.
void Ui_DmxMapWidget::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("DmxMapWidget"));
    page->setWindowModality(Qt::WindowModal);
    page->QWidget::resize(990, 830);
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    page->setMinimumSize(0, 20);
    page->setMaximumSize(16777215, 830);
    page->setSizeIncrement(1, 1);
    page->setMouseTracking(true);
    page->setAutoFillBackground(false);

    // The outer layout has no margins, while the inner one takes the style's left, top and right
    // margins and none at the bottom, so the map reaches the page's lower edge.
    verticalLayout_3 = new QVBoxLayout(page);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    const int m = page->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    verticalLayout->setContentsMargins(m, page->style()->pixelMetric(QStyle::PM_LayoutTopMargin),
                                       page->style()->pixelMetric(QStyle::PM_LayoutRightMargin), 0);

    portTabBar = new QTabBar(page);
    portTabBar->setObjectName(QStringLiteral("portTabBar"));
    // As wide as its tabs, no wider than the page: tabs that do not fit are
    // scrolled to with the bar's arrows, never cut off.
    portTabBar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    portTabBar->setUsesScrollButtons(true);
    portTabBar->setExpanding(false);
    portTabBar->setElideMode(Qt::ElideNone);
    portTabBar->setMinimumSize(0, 0);
    portTabBar->setMaximumSize(16777215, 60);
    portTabBar->setFocusPolicy(Qt::TabFocus);
    portTabBar->setAcceptDrops(true);
    portTabBar->setTabsClosable(false);
    verticalLayout->addWidget(portTabBar);

    mapView = new DmxMapView(page);
    mapView->setObjectName(QStringLiteral("mapView"));
    mapView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mapView->setMinimumSize(800, 700);
    mapView->setMaximumSize(16777215, 16777215);
    mapView->setSizeIncrement(100, 100);
    mapView->setBaseSize(100, 100);
    mapView->setFrameShape(QFrame::NoFrame);
    mapView->setFrameShadow(QFrame::Plain);
    mapView->setLineWidth(0);
    // With both scroll bars off, the map can only be moved by code, as the view does when a drag
    // nears an edge.
    mapView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mapView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mapView->setBackgroundBrush(QBrush(Qt::white, Qt::SolidPattern));
    mapView->setForegroundBrush(QBrush(Qt::NoBrush));
    // A scene smaller than the viewport would otherwise be centred; this keeps its first cells in
    // the top left corner.
    mapView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mapView->setRenderHints(QPainter::TextAntialiasing);
    mapView->setDragMode(QGraphicsView::RubberBandDrag);
    // Any change repaints the whole viewport, so what the view draws over the cells leaves no
    // stale pieces behind.
    mapView->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // The rubber band picks every item it touches; an item need not lie wholly inside it.
    mapView->setRubberBandSelectionMode(Qt::IntersectsItemShape);
    verticalLayout->addWidget(mapView);

    verticalLayout_3->addLayout(verticalLayout);
    retranslateUi(page);
}

void Ui_DmxMapWidget::retranslateUi(QWidget* page)
{
    page->setWindowTitle(QCoreApplication::translate("DmxMapWidget", "Address Fixtures"));
}

// The scene, the view and the connections have to exist before setPortList runs at the end,
// because that call adds ports to the scene and selects the first tab.
DmxMapWidget::DmxMapWidget(MapWidget* mapWidget, QWidget* parent) : QWidget(parent), m_mapWidget(mapWidget)
{
    m_ui.setupUi(this);
    // setupUi does not connect slots by name, so the on_portTabBar slots are wired by hand. Adding
    // connectSlotsByName as well would make each of them run twice per signal.
    connect(m_ui.portTabBar, &QTabBar::currentChanged, this, &DmxMapWidget::on_portTabBar_currentChanged);
    connect(m_ui.portTabBar, &QTabBar::tabCloseRequested, this, &DmxMapWidget::on_portTabBar_tabCloseRequested);

    m_scene = new DmxMapScene(this);
    m_ui.mapView->setScene(m_scene);
    m_ui.mapView->setDmxMapWidget(this);
    m_ui.mapView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ui.mapView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The view's drop is passed on as this page's own signal, and the page then listens to itself,
    // so outside listeners and handleFixtureDropped hear of the same drop.
    connect(m_ui.mapView, &DmxMapView::fixtureDropped, this, &DmxMapWidget::fixtureDropped);
    connect(this, &DmxMapWidget::fixtureDropped, this, &DmxMapWidget::handleFixtureDropped);
    connect(m_ui.mapView, &DmxMapView::projectFileDropped, this, &DmxMapWidget::projectFileDropped);
    connect(m_ui.mapView, &DmxMapView::mapViewResized, m_scene, &DmxMapScene::reflowAllItems);
    connect(m_ui.mapView, &DmxMapView::rightMouseButtonPressed, this, &DmxMapWidget::handleFixtureRightClick);
    connect(m_scene, &DmxMapScene::deleteChannelsRequested, this, &DmxMapWidget::removeChannelsFromScene);
    connect(this, &DmxMapWidget::aboutToAddOrDeleteMultipleFixtures, m_scene,
            &DmxMapScene::setAddingOrDeletingMultipleFixtures);
    // The map widget may be null here, and so may its fixture layer; the page then still works but
    // follows no selection.
    if (m_mapWidget && m_mapWidget->fixtureLayer()) {
        connect(m_mapWidget->fixtureLayer(), &FixtureLayer::selectionChanged, m_scene,
                &DmxMapScene::writeSelectionToController);
    }

    // Ctrl+Tab and Ctrl+Shift+Tab step through the ports, round the ends,
    // wherever the focus is while the page shows.
    auto stepPort = [this](int step) {
        QTabBar* bar = m_ui.portTabBar;
        const int n = bar->count();
        // The second addition keeps the index positive when stepping back, since % keeps the sign
        // in C++. With 3 tabs, going back from tab 0 gives -1 % 3 = -1, then -1 + 3 = 2, the last
        // tab. A bar with one tab or none is left alone, which also avoids a modulo by zero.
        if (n > 1)
            bar->setCurrentIndex(((bar->currentIndex() + step) % n + n) % n);
    };
    auto* next = new QShortcut(QKeySequence::NextChild, this);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, [stepPort] { stepPort(1); });
    auto* previous = new QShortcut(QKeySequence::PreviousChild, this);
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, this, [stepPort] { stepPort(-1); });

    m_scene->setDragWholeFixture(true);
    Controller* own = ControllerModel::Instance()->fakeController();
    // Without a controller the list is empty and the page starts with the "Not Associated" tab
    // alone.
    setPortList(own ? own->supplyPortNameList() : QStringList(), false);
    m_ui.portTabBar->setTabsClosable(false);
}

DmxMapWidget::~DmxMapWidget()
{
    // The fixture items' cells leave the scene before it goes, all at once:
    // one by one, each would be looked for among all the others.
    removeAllFixtures();
}

DmxMapView* DmxMapWidget::view() const { return m_ui.mapView; }
QTabBar* DmxMapWidget::portTabBar() const { return m_ui.portTabBar; }

DmxMapFixture* DmxMapWidget::itemForFixture(Fixture* fixture) const { return m_items.value(fixture, nullptr); }

QString DmxMapWidget::notAssociated() const { return tr("Not Associated"); }

// The flag is set first, so a fixture arriving from here on is built at once instead of queued.
// Waiting fixtures get their cells before live output is switched on.
void DmxMapWidget::setPageActive(bool active)
{
    m_pageActive = active;
    if (active)
        buildPendingFixtures();
    m_scene->setLiveOutputEnabled(active);
}

void DmxMapWidget::buildPendingFixtures()
{
    if (m_pending.isEmpty())
        return;
    // The queue is emptied before any item is built, so a fixture queued during the build goes
    // into the new list and does not disturb this loop. The QPointers turn null for fixtures
    // deleted while they waited.
    const QList<QPointer<Fixture>> pending = std::exchange(m_pending, {});
    QSet<Fixture*> shown;
    // Fixtures that already have an item are noted here, and the loop adds each one it builds, so
    // a fixture queued twice still gets a single item.
    for (Fixture* f : std::as_const(m_fixtures))
        shown.insert(f);
    const bool many = pending.size() > 1;
    if (many)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // One batch: the scene lays its cells out once at the end, not per fixture.
    m_scene->setAddingOrDeletingMultipleFixtures();
    for (const QPointer<Fixture>& f : pending) {
        if (f && !shown.contains(f)) {
            shown.insert(f);
            buildFixture(f);
        }
    }
    m_scene->reflowAllItems();
    m_scene->setCollidingBaseChannelsSelectable();
    // The selection may have changed while the fixtures had no cells, so the new items are brought
    // in line with the layer once they all exist.
    if (m_mapWidget && m_mapWidget->fixtureLayer())
        handleFixtureSelectionChanged(m_mapWidget->fixtureLayer()->selectedFixtures());
    // Override cursors form a stack, so this must run under the same condition as the call that
    // set the wait cursor; otherwise the cursor would stay or someone else's would be removed.
    if (many)
        QApplication::restoreOverrideCursor();
}

// --- ports and tabs ---

namespace {

// The output each name comes from, matched in order so that outputs without
// a supply port do not shift the names after them; -1 for none.
QList<int> outputsOf(const QStringList& names, const QStringList& outputs)
{
    // Names A, C against outputs A, B, C give 0 and 2. Each search starts after the last match, so
    // equal names take successive outputs. A name that is not found gets -1 and leaves the
    // starting point alone, so later names can still match.
    QList<int> result;
    result.reserve(names.size());
    int next = 0;
    for (const QString& name : names) {
        int output = -1;
        for (int j = next; j < outputs.size(); ++j) {
            if (outputs.at(j) == name) {
                output = j;
                next = j + 1;
                break;
            }
        }
        result.append(output);
    }
    return result;
}

// The outputs of names appended after the last tab: found from the end of
// the controller's outputs, so that a port added costs the same however many
// there are.
QList<int> appendedOutputs(const QStringList& names, const Controller* own)
{
    // Walks names and ports backwards together. With ports A, B, C, D and names C, D, the name D
    // takes 3, then C takes 2, giving 2 and 3. The names must be in the controller's order,
    // because j only moves down; a name without a match uses up the ports, and the names before it
    // keep -1.
    QList<int> result(names.size(), -1);
    const QList<ControllerPort*> ports = own ? own->portList() : QList<ControllerPort*>();
    qsizetype j = ports.size() - 1;
    for (qsizetype k = names.size() - 1; k >= 0; --k) {
        for (; j >= 0; --j) {
            // A port is known by the name of the first port of its first supply; ports lacking
            // either are passed over.
            const QList<PowerSupply*> supplies = ports.at(j)->supplyList();
            const QList<PowerSupplyPort*> supplyPorts =
                supplies.isEmpty() ? QList<PowerSupplyPort*>() : supplies.first()->portList();
            if (!supplyPorts.isEmpty() && supplyPorts.first()->portName() == names.at(k)) {
                result[k] = int(j--);
                break;
            }
        }
    }
    return result;
}

// Each tab inserted into a bar lays out every shown tab again, so a list
// of ports inserted one by one would cost the square of its length. Tabs
// come in hidden here, which the bar's layout passes over, and all show at
// once at the end: the bar lays them out a single time.
class TabBatch
{
public:
    explicit TabBatch(QTabBar* bar) : m_bar(bar) {}
    // The new tabs stay hidden until the batch goes out of scope, so its scope decides when the
    // bar is laid out.
    ~TabBatch()
    {
        // Without an insertion there is nothing to show, and tabs hidden by others are left
        // hidden.
        if (m_inserted == 0)
            return;
        for (int i = 0; i < m_bar->count(); ++i) {
            if (!m_bar->isTabVisible(i))
                m_bar->setTabVisible(i, true);
        }
    }
    TabBatch(const TabBatch&) = delete;
    TabBatch& operator=(const TabBatch&) = delete;

    // Hides the tab straight after inserting it and stores its output as tab data, which
    // outputOfTab reads back. Returns the position the bar gave the tab.
    int insert(int index, const QString& text, int output)
    {
        const int tab = m_bar->insertTab(index, text);
        m_bar->setTabVisible(tab, false);
        m_bar->setTabData(tab, output);
        ++m_inserted;
        return tab;
    }

private:
    QTabBar* m_bar;
    int m_inserted = 0;
};

} // namespace

// Brings the tabs and the scene's ports in line with the list. When ports were only added at the
// end, the new tabs are put in before "Not Associated"; in other cases syncTabs compares the whole
// list and the first tab is selected.
void DmxMapWidget::setPortList(const QStringList& portList, bool onlyAppendedNewPorts)
{
    // Each tab remembers the output its name came from, so that outputs
    // without a supply port do not shift the tabs after them. A port added
    // or taken away touches only its own tab and cells; the grids of tabs
    // not shown are built when they first show.
    QTabBar* bar = m_ui.portTabBar;
    // The bar would report each change of its current tab while the list is half done. With its
    // signals blocked, on_portTabBar_currentChanged has to be called by hand at the end.
    const QSignalBlocker blocker(bar);
    Controller* own = ControllerModel::Instance()->fakeController();
    // Added on the first call only. Later code counts on this tab being last: it inserts in front
    // of it and uses count() - 1 as the number of port tabs.
    if (bar->count() == 0) {
        const int last = bar->addTab(notAssociated());
        bar->setTabData(last, kNotAssociatedTab);
        m_scene->addPort(notAssociated());
    }
    const QString shown = m_scene->currentPort();
    const int known = bar->count() - 1; // the tabs before "Not Associated"
    // Only the last known name is compared, not the whole list. With tabs A, B and the list A, B,
    // C, known is 2, the name at 1 is B on both sides, and C alone is added. A caller that sets
    // the flag must therefore leave the earlier names unchanged.
    const bool appended = onlyAppendedNewPorts && portList.size() >= known
        && (known == 0 || bar->tabText(known - 1) == portList.at(known - 1));
    if (appended) {
        const QStringList added = portList.mid(known);
        const QList<int> outputs = appendedOutputs(added, own);
        TabBatch batch(bar);
        for (int k = 0; k < added.size(); ++k) {
            batch.insert(known + k, added.at(k), outputs.at(k));
            m_scene->addPort(added.at(k));
        }
        if (bar->currentIndex() < 0)
            bar->setCurrentIndex(0);
    } else {
        syncTabs(portList, outputsOf(portList, outputPortNames(own)));
        bar->setCurrentIndex(0);
    }
    // The shown tab stays as it was when ports were only added after it.
    if (!appended || bar->tabText(bar->currentIndex()) != shown)
        on_portTabBar_currentChanged(bar->currentIndex());
    updateTabButtons();
}

// Expects names and outputs to be of equal length, and "Not Associated" to be the last tab, which
// is never touched.
void DmxMapWidget::syncTabs(const QStringList& names, const QList<int>& outputs)
{
    // One pass over the tabs and the list: tabs whose name the list no longer
    // holds go, names the tabs lack come in at their place.
    QTabBar* bar = m_ui.portTabBar;
    const QSet<QString> wanted(names.cbegin(), names.cend());
    TabBatch batch(bar);
    int tab = 0;
    for (int k = 0; k < names.size(); ++k) {
        // Only tabs missing from the whole list go here; a tab that is wanted later stays. With
        // tabs A, B, C and names A, C, D, A is kept, B is removed, C then matches, and D is
        // inserted after it.
        while (tab < bar->count() - 1 && bar->tabText(tab) != names.at(k) && !wanted.contains(bar->tabText(tab))) {
            m_scene->deletePort(bar->tabText(tab));
            bar->removeTab(tab);
        }
        if (tab < bar->count() - 1 && bar->tabText(tab) == names.at(k)) {
            // The name is the same, but its output may have moved when ports before it came or
            // went.
            bar->setTabData(tab, outputs.at(k));
        } else {
            batch.insert(tab, names.at(k), outputs.at(k));
            m_scene->addPort(names.at(k));
        }
        ++tab;
    }
    // What is left before "Not Associated" is no longer listed, or listed twice.
    QSet<QString> kept(names.cbegin(), names.cend());
    // Now tab equals the number of names, so the surplus lies between it and the last tab. It is
    // removed from the end, which leaves the remaining indexes valid.
    while (bar->count() - 1 > tab) {
        const int last = bar->count() - 2;
        // The name is read before the tab goes. A port still in the list keeps its grid in the
        // scene, since another tab of that name shows it.
        const QString name = bar->tabText(last);
        bar->removeTab(last);
        if (!kept.contains(name))
            m_scene->deletePort(name);
    }
}

// Gives the controller's output index, kNotAssociatedTab for the last tab, or -1 when the tab has
// no data or the index is out of range.
int DmxMapWidget::outputOfTab(int index) const
{
    const QVariant data = m_ui.portTabBar->tabData(index);
    return data.isValid() ? data.toInt() : -1;
}

// Shows the tab's port in the scene, then selects the cells again from the fixture layer.
// setPortList also calls it directly while the bar's signals are blocked.
void DmxMapWidget::on_portTabBar_currentChanged(int index)
{
    if (index < 0)
        return;
    const QString text = m_ui.portTabBar->tabText(index);
    // A "+" tab asks for a new port and shows none itself, so the scene keeps its current port.
    if (text == tr("+")) {
        if (index != 0)
            ControllerModel::Instance()->addPortToFakeController();
        return;
    }
    m_scene->setCurrentPort(text);
    if (m_mapWidget && m_mapWidget->fixtureLayer())
        handleFixtureSelectionChanged(m_mapWidget->fixtureLayer()->selectedFixtures());
}

// Ignores the first tab and any tab without an output, which covers "Not Associated".
void DmxMapWidget::on_portTabBar_tabCloseRequested(int index)
{
    QTabBar* bar = m_ui.portTabBar;
    if (index < 1 || index >= bar->count() || outputOfTab(index) < 0)
        return;
    // The output is read before removeTab, because the tab's data goes with it. The scene moves to
    // the port on the left before the port it may be showing is deleted.
    const int output = outputOfTab(index);
    m_scene->setCurrentPort(bar->tabText(index - 1));
    m_scene->deletePort(bar->tabText(index));
    bar->removeTab(index);
    if (Controller* own = ControllerModel::Instance()->fakeController())
        own->deletePort(output);
    updateTabButtons();
}

void DmxMapWidget::updateTabButtons()
{
    // Ports are added and removed through the project's own controller, so
    // the tabs carry no close buttons. The page's layout fits the bar to its
    // tabs and the page, never the bar itself: sized to all its tabs it
    // would run past the page with no way to the tabs beyond.
    m_ui.portTabBar->updateGeometry();
}

QString DmxMapWidget::getCurrentPortName() const
{
    return m_ui.portTabBar->tabText(m_ui.portTabBar->currentIndex());
}

// The number counts from 1: output 2 gives "3". "Not Associated" gives one more than the number of
// ports, so 9 with 8 ports, and a tab with no known output falls back to its place in the bar.
QString DmxMapWidget::getCurrentPortNumber() const
{
    const int index = m_ui.portTabBar->currentIndex();
    const int output = outputOfTab(index);
    if (output == kNotAssociatedTab) {
        Controller* own = ControllerModel::Instance()->fakeController();
        return QString::number((own ? own->portList().size() : 0) + 1);
    }
    return QString::number(output >= 0 ? output + 1 : index + 1);
}

// Empty when the tab stands for no output, when the output no longer exists, or when it has no
// supply.
QString DmxMapWidget::getCurrentSupplyName() const
{
    const QString text = getCurrentPortName();
    if (text.contains(notAssociated()) || text.contains(tr("+")))
        return QString();
    Controller* own = ControllerModel::Instance()->fakeController();
    const int output = outputOfTab(m_ui.portTabBar->currentIndex());
    if (!own || output < 0 || output >= own->portList().size())
        return QString();
    const QList<PowerSupply*> supplies = own->portList().at(output)->supplyList();
    return supplies.isEmpty() ? QString() : supplies.first()->supplyName();
}

// --- fixtures ---

void DmxMapWidget::createFixtureAndAddToScene(Fixture* f)
{
    if (!f)
        return;
    // An inactive page only remembers the fixture; buildPendingFixtures turns it into cells when
    // the page is activated.
    if (!m_pageActive) {
        m_pending.append(f);
        return;
    }
    buildFixture(f);
}

// Creates the item with one cell per byte: 10 nodes of 3 channels at 2 bytes make 60 cells. It
// then puts the item in the scene, enters it in both maps and connects it.
void DmxMapWidget::buildFixture(Fixture* f)
{
    // A fixture of no catalogue model shows as many nodes as it has.
    const bool model = f->type() >= 0 && f->type() < FixtureFactory::ModelCount;
    const int n = model ? FixtureFactory::nodeCountForFixtureType(f->type()) : f->nodeCount();
    const int t = f->nodeType();
    const int c = NodeProfileFactory::channelsForProfile(t);
    const int b = NodeProfileFactory::bytesPerChannelForProfile(t);
    auto* item = new DmxMapFixture(this, model ? FixtureFactory::fixtureTypeName(f->type()) : QString(), 0,
                                   c * n * b, f->nodeCount() > 0 ? f->nodeAddress(0) : 0, f->portName(), t);
    item->setFixtureLayerFixture(f);

    if (f->editableNodeCount() > 0) {
        const int per = c * b;
        const QList<DmxMapChannel*>& cells = item->channelList();
        for (int e = 0; e < f->editableNodeCount(); ++e) {
            Node* node = f->editableNode(e);
            // The node's place among all nodes, not among the editable ones, decides which cells
            // are its own. With 6 cells per node, node 4 owns cells 24 to 29, which get its
            // address and the five after it.
            const int k = f->nodeIndex(node);
            for (int j = 0; j < per; ++j) {
                // Nodes beyond the model's count have no cells to show.
                const int i = k * per + j;
                if (i < 0 || i >= cells.size())
                    break;
                cells.at(i)->setChannel(node->address() + j);
            }
        }
    }
    addFixtureToScene(item);
    m_fixtures.insert(item, f);
    m_items.insert(f, item);

    // These drag connections come after the cells have their channels, so building the item cannot
    // be recorded as a drag.
    connect(item, &DmxMapFixture::channelDragged, this, &DmxMapWidget::handleChannelDragged);
    connect(f, &Fixture::portChanged, item, &DmxMapFixture::handlePortChanged);
    connect(item, &DmxMapFixture::channelDragFinished, this, &DmxMapWidget::handleChannelDragFinished);
    connect(item, &DmxMapFixture::fixtureSelected, this, &DmxMapWidget::handleFixtureSelected);
    connect(f, &Fixture::nodeTypeAboutToChange, item, &DmxMapFixture::handleNodeTypeAboutToChange);
    connect(item, &DmxMapFixture::nodeTypeChanging, this, &DmxMapWidget::handleNodeTypeChanging);
    updateTabButtons();
}

// The cells take the scene's present scale, so a fixture added after zooming matches those already
// there. The scene is marked dirty once, after the last cell.
void DmxMapWidget::addFixtureToScene(DmxMapFixture* fixture)
{
    for (DmxMapChannel* cell : fixture->channelList()) {
        cell->setBorderColor(kBorder, false);
        cell->setFillColor(kFill);
        cell->setScale(m_scene->scale());
        m_scene->addChannel(cell);
    }
    connect(fixture, &DmxMapFixture::fixtureDragged, this, &DmxMapWidget::fixtureDragged);
    connect(fixture, &DmxMapFixture::portChanged, m_scene, &DmxMapScene::fixturePortChanged);
    connect(fixture, &DmxMapFixture::portChanged, this, &DmxMapWidget::updateTabButtons);
    m_scene->setFlowDirty();
    m_scene->setChannelsDirty();
}

// Takes the item out of the scene and both maps, then deletes it. Returns false when there is no
// item, as for a fixture that is still waiting to be built.
bool DmxMapWidget::removeFixtureFromScene(DmxMapFixture* fixture)
{
    if (!fixture) {
        updateTabButtons();
        return false;
    }
    // Read now, because the item is gone by the time the answer is needed.
    const bool shown = fixture->port() == m_scene->currentPort();
    // Recorded moves hold plain cell pointers, which handleChannelDragFinished would follow after
    // the cells were deleted.
    for (DmxMapChannel* cell : fixture->channelList())
        m_channelMoves.remove(cell);
    m_scene->removeFixture(fixture);
    // Nothing else moves; the grid under a shown fixture may no longer be selectable.
    if (shown)
        m_scene->setChannelsDirty();
    m_items.remove(m_fixtures.take(fixture));
    delete fixture;
    updateTabButtons();
    return true;
}

// The fixture may be waiting, built, or neither; it is dropped from the queue first so that a
// later activation does not build it.
void DmxMapWidget::deleteFixture(Fixture* f)
{
    m_pending.removeAll(f);
    removeFixtureFromScene(itemForFixture(f));
    updateTabButtons();
}

void DmxMapWidget::removeAllFixtures()
{
    m_pending.clear();
    // The items are copied out before the maps are cleared, since the maps hold the only list of
    // them. The scene lets go of the cells before qDeleteAll destroys them.
    const QList<DmxMapFixture*> items = m_fixtures.keys();
    m_fixtures.clear();
    m_items.clear();
    m_channelMoves.clear();
    m_scene->removeAllCells(items);
    qDeleteAll(items);
}

// Deletes nothing itself: it asks for whole fixtures to be deleted, even when only some of their
// cells were chosen, and names each fixture once.
void DmxMapWidget::removeChannelsFromScene(QList<DmxMapChannel*>& channels)
{
    QList<Fixture*> fixtures;
    for (DmxMapChannel* cell : std::as_const(channels)) {
        Fixture* f = m_fixtures.value(cell->fixture(), nullptr);
        if (f && !fixtures.contains(f))
            fixtures.append(f);
    }
    emit fixtureDeletionRequest(fixtures);
    m_scene->setFlowDirty();
}

// Turns a drop into a command for the tab now shown. The command counts addresses from 1, so a
// drop on address 0 is passed on as 1. A type outside the catalogue is ignored.
void DmxMapWidget::handleFixtureDropped(quint64, int newDmxAddress, int fixtureType)
{
    if (!m_mapWidget || !m_mapWidget->fixtureLayer() || fixtureType < 0
        || fixtureType >= FixtureFactory::ModelCount)
        return;
    const QString portNumber = getCurrentPortNumber();
    const QString supply = getCurrentPortName().contains(QLatin1String("Supply Port")) ? QStringLiteral("Supply")
                                                                                       : QString();
    Command* command = m_mapWidget->fixtureLayer()->createAddFixtureCommand(
        this, fixtureType, newDmxAddress + 1, FixtureFactory::fixtureTypeName(fixtureType), -1, supply, portNumber,
        -1);
    // Only a command that did not run is deleted here.
    if (command && !command->execute())
        delete command;
}

// --- drags ---

void DmxMapWidget::handleChannelDragged(DmxMapChannel* channel, int channelNumber)
{
    if (channel)
        m_channelMoves.insert(channel, channelNumber);
}

void DmxMapWidget::handleChannelDragFinished()
{
    // Whole-fixture drags are gathered from all the items and sent as one signal after the loop,
    // so receivers may change m_fixtures. Resetting each delta keeps a further finish signal from
    // reporting the same move again.
    QMap<Fixture*, int> offsets;
    for (auto it = m_fixtures.cbegin(); it != m_fixtures.cend(); ++it) {
        DmxMapFixture* item = it.key();
        if (item->dragDelta() == 0)
            continue;
        offsets.insert(it.value(), item->dragDelta());
        item->resetDragDelta();
    }
    if (!offsets.isEmpty())
        emit fixturesDragged(offsets);

    if (m_channelMoves.isEmpty())
        return;
    // The moves are copied and cleared before any command runs, so the next drag starts empty
    // whatever the commands set off.
    const QMap<DmxMapChannel*, int> moves = m_channelMoves;
    m_channelMoves.clear();
    // All the channel moves go into one macro, so they run together as a single step.
    auto* macro = new MacroCommand(this, true);
    macro->setDescription(tr("Move Channels"));
    for (auto it = moves.cbegin(); it != moves.cend(); ++it) {
        DmxMapChannel* cell = it.key();
        const int n = it.value();
        Fixture* f = m_fixtures.value(cell->fixture(), nullptr);
        // Skips cells whose item is no longer known, cells that ended where they began, and
        // fixtures without nodes.
        if (!f || n == cell->channel() || f->nodeCount() == 0)
            continue;
        // With 3 bytes per node, cell 6 is the first of node 2 and moves it, while cell 7 gives a
        // remainder of 1 and is skipped.
        const int i = cell->index();
        Node* first = f->node(0);
        const int s = first && first->profile() ? first->profile()->nodeBytes() : 0;
        // Only a node's first channel moves the node.
        if (s <= 0 || i % s != 0)
            continue;
        Node* node = f->node(i / s);
        // Nodes that are not editable have no address of their own to set, so their cells change
        // nothing.
        const int editable = node ? f->editableNodeIndex(node) : -1;
        if (editable < 0)
            continue;
        if (Command* command = f->createSetNodeAddressCommand(this, editable, n + 1))
            macro->addCommand(command);
    }
    if (macro->commandCount() == 0 || !macro->execute())
        delete macro;
}

// Writes a node's new address into its cells. A fixture still waiting has no item and needs
// nothing, because buildFixture reads the addresses when it is built.
void DmxMapWidget::handleAddressChanged(Fixture* f, int index, int address)
{
    DmxMapFixture* item = itemForFixture(f);
    if (!item || f->nodeCount() == 0 || !f->node(0) || !f->node(0)->profile())
        return;
    const int t = f->node(0)->profile()->type();
    const int b = NodeProfileFactory::bytesPerChannelForProfile(t);
    const int c = NodeProfileFactory::channelsForProfile(t);
    Node* node = f->node(index);
    // Dependents are taken to follow the node directly. With 3 cells per node, node 2 and one
    // dependent start at cell 6 and cover 6 cells, so the call below gets 6 as start and 5 as the
    // last offset.
    const int d = node ? int(f->dependentNodes(*node).size()) : 0;
    // The node's cells and those of its dependents, never past the last cell.
    const int start = index * b * c;
    const int count = std::min(c * b * (1 + d), item->channelCount() - start);
    if (start < 0 || count <= 0)
        return;
    item->setDmxAddress(start, address, count - 1, true);
    m_scene->setChannelsDirty();
}

// Sets every item, not just the chosen ones, so fixtures no longer in the list lose their
// selection. The set keeps each lookup cheap with many fixtures.
void DmxMapWidget::handleFixtureSelectionChanged(QList<Fixture*> fixtures)
{
    const QSet<Fixture*> chosen(fixtures.cbegin(), fixtures.cend());
    for (auto it = m_fixtures.cbegin(); it != m_fixtures.cend(); ++it)
        it.key()->selectAllChannels(chosen.contains(it.value()), false);
}

// Keeps the selection within one port: selecting a fixture clears the active fixtures on the other
// ports. Deselecting changes nothing.
void DmxMapWidget::handleFixtureSelected(DmxMapFixture* fixture, bool selected)
{
    if (!selected || !fixture)
        return;
    for (auto it = m_fixtures.cbegin(); it != m_fixtures.cend(); ++it) {
        Fixture* f = it.value();
        if (f && f->active() && it.key()->port() != fixture->port())
            it.key()->selectAllChannels(false, true);
    }
}

// The recorded moves belong to cells laid out for the node type being left, so they must not reach
// handleChannelDragFinished.
void DmxMapWidget::handleNodeTypeChanging() { m_channelMoves.clear(); }

void DmxMapWidget::wholeFixtureSelection(bool enabled) { m_scene->setDragWholeFixture(enabled); }

void DmxMapWidget::activate()
{
    m_channelMoves.clear();
    m_scene->update();
    updateTabButtons();
}

// --- page size, menu and keys ---

void DmxMapWidget::resize()
{
    const int w = m_mapWidget ? m_mapWidget->visibleRegion().boundingRect().width() : width();
    const int pageWidth = std::max(w, 750);
    const double cell = 50 * m_scene->scale();
    // At least one cell per row, since a cell wider than the page would give 0 and the division
    // below would fail.
    const int perRow = std::max(1, int(pageWidth / cell));
    const int rows = DmxMapScene::DMX_BUFFER_SIZE / perRow;
    int height = int(rows * cell);
    if (DmxMapScene::DMX_BUFFER_SIZE % perRow != 0)
        height = int(cell + height);
    height += m_ui.portTabBar->height() + 150;
    // Equal minimum and maximum sizes pin the page, replacing the limits from setupUi.
    setMinimumSize(pageWidth, height);
    setMaximumSize(pageWidth, height);
    if (m_mapWidget)
        m_mapWidget->resizeAddressLayer(pageWidth);
    move(0, 0);
}

bool DmxMapWidget::currentCusorIsZoomIn() const { return m_mapWidget && m_mapWidget->currentCursorIsZoomIn(); }
bool DmxMapWidget::currentCusorIsZoomOut() const { return m_mapWidget && m_mapWidget->currentCursorIsZoomOut(); }

// Turns "150%" into a scale of 1.5. Text that is no number, zero or negative leaves the scale as
// it was.
void DmxMapWidget::on_zoomComboBox_currentIndexChanged(const QString& text)
{
    QString number = text;
    number.remove(QLatin1Char('%'));
    bool ok = false;
    const double percent = number.toDouble(&ok);
    if (!ok || percent <= 0)
        return;
    m_scene->setScale(percent / 100.0);
    // Focus goes back to the map so that the next key press reaches it and not the zoom box.
    m_ui.mapView->setFocus();
}

void DmxMapWidget::handleFixtureRightClick()
{
    SelectionManager* manager = SelectionManager::Instance();
    // The menu lives on the stack, so execMenu has to be done with it before it returns.
    QMenu menu(this);
    menu.addAction(manager->createCutAction(this));
    menu.addAction(manager->createCopyAction(this));
    menu.addAction(manager->createPasteAction(this));
    menu.addSeparator();
    menu.addAction(manager->createDeleteAction(this));
    menu.addSeparator();
    menu.addAction(manager->createSelectAllAction(this));
    Prompts::instance()->execMenu(&menu, QCursor::pos());
}

// Returning without the base call leaves the event accepted, so Ctrl with a zoom key stops here
// and does not reach the parent widget. Escape is also used up, and ends the page like closing it
// does.
void DmxMapWidget::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool zoomKey = key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_0 || key == Qt::Key_Equal
        || key == Qt::Key_Underscore;
    if (zoomKey && (event->modifiers() & Qt::ControlModifier))
        return;
    if (key == Qt::Key_Escape) {
        emit dmxMapFinished();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The page never closes itself; it refuses the event and signals that the user is done, leaving
// the receiver to put it away.
void DmxMapWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit dmxMapFinished();
}
