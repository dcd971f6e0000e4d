#pragma once

#include "effects/painterinfo.h"
#include "selection/effectpropertyeditwidget.h"
#include "zqcolor/zqcolor.h"

#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

class Command;
class XmlElement;
class Group;
class MacroCommand;
struct ActiveLocation;
class IPanAndScale;
class OrderedNode;
class PaletteEditor;
class QContextMenuEvent;
class QMouseEvent;
class QPainter;
class QRegion;
class QTimer;
class Show;
class ShowGroup;

// The base of every timed effect of a show: a span of frames on one timeline
// row, whose map group's nodes it colours frame by frame. It holds the timing,
// fades and flags, folds the live timeline-edit deltas into its getters, lays
// the fades over the colours its subclass computes, paints its block on the
// timeline and drives the on-map property edit widget. Subclasses declare
// their adjustable values as Qt properties and override the hooks.
class Effect : public QObject
{
    Q_OBJECT
public:
    // What the timeline scrolls into view for an effect.
    enum Part { WholeEffect = 0, EffectStart = 1, EffectEnd = 2, FadeInEnd = 3, FadeOutStart = 4 };
    Q_ENUM(Part)

    // The editor kind a property names for the property table.
    enum EditWidgetFactoryEnum {
        EditDefault = 0,
        EditColorPicker = 1,
        EditColorListPicker = 2,
        EditAngleValue = 3,
        EditPercentageValue = 4,
        EditEffectTime = 5,
        EditTime = 6,
        EditImageDimension = 7,
        EditPositiveInteger = 8,
        EditScreenPos = 9,
        EditPositiveIntegerAndZero = 10,
        EditPositiveFloatAndZero = 11,
        EditOneBased = 12,
        EditPositiveNegativeOneFloat = 13,
        EditPositiveAngle = 14,
        EditHsvValues = 15,
        EditClipExpand = 16,
        EditHueSaturationBrightness = 17,
        EditSineSquareSawtooth = 18,
        EditFadeInFadeOut = 19,
        EditNoneScaleReplaceOffset = 20,
        EditImageFile = 21,
        EditVideoFile = 22,
        EditFont = 23,
        // Kinds of the USB show player's configuration only; effects name
        // neither, and their table assigns no editor to them.
        EditColorTemperature = 24,
        EditWhiteMode = 25,
        EditInteger = 26,
        EditFloat = 27,
        EditWhiteWashTheme = 28
    };
    Q_ENUM(EditWidgetFactoryEnum)

    // States of the on-map edit widget for this effect.
    enum EditWidgetState { WaitingToHide = 0, Hiding = 1, Opening = 2, Hidden = 3, Open = 4 };

    // The angle constants every effect converts degrees and radians with.
    // Their precision is part of the stored shows' look: keep them as they are.
    static constexpr double PI = 3.14159265;
    static constexpr double PI_DIVIDED_BY_180 = 0.0174532925;
    static constexpr double _180_DIVIDED_BY_PI = 57.29577957855;
    static constexpr double PI_DIVIDED_BY_8 = 0.39269908125;

    Effect(QObject* parent, IPanAndScale* panAndScale);
    ~Effect() override;

    // --- identity and persistent values ---
    Q_INVOKABLE QString uid() const;
    void setUid(const QString& uid);
    Q_INVOKABLE QString showUid() const;
    void setShowUid(const QString& uid);
    Show* show() const;
    Q_INVOKABLE QString effectTypeName() const;
    void setEffectTypeName(const QString& name);

    // --- timing (getters include the live timeline-edit deltas) ---
    // Frame counts never pass kMaxFrames either way, so no sum of them
    // overflows: the fade setters keep them in 0 ... kMaxFrames, the start
    // and duration setters in -kMaxFrames ... kMaxFrames (a negative one is
    // refused by the show's placement rules, never stored by an edit).
    static constexpr qint64 kMaxFrames = 2147483647;
    // A frame count of an effect element from a file or the clipboard; a
    // value outside 0 ... kMaxFrames is clamped and its name added to clamped.
    static qint64 framesFromElement(const XmlElement& element, const QString& name, qint64 fallback,
                                    QStringList& clamped);
    // One warning naming the effect and the values that were clamped; none
    // when the list is empty.
    void warnClampedFrames(const QStringList& clamped) const;
    Q_INVOKABLE qint64 startFrame() const;
    Q_INVOKABLE void setStartFrame(qint64 frame);
    Q_INVOKABLE qint64 duration() const;
    Q_INVOKABLE qint64 currentDuration() const;
    Q_INVOKABLE void setDuration(qint64 frames);
    Q_INVOKABLE qint64 endFrame() const;
    Q_INVOKABLE qint64 durationEnd() const;
    Q_INVOKABLE void setDurationEnd(quint64 frame);
    Q_INVOKABLE int effectRepeat() const;
    Q_INVOKABLE void setEffectRepeat(int repeat);
    Q_INVOKABLE qint64 fadeIn() const;
    Q_INVOKABLE void setFadeIn(qint64 frames);
    Q_INVOKABLE QString fadeInColor() const;
    Q_INVOKABLE void setFadeInColor(const QString& color);
    Q_INVOKABLE qint64 fadeOut() const;
    Q_INVOKABLE void setFadeOut(qint64 frames);
    Q_INVOKABLE QString fadeOutColor() const;
    Q_INVOKABLE void setFadeOutColor(const QString& color);
    Q_INVOKABLE int row() const;
    Q_INVOKABLE void setRow(int row);
    Q_INVOKABLE Group* group() const;
    IPanAndScale* panAndScale() const;

    // --- flags ---
    Q_INVOKABLE bool active() const;
    Q_INVOKABLE virtual void setActive(bool active);
    bool editable() const;
    virtual void setEditable(bool editable);
    bool idle() const;
    virtual void setIdle(bool idle);
    bool deleted() const;
    virtual void setDeleted(bool deleted);
    int maxColors() const;
    void setMaxColors(int count);
    int minColors() const;
    void setMinColors(int count);
    bool isModifierEffect() const;
    bool hasRepeat() const;
    bool ordinalFromListIndex() const;
    QRectF renderBounds() const;
    void setRenderBounds(const QRectF& bounds);

    virtual void setShowGroup(ShowGroup* row);
    virtual ShowGroup* showGroup() const;

    // --- live timeline-edit state ---
    bool dragging() const;
    void setDragging(bool dragging);
    qint64 dragFrameDelta() const;
    int dragRowDelta() const;
    void setDraggingDelta(qint64 frames, int rows);
    bool pushing() const;
    void setPushing(bool pushing);
    bool validDragLocation() const;
    void setValidDragLocation(bool valid);
    bool marqueeing() const;
    void setMarqueeing(bool marqueeing);
    bool marqueeSelected() const;
    void setMarqueeSelected(bool selected);
    bool mayResize() const;
    void setMayResize(bool may);
    bool rightResizing() const;
    void setRightResizing(bool resizing);
    qint64 rightResizeDelta() const;
    void setRightResizeDelta(qint64 frames);
    bool leftResizing() const;
    void setLeftResizing(bool resizing);
    qint64 leftResizeDelta() const;
    void setLeftResizeDelta(qint64 frames);
    bool mayChangeFade() const;
    void setMayChangeFade(bool may);
    bool changingFadeIn() const;
    void setChangingFadeIn(bool changing);
    bool changingFadeOut() const;
    void setChangingFadeOut(bool changing);
    Q_INVOKABLE qint64 getFadeDelta() const;
    Q_INVOKABLE void setFadeInDelta(qint64 frames);
    Q_INVOKABLE void setFadeOutDelta(qint64 frames);

    // --- timeline editing: snapping, pushing, hit tests ---
    // Edges snap when closer than this many pixels; handles are this wide.
    static constexpr double kSnapPixels = 8.0;
    static constexpr double kHandlePixels = 10.0;
    // Stores the drag deltas and, unless noSnap, snaps the frame delta to the
    // neighbours or the time grid, writing the snapped delta back.
    void setDraggingDelta(qint64& frames, int rows, bool noSnap, double pixelsPerSecond);
    void getDraggingDelta(qint64& frames, int& rows) const;
    // Without a row nothing happens. Starting clears the delta and any push
    // delta left on the later effects of the row; stopping releases the push.
    void setRightResizing(bool on, double pixelsPerSecond);
    // Snaps the new end unless noSnap or push; push moves the later effects of
    // the row out of the way live, end to start up to the first clear one.
    void setRightResizingDelta(qint64 frames, bool noSnap, double pixelsPerSecond, bool push);
    qint64 getRightResizingDelta() const { return rightResizeDelta(); }
    // Starting clears the delta; nothing snaps before the first delta.
    void setLeftResizing(bool on, double pixelsPerSecond);
    void setLeftResizingDelta(qint64 frames, bool noSnap, double pixelsPerSecond);
    qint64 getLeftResizingDelta() const { return leftResizeDelta(); }
    // The moves of the effects a right resize pushed, as one macro (possibly empty).
    MacroCommand* createPushEffectsRightCommand();

    // The nearest effect before or after on the row (the row dragged to while
    // dragging across rows) and the free frames between; gap 0 and null
    // without a row. No effect before: the gap is the start frame.
    Effect* leftNeighbor(qint64& gap) const;
    Effect* rightNeighbor(qint64& gap) const;
    qint64 framesToLeftNeighbor() const;
    qint64 framesToRightNeighbor() const;
    // The grid times around t seconds for the first grid step wider than 75
    // pixels; false (outputs untouched) when no step is.
    static bool findInterestingTimes(double& before, double& after, double t, double pixelsPerSecond);

    // Handle hits for the frame and row under the mouse; never on a block
    // narrower than two handles. A resize zone reaches at most a third into
    // the block: its middle always selects.
    bool intersectsLeftResizeHandle(qint64 frame, int row, const ActiveLocation& location) const;
    bool intersectsRightResizeHandle(qint64 frame, int row, const ActiveLocation& location) const;
    bool intersectsFadeIn(qint64 frame, int row, const ActiveLocation& location) const;
    bool intersectsFadeOut(qint64 frame, int row, const ActiveLocation& location) const;

    // --- commands of the timeline and the property table (caller owns) ---
    Command* createSetEffectLocationCommand(QObject* parent, qint64 start, int row);
    Command* createSetEffectStartFrameCommand(QObject* parent, qint64 start);
    Command* createSetEffectDurationCommand(QObject* parent, qint64 frames);
    Command* createSetEffectDurationEndCommand(QObject* parent, qint64 end);
    Command* createSetEffectRepeatCommand(QObject* parent, int repeat);
    Command* createSetEffectRowCommand(QObject* parent, int row);
    Command* createSetEffectFadeCommand(QObject* parent, qint64 fadeIn, qint64 fadeOut);
    Command* createSetEffectFadeInCommand(QObject* parent, qint64 fadeIn);
    Command* createSetEffectFadeOutCommand(QObject* parent, qint64 fadeOut);
    Command* createSetEffectFadeInColorCommand(QObject* parent, const QString& color);
    Command* createSetEffectFadeOutColorCommand(QObject* parent, const QString& color);
    // When the new value would overlap a later effect, asks whether to push the
    // later effects of the row by the same amount: null on Cancel, else the
    // plain command or a macro that moves them first.
    Command* createSetEffectStartFrameWithPushingCommand(QObject* parent, qint64 start);
    Command* createSetEffectDurationWithPushingCommand(QObject* parent, qint64 frames);
    Command* createSetEffectDurationEndWithPushingCommand(QObject* parent, qint64 end);

    // --- time model ---
    virtual double progress(qint64 frame);
    virtual int repeatNumber(qint64 frame);

    // --- colour evaluation ---
    ZqColor colorAtPoint(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under);
    QColor colorAtPoint(qint64 frame, int ordinal, const QPointF& point, const QColor& under);
    QVector<ZqColor> colorAtPointList(qint64 frame, const QVector<QPointF>& points, const QVector<ZqColor>& under,
                                      const QList<OrderedNode*>& nodes);
    // The colours of a frame at count points at once: out[i] is, to the bit,
    // colorAtPoint(frame, ordinals[i], points[i], under[i]). A group's frame
    // asks for its nodes' colours this way, the checks and fades made once.
    // under may be null for an effect whose colours do not read it.
    void colorsAtPoints(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under, int count,
                        ZqColor* out);
    QVector<QColor> colorAtPointList(qint64 frame, const QVector<QPointF>& points, const QVector<QColor>& under,
                                     const QList<OrderedNode*>& nodes);
    QImage& paintMapImage(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                          QPainter* painter);
    QImage& paintMapActiveEffect(const QPainterPath& outline, QRegion* region, QPointF* offset, QPainter* painter);
    QImage& mapImage();
    virtual void ensureImageSize(const QRectF& rect);
    // The frame of the looping preview of the editable effect.
    qint64 mapFrameToPaint();

    virtual bool supportsOptimizedRendering() { return false; }
    virtual bool scalePointsWhenRendering() { return true; }
    virtual bool usesPaintFromColorList() { return false; }
    virtual bool supportsColorAtPointList() { return false; }
    // Whether the node colours of a frame read the map picture the effect
    // paints of it, which must then be painted first.
    virtual bool coloursNeedMapImage() { return true; }
    // Whether the node colours of a frame depend on the colours under them;
    // when not, colorsAtPoints may be given no colours under.
    virtual bool coloursReadUnder() { return true; }
    // The one colour a list effect gives every point at a frame, fades
    // included, when its colours do not vary from point to point: its group
    // then paints it without lists of points and colours.
    std::optional<ZqColor> uniformColor(qint64 frame);

    // --- property system ---
    QList<EffectPropertyEditWidget::Property> propertyList();
    bool needsRotateWidget();
    bool needsCenterPointWidget();
    bool needsFocalPointWidget();
    QPointF groupCenter() const;
    virtual QString displayNameForProperty(const QString& name);
    virtual QString toolTipForProperty(const QString& name);
    virtual EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name);
    virtual QVariant minValueForProperty(const QString& name);
    virtual QVariant maxValueForProperty(const QString& name);
    virtual bool shouldDisplayProperty(const QString& name) { return true; }
    virtual bool isPropertyEditable(const QString& name) { return true; }
    // Asked before an edit writes a value (reading a project does not ask):
    // false refuses it, the user already told why, so that a file that
    // cannot be used changes nothing and leaves no undo step.
    virtual bool acceptsPropertyValue(const QString& name, const QVariant& value) { return true; }
    virtual bool hasPaletteProperty();
    virtual QStringList usedColors();
    // The image files the effect draws from, start image first; the project
    // carries copies of them in its file.
    virtual QStringList imagePaths() const { return {}; }
    virtual Command* createSetEffectThemeCommand(QObject* parent, int theme) { return nullptr; }
    virtual int getTheme() { return 0; }
    virtual void setTheme(int theme) {}
    virtual void layerDeactivating() {}

    // --- file element ---
    virtual QDomElement createElement(QDomDocument& doc, bool& ok, const QString& projectPath,
                                      bool withPaletteColors);
    virtual bool loadElement(const XmlElement& element, QString& error);
    void addPropertiesAsChildNodes(QDomDocument& doc, QDomElement& element, bool& ok);
    // With a palette given, the effect takes that one in place of the
    // element's (and none when it is empty).
    void setPropertiesFromElement(const XmlElement& element,
                                  const std::optional<QString>& palette = std::nullopt);

    // --- map editing ---
    virtual bool handleMousePress(QMouseEvent* event) { return false; }
    virtual bool handleMouseMove(QMouseEvent* event);
    virtual bool handleMouseRelease(QMouseEvent* event) { return false; }
    virtual bool handleMouseDoubleClick(QMouseEvent* event) { return false; }
    virtual bool handleContextMenu(QContextMenuEvent* event) { return false; }
    virtual void paintEditDecoration(QPainter& painter, const QRectF& rect);
    virtual void paintEditDecorationCenterPoint(QPainter& painter, const QRectF& rect) const;
    virtual bool overEditWidgetHotspot(const QPoint& point);
    virtual QPointF editWidgetHotspot();
    int editWidgetState() const;
    // The popups every effect edits its colours in on the map, made on first
    // use and shared: each edit resets the one it opens and connects again.
    static PaletteEditor* picker();
    static PaletteEditor* singlePicker();

    // --- timeline painting ---
    void paintTimeline(QPainter& painter, PainterInfo& info, bool simulating);
    QRectF effectRectangle(PainterInfo& info) const;
    QPainterPath fadeInPath(PainterInfo& info, const QRectF& rect) const;
    QPainterPath fadeOutPath(PainterInfo& info, const QRectF& rect) const;
    QRectF leftResizeRect(PainterInfo& info, const QRectF& rect) const;
    QRectF rightResizeRect(PainterInfo& info, const QRectF& rect) const;
    static QBrush activeBrush();
    static QBrush editableBrush();
    static QBrush draggingBrush();
    static QBrush rightResizeBrush();
    static QBrush leftResizeBrush();
    virtual void paintResizeHandles(QPainter& painter, PainterInfo& info, const QRectF& rect);
    virtual void paintFadeHandles(QPainter& painter, PainterInfo& info, const QRectF& rect);
    virtual void paintFade(QPainter& painter, PainterInfo& info, const QRectF& rect);
    virtual void paintEffectIcon(QPainter& painter, PainterInfo& info, const QRectF& rect);
    virtual void paintOutline(QPainter& painter, PainterInfo& info, const QRectF& rect);
    virtual void paintActiveOverlay(QPainter& painter, PainterInfo& info, const QRectF& rect);
    virtual void paintInvalidDragOverlay(QPainter& painter, PainterInfo& info, const QRectF& rect);
    virtual void paintRepeatMarkers(QPainter& painter, PainterInfo& info, const QRectF& rect);

signals:
    void needsRepaint();
    void gotPaintMapActiveEffect();
    void activationChanged(const QString& uid, bool activated);
    void propertiesChanged();
    void propertiesChanged(const QStringList& properties, const QList<QVariant>& values);
    void doubleCheckSelection(bool deleted);
    void reloadFavoriteColors();

public slots:
    void doAnimateEditWidget();
    void doHideEditWidget();
    void handleStartChangingProperty(const QList<QString>& properties);
    void handlePropertyChanged(const QList<QString>& properties, const QList<QVariant>& values);
    void handleStopChangingProperty(const QList<QString>& properties);
    void handleEditWidgetMouseEnter();
    virtual void handlePaletteChanged(const QString& paletteUid) {}

protected:
    // A mode or action property as it is set from a file, the clipboard or
    // the table: value when it lies in first..last, else fallback with one
    // warning naming this effect and the property.
    int checkedChoice(int value, int first, int last, int fallback, const char* property) const;
    // For choices whose other values have a meaning of their own (a modifier
    // reads them as its last component, or as no change): the value is kept,
    // with one warning naming this effect and the property when it lies
    // outside first..last.
    int notedChoice(int value, int first, int last, const char* property) const;

    void setIsModifierEffect(bool modifier);
    void setHasRepeat(bool hasRepeat);
    void setOrdinalFromListIndex(bool fromIndex);

    // Hooks of the concrete effects.
    virtual void paintTimeline_impl(QPainter& painter, PainterInfo& info);
    virtual void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                                    QPainter* painter);
    virtual void paintEditDecoration_impl(QPainter& painter, const QRectF& rect);
    virtual QColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const QColor& under);
    virtual ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under);
    // colorAtPoint_impl for each of count points; an effect whose colours
    // take work once a frame does that work here once for all of them.
    virtual void colorsAtPoints_impl(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                                     int count, ZqColor* out);
    // One record per property the map's edit widget offers, in display order.
    virtual QList<EffectPropertyEditWidget::Property> propertyList_impl() { return {}; }
    virtual bool needsRotateWidget_impl() { return false; }
    virtual bool needsCenterPointWidget_impl() { return false; }
    virtual bool needsFocalPointWidget_impl() { return false; }
    virtual QVector<QColor> colorAtPointList_impl(qint64 frame, const QVector<QPointF>& points,
                                                  const QVector<QColor>& under);
    virtual QVector<ZqColor> colorAtPointList_impl(qint64 frame, const QVector<QPointF>& points,
                                                   const QVector<ZqColor>& under);
    // The colour of all points at a frame before the fades, for effects
    // that colour their group alike; it then stands for the list above.
    virtual std::optional<ZqColor> uniformColor_impl(qint64 frame) { return std::nullopt; }
    virtual void createElementInternal(QDomDocument& doc, QDomElement& element, bool& ok,
                                       const QString& projectPath);

private:
    bool frameIsValid(qint64 frame, const char* what) const;
    // The premultiplied fade colour and its weight at a frame; false outside both fades.
    bool fadeAt(qint64 frame, const ZqColor** fadeColor, double* weight) const;
    // A colour with the fade of the frame laid over it.
    ZqColor withFadeAt(qint64 frame, const ZqColor& color) const;
    void requestCanvasIfNeeded();
    // Both change signals of a stored value.
    void notifyChanged();
    void restartMapAnimationClock();
    void connectEditWidget(bool connectIt);
    EffectPropertyEditWidget* mapEditWidget() const;
    void applyPaletteConversions(const QString& paletteUid);
    // Frames to pixels at the show's rate; 0 without a show.
    double framesToPixels(qint64 frames, double pixelsPerSecond) const;
    double showFrameRate() const;
    // The grid snap of a time edge: the distance is measured from one frame,
    // the other lands on the grid time. False when not near the grid.
    bool snapToGrid(qint64 measuredFrame, qint64 edgeFrame, qint64 delta, double pixelsPerSecond,
                    qint64& snapped) const;
    Command* pushingCommand(QObject* parent, qint64 newValue, bool isStart);

    struct Impl;
    std::unique_ptr<Impl> d;
};

Q_DECLARE_METATYPE(Effect*)

class QJSEngine;
class QJSValue;

// Effects as script objects: the wrapper never owns the effect.
QJSValue effectToScriptValue(QJSEngine* engine, Effect* const& effect);
// The script value's object as an effect; null when it is not one.
void effectFromScriptValue(const QJSValue& value, Effect*& effect);
