#pragma once

#include "testeffect.h"

#include "controllers/controllermodel.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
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
            // Stored under a name of the type table, so shows read back.
            e->setEffectTypeName(QStringLiteral("Fixed Color Effect"));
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

    // A fixture of one 8-bit RGB node whose top-left corner is at (x, y),
    // patched into the project's own controller.
    Fixture* patchedFixture(double x, double y)
    {
        FixtureLayer* layer = map.fixtureLayer();
        auto* fixture = new Fixture(layer, *layer, -1, "RectangularFixture", 0);
        fixture->setLocation(x, y);
        auto* node = new Node(map, fixture, 0, 0, 0, 10, 10, Node::Rectangle);
        fixture->addNode(*node);
        layer->addFixture(fixture);
        if (!ControllerModel::Instance()->insertFixture(fixture))
            qFatal("fixture not patched");
        return fixture;
    }

    MapWidget map;
};
