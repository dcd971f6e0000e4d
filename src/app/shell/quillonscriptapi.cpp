/*
 * Gives scripts a narrow way into the main window: calls are forwarded to m_window, and a fixture,
 * group or effect that comes back goes through m_objects.toScript, so the script receives a
 * converted object instead of the program's pointer. Two signals without arguments are mirrored
 * between the window and this object in both directions. The four connections that do so share one
 * flag, m_relaying, which stops a signal from echoing back.
 */
#include "quillonscriptapi.h"

#include "quillon.h"

#include "effects/effect.h"
#include "groups/group.h"
#include "project/fixture.h"
#include "scriptobjects.h"

QuillonScriptApi::QuillonScriptApi(Quillon* window, ScriptObjects& objects)
    : QObject(window), m_window(window), m_objects(objects)
{
    // Scripts hear the window's signals, and a script emitting one reaches
    // the window as if it had emitted it.
    relay(window, &Quillon::stopShowPlayback, this, &QuillonScriptApi::stopShowPlayback);
    relay(window, &Quillon::reloadFavoriteColors, this, &QuillonScriptApi::reloadFavoriteColors);
    relay(this, &QuillonScriptApi::stopShowPlayback, window, &Quillon::stopShowPlayback);
    relay(this, &QuillonScriptApi::reloadFavoriteColors, window, &Quillon::reloadFavoriteColors);
}

template <typename From, typename To>
void QuillonScriptApi::relay(From* from, void (From::*signal)(), To* to, void (To::*target)())
{
    // When the window emits stopShowPlayback, the flag goes up and this object's signal is
    // emitted; that fires the opposite connection, which finds the flag set and returns. Without
    // the flag the two signals would call each other without end. It is lowered only after the
    // target call returns, so the echo must be delivered directly, within that call.
    connect(from, signal, this, [this, to, target] {
        if (m_relaying)
            return;
        m_relaying = true;
        (to->*target)();
        m_relaying = false;
    });
}

void QuillonScriptApi::openProject(const QString& filename)
{
    m_window->openProject(filename);
}

void QuillonScriptApi::offerToSaveAndOpenProject(const QString& filename)
{
    m_window->offerToSaveAndOpenProject(filename);
}

void QuillonScriptApi::connectToActiveController()
{
    m_window->connectToActiveController();
}

void QuillonScriptApi::livePreviewColor(const ZqColor& inColor)
{
    m_window->livePreviewColor(inColor);
}

QObject* QuillonScriptApi::createFixture(int fixtureType, qreal x, qreal y, int nodeType, int curveType)
{
    return m_objects.toScript(m_window->createFixture(fixtureType, x, y, nodeType, curveType));
}

QObject* QuillonScriptApi::createGroup(int groupType, qreal x_center, qreal y_center)
{
    return m_objects.toScript(m_window->createGroup(groupType, x_center, y_center));
}

QObject* QuillonScriptApi::addEffectToGroup(const QString& groupUid, int type)
{
    return m_objects.toScript(m_window->addEffectToGroup(groupUid, type));
}

QObject* QuillonScriptApi::getActiveGroup()
{
    return m_objects.toScript(m_window->getActiveGroup());
}

bool QuillonScriptApi::snapToGrid()
{
    return m_window->snapToGrid();
}

void QuillonScriptApi::setSnapToGrid(bool b)
{
    m_window->setSnapToGrid(b);
}
