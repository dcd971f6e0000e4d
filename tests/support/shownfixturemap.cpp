/*
 * Puts a map on screen for a test, feeds it mouse and key events, and takes it down again.
 * showMap() sets the pointers that the event helpers hand to MapEvents, so it has to succeed
 * before press(), moveTo(), release() or key(); closeMap() resets them for the next test.
 */
#include "shownfixturemap.h"

#include "mapevents.h"

#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcommon/keyboardstate.h"

#include <QScrollArea>
#include <QTest>

bool ShownFixtureMap::showMap()
{
    m_map = new MapWidget;
    m_area = MapEvents::show(m_map);
    if (!QTest::qWaitForWindowExposed(m_area))
        return false;
    m_map->setActiveLayer(FixtureLayerType);
    m_layer = m_map->fixtureLayer();
    return m_layer && m_map->currentScale() == 1.0;
}

void ShownFixtureMap::closeMap()
{
    ZqCommonUtils::KeyboardState::setOverride(false);
    // The undo steps go while the map and its layer still exist, before the delete below.
    UndoManager::Instance()->clear();
    delete m_area;
    m_area = nullptr;
    m_map = nullptr;
    m_layer = nullptr;
}

void ShownFixtureMap::press(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    MapEvents::press(m_map, p, button, modifiers);
}

void ShownFixtureMap::moveTo(QPoint p) { MapEvents::moveTo(m_map, p); }

void ShownFixtureMap::release(QPoint p) { MapEvents::release(m_map, p); }

void ShownFixtureMap::key(int code, bool press) { MapEvents::key(m_map, code, press); }

QString ShownFixtureMap::lastStep()
{
    const Command* last = UndoManager::Instance()->lastCommand();
    return last ? last->description() : QString();
}
