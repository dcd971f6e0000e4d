#include "quillon.h"

#include "preferences.h"
#include "quillonscriptapi.h"
#include "scriptobjects.h"

#include "effects/effect.h"
#include "effects/effectfactory.h"
#include "groups/group.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/node.h"
#include "project/nodeprofilefactory.h"
#include "project/orderednode.h"
#include "project/project.h"
#include "script/scriptinterpreter.h"
#include "script/scriptinterpreterwidget.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/command.h"
#include "zqcommon/apppaths.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>

using ZqCommonUtils::AppPaths;

namespace {

// Scripts may pass any number; what a method cannot use is the script's
// RangeError, naming the method, the argument and what it takes, and
// nothing is made.
bool argumentChecked(bool accepted, const char* method, const QString& argument, const QString& why)
{
    if (!accepted)
        ScriptObjects::refuse(Quillon::tr("%1 cannot take this %2: %3").arg(QLatin1String(method), argument, why));
    return accepted;
}

bool positionChecked(double value, Qt::Orientation orientation, const char* method, const char* argument)
{
    QString why;
    return argumentChecked(ScriptObjects::onMap(value, orientation, &why), method, QLatin1String(argument), why);
}

// "0 to 18, 20, 22 to 27" for the numbers given in rising order.
QString numberRuns(const QList<int>& numbers)
{
    QStringList runs;
    for (int i = 0; i < numbers.size();) {
        int last = i;
        while (last + 1 < numbers.size() && numbers.at(last + 1) == numbers.at(last) + 1)
            ++last;
        runs << (last == i ? QString::number(numbers.at(i))
                           : Quillon::tr("%1 to %2").arg(numbers.at(i)).arg(numbers.at(last)));
        i = last + 1;
    }
    return runs.join(QStringLiteral(", "));
}

bool typeChecked(bool known, const char* method, const QString& argument, int value, const QString& takes)
{
    return argumentChecked(known, method, argument, Quillon::tr("%1 is not %2.").arg(value).arg(takes));
}

} // namespace

bool Quillon::scriptConsoleEnabled()
{
    // Only its presence counts: the file's content is never read.
    return QFileInfo::exists(AppPaths::applicationDir() + QStringLiteral("/script.txt"));
}

void Quillon::setUpScriptConsole()
{
    if (!scriptConsoleEnabled())
        return;
    m_scriptInterpreter = new ScriptInterpreter(this);
    m_scriptInterpreter->initialize();
    // What the API hands out are stand-ins that offer the script API's
    // members only and edit through undoable commands.
    auto* objects = new ScriptObjects(m_scriptInterpreter);
    m_scriptInterpreter->addObject(new QuillonScriptApi(this, *objects), QStringLiteral("LP3"));
    m_scriptInterpreter->setScriptsFolder(QDir(QDir::cleanPath(AppPaths::applicationDir() + QStringLiteral("/../Scripts"))));
}

QJSEngine* Quillon::scriptEngine() const
{
    return m_scriptInterpreter ? m_scriptInterpreter->engine() : nullptr;
}

void Quillon::openScriptWindow()
{
    if (!m_scriptInterpreter)
        return;
    if (!m_scriptWindow) {
        m_scriptWindow = new QDialog(this);
        m_scriptWindow->setModal(false);
        m_scriptInterpreter->createScriptInterpreterWidget(m_scriptWindow, true);
        m_scriptWindow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_scriptWindow->setFixedSize(524, 666);
    }
    m_scriptWindow->show();
    m_scriptWindow->raise();
}

Fixture* Quillon::createFixture(int fixtureType, double x, double y, int nodeType, int curveType)
{
    // The position as the map keeps it, a model, node type and curve type
    // the program has; -1 means the first model and the model's own types.
    const char* method = "createFixture";
    const int lastModel = FixtureFactory::ModelCount - 1;
    const bool accepted =
        typeChecked(fixtureType >= -1 && fixtureType <= lastModel, method, tr("fixture model"), fixtureType,
                    tr("a fixture model from 0 to %1 (-1 for the first)").arg(lastModel))
        && positionChecked(x, Qt::Horizontal, method, "x") && positionChecked(y, Qt::Vertical, method, "y")
        && typeChecked(nodeType == -1 || NodeProfileFactory::channelsForProfile(nodeType) > 0, method,
                       tr("node type"), nodeType,
                       tr("a node type from 0 to %1 (-1 for the model's own)").arg(NodeProfileFactory::TypeCount - 1))
        && typeChecked(curveType >= -1 && curveType <= 2, method, tr("curve type"), curveType,
                       tr("a curve type from 0 to 2 (-1 for the model's own)"));
    FixtureLayer* fixtures = m_mapWidget ? m_mapWidget->fixtureLayer() : nullptr;
    if (!accepted || !fixtures
        || !runCommand(fixtures->createAddFixtureCommand(this, fixtureType, x, y, nodeType, curveType)))
        return nullptr;
    return fixtures->lastFixtureAdded();
}

Group* Quillon::createGroup(int groupType, double xCenter, double yCenter)
{
    // Rectangular, circular or polygon, centred on the map.
    const char* method = "createGroup";
    const bool accepted = typeChecked(groupType >= 0 && groupType <= 2, method, tr("group type"), groupType,
                                      tr("a group type from 0 to 2"))
        && positionChecked(xCenter, Qt::Horizontal, method, "x_center")
        && positionChecked(yCenter, Qt::Vertical, method, "y_center");
    GroupLayer* groups = m_mapWidget ? m_mapWidget->groupLayer() : nullptr;
    if (!accepted || !groups || !runCommand(groups->createAddGroupCommand(this, groupType, xCenter, yCenter)))
        return nullptr;
    return groups->currentGroup();
}

Effect* Quillon::addEffectToGroup(const QString& groupUid, int type)
{
    // Checked first: the group's new row would otherwise stay as a step of
    // its own when the effect then cannot be made.
    const QList<int> types = EffectFactory::typeIds();
    if (!typeChecked(types.contains(type), "addEffectToGroup", tr("effect type"), type,
                     tr("an effect type (%1)").arg(numberRuns(types))))
        return nullptr;
    // An error is the script's to handle: no message box.
    QString error;
    if (!runCommand(m_showModel->createAddEffectToGroupCommand(this, groupUid, type, &error)))
        return nullptr;
    Show* show = m_showModel->activeShow();
    if (!show)
        return nullptr;
    const QList<Effect*> selected = show->listActiveEffects();
    return selected.isEmpty() ? nullptr : selected.first();
}

Group* Quillon::getActiveGroup()
{
    GroupLayer* groups = m_mapWidget ? m_mapWidget->groupLayer() : nullptr;
    return groups ? groups->activeGroup() : nullptr;
}

bool Quillon::snapToGrid() const
{
    return Preferences::Instance()->snapToGrid();
}

void Quillon::setSnapToGrid(bool on)
{
    Preferences::Instance()->setSnapToGrid(on);
}
