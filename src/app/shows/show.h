#pragma once

#include "effects/effect.h"
#include "groups/framestatistics.h"
#include "selection/propertymodel.h"
#include "shows/activelocation.h"

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class EffectSelection;
class Command;
class MacroCommand;
class MapWidget;
class QAbstractItemDelegate;
class QMouseEvent;
class QPainter;
class ShowGroup;
class ShowGroupList;
class TimelineLocation;

// A show: rows of effects on the timeline, played at a frame rate. The show
// owns its rows and every effect it creates (the rows only list them). It
// keeps the stack of modification times that undoable edits push and pop;
// rendering compares the top against a rendered file's time.
// It is also the property table's model of its own name and duration (with
// the debug properties, its uid and deleted flag): what the table shows when
// nothing is selected.
class Show : public PropertyModel
{
    Q_OBJECT
public:
    // A show drawn on no map: effects get no pan-and-scale, frames commit nothing.
    explicit Show(QObject* parent = nullptr, const QString& uid = QString());
    Show(QObject* parent, MapWidget& map);
    ~Show() override;

    QString uid() const;
    QString name() const;
    const QString& showName() const;
    QString getShowName() const { return name(); }
    // Refuses an empty name, lets the active controller make it valid among
    // the other shows' names, and refuses a result that is empty or unchanged.
    bool setShowName(const QString& name);
    // Stores without the naming rule (the model's provisional names, tests).
    void setName(const QString& name);
    Command* getRenameShowCommand(QObject* parent, const QString& name);
    Command* createChangeShowDurationCommand(QObject* parent, qint64 frames);

    MapWidget* mapWidget() const;

    bool deleted() const;
    void setDeleted(bool deleted);

    bool simulating() const;
    // Emits playheadMoved(-1) and needsRepaint() also when nothing changes.
    void setSimulating(bool simulating);

    // Seconds since 1970-01-01 UTC. Pushing 0 pushes the current time; popping
    // an empty stack answers the current time.
    void pushModificationTime(quint32 time);
    quint32 popModificationTime();
    // The top of the stack, or the current time when it is empty.
    quint32 modificationTime() const;
    int modificationTimeDepth() const;
    static quint32 currentTime();

    // The rows; the show owns them and, through them, lists its effects.
    ShowGroupList* showGroupList() const;
    ShowGroup* showGroupAtRow(int row) const;
    QString groupName(int row) const;
    int canvasHeightInRows() const;

    double frameRate() const;
    void setFrameRate(double rate);

    // Frames the timeline canvas covers; it only grows.
    qint64 canvasLengthInFrames() const;
    void requestMoreCanvasLength(qint64 frame);

    // One past the last frame of the live effects (only those on rows with a
    // map group when groupedOnly); 0 without effects.
    qint64 showLengthInFrames(bool groupedOnly) const;
    // showLengthInFrames(true) != 0, found without listing every effect: it
    // is asked on every frame played.
    bool hasGroupedEffect() const;
    qint64 getShowLengthInFrames() const { return showLengthInFrames(true); }
    qint64 firstEffectFrame(bool groupedOnly) const;

    qint64 playheadLocation() const;
    // The id tells movers apart: the transport passes 1, everybody else -1.
    void setPlayheadLocation(qint64 frame, int id);
    QString framesToTime(int frames) const;
    QString playheadTimeString() const;
    QString showLengthTimeString() const;

    ActiveLocation displayLocation() const;
    void setDisplayLocation(const ActiveLocation& location);

    bool marksActive() const;
    void setMarksActive(bool active);
    // Unset marks are all bits set (-1 as a signed frame).
    quint64 markInFrame() const;
    void setMarkInFrame(quint64 frame);
    quint64 markOutFrame() const;
    void setMarkOutFrame(quint64 frame);
    bool intersectsMarkIn(QMouseEvent* event, TimelineLocation* location) const;
    bool intersectsMarkOut(QMouseEvent* event, TimelineLocation* location) const;

    // Asks the timeline to scroll the part of the effect and its row into view.
    void ensureEffectVisible(const Effect& effect, Effect::Part part);
    void ensureShowGroupVisible(const QString& rowUid);
    void deselectAllEffects();
    // The timeline's selection bound to this show (null for none); it hears
    // the show's favourite-colour reloads.
    void setEffectSelection(EffectSelection* selection);
    EffectSelection* effectSelection() const;
    // Makes the effect the only selected one: the selection's commands go
    // into the macro. Nothing without a bound selection or such an effect.
    void selectEffect(const QString& uid, MacroCommand* macro);

    // Placement of effects.
    Effect* addEffect(int type, qint64 start, qint64 duration, int row, bool withDefaultPalette,
                      bool checkPlacement);
    // The preview of a dragged effect type; a palette its colours need is
    // made with it, outside the history (takeDropPalette).
    Effect* addDropEffect(int type, qint64 start, qint64 duration, int row);
    Effect* dropEffect() const;
    // Takes the preview away, and the palette made for it unless taken.
    void deleteDropEffect();
    // Hands over the executed, unrecorded command that made the preview's
    // palette, for the step of the effect the drop adds; null when the
    // preview needed none.
    Command* takeDropPalette();
    Effect* addSavedEffect(const QString& typeName, qint64 start, qint64 duration, int row);
    // The first effect with that uid on the rows, deleted ones included.
    Effect* getEffectByUid(const QString& uid) const;
    QList<Effect*> listEffects() const;
    QList<Effect*> listActiveEffects() const;
    QList<Effect*> listEffectsInRowSortedByStartFrame(int row) const;
    Effect* effectAtLocation(qint64 frame, int row) const;
    QList<Effect*> effectsWithinLocation(qint64 frameA, qint64 frameB, int rowA, int rowB) const;
    bool effectsInValidLocations();
    QList<Effect*> overlappingEffects() const;
    // The report of the last failed check; asks to repair when ask is set.
    bool checkOverlappingEffects(bool ask);
    void repairEffectLocations();
    qint64 nextValidStartFrame(int row, qint64 duration);
    QList<Effect*> pasteEffects(const QList<XmlElement>& elements, int& firstIndex);
    // Null for an element that is no effect or names an unknown type or a row
    // the show lacks (after rowOffset is added).
    Effect* pasteEffect(const XmlElement& element, int rowOffset);
    void expungeEffect(const QString& uid);
    bool prependShowGroup(const QString& groupUid);
    int effectCountForGroup(const QString& groupUid) const;
    void addTempSingleColorEffectPalettes();
    void pruneUnneededPalettes();

    // The row whose header was clicked last, where pastes land; -1 for none.
    // The row headers keep it; without them nothing was clicked.
    static void setClickedRowSource(std::function<int()> source);

    // Rendering one frame into nodes and port buffers.
    void paintSimulation(QPainter* painter, qint64 frame, bool force);
    // How the last frame rendered laid its colours on the nodes.
    const FrameStatistics& frameStatistics() const;
    void paintSimulationAtPlayhead(QPainter* painter);
    void simulateShowAtPlayhead();
    void requestEffectPainting();
    void paintTimeline(QPainter& painter, PainterInfo& info);
    void paintActiveEffects(QPainter& painter);

    QDomElement createElement(QDomDocument& doc, bool& ok, const QString& projectPath);
    bool loadElement(const XmlElement& element, QString& error);

    // The factory the show makes its effects through; tests put their own
    // effect class behind the type ids here. Null restores the type table.
    using EffectCreator = std::function<Effect*(QObject* parent, IPanAndScale* map, int type, bool withPalette)>;
    static void setEffectCreator(EffectCreator creator);

    // The property rows.
    QVariant data(const QModelIndex& index, int role) const override;
    QAbstractItemDelegate* itemDelegate() const;
    // The rows speak for one object, the show.
    int count() const { return 1; }
    void updateModel();

public slots:
    void rebuildPropertyList();
    void refreshDuration();
    void handleNameChanged(QVariant& value);
    void handleDurationChanged(QVariant& value);

signals:
    void nameChanged(const QString& name);
    void needsRepaint();
    void playheadMoved(int id);
    void activationChanged(const QString& uid, bool active);
    void showResized();
    void requestDeselectAllEffects();
    void ensureEffectPartVisible(const Effect& effect, Effect::Part part);
    void ensureRowVisible(int row);
    void reloadFavoriteColors();

protected:
    PropertyItemBase* rootItem() const override;
    QString undoText() const override;

private:
    void init();
    void connectEffect(Effect* effect);
    void growCanvasFor(qint64 frame);
    Effect* makeEffect(int type, bool withPalette);
    // Undoes and drops the command that made the preview's palette.
    void takeBackDropPalette();
    // The listed palette a pasted effect takes; empty for none.
    static QString pastedPalette(const XmlElement& element);
    void replaceRows(ShowGroupList* rows);

    struct Impl;
    std::unique_ptr<Impl> d;
    FrameStatistics m_statistics;
};
