#pragma once

#include "groupcoveragetracker.h"
#include "makeactiveshowdirtycommand.h"

#include <QList>
#include <QPointer>
#include <QString>

class ControllerPort;
class Fixture;
class FixtureLayer;
class PowerSupply;
class PowerSupplyPort;

// Creates one fixture of a catalogue model and places and patches it. Every
// setting has a "not given" value (-1, 0, empty, or 16 for the IO mode) that
// keeps the model's own; listed node types without an IO mode take the
// profile's own mode. A fixture goes only on the port its settings name;
// without one the project's own controller chooses. A node type list or IO
// mode the model's nodes cannot take, a listed node type the IO mode has no
// nodes of, or given addresses a named port cannot hold, refuse the command:
// it makes nothing. The groups it comes under take its nodes in, in the same
// step.
class AddFixtureCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    struct Settings
    {
        int type = -1;
        double width = 0;
        double height = 0;
        double x = 0;
        double y = 0;
        QString supplyText;
        QString portText; // 1-based output of the project's own controller
        // 1-based place of a supply port among all supply ports of the
        // project's own outputs; when given it names the port, not portText.
        int supplyPortPosition = 0;
        QString name;
        int address = -1; // 1-based start of the first node
        QList<int> nodeAddresses; // 1-based, one per node
        QList<int> nodeTypes;
        int nodeType = -1;
        int curveType = -1;
        double rotation = 0;
        int huelockProfile = -1;
        int ioMode = 16;
        int onBoardCurveType = -1;
        int bitsPerChannel = 8; // carried for the callers, not applied
        int huelockEnabled = -1;
    };

    AddFixtureCommand(QObject* parent, FixtureLayer& layer, int type, double x, double y, int nodeType,
                      int curveType, double rotation);
    AddFixtureCommand(QObject* parent, FixtureLayer& layer, int type, double width, double height, double x,
                      double y, int nodeType, int curveType, double rotation, int profile, int ioMode,
                      int onBoardCurveType, int huelockEnabled);
    AddFixtureCommand(QObject* parent, FixtureLayer& layer, const Settings& settings);

    // Where execute put the fixture.
    enum class Patch
    {
        Chosen,   // no port or supply given: where the controller chose, if it had room
        Named,    // on the port the settings name
        NotNamed, // unpatched as asked: a port text without a supply
        Missing,  // unpatched: the project has no such port or supply
        NoRoom,   // unpatched: the port named has no free run for it
    };

    Fixture* fixture() const { return m_fixture; }
    const Settings& settings() const { return m_settings; }
    Patch patch() const { return m_patch; }

    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override;

private:
    // Gives up a fixture its settings cannot make as they say: false, with why.
    bool refuse(const QString& why);
    // The supply port the settings name, with what they say of it.
    PowerSupplyPort* namedPort(Patch& patch) const;

    FixtureLayer& m_layer;
    Settings m_settings;
    Fixture* m_fixture = nullptr;
    Patch m_patch = Patch::Chosen;
    // The port execute left the fixture on: redo files it back there, at the
    // addresses its nodes kept.
    QString m_portUid;
    QPointer<ControllerPort> m_hintPort;
    QPointer<PowerSupply> m_hintSupply;
    QPointer<PowerSupplyPort> m_hintSupplyPort;
    GroupCoverageTracker m_groups;
};
