/*
 * Builds the actions in three groups, adds them to the bar in that order and forwards file and
 * tool clicks as signals. A change of the map's active layer first disables everything, then
 * enables and shows what the new layer needs. The display toggles take another path: a click
 * writes the value to Preferences, and prefsChanged brings the stored value back to the button.
 * The two labels are filled only while enabled, so their enabled state decides whether position
 * and zoom are updated.
 */
#include "mapwidgettoolbar.h"

#include "map/mapwidget.h"
#include "project/svgloader.h"
#include "shell/preferences.h"

#include <QActionGroup>
#include <QLabel>

// These pointers own nothing: the bar is the parent of the groups, a group is the parent of the
// actions makeAction creates, and the label actions belong to the bar through addWidget.
struct MapWidgetToolBar::Impl
{
    QActionGroup* fileGroup = nullptr;
    QActionGroup* toolGroup = nullptr;
    QActionGroup* displayGroup = nullptr;

    QAction* newProject = nullptr;
    QAction* saveProject = nullptr;
    QAction* openProject = nullptr;
    QAction* pointer = nullptr;
    QAction* zoomIn = nullptr;
    QAction* zoomOut = nullptr;
    QAction* zoomToFit = nullptr;
    QAction* dragLayer = nullptr;
    QAction* changeNodeOrder = nullptr;
    QAction* excludeNodes = nullptr;
    QAction* cloneFixtures = nullptr;
    QAction* showProfiles = nullptr;
    QAction* showAddresses = nullptr;
    QAction* snapToGrid = nullptr;
    QAction* selectNodeGroup = nullptr;
    QAction* positionAction = nullptr;
    QAction* zoomAction = nullptr;
};

namespace {

QIcon svgIcon(const char* path)
{
    return QIcon(SvgLoader::pixmap(QString::fromLatin1(path), 22));
}

QIcon plainIcon(const char* path)
{
    return QIcon(QPixmap(QString::fromLatin1(path)));
}

// Creating the action through the group makes the group its parent, so it is deleted with the
// group and the destructor can pass over it. A null shortcut leaves the action without a key.
QAction* makeAction(QActionGroup* group, const QIcon& icon, const QString& text, const char* shortcut = nullptr,
                    bool checkable = false)
{
    auto* action = group->addAction(icon, text);
    action->setToolTip(text);
    if (shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    action->setCheckable(checkable);
    return action;
}

// Adding an existing action to a group does not hand over ownership. The null parent is the mark
// by which the destructor finds the separators it has to delete.
QAction* groupSeparator(QActionGroup* group)
{
    auto* separator = new QAction(nullptr);
    separator->setSeparator(true);
    group->addAction(separator);
    return separator;
}

QLabel* makeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedWidth(45);
    return label;
}

} // namespace

MapWidgetToolBar::MapWidgetToolBar(QWidget* parent, const char* title, MapWidget* map)
    : QToolBar(QString::fromUtf8(title), parent), d(std::make_unique<Impl>()), m_mapWidget(map)
{
    d->fileGroup = new QActionGroup(this);
    d->fileGroup->setExclusive(false);
    d->toolGroup = new QActionGroup(this);
    // At most one checkable tool is on at a time. Zoom To Fit shares the group but is not
    // checkable, so triggering it leaves the current tool on.
    d->toolGroup->setExclusive(true);
    d->displayGroup = new QActionGroup(this);
    d->displayGroup->setExclusive(false);

    connect(m_mapWidget, &MapWidget::activeLayerChanged, this, &MapWidgetToolBar::on_activeLayerChanged);

    d->newProject = makeAction(d->fileGroup, svgIcon(":/buttons/blankPage.svg"), tr("New Project"));
    connect(d->newProject, &QAction::triggered, this, &MapWidgetToolBar::newProject);
    d->saveProject = makeAction(d->fileGroup, svgIcon(":/buttons/floppyDisk.svg"), tr("Save Project"));
    connect(d->saveProject, &QAction::triggered, this, &MapWidgetToolBar::saveProject);
    d->openProject = makeAction(d->fileGroup, svgIcon(":/buttons/fileFolder.svg"), tr("Open Project"));
    connect(d->openProject, &QAction::triggered, this, &MapWidgetToolBar::openProject);
    groupSeparator(d->fileGroup);

    d->pointer = makeAction(d->toolGroup, svgIcon(":/buttons/pointerModeGroup.svg"), tr("Pointer"), "p", true);
    // Checked before toggled is connected, so building the bar emits no pointerToggled.
    d->pointer->setChecked(true);
    connect(d->pointer, &QAction::toggled, this, &MapWidgetToolBar::pointerToggled);
    d->zoomIn = makeAction(d->toolGroup, svgIcon(":/buttons/zoomIn.svg"), tr("Zoom In"), "+", true);
    connect(d->zoomIn, &QAction::toggled, this, &MapWidgetToolBar::zoomInToggled);
    d->zoomOut = makeAction(d->toolGroup, svgIcon(":/buttons/zoomOut.svg"), tr("Zoom Out"), "-", true);
    connect(d->zoomOut, &QAction::toggled, this, &MapWidgetToolBar::zoomOutToggled);
    d->zoomToFit = makeAction(d->toolGroup, svgIcon(":/buttons/zoomToFit.svg"), tr("Zoom To Fit"), "F5");
    connect(d->zoomToFit, &QAction::triggered, this, &MapWidgetToolBar::zoomToFitTriggered);
    d->dragLayer = makeAction(d->toolGroup, svgIcon(":/buttons/dragLayer.svg"), tr("Drag Layer"), "h", true);
    connect(d->dragLayer, &QAction::toggled, this, &MapWidgetToolBar::dragLayerToggled);
    d->changeNodeOrder =
        makeAction(d->toolGroup, svgIcon(":/buttons/changeNoderOrder.svg"), tr("Change Node Order"), "o", true);
    connect(d->changeNodeOrder, &QAction::toggled, this, &MapWidgetToolBar::changeNodeOrderToggled);
    d->excludeNodes = makeAction(d->toolGroup, svgIcon(":/buttons/pointerModeExcludeNodes.svg"),
                                 tr("Exclude Nodes from Group"), "x", true);
    connect(d->excludeNodes, &QAction::toggled, this, &MapWidgetToolBar::excludeNodesToggled);
    d->cloneFixtures =
        makeAction(d->toolGroup, svgIcon(":/buttons/cloneFixtures.svg"), tr("Clone Fixtures"), nullptr, true);
    connect(d->cloneFixtures, &QAction::toggled, this, &MapWidgetToolBar::cloneFixturesToggled);
    groupSeparator(d->toolGroup);

    Preferences* prefs = Preferences::Instance();
    d->showProfiles =
        makeAction(d->displayGroup, plainIcon(":/buttons/rgb.png"), tr("Show fixture profiles"), nullptr, true);
    // Button and preference form a circle: toggled stores the value, prefsChanged calls the update
    // slot. It ends there because setChecked emits toggled only when the state really changes. The
    // address and snap buttons work the same way.
    connect(d->showProfiles, &QAction::toggled, this, &MapWidgetToolBar::on_ProfileBtnToggled);
    connect(prefs, &Preferences::prefsChanged, this, &MapWidgetToolBar::updateProfileBtn);
    d->showAddresses =
        makeAction(d->displayGroup, plainIcon(":/buttons/dmx.png"), tr("Show fixture addresses"), nullptr, true);
    connect(d->showAddresses, &QAction::toggled, this, &MapWidgetToolBar::on_FixtureAddressBtnToggled);
    connect(prefs, &Preferences::prefsChanged, this, &MapWidgetToolBar::updateFixtureAddressBtn);
    // Kept as a member because it is shown and hidden together with the snap button.
    m_snapSeparator = groupSeparator(d->displayGroup);
    d->snapToGrid = makeAction(d->displayGroup, plainIcon(":/buttons/snapToGrid.svg"), tr("Snap fixtures to grid"),
                               nullptr, true);
    connect(d->snapToGrid, &QAction::toggled, this, &MapWidgetToolBar::on_SnapToGridBtnToggled);
    connect(prefs, &Preferences::prefsChanged, this, &MapWidgetToolBar::updateSnapToGridBtn);
    d->selectNodeGroup = makeAction(d->displayGroup, plainIcon(":/buttons/selectNodeGroup.png"),
                                    tr("Select Node Group"), nullptr, true);
    connect(d->selectNodeGroup, &QAction::toggled, this, &MapWidgetToolBar::nodeSelectionToggled);
    d->selectNodeGroup->setVisible(false);

    // The order of these calls, and of creation within a group, is the order on the bar.
    // actionNamed and the layer switch walk the same list.
    addActions(d->fileGroup->actions());
    addActions(d->toolGroup->actions());
    addActions(d->displayGroup->actions());

    // Pushes the labels to the right end.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    addWidget(spacer);
    m_positionLabel = makeLabel(this);
    // A widget on a tool bar is controlled through the action addWidget returns, so this one and
    // the zoom action are kept to switch the labels.
    d->positionAction = addWidget(m_positionLabel);
    m_zoomLabel = makeLabel(this);
    d->zoomAction = addWidget(m_zoomLabel);

    // Runs while the zoom label is still enabled; after the loop below it would write nothing. The
    // text stays until the first layer change clears it.
    updateZoom();

    // Until the map announces its first page only the display toggles work.
    for (QAction* action : actions())
        action->setEnabled(false);
    // The toggled signals are already connected here, so a preference that is on is written back
    // once with the value just read.
    updateProfileBtn();
    updateFixtureAddressBtn();
    updateSnapToGridBtn();
    d->showProfiles->setEnabled(true);
    d->showAddresses->setEnabled(true);
    d->snapToGrid->setEnabled(true);
}

MapWidgetToolBar::~MapWidgetToolBar()
{
    // The separators have no parent of their own.
    for (QActionGroup* group : {d->fileGroup, d->toolGroup, d->displayGroup}) {
        // actions() returns a copy of the list, so deleting a separator, which takes it out of its
        // group, does not disturb the loop. The groups are children of the bar and still exist
        // here; they go later, in the base destructor.
        for (QAction* action : group->actions()) {
            if (!action->parent())
                delete action;
        }
    }
}

// Compares with the text as shown, which tr() may have translated, so callers need the translated
// string. With equal texts the first on the bar wins.
QAction* MapWidgetToolBar::actionNamed(const QString& text) const
{
    for (QAction* action : actions()) {
        if (!action->isSeparator() && action->text() == text)
            return action;
    }
    return nullptr;
}

void MapWidgetToolBar::setPointerWidgetChecked(bool value)
{
    d->pointer->setChecked(value);
}

// Starts from nothing enabled so that a case lists only what its layer has. A type without a case
// keeps just the three project actions. pointerToggled is emitted only if Pointer was not already
// on.
void MapWidgetToolBar::on_activeLayerChanged(LayerType type)
{
    Q_ASSERT_X(actions().count() > 6, "MapWidgetToolBar::on_activeLayerChanged", "actions().count() > 6");
    for (QAction* action : actions())
        action->setEnabled(false);
    d->newProject->setEnabled(true);
    d->saveProject->setEnabled(true);
    d->openProject->setEnabled(true);
    // Only visibility and enabling change; the toggles keep their checked state while hidden.
    for (QAction* action : {m_snapSeparator, d->showProfiles, d->showAddresses, d->snapToGrid, d->selectNodeGroup})
        action->setVisible(false);
    // The label actions carry their enabled state to the labels.
    d->positionAction->setEnabled(false);
    m_positionLabel->clear();
    d->zoomAction->setEnabled(false);
    m_zoomLabel->clear();

    auto enable = [](std::initializer_list<QAction*> list) {
        for (QAction* action : list)
            action->setEnabled(true);
    };
    auto show = [](std::initializer_list<QAction*> list) {
        for (QAction* action : list)
            action->setVisible(true);
    };
    switch (type) {
    case FixtureLayerType:
        enable({d->pointer, d->zoomIn, d->zoomOut, d->zoomToFit, d->dragLayer, d->changeNodeOrder, d->cloneFixtures,
                d->showProfiles, d->showAddresses, d->snapToGrid, d->positionAction, d->zoomAction});
        show({d->showProfiles, d->showAddresses, m_snapSeparator, d->snapToGrid});
        break;
    // The position and zoom actions are missing from this list, so both labels stay blank on this
    // layer even when handlePositionChanged is called.
    case AddressLayerType:
        enable({d->pointer, d->zoomIn, d->zoomOut, d->selectNodeGroup});
        show({d->selectNodeGroup});
        break;
    case EffectLayerType:
        enable({d->pointer, d->zoomIn, d->zoomOut, d->zoomToFit, d->dragLayer, d->positionAction, d->zoomAction});
        break;
    case GroupLayerType:
        enable({d->pointer, d->zoomIn, d->zoomOut, d->zoomToFit, d->dragLayer, d->changeNodeOrder, d->excludeNodes,
                d->positionAction, d->zoomAction});
        break;
    case BackgroundLayerType:
        enable({d->pointer, d->zoomIn, d->zoomOut, d->zoomToFit, d->positionAction, d->zoomAction});
        break;
    default:
        break;
    }

    // The exclusive group turns the tool that was on off first.
    d->pointer->setChecked(true);
    // Comes after the switch because it depends on the zoom label's new enabled state. The
    // position label stays empty until the next position arrives.
    updateZoom();
}

void MapWidgetToolBar::on_ProfileBtnToggled(bool checked)
{
    Preferences::Instance()->setAlwaysShowFixtureProfile(checked);
}

void MapWidgetToolBar::on_FixtureAddressBtnToggled(bool checked)
{
    Preferences::Instance()->setAlwaysShowFixtureAddresses(checked);
}

void MapWidgetToolBar::on_SnapToGridBtnToggled(bool checked)
{
    Preferences::Instance()->setSnapToGrid(checked);
}

// Reads the stored value itself, so it serves both the constructor and prefsChanged.
void MapWidgetToolBar::updateProfileBtn()
{
    d->showProfiles->setChecked(Preferences::Instance()->alwaysShowFixtureProfile());
}

void MapWidgetToolBar::updateFixtureAddressBtn()
{
    d->showAddresses->setChecked(Preferences::Instance()->alwaysShowFixtureAddresses());
}

void MapWidgetToolBar::updateSnapToGridBtn()
{
    d->snapToGrid->setChecked(Preferences::Instance()->snapToGrid());
}

// Position 12, 7 becomes two lines, x:12 and y:7. The zoom is refreshed too, whatever the state of
// the position label.
void MapWidgetToolBar::handlePositionChanged(int x, int y)
{
    if (m_positionLabel->isEnabled())
        m_positionLabel->setText(QStringLiteral("x:%1\ny:%2").arg(x).arg(y));
    updateZoom();
}

void MapWidgetToolBar::handleZoomChanged()
{
    updateZoom();
}

// The scaled value is cut to a whole number, so 66.7 shows as z:66%. The last percent sign has no
// digit after it, so arg() leaves it alone.
void MapWidgetToolBar::updateZoom()
{
    if (m_zoomLabel->isEnabled())
        m_zoomLabel->setText(QStringLiteral("z:%1%").arg(static_cast<int>(m_mapWidget->scale(100.0))));
}
