/*
 * Holds one show: its rows of effects, its timeline state (canvas, playhead, marks) and its
 * modification times, and also acts as the model behind its own property rows. Added, dropped and
 * pasted effects are made through one factory step, put in a row, given their frames and only then
 * connected, so that later repaints reach the show and refresh the shown duration. Name and
 * duration edits become commands that find the show by uid. The placement check records an
 * overlapping pair, which the report and the repair then work from, so it has to run first.
 * Loading replaces all rows before reading new ones.
 */
#include "show.h"

#include "project/xmltree.h"

#include "colorlib/addnewpalettecommand.h"
#include "colorlib/palettelibrary.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "effects/effectfactory.h"
#include "map/mapwidget.h"
#include "selection/effectselection.h"
#include "selection/propertyitem.h"
#include "selection/selectionmanager.h"
#include "selection/propertytable.h"
#include "selection/widgetfactory.h"
#include "shell/preferences.h"
#include "shell/widgetutils.h"
#include "shows/showitemdelegate.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"
#include "shows/timelinelocation.h"
#include "undo/changeshowdurationcommand.h"
#include "undo/prependrowcommand.h"
#include "undo/renameshowcommand.h"
#include "undo/uidgenerator.h"
#include "zqcommon/clock.h"
#include "zqcommon/domtext.h"

#include <QDebug>
#include <QHash>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>
#include <QTime>
#include <QUuid>
#include <algorithm>
#include <utility>

namespace {
// A function-local static is built on first use, so it can be set before any show exists, and all
// shows share it. It starts empty, and makeEffect then falls back to EffectFactory.
Show::EffectCreator& effectCreator()
{
    static Show::EffectCreator creator;
    return creator;
}

// Shared by all shows like the creator above. While it is empty, pasteEffects takes the clicked
// row as -1 and leaves pasted rows where the clipboard puts them.
std::function<int()>& clickedRowSource()
{
    static std::function<int()> source;
    return source;
}

// Frame 0 is a valid mark, so "no mark" needs a value outside the timeline. Cast to qint64 it
// becomes -1, an ordinary number to subtract from, so it has to be tested for before any
// arithmetic on a mark.
const quint64 kUnsetMark = quint64(-1);
} // namespace

struct Show::Impl
{
    MapWidget* map = nullptr;
    ShowGroupList* rows = nullptr;
    // Guarded, so an effect destroyed elsewhere reads as null here and deleteDropEffect then has
    // nothing to do.
    QPointer<Effect> dropEffect;
    // The palette made for the drop preview's colours, outside the history
    // until a drop hands it to its step; a child of the show.
    Command* dropPalette = nullptr;
    // Guarded as well: the selection is set from outside, and selectEffect and setEffectSelection
    // both test it before use.
    QPointer<EffectSelection> effectSelection;
    QString uid;
    QString name;
    bool deleted = false;
    double frameRate = 40.0;
    bool simulating = false;
    qint64 canvasLength = 12000;
    qint64 playhead = 0;
    ActiveLocation displayLocation;
    // Used as a stack with the newest time last: pushModificationTime appends, popModificationTime
    // takes the last, and modificationTime reads it without removing it.
    QList<quint32> modificationTimes;
    // Guarded: expungeEffect may destroy an effect of the last reported pair.
    QList<QPointer<Effect>> overlaps;
    bool marksActive = false;
    quint64 markIn = kUnsetMark;
    quint64 markOut = kUnsetMark;

    // The property rows speak for the show alone.
    QList<Show*> selected;
    // Its items hold references to the selected list and to the time factory in this struct, so it
    // has to go before either of them.
    std::unique_ptr<PropertyItem<Show>> root;
    // The duration the table was last told of.
    qint64 shownDuration = -1;
    bool loading = false; // the duration is looked at once the rows are in
    EffectTimeWidgetFactory timeFactory{0.0};
    ShowItemDelegate* delegate = nullptr;
};

// A show made this way has no map: effects are created with a null map, and connectEffect leaves
// out the map's repaint. An empty uid asks for a fresh one.
Show::Show(QObject* parent, const QString& uid) : PropertyModel(parent), d(new Impl)
{
    d->uid = uid.isEmpty() ? UidGenerator::Instance()->createUid() : uid;
    init();
}

// The map is kept as a plain pointer that the show does not delete, so it must outlive the show's
// use of it. It is set before init so that everything made from there on can see it.
Show::Show(QObject* parent, MapWidget& map) : PropertyModel(parent), d(new Impl)
{
    d->map = &map;
    d->uid = UidGenerator::Instance()->createUid();
    init();
}

// Shared by both constructors, which set the uid first. The rows must exist before the property
// list is built, since the duration row reads the show's length, and the list must be built before
// the table takes this show as its default model.
void Show::init()
{
    d->name = tr("Show1");
    d->selected.append(this);
    d->delegate = new ShowItemDelegate(this, this);
    replaceRows(new ShowGroupList(this));
    d->rows->setDefaultValues();
    connect(Preferences::Instance(), &Preferences::prefsChanged, this, &Show::rebuildPropertyList);
    connect(this, &Show::needsRepaint, this, &Show::refreshDuration);
    // Gives a new show one modification time to start from, so the stack is not empty before the
    // first edit.
    d->modificationTimes.append(currentTime());
    rebuildPropertyList();
    PropertyTable::Instance()->setDefaultModel(this);
}

Show::~Show()
{
    // The rows refer to the show's list of itself.
    d->root.reset();
}

PropertyItemBase* Show::rootItem() const { return d->root.get(); }

QString Show::undoText() const { return tr("Set Show Properties"); }

QAbstractItemDelegate* Show::itemDelegate() const { return d->delegate; }

// Builds the property rows anew, also whenever preferences change, because the debug preference
// decides whether the Uid and Deleted rows exist. The old tree is dropped inside the model reset,
// so no view holds an index into it while it goes.
void Show::rebuildPropertyList()
{
    beginResetModel();
    d->root.reset();
    d->root = std::make_unique<PropertyItem<Show>>(QStringLiteral("Root"), nullptr, d->selected, QString(),
                                                   QVariant(), QVariant());
    PropertyItem<Show>* root = d->root.get();
    const bool debug = Preferences::Instance()->showDebugProperties();
    if (debug) {
        root->appendChild(new StaticPropertyItem<Show, QString>(tr("Uid"), root, d->selected, QString(), QVariant(),
                                                                QVariant(), &Show::uid));
    }
    root->appendChild(new StaticPropertyItem<Show, QString>(tr("Name"), root, d->selected, QString(), QVariant(),
                                                            QVariant(), &Show::getShowName,
                                                            &Show::getRenameShowCommand));
    if (debug) {
        root->appendChild(new StaticPropertyItem<Show, bool>(tr("Deleted"), root, d->selected, QString(), QVariant(),
                                                             QVariant(), &Show::deleted));
    }
    // The getter reads the length in frames, while the setter only returns a command, so an edit
    // of this row can be undone. The translator set below turns frames into the text of the editor
    // and back.
    auto* duration = new StaticPropertyItem<Show, long long>(
        tr("Duration"), root, d->selected, tr("Click and enter a new duration to scale the show."), QVariant(),
        QVariant(), [](const Show& show) { return static_cast<long long>(show.getShowLengthInFrames()); },
        [](Show& show, QObject* parent, const long long& frames) {
            return show.createChangeShowDurationCommand(parent, frames);
        });
    duration->setEditorAndTranslater(&d->timeFactory);
    root->appendChild(duration);
    // Remembered so that the next repaint does not announce a duration the reset has already
    // delivered.
    d->shownDuration = getShowLengthInFrames();
    endResetModel();
}

void Show::refreshDuration()
{
    // Runs on every repaint, while playing on every frame: only a duration
    // that changed reaches the table, as a changed value rather than a new
    // model, so that an editor open in the table stays open with its text.
    // While a show loads, each effect read would walk all those before it.
    if (d->loading)
        return;
    const qint64 frames = getShowLengthInFrames();
    if (frames == d->shownDuration)
        return;
    d->shownDuration = frames;
    const QString durationName = tr("Duration");
    // The row is found by its translated name because its position varies: Duration is row 1
    // normally, but row 3 when the debug rows Uid and Deleted are present.
    for (int row = 0; row < rowCount(); ++row) {
        if (index(row, 0).data().toString() == durationName) {
            const QModelIndex value = index(row, 1);
            emit dataChanged(value, value);
        }
    }
}

// A reset with nothing between makes the views read every cell again while the property items stay
// as they are; rebuildPropertyList is the one that replaces them.
void Show::updateModel()
{
    beginResetModel();
    endResetModel();
}

QVariant Show::data(const QModelIndex& index, int role) const
{
    // The description is not shown: the show answers no tool tip.
    if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::EditRole)
        return QVariant();
    // Column 0 holds the property names, which have text only: no icon and no edit value.
    if (index.column() == 0 && role != Qt::DisplayRole)
        return QVariant();
    return PropertyModel::data(index, role);
}

// Runs the rename at once, unlike getRenameShowCommand, which only hands the command back. A
// command that fails to execute is deleted here; one that succeeds is left alive, with the show as
// its parent.
void Show::handleNameChanged(QVariant& value)
{
    auto* command = new RenameShowCommand(d->uid, value.toString(), this);
    if (!command->execute())
        delete command;
}

// The table hands over the editor's value, which the time factory turns into frames before the
// command is made. As with the name, only a command that did not execute is deleted.
void Show::handleDurationChanged(QVariant& value)
{
    const qint64 frames = d->timeFactory.fromEdit(value).toLongLong();
    auto* command = new ChangeShowDurationCommand(d->uid, frames, this);
    if (!command->execute())
        delete command;
}

// Deletes the old rows, which also ends their connections, and wires up the new ones. The first
// call comes from init with no rows yet, where deleting null does nothing. Pointers to the old
// ShowGroupList are dead after this call.
void Show::replaceRows(ShowGroupList* rows)
{
    delete d->rows;
    d->rows = rows;
    connect(rows, &ShowGroupList::showResized, this, &Show::showResized);
    connect(rows, &ShowGroupList::needsRepaint, this, &Show::needsRepaint);
}

void Show::setEffectCreator(EffectCreator creator) { effectCreator() = std::move(creator); }
void Show::setClickedRowSource(std::function<int()> source) { clickedRowSource() = std::move(source); }

QString Show::uid() const { return d->uid; }
QString Show::name() const { return d->name; }
const QString& Show::showName() const { return d->name; }
MapWidget* Show::mapWidget() const { return d->map; }
bool Show::deleted() const { return d->deleted; }
void Show::setDeleted(bool deleted) { d->deleted = deleted; }
bool Show::simulating() const { return d->simulating; }
ShowGroupList* Show::showGroupList() const { return d->rows; }
double Show::frameRate() const { return d->frameRate; }
qint64 Show::canvasLengthInFrames() const { return d->canvasLength; }
qint64 Show::playheadLocation() const { return d->playhead; }
int Show::modificationTimeDepth() const { return d->modificationTimes.size(); }
ActiveLocation Show::displayLocation() const { return d->displayLocation; }
void Show::setDisplayLocation(const ActiveLocation& location) { d->displayLocation = location; }
bool Show::marksActive() const { return d->marksActive; }
void Show::setMarksActive(bool active) { d->marksActive = active; }
quint64 Show::markInFrame() const { return d->markIn; }
void Show::setMarkInFrame(quint64 frame) { d->markIn = frame; }
quint64 Show::markOutFrame() const { return d->markOut; }
void Show::setMarkOutFrame(quint64 frame) { d->markOut = frame; }
Effect* Show::dropEffect() const { return d->dropEffect; }
void Show::deselectAllEffects() { emit requestDeselectAllEffects(); }

// The old selection is disconnected first, or it would go on reloading favourite colours for a
// show it no longer serves. A null selection just clears the link.
void Show::setEffectSelection(EffectSelection* selection)
{
    if (d->effectSelection)
        disconnect(this, &Show::reloadFavoriteColors, d->effectSelection, &EffectSelection::reloadFavoriteColors);
    d->effectSelection = selection;
    if (selection)
        connect(this, &Show::reloadFavoriteColors, selection, &EffectSelection::reloadFavoriteColors);
}

EffectSelection* Show::effectSelection() const { return d->effectSelection; }

// Does nothing unless the show has a selection and the uid is found. The effect selection is made
// the current one before its content is replaced, and the macro is passed on for the selection
// change to use.
void Show::selectEffect(const QString& uid, MacroCommand* macro)
{
    Effect* effect = getEffectByUid(uid);
    if (!d->effectSelection || !effect)
        return;
    SelectionManager::Instance()->setSelection(d->effectSelection);
    d->effectSelection->removeAllAndAddEffect(effect, tr("Select effect"), macro);
}

// Sets the name as given, without the checks of setShowName and without refreshing the property
// cells. An unchanged name emits nothing.
void Show::setName(const QString& name)
{
    if (name == d->name)
        return;
    d->name = name;
    emit nameChanged(name);
}

// Takes a requested name through three stages: text that can be saved, the active controller's
// rule, then a comparison with the present name. It returns true only if the name really changed,
// so a false result means an empty, refused or unchanged name, and no signal was sent.
bool Show::setShowName(const QString& requested)
{
    // The controller's rule and the other shows' names see the name as it
    // will be saved.
    const QString name = ZqCommonUtils::DomText::writable(requested);
    if (name.isEmpty())
        return false;
    QList<QString> others;
    for (Show* show : ShowModel::Instance()->listShows())
        others.append(show->name());
    // Takes out one entry only, this show's own name, so that it does not clash with itself. A
    // second show with the same name stays in the list and still counts.
    others.removeOne(d->name);
    // Without an active controller there is no further rule, and the writable name is used as it
    // is.
    QString valid = name;
    if (Controller* controller = ControllerModel::Instance()->activeController())
        controller->getValidShowName(name, others, valid);
    if (valid.isEmpty() || valid == d->name)
        return false;
    d->name = valid;
    emit nameChanged(valid);
    announceAllCellsChanged();
    return true;
}

Command* Show::getRenameShowCommand(QObject* parent, const QString& name)
{
    return new RenameShowCommand(d->uid, name, parent);
}

Command* Show::createChangeShowDurationCommand(QObject* parent, qint64 frames)
{
    return new ChangeShowDurationCommand(d->uid, frames, parent);
}

// Both signals go out even if the flag did not change. The id -1 takes the place of the caller's
// id that setPlayheadLocation passes along.
void Show::setSimulating(bool simulating)
{
    d->simulating = simulating;
    emit playheadMoved(-1);
    emit needsRepaint();
}

quint32 Show::currentTime()
{
    return static_cast<quint32>(ZqCommonUtils::Clock::instance()->now().toSecsSinceEpoch());
}

// Zero stands for "now". loadElement relies on this: a time that cannot be parsed converts to 0
// and so becomes the current time.
void Show::pushModificationTime(quint32 time) { d->modificationTimes.append(time == 0 ? currentTime() : time); }

// An empty stack yields the current time instead of failing, so the caller always gets a usable
// value but cannot tell the two cases apart; modificationTimeDepth can.
quint32 Show::popModificationTime()
{
    if (d->modificationTimes.isEmpty())
        return currentTime();
    return d->modificationTimes.takeLast();
}

quint32 Show::modificationTime() const
{
    return d->modificationTimes.isEmpty() ? currentTime() : d->modificationTimes.last();
}

ShowGroup* Show::showGroupAtRow(int row) const { return d->rows ? d->rows->showGroupAtRow(row) : nullptr; }

QString Show::groupName(int row) const
{
    ShowGroup* r = showGroupAtRow(row);
    return r ? r->name() : tr("");
}

int Show::canvasHeightInRows() const { return d->rows ? d->rows->rows() : 0; }

void Show::setFrameRate(double rate)
{
    if (rate == d->frameRate)
        return;
    d->frameRate = rate;
    emit needsRepaint();
}

// Grows by half again, so that repeated small extensions stay rare. From 12000 frames the
// candidate is 18000: frame 15000 gives a canvas of 18000, while frame 20000 lies beyond it and
// gives 20040 at 40 frames per second, one second past the frame.
void Show::growCanvasFor(qint64 frame)
{
    const qint64 candidate = qint64(double(d->canvasLength) * 1.5);
    d->canvasLength = frame < candidate ? candidate : qint64(double(frame) + d->frameRate);
    emit showResized();
}

void Show::requestMoreCanvasLength(qint64 frame) { growCanvasFor(frame); }

// endFrame is the last frame an effect covers, so the length is one more: a last effect ending at
// 399 gives 400. A show with no matching effect has length 0.
qint64 Show::showLengthInFrames(bool groupedOnly) const
{
    qint64 length = 0;
    for (Effect* effect : listEffects()) {
        if (groupedOnly && !effect->group())
            continue;
        length = std::max(length, effect->endFrame() + 1);
    }
    return length;
}

// Answers whether showLengthInFrames(true) would be above 0, but walks the rows directly and stops
// at the first hit, without building a list of effects. The end frame test keeps the two answers
// in step.
bool Show::hasGroupedEffect() const
{
    if (!d->rows)
        return false;
    for (const ShowGroup* row : d->rows->showGroups()) {
        for (const Effect* effect : row->listEffects()) {
            if (!effect->deleted() && effect->group() && effect->endFrame() + 1 > 0)
                return true;
        }
    }
    return false;
}

// With no matching effect the result is the canvas length, not 0, so a caller can tell an empty
// show from one that starts at frame 0.
qint64 Show::firstEffectFrame(bool groupedOnly) const
{
    qint64 first = d->canvasLength;
    for (Effect* effect : listEffects()) {
        if (groupedOnly && !effect->group())
            continue;
        first = std::min(first, effect->startFrame());
    }
    return first;
}

// The id is passed through untouched to the listeners of playheadMoved. Negative frames are stored
// as 0.
void Show::setPlayheadLocation(qint64 frame, int id)
{
    if (frame == d->playhead)
        return;
    d->playhead = frame < 0 ? 0 : frame;
    emit playheadMoved(id);
}

// Gives hours, minutes, seconds and hundredths, with a day count in front only from 24 hours up.
// At 40 frames per second, 3600000 frames are 90000 seconds: one day is taken off, 3600 seconds
// remain, and the text is "1:01:00:00.00".
QString Show::framesToTime(int frames) const
{
    const double rate = d->frameRate;
    qint64 s = qint64(std::floor(frames / rate));
    qint64 days = 0;
    if (s >= 86400) {
        days = s / 86400;
        s -= days * 86400;
    }
    // The loader keeps the rate at 1 or more, so the truncated rate is never 0.
    const int whole = std::max(1, int(rate));
    const int r = frames % whole;
    // Scaled before the division: r / rate * 100 falls a hair short of a
    // whole hundredth (frame 29 at 50 frames per second would show .57).
    const int hundredths = int(std::floor(r * 100.0 / rate));
    // QTime covers a single day and wraps beyond it, which is why whole days were taken out of the
    // seconds above.
    const QTime t = QTime(0, 0).addSecs(int(s));
    QString text = QStringLiteral("%1:%2.%3")
                       .arg(t.hour(), 2, 10, QLatin1Char('0'))
                       .arg(t.toString(QStringLiteral("mm:ss")))
                       .arg(hundredths, 2, 10, QLatin1Char('0'));
    if (days > 0)
        text = QStringLiteral("%1:%2").arg(days).arg(text);
    return text;
}

QString Show::playheadTimeString() const { return framesToTime(int(d->playhead)); }
QString Show::showLengthTimeString() const { return framesToTime(int(showLengthInFrames(true))); }

// The grip lies on the left of the mark, so only clicks at or before it count. With the mark at
// frame 100, a click at frame 97 gives a delta of 3, which hits if 16 pixels convert to at least 3
// frames; a click at 101 gives -1 and misses.
bool Show::intersectsMarkIn(QMouseEvent* event, TimelineLocation* location) const
{
    if (!event || !location || d->markIn == kUnsetMark)
        return false;
    const qint64 click = location->convertPointToFrame(event->position().x());
    const qint64 delta = qint64(d->markIn) - click;
    return delta >= 0 && delta <= location->convertPointToFrame(16.0);
}

// Mirror image of the mark-in test: the grip lies on the right, so the click must be at or after
// the mark. Without the unset test the mark would read as -1, and a click at frame 0 would give a
// delta of 1 and could count as a hit.
bool Show::intersectsMarkOut(QMouseEvent* event, TimelineLocation* location) const
{
    if (!event || !location || d->markOut == kUnsetMark)
        return false;
    const qint64 click = location->convertPointToFrame(event->position().x());
    const qint64 delta = click - qint64(d->markOut);
    return delta >= 0 && delta <= location->convertPointToFrame(16.0);
}

void Show::ensureEffectVisible(const Effect& effect, Effect::Part part)
{
    emit ensureEffectPartVisible(effect, part);
    emit ensureRowVisible(effect.row());
}

void Show::ensureShowGroupVisible(const QString& rowUid) { emit ensureRowVisible(d->rows->rowForShowGroup(rowUid)); }

// ---- placement ----

Effect* Show::makeEffect(int type, bool withPalette)
{
    IPanAndScale* map = d->map;
    if (effectCreator())
        return effectCreator()(this, map, type, withPalette);
    return withPalette ? EffectFactory::CreateEffectWithDefaultPalette(this, map, type)
                       : EffectFactory::CreateEffect(this, map, type);
}

// Called once per effect, after its values are set, so that setting up a new effect does not send
// a repaint through these connections for every value. A second call would double each signal.
void Show::connectEffect(Effect* effect)
{
    if (d->map)
        connect(effect, &Effect::needsRepaint, d->map, &MapWidget::requestPaint);
    connect(effect, &Effect::needsRepaint, this, &Show::needsRepaint);
    connect(effect, &Effect::gotPaintMapActiveEffect, this, &Show::needsRepaint);
    connect(effect, &Effect::activationChanged, this, &Show::activationChanged);
}

// With checkPlacement the show must be in order before anything is added: otherwise the user is
// told of overlaps and null is returned, even if the user agreed to the repair, so the effect has
// to be added again. The new effect's own position is not checked here.
Effect* Show::addEffect(int type, qint64 start, qint64 duration, int row, bool withDefaultPalette,
                        bool checkPlacement)
{
    if (checkPlacement && !effectsInValidLocations()) {
        checkOverlappingEffects(true);
        return nullptr;
    }
    Effect* effect = makeEffect(type, withDefaultPalette);
    if (!effect)
        return nullptr;
    if (ShowGroup* r = showGroupAtRow(row))
        r->addEffect(effect);
    effect->setShowUid(d->uid);
    effect->setStartFrame(start);
    effect->setDuration(duration);
    connectEffect(effect);
    emit needsRepaint();
    return effect;
}

Effect* Show::addDropEffect(int type, qint64 start, qint64 duration, int row)
{
    if (d->dropEffect)
        qDebug() << "Show::addDropEffect - m_dropEffect is not NULL";
    // A palette the preview's colours need is made here, to wait for the
    // drop: the effect it adds takes the palette with its step, and a drag
    // that ends otherwise takes it back.
    takeBackDropPalette();
    QStringList colors;
    for (const ZqColor& color : EffectFactory::defaultColors(type).palette)
        colors.append(color.aName());
    // Only colours that no listed palette has yet get a palette of their own. It is executed
    // before addEffect, so it is already listed when the effect is made with its default palette,
    // and it stays out of the undo manager because a drag is not a step of the history.
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    if (!colors.isEmpty() && palettes->findListed(colors).isEmpty()) {
        auto* made = new AddNewPaletteCommand(this, colors);
        made->setAddToUndoManager(false);
        made->execute();
        d->dropPalette = made;
    }
    d->dropEffect = addEffect(type, start, duration, row, true, true);
    if (!d->dropEffect)
        takeBackDropPalette();
    return d->dropEffect;
}

// Hands the palette command over to the caller: the show forgets it and stops being its parent, so
// the caller must see to its deletion. Null means that the preview needed no palette of its own.
Command* Show::takeDropPalette()
{
    Command* made = std::exchange(d->dropPalette, nullptr);
    if (made)
        made->setParent(nullptr);
    return made;
}

void Show::takeBackDropPalette()
{
    // The field is cleared before the undo runs, so nothing that the undo sets off can find the
    // command and take it back a second time.
    Command* made = std::exchange(d->dropPalette, nullptr);
    if (!made)
        return;
    made->undo();
    made->cleanup();
    delete made;
}

// Order matters: the effect's use of its palette is released while its properties can still be
// read, then it leaves its row and is deleted, and only after that is the palette made for the
// preview taken back, when the preview no longer uses it.
void Show::deleteDropEffect()
{
    Effect* effect = d->dropEffect;
    if (!effect)
        return;
    if (ShowGroup* r = showGroupAtRow(effect->row())) {
        const QString palette = effect->property("palette").toString();
        if (!palette.isEmpty())
            PaletteLibrary::Instance()->removeInstance(palette);
        r->removeEffect(effect);
    }
    d->dropEffect = nullptr;
    delete effect;
    takeBackDropPalette();
}

// An unknown type name translates to a negative number and gives null. Neither a default palette
// nor the placement check applies here.
Effect* Show::addSavedEffect(const QString& typeName, qint64 start, qint64 duration, int row)
{
    const int type = EffectFactory::translateEffectTypeNameToInt(typeName);
    if (type < 0)
        return nullptr;
    return addEffect(type, start, duration, row, false, false);
}

// Does not skip effects marked deleted, unlike listEffects below, so an effect that was deleted
// but not yet expunged can still be found by uid.
Effect* Show::getEffectByUid(const QString& uid) const
{
    if (!d->rows)
        return nullptr;
    for (Effect* effect : d->rows->listEffects()) {
        if (effect->uid() == uid)
            return effect;
    }
    return nullptr;
}

// Base of most queries here: deletion only marks an effect, which stays in its row until
// expungeEffect, so the marked ones are filtered out at this point.
QList<Effect*> Show::listEffects() const
{
    QList<Effect*> effects;
    if (!d->rows)
        return effects;
    for (Effect* effect : d->rows->listEffects()) {
        if (!effect->deleted())
            effects.append(effect);
    }
    return effects;
}

QList<Effect*> Show::listActiveEffects() const
{
    QList<Effect*> effects;
    for (Effect* effect : listEffects()) {
        if (effect->active())
            effects.append(effect);
    }
    return effects;
}

QList<Effect*> Show::listEffectsInRowSortedByStartFrame(int row) const
{
    // A multimap keyed by start: values() gives equal keys newest-inserted first.
    QMultiMap<qint64, Effect*> sorted;
    for (Effect* effect : listEffects()) {
        if (effect->row() == row)
            sorted.insert(effect->startFrame(), effect);
    }
    return sorted.values();
}

// The range is half open: an effect starting at 100 with duration 50 is hit by frames 100 to 149
// and not by 150. If effects overlap, the first in the row's own order wins.
Effect* Show::effectAtLocation(qint64 frame, int row) const
{
    ShowGroup* r = showGroupAtRow(row);
    if (!r)
        return nullptr;
    for (Effect* effect : r->listEffects()) {
        if (effect->deleted())
            continue;
        const qint64 s = effect->startFrame();
        if (s <= frame && frame < s + effect->duration())
            return effect;
    }
    return nullptr;
}

// The two corners may come in any order, as a drag in any direction gives them. All borders are
// inclusive, and an effect counts as soon as it touches the range, not only when it lies wholly
// inside.
QList<Effect*> Show::effectsWithinLocation(qint64 frameA, qint64 frameB, int rowA, int rowB) const
{
    const qint64 lo = std::min(frameA, frameB), hi = std::max(frameA, frameB);
    const int top = std::min(rowA, rowB), bottom = std::max(rowA, rowB);
    QList<Effect*> found;
    for (Effect* effect : listEffects()) {
        const int row = effect->row();
        if (row >= top && row <= bottom && effect->startFrame() <= hi && effect->endFrame() >= lo)
            found.append(effect);
    }
    return found;
}

// Returns whether every effect has a valid row, start and duration and none overlap. It also
// changes the show: an effect that reaches past the canvas makes the canvas grow instead of
// failing, and the first overlapping pair is stored for checkOverlappingEffects.
bool Show::effectsInValidLocations()
{
    const int rows = canvasHeightInRows();
    for (Effect* effect : listEffects()) {
        const int row = effect->row();
        if (row < 0 || row >= rows || effect->startFrame() < 0 || effect->duration() < 1)
            return false;
        if (effect->endFrame() >= d->canvasLength)
            growCanvasFor(effect->endFrame());
    }
    d->overlaps.clear();
    for (int row = 0; row < rows; ++row) {
        const QList<Effect*> sorted = listEffectsInRowSortedByStartFrame(row);
        for (int i = 1; i < sorted.size(); ++i) {
            // Comparing neighbours is enough: if each effect ends before the next one starts, no
            // two in the row can meet. End frames are inclusive, so an end at 99 with a start at
            // 100 passes, while an end at 100 with a start at 100 is an overlap.
            if (sorted.at(i - 1)->endFrame() >= sorted.at(i)->startFrame()) {
                d->overlaps << sorted.at(i - 1) << sorted.at(i);
                return false;
            }
        }
    }
    return true;
}

// The list is flat, two entries to a pair, and an entry is null where its effect has been
// destroyed since the check, so callers must test each one.
QList<Effect*> Show::overlappingEffects() const
{
    QList<Effect*> list;
    for (const QPointer<Effect>& effect : d->overlaps)
        list.append(effect.data());
    return list;
}

// Works on the pair stored by the last effectsInValidLocations, so that has to run first. Returns
// true if there was an overlap to report, whatever the user answered; with ask false nothing is
// shown or repaired. Pairs involving the drop preview are left out, as it is only a passing guest.
bool Show::checkOverlappingEffects(bool ask)
{
    QString text;
    for (int i = 0; i + 1 < d->overlaps.size(); i += 2) {
        Effect* a = d->overlaps.at(i);
        Effect* b = d->overlaps.at(i + 1);
        // A pair member destroyed since the check is no longer worth reporting.
        if (!a || !b || a == d->dropEffect || b == d->dropEffect)
            continue;
        text += tr("In row %1 one effect ends at %2 secs while another starts at %3 secs.\n")
                    .arg(a->row())
                    .arg(double(a->endFrame()) / d->frameRate)
                    .arg(double(b->startFrame()) / d->frameRate);
    }
    if (text.isEmpty())
        return false;
    if (ask) {
        const QString question = tr("Overlapping effects detected in show: ") + d->name + QString(45, QLatin1Char(' '))
            + QStringLiteral("\n\n") + text
            + tr("\nAdditonal effects can not be added until this is corrected.  \n\nDo you want Lumaplot to adjust "
                 "effect durations to fix this problem?");
        if (WidgetUtils::yesNoQuestion(question))
            repairEffectLocations();
    }
    return true;
}

// Goes through each row by start frame and settles every overlapping pair in turn. The sorted list
// is fixed before the changes, but frames are read afresh, so a shift made for one pair is seen by
// the next.
void Show::repairEffectLocations()
{
    for (int row = 0; row < canvasHeightInRows(); ++row) {
        const QList<Effect*> sorted = listEffectsInRowSortedByStartFrame(row);
        for (int i = 1; i < sorted.size(); ++i) {
            Effect* a = sorted.at(i - 1);
            Effect* b = sorted.at(i);
            if (a->endFrame() < b->startFrame())
                continue;
            // Normally the earlier effect is cut short at the start of the later one. If it does
            // not start earlier, cutting would leave nothing of it, so the later one moves behind
            // it. Say two effects start at 0 and the second moves to 50: a third starting at 20
            // now lies before its predecessor and is moved as well, hence ">=" and not "==".
            if (a->startFrame() >= b->startFrame())
                b->setStartFrame(a->durationEnd());
            else
                a->setDurationEnd(quint64(b->startFrame()));
        }
    }
    d->overlaps.clear();
}

// Finds the first gap in the row that is long enough. With effects on frames 0 to 99 and 150 to
// 199, a duration of 50 fits at 100, while 60 does not, as 100 + 60 passes 150, and the result is
// 200. The canvas grows if the place found reaches its end. The asserts are checked in debug
// builds only.
qint64 Show::nextValidStartFrame(int row, qint64 duration)
{
    Q_ASSERT_X(!(row < 0 || row >= canvasHeightInRows()), "Show::nextValidStartFrame",
               "!(row < 0 || row >= numRows)");
    Q_ASSERT_X(!(duration < 1), "Show::nextValidStartFrame", "!(duration < 1)");
    qint64 candidate = 0;
    for (Effect* effect : listEffectsInRowSortedByStartFrame(row)) {
        if (effect->startFrame() >= candidate + duration)
            break;
        candidate = effect->endFrame() + 1;
    }
    if (candidate + duration >= d->canvasLength)
        growCanvasFor(candidate + duration);
    return candidate;
}

// Pastes in two passes: first every element goes into its row at its own start frame, then the
// whole group is moved later together, which keeps the distances between its members. firstIndex
// receives the position in the result of the earliest effect and is left untouched if nothing was
// pasted.
QList<Effect*> Show::pasteEffects(const QList<XmlElement>& elements, int& firstIndex)
{
    const int target = clickedRowSource() ? clickedRowSource()() : -1;
    int offset = 0;
    QList<Effect*> pasted;
    QList<int> rowsUsed;
    qint64 earliest = 2147483647;
    for (int i = 0; i < elements.size(); ++i) {
        const XmlElement& element = elements.at(i);
        if (element.isNull())
            continue;
        Effect* effect = pasteEffect(element, 0);
        if (!effect)
            continue;
        // The first element is brought to the clicked row, and the others keep their distance to
        // it: with the first copied from row 2 and row 5 clicked, the offset is 3, and an effect
        // from row 4 lands in row 7.
        if (i == 0 && target != -1)
            offset = target - effect->row();
        if (effect->showGroup())
            effect->setRow(effect->row() + offset);
        pasted.append(effect);
        if (effect->startFrame() < earliest) {
            earliest = effect->startFrame();
            firstIndex = pasted.size() - 1;
        }
        if (!rowsUsed.contains(effect->row()))
            rowsUsed.append(effect->row());
    }
    qint64 latest = 0;
    for (Effect* effect : listEffects()) {
        if (rowsUsed.contains(effect->row()))
            latest = std::max(latest, effect->durationEnd());
    }
    // The group moves behind the latest end in the rows it uses. If that is 300 and the earliest
    // pasted start is 100, everything shifts by 200 and the first effect starts at 300. The pasted
    // effects are in their rows already and count towards the latest end too. With nothing pasted
    // the difference is negative and the shift is 0.
    const qint64 shift = std::max<qint64>(0, latest - earliest);
    for (Effect* effect : pasted)
        effect->setStartFrame(effect->startFrame() + shift);
    return pasted;
}

// Picks the palette in order of preference: the colour list carried by the element, then the named
// uid if it is listed, then a listed palette with the colours the library still holds under that
// uid. An empty result means no usable palette.
QString Show::pastedPalette(const XmlElement& element)
{
    // The colours come with the clipboard; a palette named by uid alone is
    // taken while this project lists it, or else by the colours it held.
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    const QString colorList = element.attribute(QStringLiteral("ColorList"));
    if (!colorList.isEmpty())
        return palettes->listedPaletteFor(colorList.split(QLatin1Char(':'), Qt::SkipEmptyParts));
    const QString named = element.firstChildElement(QStringLiteral("palette")).text();
    if (named.isEmpty() || palettes->list().contains(named))
        return named;
    if (palettes->contains(named)) {
        const QStringList held = palettes->get(named);
        return palettes->listedPaletteFor(held);
    }
    return QString();
}

// Makes one effect from a clipboard element, or returns null for a wrong tag, a missing type, an
// unusable row or an unknown type. All of these are settled before the effect joins a row, so a
// refusal leaves the show as it was.
Effect* Show::pasteEffect(const XmlElement& element, int rowOffset)
{
    if (element.tagName() != QLatin1String("Effect") || !element.hasAttribute(QStringLiteral("effectType")))
        return nullptr;
    // Clipboard text may name any row: one outside the show is refused before
    // anything is made, and the sum is taken in 64 bits so no row overflows it.
    bool isNumber = false;
    const qint64 row = qint64(rowOffset)
        + element.attribute(QStringLiteral("row"), QStringLiteral("0")).toLongLong(&isNumber);
    ShowGroup* target = isNumber && row >= 0 && row < canvasHeightInRows() ? showGroupAtRow(int(row)) : nullptr;
    if (!target) {
        qDebug() << "Show::pasteEffect: No such row:" << element.attribute(QStringLiteral("row"));
        return nullptr;
    }
    const QString typeName = element.attribute(QStringLiteral("effectType"));
    Effect* effect = makeEffect(EffectFactory::translateEffectTypeNameToInt(typeName), false);
    if (!effect) {
        qDebug() << "Show::pasteEffect: Unknown effect type:" << typeName;
        return nullptr;
    }
    effect->setShowUid(d->uid);
    target->addEffect(effect);
    // Gathers the notes of all the frame reads below, so that one warning covers the whole effect.
    QStringList clamped;
    effect->setStartFrame(Effect::framesFromElement(element, QStringLiteral("startFrame"), 0, clamped));
    effect->setDuration(Effect::framesFromElement(element, QStringLiteral("duration"), 1, clamped));
    effect->setEffectRepeat(element.attribute(QStringLiteral("effectRepeat"), QStringLiteral("1")).toInt());
    effect->setFadeIn(Effect::framesFromElement(element, QStringLiteral("fadeIn"), 1, clamped));
    effect->setFadeInColor(element.attribute(QStringLiteral("fadeInColor"), QStringLiteral("#000000")));
    effect->setFadeOut(Effect::framesFromElement(element, QStringLiteral("fadeOut"), 1, clamped));
    effect->setFadeOutColor(element.attribute(QStringLiteral("fadeOutColor"), QStringLiteral("#000000")));
    effect->warnClampedFrames(clamped);
    // The palette is settled before the effect takes it, so that the effect
    // counts itself on a palette this project lists: the clipboard may come
    // from another project, or name a palette deleted since the copy.
    std::optional<QString> palette;
    if (effect->hasPaletteProperty())
        palette = pastedPalette(element);
    effect->setPropertiesFromElement(element, palette);
    // Sets the palette only if the properties just read did not already lead to it, so it is not
    // applied twice.
    if (palette && !palette->isEmpty() && effect->property("palette").toString() != *palette)
        effect->setProperty("palette", *palette);
    connectEffect(effect);
    return effect;
}

// Removes the effect for good, whereas deletion elsewhere only marks it. The row's own list is
// searched, so marked effects are found too. The loop is left right after the removal, since the
// list it walks may have changed. Pointers to the effect are dead afterwards, and an unknown uid
// does nothing.
void Show::expungeEffect(const QString& uid)
{
    for (int row = 0; row < canvasHeightInRows(); ++row) {
        ShowGroup* r = showGroupAtRow(row);
        for (Effect* effect : r->listEffects()) {
            if (effect->uid() == uid) {
                r->removeEffect(effect);
                delete effect;
                return;
            }
        }
    }
}

// The command is parented to the show and survives only if it executed; a failed one is deleted
// here and reported as false.
bool Show::prependShowGroup(const QString& groupUid)
{
    auto* command = new PrependRowCommand(d->uid, groupUid, this);
    const bool ok = command->execute();
    if (!ok)
        delete command;
    return ok;
}

// A show marked deleted counts as having no effects, although its rows still hold them.
int Show::effectCountForGroup(const QString& groupUid) const
{
    if (d->deleted || !d->rows)
        return 0;
    return d->rows->effectCountForGroup(groupUid);
}

namespace {
// The effects drawn in one colour, told by their type names, looked up once
// for a whole pass over a show's effects.
class SingleColorEffects
{
public:
    bool contains(const Effect* effect) const
    {
        const QString type = effect->effectTypeName();
        return type == m_fixed || type == m_random || type == m_strobe;
    }

private:
    const QString m_fixed = Show::tr("Fixed Color Effect");
    const QString m_random = Show::tr("Random Color Effect");
    const QString m_strobe = Show::tr("Strobe Effect");
};
} // namespace

// Gives each single-colour effect a temporary palette holding just its base colour and points the
// effect's palette property at it. pruneUnneededPalettes is the way back: it clears that property
// and removes the palettes.
void Show::addTempSingleColorEffectPalettes()
{
    // The palette of an effect takes a uid made from the effect's own, so
    // that the same project names the same palettes at every save. An effect
    // uid met twice (a file may repeat one), or a palette of that uid still
    // in use, gives way to the next uid made from it.
    static const QUuid kTemporaryPalettes(QStringLiteral("{6f0c7c1e-3b52-4e8a-9d43-5a2f1b7e90c4}"));
    const SingleColorEffects singleColor;
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    for (Effect* effect : listEffects()) {
        if (!singleColor.contains(effect))
            continue;
        const QStringList colors{effect->property("baseColor").toString()};
        const QString seed = effect->uid();
        QString uid;
        // A version 5 uuid depends only on the namespace and the name, so the same effect uid
        // always leads to the same candidates: first from the uid itself, then from the uid with
        // "/1", "/2" and so on, until the library accepts one. Changing the namespace constant
        // would give every such palette a new uid.
        for (int n = 0;; ++n) {
            const QString name = n == 0 ? seed : seed + QLatin1Char('/') + QString::number(n);
            uid = QUuid::createUuidV5(kTemporaryPalettes, name).toString(QUuid::WithBraces);
            if (palettes->listTemporaryPalette(uid, colors))
                break;
        }
        effect->setProperty("palette", uid);
    }
}

// Clears the palette property of all single-colour effects and deletes the palettes that no other
// effect holds. Effects of other types are only counted, which is enough to keep a palette they
// share.
void Show::pruneUnneededPalettes()
{
    const QList<Effect*> effects = listEffects();
    // How many effects hold each "palette" value right now: an effect's
    // palette is shared when another one holds the same value at the moment
    // it is looked at, as the effects before it have already let theirs go.
    // Each effect is read once here, its palette and whether it is drawn in
    // one colour, while it is at hand.
    QHash<QString, int> holders;
    holders.reserve(effects.size());
    const SingleColorEffects singleColor;
    QList<std::pair<Effect*, QString>> single;
    for (Effect* effect : effects) {
        const QString palette = effect->property("palette").toString();
        ++holders[palette];
        if (!palette.isEmpty() && singleColor.contains(effect))
            single.append({effect, palette});
    }
    QStringList unneeded;
    for (const auto& [effect, palette] : std::as_const(single)) {
        // If two single-colour effects share a palette, the first sees a count of 2, lets go and
        // lowers it to 1; the second then sees 1 and marks the palette for deletion, so it is
        // listed just once.
        if (holders.value(palette) < 2) {
            PaletteLibrary::Instance()->removeInstance(palette);
            unneeded.append(palette);
        }
        effect->setProperty("palette", QVariant());
        --holders[palette];
        // Reads the property back rather than assuming it is empty, so the count stays right even
        // if the effect settles on another value than the one set.
        ++holders[effect->property("palette").toString()];
    }
    // Deleted in one go after the loop, when every effect that held one of these palettes has
    // already let go of it.
    PaletteLibrary::Instance()->deletePalettes(unneeded);
}

// ---- the element ----

// The order the file has always listed them in.
[[maybe_unused]] static const bool kShowAttributesDeclared =
    ZqCommonUtils::DomText::declareAttributeOrder(QStringLiteral("Show"), {QStringLiteral("uid"), QStringLiteral("showName"), QStringLiteral("frameRate"), QStringLiteral("modificationTime")});

// Writes the show's attributes and appends its rows. If the rows fail, ok becomes false but the
// element is still returned, incomplete, so the caller has to look at ok and not at the element.
QDomElement Show::createElement(QDomDocument& doc, bool& ok, const QString& projectPath)
{
    ok = true;
    QDomElement element = doc.createElement(QStringLiteral("Show"));
    element.setAttribute(QStringLiteral("uid"), d->uid);
    element.setAttribute(QStringLiteral("showName"), d->name);
    element.setAttribute(QStringLiteral("frameRate"), d->frameRate);
    // Only the newest time of the stack is saved; the earlier ones last as long as the show
    // object.
    element.setAttribute(QStringLiteral("modificationTime"), QString::number(modificationTime()));
    if (d->rows) {
        bool rowsOk = true;
        element.appendChild(d->rows->createElement(doc, rowsOk, projectPath));
        if (!rowsOk) {
            ok = false;
            qDebug() << "ShowGroupList failed to create xml element";
        }
    }
    return element;
}

// Fills this show from its saved element. A wrong tag is refused before anything changes, but once
// past that the old rows are gone: if the row list is missing or fails to load, the result is
// false and the show already has the new uid, name and rate.
bool Show::loadElement(const XmlElement& element, QString& error)
{
    if (element.tagName() != QLatin1String("Show"))
        return false;
    replaceRows(new ShowGroupList(this));
    d->uid = element.attribute(QStringLiteral("uid"));
    const QString name = element.attribute(QStringLiteral("showName"), tr("Loaded Show"));
    // Goes through setShowName, so a loaded name obeys the same rules as a typed one and may end
    // up different from the text in the file.
    if (name != d->name)
        setShowName(name);
    double rate = 40.0;
    if (element.hasAttribute(QStringLiteral("frameRate"))) {
        bool numeric = false;
        const double read = element.attribute(QStringLiteral("frameRate")).toDouble(&numeric);
        // A rate below one frame a second would zero the time texts' remainder
        // and the play timer's period: keep the default and say so.
        if (numeric && read >= 1.0)
            rate = read;
        else
            qWarning().noquote() << "Show" << d->name << "has an unusable frame rate"
                                 << element.attribute(QStringLiteral("frameRate")) << "- using 40";
    }
    if (rate != d->frameRate) {
        d->frameRate = rate;
        emit needsRepaint();
    }
    pushModificationTime(element.attribute(QStringLiteral("modificationTime"), QString::number(currentTime()))
                             .toUInt(nullptr, 10));
    const XmlElement rows = element.firstChildElement(QStringLiteral("ShowGroupList"));
    if (rows.isNull()) {
        error = tr("Show group list is NULL");
        return false;
    }
    // While this is set, the repaints of effects being read do not recompute the duration. It is
    // cleared whether or not the rows loaded, and a single refresh then brings the table up to
    // date.
    d->loading = true;
    const bool ok = d->rows->loadElement(rows, error);
    d->loading = false;
    refreshDuration();
    return ok;
}
