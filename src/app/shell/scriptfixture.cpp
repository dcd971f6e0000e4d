/*
 * Wraps one fixture for scripts, re-emitting its signals and turning edits into commands. Getters
 * go through usable() and return a neutral value, often -1 or 0, when the fixture is no longer in
 * the project. Setters pass their value through checked(), which tests presence as well, and only
 * then build a command for ScriptObjects::run. Changes of position, angle and size take a further
 * step through runMove, which wraps the command in a MoveFixturesCommand.
 */
#include "scriptfixture.h"

#include "scriptobjects.h"

#include "project/fixture.h"
#include "selection/fixtureselection.h"
#include "selection/widgetfactory.h"
#include "undo/movefixturescommand.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/iomodefactory.h"

#include <QColor>

ScriptFixture::ScriptFixture(Fixture* fixture, ScriptObjects& objects)
    : QObject(&objects), m_fixture(fixture), m_objects(objects)
{
    // The fixture's signals, with the fixture as scripts know it.
    connect(fixture, &Fixture::activated, this, &ScriptFixture::activated);
    connect(fixture, &Fixture::needsRepaint, this, &ScriptFixture::needsRepaint);
    connect(fixture, &Fixture::nameChanged, this, &ScriptFixture::nameChanged);
    // The signals that carry a Fixture pointer go through lambdas that drop it and send self()
    // instead. Connected directly, the pointer would convert to QObject* and scripts would be
    // handed the raw fixture. Signals that carry a uid or nothing can be connected as they are.
    connect(fixture, &Fixture::locationChanged, this,
            [this](Fixture*, qreal x, qreal y) { emit locationChanged(self(), x, y); });
    connect(fixture, &Fixture::dimensionsChanged, this,
            [this](Fixture*, qreal w, qreal h) { emit dimensionsChanged(self(), w, h); });
    connect(fixture, &Fixture::colorChanged, this,
            [this](Fixture*, const QColor& color) { emit colorChanged(self(), color); });
    connect(fixture, &Fixture::portChanged, this,
            [this](Fixture*, const QString& port) { emit portChanged(self(), port); });
    connect(fixture, &Fixture::addressChanged, this,
            [this](Fixture*, int index, int address) { emit addressChanged(self(), index, address); });
    connect(fixture, &Fixture::nodeTypeAboutToChange, this,
            [this](Fixture*, int type) { emit nodeTypeAboutToChange(self(), type); });
    connect(fixture, &Fixture::nodeTypeChanged, this,
            [this](Fixture*, int type) { emit nodeTypeChanged(self(), type); });
    connect(fixture, &Fixture::curveTypeChanged, this,
            [this](Fixture*, int type) { emit curveTypeChanged(self(), type); });
    connect(fixture, &Fixture::onBoardCurveTypeChanged, this,
            [this](Fixture*, int type) { emit onBoardCurveTypeChanged(self(), type); });
    connect(fixture, &Fixture::ioModeChanged, this, [this](Fixture*, int mode) { emit ioModeChanged(self(), mode); });
    connect(fixture, &Fixture::rotationChanged, this,
            [this](Fixture*, qreal degrees) { emit rotationChanged(self(), degrees); });
    // The enum is cast to int because the script-side signal declares a plain int.
    connect(fixture, &Fixture::huelockProfileIDChanged, this,
            [this](Fixture*, ColorUtils::HuelockProfileID id) { emit huelockProfileIDChanged(self(), int(id)); });
    connect(fixture, &Fixture::huelockEnabledChanged, this,
            [this](Fixture*, int enabled) { emit huelockEnabledChanged(self(), enabled); });
}

Fixture* ScriptFixture::fixture() const
{
    return m_fixture;
}

QObject* ScriptFixture::self() const
{
    // The wrapper asks m_objects for the script's view of the fixture instead of passing itself,
    // so signal arguments come from the same conversion as other objects given to scripts.
    return m_objects.toScript(m_fixture.data());
}

bool ScriptFixture::present() const
{
    return ScriptObjects::inProject(m_fixture.data());
}

bool ScriptFixture::usable() const
{
    if (present())
        return true;
    ScriptObjects::gone(tr("The fixture no longer exists."));
    return false;
}

bool ScriptFixture::checked(bool accepted, const QString& property, const QString& why) const
{
    // This must come first, since the refusal below reads the fixture's name through m_fixture. It
    // also makes a vanished fixture report its absence rather than a fault in the value, and lets
    // setters dereference m_fixture after a true result.
    if (!usable())
        return false;
    if (!accepted)
        ScriptObjects::refuse(tr("Fixture \"%1\" cannot take this %2: %3").arg(m_fixture->name(), property, why));
    return accepted;
}

QString ScriptFixture::uid() const { return usable() ? m_fixture->uid() : QString(); }
// The fallback is -1 here because 0 could be taken for a real type.
int ScriptFixture::type() const { return usable() ? m_fixture->type() : -1; }
QString ScriptFixture::name() const { return usable() ? m_fixture->name() : QString(); }

void ScriptFixture::setName(const QString& name)
{
    QString why;
    if (checked(ScriptObjects::nameFits(name, &why), tr("name"), why))
        m_objects.run(m_fixture->createSetFixtureNameCommand(&m_objects, name),
                      tr("A fixture's name cannot be empty."));
}

int ScriptFixture::curveType() const { return usable() ? m_fixture->curveType() : -1; }

void ScriptFixture::setCurveType(int curveType)
{
    QString why;
    // The accepted values come from the same list of curves for both curve setters, so a number
    // outside curveChoices() is refused before a command is built.
    const ComboBoxWidgetFactory curves(FixtureSelection::curveChoices());
    if (checked(curves.accepts(curveType, {}, {}, &why), tr("DMX curve"), why))
        m_objects.run(m_fixture->createSetFixtureCurveTypeCommand(&m_objects, curveType), QString());
}

int ScriptFixture::onBoardCurveType() const { return usable() ? m_fixture->onBoardCurveType() : -1; }

void ScriptFixture::setOnBoardCurveType(int curveType)
{
    QString why;
    const ComboBoxWidgetFactory curves(FixtureSelection::curveChoices());
    if (checked(curves.accepts(curveType, {}, {}, &why), tr("fixture curve"), why))
        m_objects.run(m_fixture->createSetFixtureOnBoardCurveTypeCommand(&m_objects, curveType), QString());
}

int ScriptFixture::ioMode() const { return usable() ? m_fixture->ioMode() : -1; }

bool ScriptFixture::setIOModeID(int mode)
{
    // checked() tests presence as well, but the fixture's colour profile is read before it is
    // reached, so the test is needed up here.
    if (!usable())
        return false;
    // The table offers the modes of the fixture's colour profile, by place.
    const int choice =
        ColorUtils::ioModesForHuelockProfileID(m_fixture->huelockProfileID()).indexOf(ColorUtils::IOModeID(mode));
    // The command takes a position in the profile's list, not the mode id. If the list held the
    // ids 4, 7 and 9, mode 7 would become choice 1, and mode 5 would give -1 from indexOf and be
    // refused.
    if (!checked(choice >= 0, tr("I/O mode"), tr("its colour profile offers no mode %1.").arg(mode)))
        return false;
    // The result of run is passed on, so a script gets false both for a refused mode and for a
    // command that run reports as failed.
    return m_objects.run(m_fixture->createSetFixtureIOModeIDCommand(&m_objects, choice), QString());
}

int ScriptFixture::currentIOModeIDIndex() const { return usable() ? m_fixture->currentIOModeIDIndex() : -1; }
int ScriptFixture::ioModeForIndex(int index) const { return usable() ? m_fixture->ioModeForIndex(index) : -1; }
int ScriptFixture::huelockEnabled() const { return usable() ? m_fixture->huelockEnabled() : -1; }

void ScriptFixture::setHueLockEnabled(int enabled)
{
    if (!usable())
        return;
    // The states on offer depend on the current I/O mode, so the same value may be accepted in one
    // mode and refused in another. As with the modes, the command receives the place in this list
    // and not the state itself.
    const QList<ColorUtils::HueLockMode> states = IOModeFactory::instance()->availableHueLockEnabled(
        static_cast<ColorUtils::IOModeID>(m_fixture->ioMode()));
    const int choice = states.indexOf(static_cast<ColorUtils::HueLockMode>(enabled));
    if (checked(choice >= 0, tr("Huelock state"), tr("its I/O mode offers no state %1.").arg(enabled)))
        m_objects.run(m_fixture->createSetFixtureHueLockEnabledCommand(&m_objects, choice), QString());
}

int ScriptFixture::currentHueLockEnabledIndex() const
{
    return usable() ? m_fixture->currentHueLockEnabledIndex() : -1;
}

int ScriptFixture::bitsPerChannel() const { return usable() ? m_fixture->bitsPerChannel() : 0; }
int ScriptFixture::bitsPerChannelIndex() const { return usable() ? m_fixture->bitsPerChannelIndex() : -1; }
double ScriptFixture::rotation() const { return usable() ? m_fixture->rotation() : 0.0; }

void ScriptFixture::setRotation(double degrees)
{
    QString why;
    if (checked(AngleValueWidgetFactory().accepts(degrees, {}, {}, &why), tr("angle"), why))
        runMove(m_fixture->createSetFixtureRotationCommand(&m_objects, degrees));
}

double ScriptFixture::x() const { return usable() ? m_fixture->x() : 0.0; }
double ScriptFixture::y() const { return usable() ? m_fixture->y() : 0.0; }

void ScriptFixture::setX(double x)
{
    // The other coordinate is read only after the check has passed, because m_fixture may be null
    // before that. Passing it back unchanged lets one location command serve a move along a single
    // axis.
    if (positionChecked(x, Qt::Horizontal, tr("x")))
        moveTo(x, m_fixture->y());
}

void ScriptFixture::setY(double y)
{
    if (positionChecked(y, Qt::Vertical, tr("y")))
        moveTo(m_fixture->x(), y);
}

void ScriptFixture::setLocation(double x, double y)
{
    // Both coordinates must pass before anything moves, so a bad y never leaves the fixture with
    // just its x changed. If x is refused, y is not checked and the script hears one refusal.
    if (positionChecked(x, Qt::Horizontal, tr("x")) && positionChecked(y, Qt::Vertical, tr("y")))
        moveTo(x, y);
}

bool ScriptFixture::positionChecked(double value, Qt::Orientation orientation, const QString& property) const
{
    // The map reads a fixture left of or above it at 0 and one past its far
    // edge near that edge: such a value would not stay as the script gave it.
    QString why;
    return checked(ScriptObjects::onMap(value, orientation, &why), property, why);
}

void ScriptFixture::moveTo(double x, double y)
{
    runMove(m_fixture->createSetFixtureLocationCommand(&m_objects, x, y));
}

void ScriptFixture::runMove(Command* command)
{
    // The edit becomes a child of the move command, and only the outer command is run. Handing the
    // inner one to run as well would apply the change twice.
    auto* move = new MoveFixturesCommand(&m_objects, {m_fixture.data()});
    move->addCommand(command);
    m_objects.run(move, QString());
}

QPointF ScriptFixture::center() const { return usable() ? m_fixture->center() : QPointF(); }
double ScriptFixture::width() const { return usable() ? m_fixture->width() : 0.0; }
double ScriptFixture::height() const { return usable() ? m_fixture->height() : 0.0; }

// The current height is passed along so that it compares equal in setSize and skips the size
// limits.
void ScriptFixture::setWidth(double width) { setSize(width, height()); }
void ScriptFixture::setHeight(double height) { setSize(width(), height); }

void ScriptFixture::setSize(double width, double height)
{
    QString why;
    const PositiveIntegerWidgetFactory sizes;
    // Only a new size is checked: one the fixture has (a fraction, as a drag
    // on the map may leave) stays as it is.
    const auto acceptable = [&](double size, double current) {
        // With a fixture of 12.5 by 7.5, setWidth(20) arrives as 20 and 7.5: the 20 goes through
        // the factory and its limits, while the 7.5 equals the current height and is let through
        // although it is no whole number.
        return size == current || sizes.accepts(size, FixtureSelection::kMinSize, FixtureSelection::kMaxSize, &why);
    };
    // m_fixture is tested before its size is read, since usable() has not run yet. If it is null,
    // accepted is false and checked() reports the missing fixture.
    const bool accepted = m_fixture && acceptable(width, m_fixture->width()) && acceptable(height, m_fixture->height());
    if (!checked(accepted, tr("size"), why))
        return;
    // Each dimension that differs runs as a command of its own, so changing both makes two runs,
    // and setting the size the fixture already has makes none.
    if (width != m_fixture->width())
        runMove(m_fixture->createSetFixtureWidthCommand(&m_objects, width));
    if (height != m_fixture->height())
        runMove(m_fixture->createSetFixtureHeightCommand(&m_objects, height));
}

QString ScriptFixture::portUid() const { return usable() ? m_fixture->portUid() : QString(); }
QString ScriptFixture::portName() const { return usable() ? m_fixture->portName() : QString(); }
bool ScriptFixture::active() const { return usable() && m_fixture->active(); }

void ScriptFixture::setActive(bool active)
{
    if (usable())
        m_objects.run(m_fixture->createSetFixtureActiveCommand(&m_objects, active), QString());
}

QObject* ScriptFixture::node(int index) const
{
    // An index outside 0 to nodeCount() - 1 gives null without a message; only a missing fixture
    // is reported.
    if (!usable() || index < 0 || index >= m_fixture->nodeCount())
        return nullptr;
    return m_objects.toScript(m_fixture->node(index));
}
