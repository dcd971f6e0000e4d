#pragma once

#include "zqcolorpicker/colorzoomwidget.h"

namespace ZqColorPickerLib {

// The hue and saturation spectrum magnified around a centre colour: each
// column a fixed number of hue degrees from its neighbour, each row a fixed
// number of saturation units (rows above the centre more saturated), all at
// the centre's brightness. Only the first cell that reaches an end of the hue
// or saturation range shows it; cells beyond are dark grey and cannot be
// picked. Nine zoom levels set the two steps; a level outside 1..9 is kept as
// given and uses the steps of the nearest level.
class HsbSpectrumZoomWidget : public ColorZoomWidget
{
    Q_OBJECT
public:
    explicit HsbSpectrumZoomWidget(QWidget* parent = nullptr);

    // Both centre the grid on the colour (made opaque), select the centre and emit nothing.
    void setColor(const ZqColor& color);
    void setCenterColor(const ZqColor& color);
    ZqColor getCenterColor() const;
    ZqColor getSelectedColor() const;
    int getHueStep() const;
    int getSaturationStep() const;

    // Keeps the selected cell where it is, with its colour, by moving the centre.
    void setZoomLevel(int level) override;
    int getZoomLevel() const override;
    int minNumZoomLevel() const override;
    int maxNumZoomLevel() const override;
    // The grid's extent in fractions of the spectrum; may reach beyond 0..1.
    QRectF getZoomArea() const override;
    ZqColor getColorInGrid(int column, int row) const override;
    // Black where no valid cell lies.
    ZqColor getColorAtPoint(const QPoint& point) const;
    bool hueIsValid(int base, int offset) const;
    bool saturationIsValid(int base, int offset) const;
    bool isValidSquareAt(const QPoint& point) const override;
    void gridClicked(const QPoint& point) override;
    void drawColumn(QPainter& painter, int column) override;

signals:
    void colorChanged(const ZqColor& color);

public slots:
    // One cell, or the grid scrolls under a selection at its edge; nothing at
    // the end of the range.
    void moveUp() override;
    void moveDown() override;
    void moveLeft() override;
    void moveRight() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Steps
    {
        int hue;
        int saturation;
    };
    static Steps stepsOfLevel(int level);
    void setCentre(int hue, int saturation);
    // After a move: the selected colour follows the selection, and is emitted.
    void selectionMoved();

    int m_zoomLevel = 0;
    int m_hueStep = 13;
    int m_saturationStep = 9;
    ZqColor m_centerColor = ZqColor(Qt::red);
    ZqColor m_selectedColor = ZqColor(Qt::red);
    QPoint m_pressPosition;
};

} // namespace ZqColorPickerLib
