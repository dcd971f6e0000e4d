#pragma once

#include "testeffect.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/mapwidget.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"
#include "undo/undomanager.h"

#include <QDomDocument>

// A map and a fresh show model whose shows make test effects for every type
// id. Groups added through group() get a row first in every show.
class ShowTestBed
{
public:
    ShowTestBed()
    {
        UndoManager::Instance()->clear();
        GroupListModel::Instance()->clear();
        ShowModel::setMapWidget(&map);
        ShowModel::Instance()->createDefaultConfiguration();
        Show::setEffectCreator([](QObject* parent, IPanAndScale* pan, int type, bool) -> Effect* {
            auto* e = new TestEffect(parent, pan);
            e->setProperty("typeId", type);
            return e;
        });
    }
    ~ShowTestBed()
    {
        UndoManager::Instance()->clear();
        ShowModel::Instance()->clear();
        ShowModel::Instance()->deleteUnusedShows();
        ShowModel::setMapWidget(nullptr);
        GroupListModel::Instance()->clear();
        Show::setEffectCreator(nullptr);
    }

    Show* show() const { return ShowModel::Instance()->listShows().value(0); }

    // A map group of the given outline rectangle (map units).
    Group* group(const QString& name, double x = 0, double y = 0, double w = 100, double h = 100)
    {
        Group* g = GroupListModel::Instance()->addNewGroup(map, name);
        g->setX(x);
        g->setY(y);
        g->setWidth(w);
        g->setHeight(h);
        return g;
    }

    // A test effect placed without checks on a row of the show.
    static TestEffect* place(Show* show, int row, qint64 start, qint64 duration)
    {
        return static_cast<TestEffect*>(show->addEffect(0, start, duration, row, false, false));
    }

    MapWidget map;
};
