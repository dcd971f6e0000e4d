/*
 * Builds a small show for effect tests and an effect whose answers the test can set and count.
 * EffectScene loads a show, makes it active and binds its one row to a group; addEffect then puts
 * effects on that row. The effects share the scene's map, and its destructor empties the global
 * undo history and show model again.
 */
#include "testeffect.h"

#include "groups/group.h"
#include "groups/path.h"
#include "groups/pathlibrary.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"
#include "undo/undomanager.h"

TestEffect::TestEffect(QObject* parent, IPanAndScale* map) : Effect(parent, map)
{
    setEffectTypeName(QStringLiteral("Test Effect"));
}

QString TestEffect::displayNameForProperty(const QString& name)
{
    return name == QLatin1String("level") ? QStringLiteral("Level") : Effect::displayNameForProperty(name);
}

ZqColor TestEffect::colorAtPoint_impl(qint64, int ordinal, const QPointF&, const ZqColor&)
{
    // Logged on each call, so a test can see which ordinals arrived and in what order.
    ordinals << ordinal;
    return hookColor;
}

QList<EffectPropertyEditWidget::Property> TestEffect::propertyList_impl()
{
    // With offersLevel off the list is empty, leaving the edit widget no property from here.
    if (!offersLevel)
        return {};
    EffectPropertyEditWidget::Property p;
    p.name = QStringLiteral("level");
    p.kind = 3;
    p.icon = QStringLiteral(":/timeline/resizeHandle.svg");
    p.label = QStringLiteral("Level");
    p.value = m_level;
    return {p};
}

EffectScene::EffectScene()
{
    show = new Show();
    // The scene wants its one row alone: a show read with an empty row list.
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Show uid=\"%1\" showName=\"Show1\"><ShowGroupList/></Show>").arg(show->uid()));
    QString error;
    show->loadElement(doc.documentElement(), error);
    ShowModel::Instance()->appendShow(show);
    ShowModel::Instance()->setActiveShow(show);
    group = new Group(nullptr, map);
    // A 100 x 50 outline at the group's origin (100, 100).
    Path* outline = PathLibrary::Instance()->createNewPath();
    outline->addPoint(0, 0);
    outline->addPoint(100, 0);
    outline->addPoint(100, 50);
    outline->addPoint(0, 50);
    group->addPath(outline);
    row = show->showGroupList()->appendRow(group);
}

EffectScene::~EffectScene()
{
    UndoManager::Instance()->clear();
    ShowModel::Instance()->clear();
    ShowModel::Instance()->deleteUnusedShows();
    // Created without a parent, so the scene deletes it, after the shows whose row was bound to
    // it.
    delete group;
}

TestEffect* EffectScene::addEffect(qint64 start, qint64 duration)
{
    // Uid, start and duration are set before the row receives the effect.
    auto* e = new TestEffect(show, &map);
    e->setShowUid(show->uid());
    e->setStartFrame(start);
    e->setDuration(duration);
    row->addEffect(e);
    return e;
}
