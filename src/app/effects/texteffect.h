#pragma once

#include "effects/colorlistwithbgeffect.h"

#include <QImage>
#include <QString>

#include <memory>

// A line of text in the palette's colours, softened, over the background
// colour, scrolling from right to left across the group in every repeat of
// the effect: it enters at the group's right edge at progress 0 and has just
// left at its left edge at progress 1. The nodes sample one cached picture of
// the text; a text too long or too tall for one picture is laid out as a line
// once and made only where it is seen, in slices. The "Static" switch freezes
// one frame.
class TextEffect : public ColorListWithBGEffect
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily)
    Q_PROPERTY(double textHeight READ textHeight WRITE setTextHeight)
    Q_PROPERTY(qreal centerX READ centerX WRITE setCenterX)
    Q_PROPERTY(qreal centerY READ centerY WRITE setCenterY)
    Q_PROPERTY(qreal textDetail READ textDetail WRITE setTextDetail)
    Q_PROPERTY(qreal softenRadius READ softenRadius WRITE setSoftenRadius)
    Q_PROPERTY(bool smoothTransform READ smoothTransform WRITE setSmoothTransform)
    Q_PROPERTY(bool transparentFg READ getTransparentFg WRITE setTransparentFg)
    Q_PROPERTY(bool staticEffect READ staticEffect WRITE setStaticEffect)
    Q_PROPERTY(qreal staticFrame READ staticFrame WRITE setStaticFrame)
public:
    static constexpr double kMaxTextHeight = 100.0;

    TextEffect(QObject* parent, IPanAndScale* panAndScale);
    ~TextEffect() override;

    QString text() const;
    QString fontFamily() const;
    double textHeight() const;
    qreal centerX() const;
    qreal centerY() const;
    qreal textDetail() const;
    qreal softenRadius() const;
    bool smoothTransform() const;
    bool getTransparentFg() const;
    bool staticEffect() const;
    qreal staticFrame() const;

    // The glyphs' pixel size and the blur radius the properties give.
    int pixelSize() const;
    int blurRadius() const;
    // The picture the nodes sample, as last built (null while the text is
    // made in pieces), and whether it is due to be built again.
    const QImage& textPicture() const;
    bool textPictureOutOfDate() const;
    // The bytes the pictures of the text hold now.
    qsizetype pictureBytes() const;
    // Builds the picture for a target rectangle now, as a sample would.
    void updateTextPicture(const QRectF& target);
    // One box-blur pass: every pixel becomes the mean of the 2r x 2r pixels
    // from r - 1 before it to r after it that lie in the picture, each byte
    // on its own, rounded down.
    static void blur(QImage& image, int r);
    // The pixel of a picture that a point (map units from the group's corner,
    // less the centre shift) samples at progress t in a group of the given
    // size; false when it falls outside the picture.
    static bool pictureCell(const QPointF& point, const QSizeF& group, const QSize& picture, double t, QPoint* cell);

    // The frame offset from the start: while static, the first one fixes
    // the frozen frame; not static, the frozen frame is let go.
    void updateStaticFrame(double offset);

    bool supportsOptimizedRendering() override { return true; }
    bool coloursReadUnder() override { return false; }
    bool scalePointsWhenRendering() override { return false; }
    QString displayNameForProperty(const QString& name) override;
    QString toolTipForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;
    QVariant maxValueForProperty(const QString& name) override;
    bool overEditWidgetHotspot(const QPoint& point) override;
    QPointF editWidgetHotspot() override;

public slots:
    void setText(const QString& text);
    void setFontFamily(const QString& family);
    // Values above 100 are held at 100; an unchanged value reports nothing.
    void setTextHeight(double height);
    void setCenterX(qreal x);
    void setCenterY(qreal y);
    // Detail and softness are kept within their editors' 0 .. 1: they size
    // the working picture and the blur.
    void setTextDetail(qreal detail);
    void setSoftenRadius(qreal radius);
    void setSmoothTransform(bool smooth);
    void setTransparentFg(bool transparent);
    void setStaticEffect(bool on);
    // Held within 0 .. duration - 1, cut to a whole frame.
    void setStaticFrame(qreal frame);
    // Sets the text as an undo step whose undo goes back to oldText.
    bool handleTextChanged(const QString& oldText, const QString& newText);
    void handlePropertiesChanged();
    // A change of the centre alone keeps the picture.
    void handlePropertiesChanged(const QStringList& properties, const QList<QVariant>& values);
    void handleTimerTimeout();

protected:
    void paintTimeline_impl(QPainter& painter, PainterInfo& info) override;
    void paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                            QPainter* painter) override;
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    using Effect::colorAtPoint_impl;
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;
    bool needsCenterPointWidget_impl() override { return true; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
