#pragma once

#include "zqcolorpicker/cctimagecreator.h"
#include "zqcolorpicker/colorselectorwidget.h"

#include "zqcolor/zqcolor.h"

#include <QImage>
#include <QLineF>

#include <memory>

namespace ZqColorPickerLib {

// The white page's large picking surface: the region of the xy plane around
// the black-body curve, with the gamut cut-off, the curve and its iso-
// temperature lines drawn on it, scaled to the widget and centred. The user
// picks a chromaticity by clicking or dragging, with the arrow keys, or
// through the page's red, green and blue nudges; a pick outside the valid
// white area lands on the nearest corner of that area. The image is darkened
// by the page's intensity, and "Outside White Range" shows while the page says
// the colour it set is not a valid white. Every user change is reported by
// colorChanged as a Yxy colour whose Y the page replaces by its own.
class BlackBodyCurveWidget : public ColorSelectorWidget
{
    Q_OBJECT
public:
    explicit BlackBodyCurveWidget(QWidget* parent = nullptr);
    ~BlackBodyCurveWidget() override;

    // Shown without a signal; a chromaticity outside the valid area snaps to
    // its nearest corner. inRange false shows the warning.
    void setColor(const ZqColor& color, bool inRange);
    // Shown without a signal, a tint above the largest valid one taken as that.
    void setCCTAndTint(int cct, int tint);
    void setIntensity(double intensity);

    double getx() const { return m_x; }
    double gety() const { return m_y; }
    double getIntensity() const { return m_intensity; }
    bool isInRange() const { return m_inRange; }
    bool pressedInImage() const { return m_pressedInImage; }

    // The artwork (base-picture size) and its copy scaled to the widget.
    const QImage* getImage() const { return m_image.get(); }
    const QImage& getScaledImage() const { return m_scaledImage; }
    // Where the scaled image's top-left corner sits in the widget.
    QPoint imageOffset() const;
    QRect imageRect() const;
    // Widget pixel of a chromaticity, and whether a widget pixel is a valid white.
    QPoint screenPointOfxy(double x, double y) const;
    bool isPointWithinValidxyBorder(const QPoint& point) const;

    void drawSelectedHighlightBorder(QPainter& painter, const QRect& rect) override;

    static const QColor OUTLINE_COLOR;
    static const QColor POSITION_INDICATOR_OUTLINE_COLOR;
    static const QColor POSITION_INDICATOR_FILL_COLOR;
    static const QString LABEL_FONT_FAMILY;
    static const QColor WARNING_LABEL_COLOR;
    static const QString WARNING_LABEL_STRING;
    static const QString WARNING_IMAGE_PATH;
    static constexpr double MOVE_STEP = 0.002;
    static constexpr double SECOND_MOVE_STEP = 0.005;
    static constexpr double NUDGE_STEP = 0.002;
    // The intensity a disabled surface is darkened to.
    static constexpr double DISABLED_INTENSITY = 100.0 / 255.0;

signals:
    void colorChanged(const ZqColor& color);

public slots:
    void increaseRed();
    void decreaseRed();
    void increaseGreen();
    void decreaseGreen();
    void increaseBlue();
    void decreaseBlue();
    void tintRed(double step);
    void tintGreen(double step);
    void tintBlue(double step);
    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Edge { Left, Right, Top, Bottom };

    void createImage();
    void createScaledScreenImage();
    void createWarningImage();
    void setDefaultColor();
    void updateColorFromScreenPoint(const QPoint& point);
    void updateColorFromInvalidScreenPoint(const QPoint& point);
    void eventColorChanged();
    QLineF edge(Edge which) const;
    // One step from the current chromaticity toward where the line to the far
    // point crosses the edge; false, and nothing done, when it does not cross.
    bool attemptMove(const QPointF& farPoint, Edge border, double step);
    void move(const QPointF& farPoint, Edge border);

    void drawScreenImage(QPainter& painter);
    void drawOutline(QPainter& painter, const QImage* image);
    void drawIntensityOverlay(QPainter& painter, const QImage* image, double intensity);
    void drawOutofRangeWarning(QPainter& painter, const QImage* image, bool inRange, const QImage* warningImage);
    void drawPositionIndicator(QPainter& painter, const QImage* image, double x, double y);

    QImage m_scaledImage;
    double m_x = 0.0;
    double m_y = 0.0;
    bool m_pressedInImage = false;
    CCTImageCreator m_imageCreator;
    std::unique_ptr<QImage> m_image;
    double m_intensity = 1.0;
    bool m_inRange = true;
    std::unique_ptr<QImage> m_warningImage;
};

} // namespace ZqColorPickerLib
