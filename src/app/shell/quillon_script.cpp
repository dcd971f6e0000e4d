#include "quillon.h"

#include "preferences.h"
#include "quillonscriptapi.h"
#include "scriptobjects.h"

#include "effects/effect.h"
#include "groups/group.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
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
    // Scripts may pass any number: -1 (the model's own) or a type the program has.
    const bool knownNodeType = nodeType == -1 || NodeProfileFactory::channelsForProfile(nodeType) > 0;
    const bool knownCurveType = curveType >= -1 && curveType <= 2;
    FixtureLayer* fixtures = m_mapWidget ? m_mapWidget->fixtureLayer() : nullptr;
    if (!fixtures || !knownNodeType || !knownCurveType || !runCommand(fixtures->createAddFixtureCommand(this, fixtureType, x, y, nodeType, curveType)))
        return nullptr;
    return fixtures->lastFixtureAdded();
}

Group* Quillon::createGroup(int groupType, double xCenter, double yCenter)
{
    GroupLayer* groups = m_mapWidget ? m_mapWidget->groupLayer() : nullptr;
    if (!groups || !runCommand(groups->createAddGroupCommand(this, groupType, xCenter, yCenter)))
        return nullptr;
    return groups->currentGroup();
}

Effect* Quillon::addEffectToGroup(const QString& groupUid, int type)
{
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
