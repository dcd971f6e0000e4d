#pragma once

#include "zqcolorpicker/colorselectorwidget.h"

#include "zqcolor/zqcolor.h"

#include <QPointer>
#include <QRectF>

namespace ZqColorPickerLib {

// A grid of square colour cells around a centre cell, an odd number of cells
// each way, with one selected cell drawn raised. Cells are 13 pixels with a
// one-pixel grid line between them (a pitch of 14). Subclasses say what colour
// each cell has and which cells can be picked. The zoom control beside the
// grid is kept as high as the grid plus 4.
class ColorZoomWidget : public ColorSelectorWidget
{
    Q_OBJECT
public:
    explicit ColorZoomWidget(QWidget* parent = nullptr);

    static int getSquareSize() { return 14; }
    static int getGridColorSize() { return 13; }
    static int getHighlightBorderSize() { return 6; }

    int zoomWidthInSquares() const;
    int zoomHeightInSquares() const;
    int maxGridXOffset() const;
    int maxGridYOffset() const;
    QPoint zoomCenter() const;
    QRect getBackgroundGridRect() const;

    void setSelectedSquareXOffset(int offset);
    int getSelectedSquareXOffset() const;
    void setSelectedSquareYOffset(int offset);
    int getSelectedSquareYOffset() const;
    void resetSelectedSquare();
    bool selectedSquareIsVisible() const;
    bool isPointOnGrid(const QPoint& point) const;
    void calculateSelectedColorGridOffsets(const QPoint& point, int& column, int& row) const;

    // Not owned.
    void setZoomControlWidget(QWidget* control);
    void updateZoomControl();

    virtual QRectF getZoomArea() const = 0;
    virtual void gridClicked(const QPoint& point) = 0;
    virtual bool isValidSquareAt(const QPoint& point) const = 0;
    virtual int minNumZoomLevel() const = 0;
    virtual int maxNumZoomLevel() const = 0;
    virtual void setZoomLevel(int level) = 0;
    virtual int getZoomLevel() const = 0;
    virtual void drawColumn(QPainter& painter, int column) = 0;
    virtual ZqColor getColorInGrid(int column, int row) const = 0;

    // The same rings as the other surfaces, one pixel further out.
    void drawSelectedHighlightBorder(QPainter& painter, const QRect& rect) override;

    static const QColor GRID_NORMAL_BORDER_COLOR;
    static const QColor GRID_HIGHLIGHT_SHADOW_COLOR;
    static const QColor GRID_HIGHLIGHT_BORDER_COLOR;

signals:
    void zoomAreaChanged(const QRectF& zoomArea);

public slots:
    virtual void moveUp() = 0;
    virtual void moveDown() = 0;
    virtual void moveLeft() = 0;
    virtual void moveRight() = 0;

protected:
    void drawGrid(QPainter& painter);
    void drawGridBackground(QPainter& painter);
    void drawGridHighlight(QPainter& painter);
    void drawGridHighlightShadow(QPainter& painter, const QPoint& centre);
    void drawGridHighlightSquare(QPainter& painter, const QPoint& centre, const ZqColor& colour);
    void drawGridHighlightOutline(QPainter& painter, const QPoint& centre);
    void drawDisabledOverlay(QPainter& painter);
    // The centre pixel of a cell.
    QPoint cellCentre(int column, int row) const;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_selectedSquareXOffset = 0;
    int m_selectedSquareYOffset = 0;
    QPointer<QWidget> m_zoomControlWidget;
};

} // namespace ZqColorPickerLib
