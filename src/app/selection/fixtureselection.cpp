/*
 * Holds the selected fixtures and shows them as the rows of a property model, and carries out the
 * clipboard actions on them. The rows read the shared fixture list, so a change to the list has to
 * be announced to the model around the moment it happens, merged values have to be dropped, and
 * the cells refreshed last. An edit travels the other way: setData() has createCommand() build a
 * macro, the fixtures change, and their signals come back to the handlers here, which refresh the
 * cells. Single additions and removals announce the node rows that come or go, while a batch wraps
 * its changes in one model reset and tidies the list at its end.
 */
#include "fixtureselection.h"

#include "clipboarddocument.h"
#include "propertyitem.h"
#include "propertyitemdelegate.h"
#include "propertytable.h"
#include "selectionmanager.h"
#include "widgetfactory.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "shell/preferences.h"
#include "undo/macrocommand.h"
#include "undo/movefixturescommand.h"
#include "undo/pastefixturescommand.h"
#include "zqcolor/curvefactory.h"
#include "zqcolor/iomodefactory.h"

#include <QApplication>
#include <QMimeData>
#include <QSet>
#include <QWidget>

#include <algorithm>

// handleCopy() writes this format, and handlePaste() and pasteSupports() look for it; the three
// have to agree or copied fixtures are not offered for pasting.
static const QString COPIED_FIXTURES_MIME = QStringLiteral("data/x-copied-fixtures-type");
static const QString COPIED_FIXTURES_ROOT = QStringLiteral("CopiedFixtures");

namespace {

// Takes the keyboard focus from whatever holds it, so that an open cell
// editor commits before the rows it edits change.
void clearFocusWidget()
{
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
}

// The entry for no port comes first, so the project's ports start at index 1: with ports A and B
// the list is "Not Associated", A, B, and B has index 2. handleControllerChanged() counts on that
// first entry when it strips it.
QStringList projectPortChoices()
{
    QStringList items{QCoreApplication::translate("FixtureSelection", "Not Associated")};
    for (const PowerSupplyPort* port : Fixture::projectSupplyPorts())
        items.append(port->portName());
    return items;
}

// The IO modes a fixture's colour profile offers, in the profile's order.
QList<ColorUtils::IOModeID> ioModesOf(const Fixture& f)
{
    return ColorUtils::ioModesForHuelockProfileID(f.huelockProfileID());
}

// The answer depends on the fixture's current IO mode as well as on the fixture, so a list taken
// earlier is out of date once the IO mode changes.
QList<ColorUtils::HueLockMode> hueLockModesOf(const Fixture& f)
{
    return IOModeFactory::instance()->availableHueLockEnabled(static_cast<ColorUtils::IOModeID>(f.ioMode()));
}

} // namespace

// Holds the rows together with what they point to: the editor factories, the choice lists and the
// values behind the choices. The rows keep plain pointers into this object, so it has to outlive
// them.
struct FixtureSelection::Impl
{
    // The port, curve and bit depth lists are complete from the start. The IO mode and Huelock
    // lists stay empty, and the profile list is the one for type 0, until
    // rebuildProfileComboBoxes() takes them from a fixture.
    explicit Impl(FixtureSelection* owner)
        : delegate(owner, owner),
          portChoices(projectPortChoices()),
          curveChoices(FixtureSelection::curveChoices()),
          bitsChoices({QStringLiteral("8"), QStringLiteral("16")}),
          ioModeChoices(QStringList()),
          hueLockChoices(QStringList()),
          profileChoices(FixtureFactory::availableHuelockProfileIDs(0))
    {
    }

    // Members are destroyed in reverse order, so this one would go after the factories its rows
    // use, and after the fixture list too, since that is declared behind d in the class. The
    // destructor therefore resets it by hand first.
    std::unique_ptr<PropertyItem<Fixture>> root;
    PropertyItemDelegate delegate;
    ScreenPosWidgetFactory positionFactory;
    PositiveIntegerWidgetFactory sizeFactory;
    AngleValueWidgetFactory angleFactory;
    ComboBoxWidgetFactory portChoices;
    ComboBoxWidgetFactory curveChoices;
    ComboBoxWidgetFactory bitsChoices;
    ComboBoxWidgetFactory ioModeChoices;
    ComboBoxWidgetFactory hueLockChoices;
    ProfileWidgetFactory profileChoices;
    // The values behind the IO mode and Huelock choices: a choice is applied
    // by what it names, since another selected fixture may list it elsewhere.
    QList<ColorUtils::IOModeID> ioModes;
    // Entry i here and in ioModes is the value behind entry i of the matching choice list. Set
    // values and texts together, or a choice applies a mode other than the one shown.
    QList<ColorUtils::HueLockMode> hueLockModes;
    // The position, angle and size rows.
    QSet<const PropertyItemBase*> movingRows;
};

// Entry n names curve type n, so the order carries meaning; both curve rows share the one list.
QStringList FixtureSelection::curveChoices()
{
    return {CurveFactory::nameForCurveType(0), CurveFactory::nameForCurveType(1), CurveFactory::nameForCurveType(2)};
}

FixtureSelection::FixtureSelection(QObject* parent, FixtureLayer& layer)
    : PropertyModel(parent), d(std::make_unique<Impl>(this)), m_layer(layer)
{
    connect(ControllerModel::Instance(), &ControllerModel::fakeControllerChanged, this,
            &FixtureSelection::handleControllerChanged);
    // Whether the uid rows exist depends on a preference, so a change of preferences makes the
    // rows afresh instead of refreshing their values.
    connect(Preferences::Instance(), &Preferences::prefsChanged, this, &FixtureSelection::rebuildPropertyList);
    connect(this, &FixtureSelection::portListChanged, &m_layer, &FixtureLayer::portListChanged);
    rebuildPropertyList();
}

FixtureSelection::~FixtureSelection()
{
    SelectionManager* manager = SelectionManager::Instance();
    // Keeps the manager from holding a pointer to a destroyed selection. If another selection has
    // taken over by now, it is left in place.
    if (manager->selection() == static_cast<IClipboardSelection*>(this))
        manager->setSelection(nullptr);
    // The rows refer to the fixture list.
    d->root.reset();
}

PropertyItemBase* FixtureSelection::rootItem() const { return d->root.get(); }

QAbstractItemDelegate* FixtureSelection::itemDelegate() const { return &d->delegate; }

// ---------------------------------------------------------------- rows

void FixtureSelection::rebuildPropertyList()
{
    // The old rows are deleted and the new ones made inside one model reset, so that views drop
    // their indexes before the items behind them are gone.
    beginResetModel();
    d->root.reset();
    // The new rows read the list directly, so fixtures that a batch has already removed must leave
    // it first.
    compact();
    d->root = std::make_unique<PropertyItem<Fixture>>(QStringLiteral("Root"), nullptr, m_fixtures, QString(),
                                                      QVariant(), QVariant());
    PropertyItem<Fixture>* root = d->root.get();
    // Thousands of selected fixtures: every change of theirs comes through
    // the refresh, which drops the merged values.
    root->setKeepsMerged(true);
    const bool debug = Preferences::Instance()->showDebugProperties();
    using DoubleRow = StaticPropertyItem<Fixture, double>;
    using IntRow = StaticPropertyItem<Fixture, int>;
    using TextRow = StaticPropertyItem<Fixture, QString>;
    // Stands for "no limit" in the minimum and maximum of a row.
    const QVariant none;
    auto add = [root](PropertyItem<Fixture>* row, IWidgetFactory* editor = nullptr,
                      ITranslater* translater = nullptr) {
        row->setEditorFactory(editor);
        row->setTranslater(translater);
        root->appendChild(row);
    };

    if (debug)
        add(new TextRow(tr("Uid"), root, m_fixtures, QString(), none, none, &Fixture::uid));
    // The rows that move nodes, whose edits the groups follow.
    d->movingRows.clear();
    // createCommand() recognises these rows by their address. That is why the set is emptied at
    // each rebuild: the address of a deleted row may be given to a new row that moves nothing.
    auto addMoving = [&](PropertyItem<Fixture>* row, IWidgetFactory* editor, ITranslater* translater = nullptr) {
        d->movingRows.insert(row);
        add(row, editor, translater);
    };
    addMoving(new DoubleRow(tr("X"), root, m_fixtures, tr("The fixture's horizontal position"), none, none,
                            &Fixture::x, &Fixture::createSetFixtureXCommand),
              &d->positionFactory, &d->positionFactory);
    addMoving(new DoubleRow(tr("Y"), root, m_fixtures, tr("The fixture's vertical position"), none, none,
                            &Fixture::y, &Fixture::createSetFixtureYCommand),
              &d->positionFactory, &d->positionFactory);
    addMoving(new DoubleRow(tr("Angle (deg)"), root, m_fixtures, tr("Angle to rotate the fixture (degrees)"), none,
                            none, &Fixture::rotation, &Fixture::createSetFixtureRotationCommand),
              &d->angleFactory);
    add(new TextRow(tr("Name"), root, m_fixtures, QString(), none, none, &Fixture::name,
                    &Fixture::createSetFixtureNameCommand));
    addMoving(new DoubleRow(tr("Width"), root, m_fixtures, tr("The display width of the fixture"), kMinSize,
                            kMaxSize, &Fixture::width, &Fixture::createSetFixtureWidthCommand),
              &d->sizeFactory);
    addMoving(new DoubleRow(tr("Height"), root, m_fixtures, tr("The display height of the fixture"), kMinSize,
                            kMaxSize, &Fixture::height, &Fixture::createSetFixtureHeightCommand),
              &d->sizeFactory);
    if (debug)
        add(new TextRow(tr("Port Uid"), root, m_fixtures, QString(), none, none, &Fixture::portUid));
    add(new IntRow(tr("Port"), root, m_fixtures, tr("DMX universe associated with this fixture"), none, none,
                   &Fixture::portNameIndex, &Fixture::createSetFixturePortAssociationCommand),
        &d->portChoices, &d->portChoices);
    add(new IntRow(tr("Huelock Profile"), root, m_fixtures, tr("Huelock profile for this fixture"), none, none,
                   &Fixture::huelockProfileIDInt, &Fixture::createSetHuelockProfileIDCommand),
        &d->profileChoices, &d->profileChoices);

    // The Huelock and IO mode rows show and apply the mode each choice names.
    Impl* impl = d.get();
    // The value of this row is a place in hueLockModes, not the mode itself: -1 when the fixture's
    // mode is not in that list. The setter turns the place back into a mode and looks that mode up
    // among the fixture's own.
    add(new IntRow(
            tr("Huelock"), root, m_fixtures, QString(), none, none,
            [impl](const Fixture& f) {
                return int(impl->hueLockModes.indexOf(static_cast<ColorUtils::HueLockMode>(f.huelockEnabled())));
            },
            [impl](Fixture& f, QObject* parent, const int& choice) -> Command* {
                // A choice of -1, or one past the end of a list that has since become shorter, has
                // no mode behind it and gives no command.
                if (choice < 0 || choice >= impl->hueLockModes.size())
                    return nullptr;
                const int own = hueLockModesOf(f).indexOf(impl->hueLockModes.at(choice));
                return own < 0 ? nullptr : f.createSetFixtureHueLockEnabledCommand(parent, own);
            }),
        &d->hueLockChoices, &d->hueLockChoices);
    add(new IntRow(tr("Bits Per Channel"), root, m_fixtures, tr("8-bit or 16-bit color mode"), none, none,
                   &Fixture::bitsPerChannelIndex, &Fixture::createSetFixtureBPCCommand),
        &d->bitsChoices, &d->bitsChoices);
    add(new IntRow(
            tr("I/O Mode"), root, m_fixtures, tr("What color I/O mode this fixture will use"), none, none,
            [impl](const Fixture& f) {
                return int(impl->ioModes.indexOf(static_cast<ColorUtils::IOModeID>(f.ioMode())));
            },
            [impl](Fixture& f, QObject* parent, const int& choice) -> Command* {
                if (choice < 0 || choice >= impl->ioModes.size())
                    return nullptr;
                // Translates the shown place into this fixture's own place. If the row lists modes
                // P, Q, R and this fixture offers R, P, then choice 2 means R and is applied here
                // as 0; choice 1 means Q, which the fixture lacks, so it gets no command.
                const int own = ioModesOf(f).indexOf(impl->ioModes.at(choice));
                return own < 0 ? nullptr : f.createSetFixtureIOModeIDCommand(parent, own);
            }),
        &d->ioModeChoices, &d->ioModeChoices);
    add(new IntRow(tr("DMX Curve"), root, m_fixtures, tr("Set the software dimming curve"), none, none,
                   &Fixture::curveType, &Fixture::createSetFixtureCurveTypeCommand),
        &d->curveChoices, &d->curveChoices);
    add(new IntRow(tr("Fixture Curve"), root, m_fixtures, tr("Set the fixture dimming curve type"), none, none,
                   &Fixture::onBoardCurveType, &Fixture::createSetFixtureOnBoardCurveTypeCommand),
        &d->curveChoices, &d->curveChoices);
    // One item that yields a row for each node number, limited to the 512 channels of a DMX
    // universe. It has to stay last: addFixture() and removeFixture() announce node rows as the
    // tail of the table.
    add(new DynamicPropertyItem<Fixture, int>(
            tr("Node %1 DMX"), root, m_fixtures, tr("This fixture's starting DMX"), 1, 512,
            [](const Fixture& f, int node) { return f.editableNodeFixtureAddress(node); },
            [](const Fixture& f) { return f.editableNodeCount(); },
            [](Fixture& f, QObject* parent, int node, const int& address) {
                return f.createSetNodeAddressCommand(parent, node, address);
            }),
        &d->sizeFactory);
    endResetModel();

    // The table is touched only if it is already showing this model, so a rebuild caused by a
    // preference does not push aside what another selection shows there.
    PropertyTable* table = PropertyTable::Instance();
    if (m_members.isEmpty()) {
        // Only while the table shows these rows: an editor open on them commits first.
        if (table->model() == this) {
            clearFocusWidget();
            table->showDefaultModel();
        }
    } else if (table->model() == this) {
        table->setModel(this, itemDelegate());
    }
}

// Compares with the translated titles given to the rows in rebuildPropertyList(), so a title
// changed there has to change here as well. A name that matches none gives an empty list.
QStringList FixtureSelection::choices(const QString& rowName) const
{
    if (rowName == tr("Port"))
        return d->portChoices.items();
    if (rowName == tr("DMX Curve") || rowName == tr("Fixture Curve"))
        return d->curveChoices.items();
    if (rowName == tr("Bits Per Channel"))
        return d->bitsChoices.items();
    if (rowName == tr("I/O Mode"))
        return d->ioModeChoices.items();
    if (rowName == tr("Huelock"))
        return d->hueLockChoices.items();
    return QStringList();
}

// For a row that moves nodes, the ordinary edit is wrapped in a move command that is given the
// selected fixtures before the edit runs. An edit without commands is not added and so must be
// deleted here; the move command is returned even then.
MacroCommand* FixtureSelection::createCommand(PropertyItemBase* item, int subIndex, const QVariant& value)
{
    MacroCommand* edit = PropertyModel::createCommand(item, subIndex, value);
    if (!d->movingRows.contains(item))
        return edit;
    auto* move = new MoveFixturesCommand(this, fixtures());
    if (edit->commandCount() > 0)
        move->addCommand(edit);
    else
        delete edit;
    return move;
}

// selectionChanged() goes out after the edit whether or not it ran, although the set of fixtures
// is the same. Listeners should take it as a cue to read the selection again. An invalid index or
// another role returns before that.
bool FixtureSelection::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const bool ok = PropertyModel::setData(index, value, role);
    emit selectionChanged();
    return ok;
}

// ---------------------------------------------------------------- membership

QList<Fixture*> FixtureSelection::fixtures() const
{
    // Lets callers in the middle of a batch see just the current members. They get a list of their
    // own, so they can go through it while the selection changes.
    compact();
    return m_fixtures;
}

// Removing fixtures one by one would search the list each time. Instead a batch marks the list
// stale, and one pass here drops whatever is no longer a member, keeping the order of the rest. It
// is const because fixtures() needs it, hence the mutable list and flag.
void FixtureSelection::compact() const
{
    if (!m_stale)
        return;
    m_fixtures.removeIf([this](Fixture* f) { return !m_members.contains(f); });
    m_stale = false;
}

// Batches may nest; the outermost one alone opens the model reset.
void FixtureSelection::beginBatch()
{
    if (m_batch++ == 0)
        beginResetModel();
}

void FixtureSelection::endBatch()
{
    // An end without a begin is ignored. With two nested batches the count runs 1, 2, 1, 0, and
    // the work below happens at the final 0.
    if (m_batch == 0 || --m_batch > 0)
        return;
    // The list and the merged values must be in order before the reset ends, because views read
    // the rows again at that point.
    compact();
    if (d->root)
        d->root->forgetMerged();
    endResetModel();
    // A batch that changed nothing still closes its model reset, but sends no further news.
    if (!m_batchChanged)
        return;
    m_batchChanged = false;
    // The fixture added last may have been removed again later in the batch, or deleted, in which
    // case the pointer is null. The choice lists then stay as they were.
    if (m_lastAdded && m_members.contains(m_lastAdded))
        rebuildProfileComboBoxes(m_lastAdded);
    m_lastAdded = nullptr;
    addFixture_DPC();
    emit selectionChanged();
}

void FixtureSelection::addFixture(Fixture* fixture)
{
    Q_ASSERT_X(fixture, "FixtureSelection", "NULL != f");
    // The assertion vanishes in release builds, so null is turned away here too. A fixture already
    // selected keeps its place in the order.
    if (!fixture || m_members.contains(fixture))
        return;
    if (m_batch) {
        // A fixture removed earlier in the batch leaves its old place first.
        compact();
        // Were the old entry still in the list, this insert would make it count as a member again,
        // and the fixture would stand in the list twice.
        m_members.insert(fixture);
        m_fixtures.append(fixture);
        connectFixture(fixture);
        m_lastAdded = fixture;
        m_batchChanged = true;
        return;
    }
    // A fixture with more nodes than the others brings node rows of its own.
    int others = 0;
    for (Fixture* f : std::as_const(m_fixtures))
        others = std::max(others, f->editableNodeCount());
    // If the others have at most 4 nodes and this fixture has 6, two rows are new; with 20 rows so
    // far they are rows 20 and 21. Zero or less means the existing rows cover its nodes.
    const int extra = fixture->editableNodeCount() - others;
    const int rows = rowCount();
    if (extra > 0 && d->root)
        beginInsertRows(QModelIndex(), rows, rows + extra - 1);
    // The number of rows follows the list, so the list may change only after the insertion is
    // announced, and the merged values must go before it is closed.
    m_members.insert(fixture);
    m_fixtures.append(fixture);
    if (d->root)
        d->root->forgetMerged();
    if (extra > 0 && d->root)
        endInsertRows();

    connectFixture(fixture);
    // The choice lists come before the refresh, so that cells read again find their values in the
    // new lists.
    rebuildProfileComboBoxes(fixture);
    addFixture_DPC();
    emit selectionChanged();
}

// Must run once per selected fixture, since a second round of connections would call each handler
// twice; addFixture() ensures this by turning duplicates away. Changes that may alter the colour
// modes on offer go to the handler that also rebuilds the choice lists.
void FixtureSelection::connectFixture(Fixture* fixture)
{
    connect(fixture, &Fixture::locationChanged, this, &FixtureSelection::handleFixtureLocationChanged);
    connect(fixture, &Fixture::nameChanged, this, &FixtureSelection::handleFixtureNameChanged);
    connect(fixture, &Fixture::colorChanged, this, &FixtureSelection::handleFixtureColorChanged);
    connect(fixture, &Fixture::portChanged, this, &FixtureSelection::handleFixturePortChanged);
    connect(fixture, &Fixture::dimensionsChanged, this, &FixtureSelection::handleFixturePropertiesChanged);
    connect(fixture, &Fixture::addressChanged, this, &FixtureSelection::handleFixturePropertiesChanged);
    connect(fixture, &Fixture::nodeTypeChanged, this, &FixtureSelection::handleFixturePropertiesChanged);
    connect(fixture, &Fixture::curveTypeChanged, this, &FixtureSelection::handleFixturePropertiesChanged);
    connect(fixture, &Fixture::onBoardCurveTypeChanged, this, &FixtureSelection::handleFixturePropertiesChanged);
    connect(fixture, &Fixture::rotationChanged, this, &FixtureSelection::handleFixturePropertiesChanged);
    connect(fixture, &Fixture::huelockProfileIDChanged, this, &FixtureSelection::handleFixturePropertiesChanged);
    connect(fixture, &Fixture::ioModeChanged, this, &FixtureSelection::handleFixturePropertiesChanged);
    connect(fixture, &Fixture::huelockEnabledChanged, this, &FixtureSelection::handleFixturePropertiesChanged);
}

void FixtureSelection::removeFixture(Fixture* fixture)
{
    if (!m_members.contains(fixture))
        return;
    if (m_batch) {
        // Taken out of the list once, when the batch ends.
        m_members.remove(fixture);
        // The null arguments match any signal and any slot, so this undoes the whole of
        // connectFixture() without naming the connections.
        disconnect(fixture, nullptr, this, nullptr);
        m_stale = true;
        m_batchChanged = true;
        return;
    }
    compact();
    const int position = m_fixtures.indexOf(fixture);
    int others = 0;
    for (Fixture* f : m_fixtures) {
        if (f != fixture)
            others = std::max(others, f->editableNodeCount());
    }
    // The mirror of addFixture(): a fixture with 6 nodes among others with at most 4 takes two
    // rows along, and of 22 rows these are 20 and 21. When the last fixture goes, the others count
    // as 0 and its node rows all disappear.
    const int gone = fixture->editableNodeCount() - others;
    const bool announce = gone > 0 && d->root;
    if (announce) {
        const int rows = rowCount();
        // The rows are counted and announced while the fixture is still in the list, because the
        // count falls as soon as it leaves.
        beginRemoveRows(QModelIndex(), rows - gone, std::max(rows - 1, 0));
    }
    disconnect(fixture, nullptr, this, nullptr);
    m_members.remove(fixture);
    m_fixtures.removeAt(position);
    if (d->root)
        d->root->forgetMerged();
    if (announce)
        endRemoveRows();
    addFixture_DPC();
    emit selectionChanged();
}

// The closing step of a change. Call it once the list, the rows and the choice lists are settled,
// because it has the cells read again.
void FixtureSelection::addFixture_DPC()
{
    announceAllCellsChanged();
    SelectionManager::Instance()->updateSelectionState();
}

// Replaces what the choices offer with what this one fixture offers; null changes nothing. Other
// selected fixtures may offer less, which the row setters handle by looking up the mode itself.
void FixtureSelection::rebuildProfileComboBoxes(Fixture* fixture)
{
    if (!fixture)
        return;
    // Names are appended in the order of the modes, which keeps places in the two lists equal.
    d->ioModes = ioModesOf(*fixture);
    QStringList modeNames;
    for (ColorUtils::IOModeID mode : d->ioModes)
        modeNames.append(IOModeFactory::instance()->nameForIOModeID(mode));
    d->ioModeChoices.setItems(modeNames);

    d->hueLockModes = hueLockModesOf(*fixture);
    QStringList states;
    // A mode other than Enabled is shown as "Disabled".
    for (ColorUtils::HueLockMode mode : d->hueLockModes)
        states.append(mode == ColorUtils::Enabled ? tr("Enabled") : tr("Disabled"));
    d->hueLockChoices.setItems(states);

    d->profileChoices.setItems(FixtureFactory::availableHuelockProfileIDs(fixture->type()));
    // The Huelock and IO mode rows show their values as places in these lists.
    if (d->root)
        d->root->forgetMerged();
}

void FixtureSelection::handleControllerChanged(bool onlyAppendedNewPorts)
{
    QStringList ports = projectPortChoices();
    d->portChoices.setItems(ports);
    // The row needs the entry for no port, but listeners get real ports alone: "Not Associated",
    // A, B goes out as A, B.
    ports.removeFirst();
    emit portListChanged(ports, onlyAppendedNewPorts);
}

// The arguments of this and the next four handlers are ignored: a cell speaks for the whole
// selection, so a change in one fixture may alter any merged value.
void FixtureSelection::handleDragPosChanged(qreal, qreal) { addFixture_DPC(); }
void FixtureSelection::handleFixtureLocationChanged(Fixture*, qreal, qreal) { addFixture_DPC(); }
void FixtureSelection::handleFixtureNameChanged(const QString&, const QString&) { addFixture_DPC(); }
void FixtureSelection::handleFixtureColorChanged(Fixture*, const QColor&) { addFixture_DPC(); }
void FixtureSelection::handleFixturePortChanged(Fixture*, const QString&) { addFixture_DPC(); }

void FixtureSelection::handleFixturePropertiesChanged()
{
    // Here the lists come from the fixture selected first, whereas an addition takes them from the
    // fixture added. The lists may thus change their order, which is why edits go by mode and not
    // by place.
    if (!m_members.isEmpty())
        rebuildProfileComboBoxes(fixtures().first());
    addFixture_DPC();
}

// ---------------------------------------------------------------- clipboard

void FixtureSelection::handleCut()
{
    // The copy has to come first, as it reads the selection that the deletion takes away.
    handleCopy();
    handleDelete();
}

void FixtureSelection::handleCopy()
{
    if (m_members.isEmpty())
        return;
    // Sorts a copy, so the selection order the rows rely on is left alone. The sort is stable:
    // fixtures that compare equal by address stay in selection order.
    QList<Fixture*> sorted = fixtures();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](Fixture* a, Fixture* b) { return FixtureLayer::fixtureAddressLessThan(a, b); });
    // The DMX map page copies only what its current port shows.
    if (!m_layer.active()) {
        const QString port = m_layer.activeAddressLayerPort();
        sorted.erase(std::remove_if(sorted.begin(), sorted.end(), [&port](Fixture* f) { return f->portName() != port; }),
                     sorted.end());
    }
    ClipboardDocument::copyToClipboard(sorted, COPIED_FIXTURES_ROOT, COPIED_FIXTURES_MIME);
}

void FixtureSelection::handlePaste()
{
    QDomDocument doc;
    if (!ClipboardDocument::read(SelectionManager::Instance()->getClipboardData(), COPIED_FIXTURES_MIME,
                                 COPIED_FIXTURES_ROOT, QStringLiteral("fixtures"), doc))
        return;
    QDomElement root = doc.documentElement();
    PasteFixturesCommand* paste = m_layer.createPasteFixturesCommand(root, this);
    if (!paste)
        return; // a marquee is being dragged
    // Pasting, deselecting and selecting run as one macro. Deselecting has to come before
    // selecting, or it would clear the new selection as well; it is left out when the layer has no
    // such command to give.
    auto* macro = new MacroCommand(this, true);
    macro->addCommand(paste);
    if (Command* deselect = m_layer.createDeselectAllFixturesCommand(this))
        macro->addCommand(deselect);
    // The pasted fixtures are asked for before the macro runs, so the paste command must already
    // know them when it is created, not just after it executes.
    macro->addCommand(m_layer.createSelectFixturesCommand(this, paste->fixtures()));
    macro->setDescription(paste->description());
    // A macro that fails is deleted here and the layer is not told; one that ran must not be
    // deleted here.
    if (!macro->execute()) {
        delete macro;
        return;
    }
    m_layer.handleFixtureActivated_DPC();
}

void FixtureSelection::handleDelete()
{
    // Has to happen before the command is created and run, while the fixtures an open editor would
    // commit to are still selected.
    clearFocusWidget();
    if (Command* command = m_layer.createDeleteSelectedFixturesCommand(this)) {
        // As with pasting, only a command that failed is deleted here. The layer is told in either
        // case.
        if (!command->execute())
            delete command;
        m_layer.handleFixtureActivated_DPC();
    }
}

void FixtureSelection::handleSelectAll()
{
    // Works through the layer and does not touch the members here; they follow when the layer
    // applies its fixtures' selected flags.
    if (Command* command = m_layer.createSelectAllFixturesCommand(this)) {
        if (!command->execute())
            delete command;
    }
}

bool FixtureSelection::hasItems()
{
    // Asks about the layer's fixtures, selected or not; hasItemsSelected() is the one that asks
    // about the selection.
    return !m_layer.fixtures().isEmpty();
}

bool FixtureSelection::hasItemsSelected()
{
    return !m_members.isEmpty();
}

bool FixtureSelection::hasActiveItems()
{
    for (Fixture* f : m_layer.fixtures()) {
        if (f->active())
            return true;
    }
    return false;
}

bool FixtureSelection::pasteSupports(const QMimeData* data)
{
    // Accepts null, and checks the format alone. Whether the content can be read is found out in
    // handlePaste(), which then does nothing if it cannot.
    return data && data->hasFormat(COPIED_FIXTURES_MIME);
}
