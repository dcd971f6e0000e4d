/*
 * Keeps the shows behind one shared instance, tracks which of them is active and builds the undo
 * commands that change them. Deleting only flags a show, and deleteUnusedShows() frees it later,
 * so loops over m_shows also meet flagged shows while loops over listShows() do not.
 * setShowActive() is the full switch, which brings the property table and the map along, while
 * setActiveShow() only swaps the pointer and signals it. Loading flags the old shows, reads the
 * new ones, frees the flagged ones and then activates the saved uid.
 */
#include "showmodel.h"

#include "project/domtreebuilder.h"
#include "project/xmltree.h"

#include "controllers/controller.h"
#include "effects/effect.h"
#include "map/mapwidget.h"
#include "project/uniquenamegenerator.h"
#include "selection/effectpropertyeditwidget.h"
#include "selection/propertytable.h"
#include "shell/widgetutils.h"
#include "show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "undo/addeffectcommand.h"
#include "undo/createshowcommand.h"
#include "undo/deleteshowcommand.h"
#include "undo/renameshowcommand.h"
#include "undo/setshowactivecommand.h"
#include "zqcommon/domtext.h"

#include <QDebug>

namespace {
// Shared by the whole program and null until setMapWidget() is called, so each use here tests it
// or passes it on as it is.
MapWidget* s_mapWidget = nullptr;
}

ShowModel* ShowModel::Instance()
{
    // Built on the first call and never deleted, so the model outlives anything that still asks
    // for it during shutdown.
    static ShowModel* instance = new ShowModel;
    return instance;
}

ShowModel::ShowModel(QObject* parent) : QObject(parent) {}

void ShowModel::setMapWidget(MapWidget* map) { s_mapWidget = map; }
MapWidget* ShowModel::mapWidget() { return s_mapWidget; }

QList<Show*> ShowModel::listShows() const
{
    QList<Show*> live;
    for (Show* show : m_shows) {
        if (!show->deleted())
            live.append(show);
    }
    return live;
}

// Ownership comes from the QObject parent. Unlike adoptNewShow(), this neither names the show,
// connects its signals nor emits modelUpdated().
void ShowModel::appendShow(Show* show)
{
    Q_ASSERT(show);
    show->setParent(this);
    m_shows.append(show);
}

Show* ShowModel::getShowByUid(const QString& uid) const
{
    for (Show* show : m_shows) {
        if (!show->deleted() && show->uid() == uid)
            return show;
    }
    return nullptr;
}

QString ShowModel::activeShowUid() const { return m_activeShow ? m_activeShow->uid() : tr("none"); }

// Changes the pointer and tells listeners, nothing more: the property table, the map and the old
// show's effects are handled in setShowActive(). Setting the same show again emits nothing.
void ShowModel::setActiveShow(Show* show)
{
    if (m_activeShow == show)
        return;
    m_activeShow = show;
    emit activeShowChanged(show);
}

// A uid without a live show leaves no show active and empties the property table. For a live show
// the table and the map are refreshed on every call, but the old show is closed and
// showActivated() emitted only when the show really changes.
void ShowModel::setShowActive(const QString& uid)
{
    PropertyTable* table = PropertyTable::Instance();
    Show* show = getShowByUid(uid);
    if (!show) {
        setActiveShow(nullptr);
        table->setDefaultModel(nullptr);
        table->setModel(nullptr);
        return;
    }
    // The show's own delegate goes with it: the one set before may serve
    // another model.
    table->setDefaultModel(show);
    table->setDefaultItemDelegate(show->itemDelegate());
    table->setModel(show, show->itemDelegate());
    if (m_activeShow != show) {
        if (m_activeShow && s_mapWidget && s_mapWidget->editWidget())
            s_mapWidget->editWidget()->requestHide();
        // The closing show's effects leave the map as they do when its page
        // closes: an overlay left up would go on editing them.
        if (m_activeShow) {
            // Must run before setActiveShow(), while m_activeShow still points to the closing
            // show.
            for (Effect* effect : m_activeShow->listEffects())
                effect->layerDeactivating();
        }
        setActiveShow(show);
        emit showActivated(uid);
    }
    if (s_mapWidget) {
        s_mapWidget->setActiveLayer(s_mapWidget->activeLayer());
        s_mapWidget->update();
    }
}

bool ShowModel::activeShowSimulating() const { return m_activeShow && m_activeShow->simulating(); }

Show* ShowModel::adoptNewShow(Show* show)
{
    // Named before it joins m_shows, otherwise its own initial name would count as taken in
    // nextShowName(). The signals are connected after that, so listeners get one modelUpdated()
    // from here, once the show is in the list.
    show->setShowName(nextShowName());
    m_shows.append(show);
    connect(show, &Show::reloadFavoriteColors, this, &ShowModel::reloadFavoriteColors);
    connect(show, &Show::dataChanged, this, &ShowModel::modelUpdated);
    emit modelUpdated();
    return show;
}

Show* ShowModel::createNewShow(MapWidget& map) { return adoptNewShow(new Show(this, map)); }

Show* ShowModel::createNewShow()
{
    return s_mapWidget ? createNewShow(*s_mapWidget) : adoptNewShow(new Show(this));
}

// Takes the lowest free number among the live shows: with Show1 and Show3 present, n = 2 gives
// Show2. The name of a show flagged deleted counts as free.
QString ShowModel::nextShowName() const
{
    QStringList names;
    for (Show* show : listShows())
        names.append(show->name());
    const QString base = tr("Show");
    QString candidate;
    for (int n = 1;; ++n) {
        candidate = base + QString::number(n);
        if (!names.contains(candidate))
            break;
    }
    return UniqueNameGenerator::Instance()->getName(candidate, names, 256);
}

bool ShowModel::setShowDeleted(const QString& uid, bool deleted)
{
    if (deleted && listShows().size() <= 1)
        return false;
    Show* found = nullptr;
    // Searches m_shows itself, because getShowByUid() skips flagged shows and undo has to find
    // them here to bring them back.
    for (Show* show : m_shows) {
        if (show->uid() == uid) {
            found = show;
            break;
        }
    }
    if (!found || found->deleted() == deleted)
        return false;
    found->setDeleted(deleted);
    // Looks up a uid that no show is expected to carry, which takes the path in setShowActive()
    // that clears both the active show and the property table.
    if (m_activeShow && m_activeShow->uid() == uid)
        setShowActive(QStringLiteral("None"));
    emit modelUpdated();
    return true;
}

// Flags the shows directly, as setShowDeleted() would refuse the last one. They stay in memory
// until deleteUnusedShows(), but are disconnected so that their later changes no longer reach
// listeners of the model.
void ShowModel::clear()
{
    for (Show* show : listShows()) {
        show->setDeleted(true);
        disconnect(show, &Show::dataChanged, this, &ShowModel::modelUpdated);
    }
    setActiveShow(nullptr);
    emit modelUpdated();
    emit cleared();
}

void ShowModel::deleteUnusedShows()
{
    // Runs backwards because takeAt() moves the later entries down by one; going forwards would
    // skip the show after each one removed.
    for (int i = m_shows.size() - 1; i >= 0; --i) {
        if (m_shows.at(i)->deleted())
            delete m_shows.takeAt(i);
    }
}

// The order matters: clear() flags the old shows and drops the active one before anything is
// freed, and the new show is not flagged, so it alone survives deleteUnusedShows().
void ShowModel::createDefaultConfiguration()
{
    clear();
    createNewShow();
    deleteUnusedShows();
    emit modelUpdated();
}

void ShowModel::pushModificationTimeActiveShow(quint32 time)
{
    if (m_activeShow)
        m_activeShow->pushModificationTime(time);
}

quint32 ShowModel::popModificationTimeActiveShow()
{
    return m_activeShow ? m_activeShow->popModificationTime() : 0;
}

void ShowModel::pushModificationTimeAllShows(const QList<quint32>& times)
{
    // Times are matched to shows by position, flagged shows included, so a list from
    // popModificationTimeAllShows() fits only while m_shows keeps its order and size. On any other
    // size, such as two times for three shows, every show gets 0.
    const bool perShow = times.size() == m_shows.size();
    for (int i = 0; i < m_shows.size(); ++i)
        m_shows.at(i)->pushModificationTime(perShow ? times.at(i) : 0);
}

QList<quint32> ShowModel::popModificationTimeAllShows()
{
    QList<quint32> times;
    times.reserve(m_shows.size());
    for (Show* show : m_shows)
        times.append(show->popModificationTime());
    return times;
}

// Each name is checked against those accepted before it, so a show is compared with the ones ahead
// of it in the list and not with those after it.
void ShowModel::validateShowNames(const Controller& controller)
{
    QList<QString> accepted;
    for (Show* show : listShows()) {
        QString valid;
        controller.getValidShowName(show->name(), accepted, valid);
        if (valid != show->name())
            show->setShowName(valid);
        accepted.append(valid);
    }
}

bool ShowModel::activeShowUsesGroup(const QString& groupUid) const
{
    return m_activeShow && m_activeShow->effectCountForGroup(groupUid) > 0;
}

// Counts shows, not effects: a show with five effects on the group adds one.
int ShowModel::showsUsingGroup(const QString& groupUid) const
{
    int count = 0;
    for (Show* show : m_shows) {
        // A flagged show still counts: undo can bring it back with its effects.
        if (show->showGroupList() && show->showGroupList()->effectCountForGroup(groupUid) > 0)
            ++count;
    }
    return count;
}

void ShowModel::paintActiveEffect(QPainter& painter)
{
    if (m_activeShow)
        m_activeShow->paintActiveEffects(painter);
}

void ShowModel::paintSimulation(QPainter& painter)
{
    if (m_activeShow)
        m_activeShow->paintSimulationAtPlayhead(&painter);
}

void ShowModel::pruneUnneededPalettes()
{
    for (Show* show : listShows())
        show->pruneUnneededPalettes();
}

void ShowModel::addTempSingleColorEffectPalettes()
{
    for (Show* show : listShows())
        show->addTempSingleColorEffectPalettes();
}

Command* ShowModel::getCreateShowCommand() { return new CreateShowCommand(this, s_mapWidget); }
Command* ShowModel::getDeleteShowCommand(const QString& uid) { return new DeleteShowCommand(uid, this); }

Command* ShowModel::getRenameShowCommand(const QString& uid, const QString& name)
{
    return new RenameShowCommand(uid, name, this);
}

Command* ShowModel::getSetShowActiveCommand(const QString& uid) { return new SetShowActiveCommand(uid, this); }

// A refusal returns null, so callers must test the result. The reason goes into error if given,
// otherwise it is shown to the user in a message.
Command* ShowModel::createAddEffectCommand(QObject*, int effectType, QString* error)
{
    // Refused with a message rather than asserted: scripts and the picker can
    // ask while no show is active or the show has no rows left.
    if (!m_activeShow || m_activeShow->canvasHeightInRows() < 1) {
        const QString text = !m_activeShow ? tr("There is no active show to add the effect to.")
                                           : tr("The active show has no row to add the effect to.");
        if (error)
            *error = text;
        else
            WidgetUtils::errorMsg(text);
        return nullptr;
    }
    // The same 0 and 200 go into the search for a start and into the command; change them
    // together, or the start found no longer fits the effect added.
    const qint64 start = m_activeShow->nextValidStartFrame(0, 200);
    return new AddEffectCommand(m_activeShow->uid(), effectType, start, 0, 200, this);
}

// Needs only an active show: no rows are checked and no start is worked out here, as the command
// gets the group's uid instead.
Command* ShowModel::createAddEffectToGroupCommand(QObject*, const QString& groupUid, int effectType, QString* error)
{
    if (!m_activeShow) {
        const QString text = tr("There is no active show to add the effect to.");
        if (error)
            *error = text;
        else
            WidgetUtils::errorMsg(text);
        return nullptr;
    }
    return new AddEffectCommand(m_activeShow->uid(), effectType, groupUid, 200, this);
}

// The order the file has always listed them in.
[[maybe_unused]] static const bool kShowModelAttributesDeclared =
    ZqCommonUtils::DomText::declareAttributeOrder(QStringLiteral("ShowModel"), {QStringLiteral("activeShow"), QStringLiteral("timelineRowConfigShowUid")});

QDomElement ShowModel::createElement(QDomDocument& doc, bool& ok, const QString& projectPath)
{
    DomTreeBuilder tree(doc);
    writeElement(tree, ok, projectPath);
    return tree.element();
}

void ShowModel::writeElement(DomElementSink& sink, bool& ok, const QString& projectPath)
{
    // Set here, so callers need not initialise ok. One failing show turns it false, but the loop
    // goes on and the remaining shows are still written.
    ok = true;
    QDomElement element = sink.document().createElement(QStringLiteral("ShowModel"));
    element.setAttribute(QStringLiteral("activeShow"), activeShowUid());
    element.setAttribute(QStringLiteral("timelineRowConfigShowUid"), m_timelineRowConfigShowUid);
    // The attributes are complete before the element is handed over, since a sink may pass on its
    // opening part at once.
    sink.begin(element);
    for (Show* show : listShows()) {
        bool showOk = true;
        sink.add(show->createElement(sink.document(), showOk, projectPath));
        if (!showOk) {
            ok = false;
            qDebug() << "Failed to create show xml element for show:" << show->name();
        }
    }
    sink.end();
}

bool ShowModel::loadDocument(const QDomDocument& doc, QString& error)
{
    return loadDocument(XmlElement(doc.documentElement()), error);
}

bool ShowModel::loadDocument(const XmlElement& root, QString& error)
{
    clear();
    const QString modelName = documentElementName();
    QList<XmlElement> models = root.elementsByTagName(modelName);
    // The root may itself be the ShowModel element, so it is counted along with those found below
    // it. Exactly one must remain: zero or two end the load with an error.
    if (root.tagName() == modelName)
        models.prepend(root);
    if (models.size() != 1) {
        error = tr("Found %1 ShowModel elements").arg(models.size());
        return false;
    }
    const XmlElement element = models.first();
    for (XmlElement child = element.firstChildElement(QStringLiteral("Show")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("Show"))) {
        Show* show = createNewShow();
        const bool loaded = show->loadElement(child, error);
        // Effects drawn in one colour were saved with a palette of their
        // own: it goes now, while the show's effects are still at hand.
        show->pruneUnneededPalettes();
        if (!loaded)
            return false;
        if (!show->effectsInValidLocations())
            show->checkOverlappingEffects(true);
    }
    // Frees what clear() flagged at the start; the shows just read are not flagged and stay.
    deleteUnusedShows();
    emit modelUpdated();
    // A listener of modelUpdated() may have activated a show by now. Resetting first makes
    // setShowActive() see a change, so showActivated() is emitted for the saved show.
    setActiveShow(nullptr);
    setShowActive(element.attribute(QStringLiteral("activeShow"), QStringLiteral("empty attribute")));
    m_timelineRowConfigShowUid = element.attribute(QStringLiteral("timelineRowConfigShowUid"));
    return true;
}
