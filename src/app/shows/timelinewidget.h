#pragma once

#include "shows/itimelinewidget.h"
#include "shows/itimelinewidgetcommand.h"

#include <QWidget>

#include <memory>

class Effect;
class EffectSelection;
class MacroCommand;
class QAction;
class QMimeData;
class Show;
class TimelineLocation;

// The timeline canvas: paints the rows of the current show with their
// effects, the playhead while the show plays, the guides of a drag, the
// marked range and the marquee. Its input goes to its state machine (child
// "sm"), whose decisions its on_sm_ slots carry out on its effect selection:
// selecting, moving, resizing, marqueeing, deleting and stepping the
// playhead. Effect types dragged from the effect library are previewed and
// added with one undoable step. Without a show it paints, hits and accepts
// nothing.
class TimelineWidget : public QWidget, public ITimelineWidget, public ITimelineWidgetCommand
{
    Q_OBJECT
public:
    TimelineWidget(TimelineLocation* location, QWidget* parent);
    ~TimelineWidget() override;

    Show* show() const;
    EffectSelection* effectSelection() const;
    QColor backgroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What the state machine asks.
    Effect* overEffect(QMouseEvent* event, long long& frame, int& row) override;
    Effect* overLeftResize(Effect* effect, long long frame, int row) override;
    Effect* overRightResize(Effect* effect, long long frame, int row) override;
    Effect* overFadeIn(Effect* effect, long long frame, int row) override;
    Effect* overFadeOut(Effect* effect, long long frame, int row) override;

    // What the palette table builds.
    MacroCommand* createSelectNoEffectsCommand(QObject* parent) override;
    MacroCommand* createSelectEffectsByPaletteUidCommand(QObject* parent, const QString& paletteUid) override;
    MacroCommand* createSetPaletteUidForSelectedEffectsCommand(QObject* parent, const QString& paletteUid) override;

    // Takes the keyboard focus and makes the effect selection the one the
    // Edit menu works on.
    void takeFocus();

    // Through the location; 1 without one.
    qint64 convertPointToFrame(double x) const;
    int convertPointToRow(double y) const;
    double pixelsPerFrame() const;
    double pixelsPerRow() const;
    qint64 convertPointDeltaToFrameDelta(qint64 dx) const;
    // The drag tracker's travel in whole frames and rows.
    void computeDragDelta(qint64& frames, int& rows) const;

    // The effect type id of drag data from the effect library: exactly one
    // 32-bit id of the type table. False for anything else.
    static bool effectTypeFromMimeData(const QMimeData* data, int& type);

signals:
    void rowClicked(int row);
    void widgetResized();
    void mousePressed();
    void stopSimulating();

public slots:
    void createChangeBackgroundDialog();
    void handleShowNeedsRepaint();
    void handleLocationChanged();
    void handleSetShow(Show* show);
    void handleActiveEffectsNeedRepaint();
    void handleSelectAllEffects();
    void handlePrefsChanged();
    void doAutoScroll();

    void on_sm_mousePressed(QMouseEvent* mouseEvent);
    void on_sm_rightMousePressed(QMouseEvent* mouseEvent, Effect* effect);
    void on_sm_dragAndDropAutoScroll(int horizontalDelta, int verticalDelta);
    void on_sm_startDrag(QMouseEvent* e, Effect* f);
    void on_sm_drag(QMouseEvent* e);
    void on_sm_stopDrag(QMouseEvent* e);
    void on_sm_dragAutoScroll(int horizontalDelta, int verticalDelta);
    void on_sm_mayResize(QMouseEvent* e, Effect* f);
    void on_sm_mayNotResize(QMouseEvent* e, Effect* f);
    void on_sm_startLeftResize(QMouseEvent* e, Effect* f);
    void on_sm_leftResize(QMouseEvent* e);
    void on_sm_stopLeftResize(QMouseEvent* e);
    void on_sm_leftResizeAutoScroll(int horizontalDelta, int verticalDelta);
    void on_sm_startRightResize(QMouseEvent* e, Effect* f);
    void on_sm_rightResize(QMouseEvent* e);
    void on_sm_stopRightResize(QMouseEvent* e);
    void on_sm_rightResizeAutoScroll(int horizontalDelta, int verticalDelta);
    void on_sm_startMarquee(QMouseEvent* e);
    void on_sm_marquee(QMouseEvent* e);
    void on_sm_stopMarquee(QMouseEvent* e);
    void on_sm_marqueeAutoScroll(int horizontalDelta, int verticalDelta);
    void on_sm_deleteSelectedEffects();
    void on_sm_setNextEffectEditable();
    void on_sm_paintActiveEffect();
    void on_sm_stepShowForward(int nSteps);
    void on_sm_stepShowBackward(int nSteps);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
