#include "mapitemtreeview.h"

#include "shell/storedbool.h"

#include "effects/effectcontextmenu.h"
#include "effects/effectfactory.h"
#include "groups/annotationcontextmenu.h"
#include "groups/annotationfactory.h"
#include "groups/groupcontextmenu.h"
#include "groups/groupfactory.h"
#include "map/mapitemtreeviewdelegate.h"
#include "map/mapitemtypemodel.h"
#include "project/fixturecontextmenu.h"
#include "project/fixturefactory.h"
#include "shell/preferences.h"

#include <QAction>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>

#include <memory>

namespace {

MapItemTypeModel* modelFromFactory(MapItemFactory* factory, QObject* owner)
{
    std::unique_ptr<MapItemFactory> f(factory);
    auto* model = new MapItemTypeModel(owner);
    model->setRootItem(f->createItemTree(owner));
    return model;
}

const char* const kAddFormats[] = {"data/x-fixture-type", "data/x-group-type", "data/x-effect-type",
                                   "data/x-annotation-type"};

} // namespace

MapItemTreeView::MapItemTreeView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);

    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Base, QBrush(Preferences::Instance()->fixtureLayerColor()));
    setPalette(pal);

    MapItemTypeModel* fixtures = modelFromFactory(new FixtureFactory, this);
    MapItemTypeModel* effects = modelFromFactory(new EffectFactory, this);
    MapItemTypeModel* groups = modelFromFactory(new GroupFactory, this);
    MapItemTypeModel* annotations = modelFromFactory(new AnnotationFactory, this);

    // Each menu puts its action on the view when it is made; the view shows
    // only the current page's, so they come off again at once.
    auto takeBack = [this](ContextMenu* menu, const char* name) {
        menu->setObjectName(QString::fromLatin1(name));
        for (QAction* action : actions())
            removeAction(action);
    };

    auto* fixtureMenu = new FixtureContextMenu(this);
    connect(fixtureMenu, &FixtureContextMenu::add, this, &MapItemTreeView::handleContextMenuAdd);
    takeBack(fixtureMenu, "fixtureContextMenu");
    addModel(fixtures, fixtureMenu);
    addModel(fixtures, fixtureMenu);
    auto* groupMenu = new GroupContextMenu(this);
    connect(groupMenu, &GroupContextMenu::add, this, &MapItemTreeView::handleContextMenuAdd);
    takeBack(groupMenu, "groupContextMenu");
    addModel(groups, groupMenu);
    auto* effectMenu = new EffectContextMenu(this);
    connect(effectMenu, &EffectContextMenu::add, this, &MapItemTreeView::handleContextMenuAdd);
    takeBack(effectMenu, "effectContextMenu");
    addModel(effects, effectMenu);
    auto* annotationMenu = new AnnotationContextMenu(this);
    connect(annotationMenu, &AnnotationContextMenu::add, this, &MapItemTreeView::handleContextMenuAdd);
    takeBack(annotationMenu, "annotationContextMenu");
    addModel(annotations, annotationMenu);

    // Lasts until the first page is shown, which applies the page's own.
    setIndentation(10);
    setDragEnabled(true);
    setDropIndicatorShown(false);
    setAcceptDrops(false);
    setHeaderHidden(true);
    setExpandsOnDoubleClick(false);
    setWordWrap(true);

    connect(this, &QTreeView::clicked, this, &MapItemTreeView::handleSingleClicked);
    setItemDelegate(new MapItemTreeViewDelegate(this, this));
}

QAbstractItemModel* MapItemTreeView::pageModel(int page) const
{
    return pageHasList(page) ? m_models.at(page) : nullptr;
}

ContextMenu* MapItemTreeView::pageContextMenu(int page) const
{
    return page >= 0 && page < m_contextMenus.size() ? m_contextMenus.at(page) : nullptr;
}

QString MapItemTreeView::pageFilterText(int page) const
{
    return page >= 0 && page < m_filterTexts.size() ? m_filterTexts.at(page) : QString();
}

QString MapItemTreeView::expansionKey(const QString& name)
{
    QString key = name + QLatin1String("_expanded");
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    return key;
}

void MapItemTreeView::addModel(QAbstractItemModel* model, ContextMenu* menu)
{
    m_models.append(model);
    m_contextMenus.append(menu);
    m_filterTexts.append(QString());
    m_indentations.append(0);
}

void MapItemTreeView::handleLayerChanged(int index)
{
    m_currentPage = index;
    auto* typeModel = qobject_cast<MapItemTypeModel*>(pageModel(index));
    QItemSelectionModel* oldSelection = selectionModel();
    if (typeModel) {
        // The same model again (the two fixture pages) keeps its open and
        // hidden rows.
        setModel(typeModel);
        setRootIndex(typeModel->rootIndex());
        setIndentation(m_indentations.at(index));
        restoreModelSettings();
    } else {
        setModel(nullptr);
    }
    if (oldSelection && oldSelection != selectionModel())
        oldSelection->deleteLater();

    for (QAction* action : actions())
        removeAction(action);
    if (ContextMenu* menu = pageContextMenu(index))
        menu->addToWidget(this);

    if (index >= 0 && index < m_filterTexts.size()) {
        emit filterText(m_filterTexts.at(index));
        // The page's filter holds whatever the filter box does with the text.
        if (typeModel)
            hideRows(typeModel->rootIndex(), m_filterTexts.at(index));
    }
    viewport()->update();
}

void MapItemTreeView::handleFilterChanged(const QString& text)
{
    if (m_currentPage < 0 || m_currentPage >= m_filterTexts.size())
        return;
    m_filterTexts[m_currentPage] = text;
    // The fixtures and DMX address map pages share one tree and one filter.
    if (m_currentPage == 0 && m_filterTexts.size() > 1)
        m_filterTexts[1] = text;
    else if (m_currentPage == 1)
        m_filterTexts[0] = text;
    if (auto* typeModel = qobject_cast<MapItemTypeModel*>(model()))
        hideRows(typeModel->rootIndex(), text);
    viewport()->update();
}

void MapItemTreeView::hideRows(const QModelIndex& index, const QString& filter)
{
    auto* typeModel = qobject_cast<MapItemTypeModel*>(model());
    if (!typeModel)
        return;
    const int rows = typeModel->rowCount(index);
    bool allHidden = true;
    for (int i = 0; i < rows; ++i) {
        const QModelIndex child = typeModel->index(i, 0, index);
        if (typeModel->hasChildren(child)) {
            hideRows(child, filter);
            allHidden = false;
        } else {
            const bool hidden = !child.data(Qt::DisplayRole).toString().contains(filter, Qt::CaseInsensitive);
            if (!hidden)
                allHidden = false;
            setRowHidden(i, index, hidden);
        }
    }
    // A category without a matching entry goes; the root is no row of its own.
    if (rows > 0 && index != typeModel->rootIndex())
        setRowHidden(index.row(), typeModel->parent(index), allHidden);
}

void MapItemTreeView::saveExpansionState(const QString& name, bool expanded)
{
    QSettings().setValue(expansionKey(name), expanded);
}

void MapItemTreeView::restoreModelSettings()
{
    auto* typeModel = qobject_cast<MapItemTypeModel*>(model());
    if (!typeModel)
        return;
    const QModelIndex root = typeModel->rootIndex();
    QSettings settings;
    for (int r = 0; r < typeModel->rowCount(root); ++r) {
        const QModelIndex category = typeModel->index(r, 0, root);
        setExpanded(category, storedBool(settings.value(expansionKey(category.data().toString()))));
    }
}

void MapItemTreeView::handleSingleClicked(const QModelIndex& index)
{
    if (!model() || !model()->hasChildren(index))
        return;
    const bool open = !isExpanded(index);
    setExpanded(index, open);
    saveExpansionState(index.data(Qt::DisplayRole).toString(), open);
}

QMimeData* MapItemTreeView::mimeDataFor(const QModelIndex& index) const
{
    if (!model() || !index.isValid() || index.model() != model() || model()->hasChildren(index))
        return nullptr;
    return model()->mimeData({index});
}

MapItemTreeView::~MapItemTreeView()
{
    // A finished drag waits for the event loop to delete it. Gone with the
    // view, it would tell the view of its end once only a QWidget is left.
    const QList<QDrag*> drags = findChildren<QDrag*>(Qt::FindDirectChildrenOnly);
    for (QDrag* drag : drags)
        disconnect(drag, nullptr, this, nullptr);
}

void MapItemTreeView::mousePressEvent(QMouseEvent* event)
{
    m_pressedIndex = indexAt(event->position().toPoint());
    // A press on empty space leaves no current row behind for the context
    // menu's add to pick up.
    if (!m_pressedIndex.isValid() && selectionModel())
        selectionModel()->clear();
    QTreeView::mousePressEvent(event);
}

void MapItemTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves reach the view only while a button is held: every one of them
    // over an entry starts the drag.
    if (QMimeData* data = mimeDataFor(m_pressedIndex)) {
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const QVariant icon = m_pressedIndex.data(Qt::DecorationRole);
        drag->setPixmap(icon.canConvert<QPixmap>() ? icon.value<QPixmap>() : QPixmap());
        connect(drag, &QObject::destroyed, this, &MapItemTreeView::handleDragDestroyed);
        drag->exec(Qt::CopyAction);
    }
    QTreeView::mouseMoveEvent(event);
}

void MapItemTreeView::handleDragDestroyed(QObject*)
{
    if (state() == DraggingState)
        setState(NoState);
}

void MapItemTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    // The row under the mouse, not a current row left from before: a double
    // click on empty space adds nothing.
    std::unique_ptr<QMimeData> data(mimeDataFor(indexAt(event->position().toPoint())));
    if (!data)
        return;
    for (const char* format : kAddFormats) {
        if (data->hasFormat(QString::fromLatin1(format))) {
            emit doubleClickedOnWidget(*data);
            return;
        }
    }
}

void MapItemTreeView::handleContextMenuAdd()
{
    if (!model() || !selectionModel())
        return;
    std::unique_ptr<QMimeData> data(mimeDataFor(selectionModel()->currentIndex()));
    if (data)
        emit doubleClickedOnWidget(*data);
}
