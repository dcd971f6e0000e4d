#pragma once

#include "selection/propertyitem.h"
#include "selection/propertymodel.h"

#include <QList>
#include <memory>

class BackgroundItemDelegate;
class BackgroundLayer;
class BooleanWidgetFactory;
class Command;
class ImageDimensionWidgetFactory;
class PercentRoundingTranslater;
class PositiveFloatAndZeroWidgetFactory;
class QAbstractItemDelegate;
class ScreenPosWidgetFactory;

// Where and how large the map's background image is: its offsets and
// displayed size in map units, its natural pixel size, the two scales that
// follow from them and the aspect-ratio lock. Every edit goes through the
// command factories below, one undo step each. It is the property model the
// property table shows for the background while no annotation is selected:
// X, Y, Height, Width, Vertical Scale, Horizontal Scale, Lock Aspect Ratio.
class Background : public PropertyModel
{
    Q_OBJECT
public:
    Background(QObject* parent, BackgroundLayer* layer);
    ~Background() override;

    double getImageXOffset() const { return m_xOffset; }
    double getImageYOffset() const { return m_yOffset; }
    int getImageWidth() const { return m_width; }
    int getImageHeight() const { return m_height; }
    int getDefaultImageWidth() const { return m_naturalWidth; }
    int getDefaultImageHeight() const { return m_naturalHeight; }
    // Displayed size over natural size; 0 when the natural size is 0.
    double getImageXScale() const;
    double getImageYScale() const;
    bool isScaleLocked() const { return m_scaleLocked; }
    // The delegate the property table uses with this model.
    QAbstractItemDelegate* itemDelegate() const;

    // A negative size means the natural one.
    void setImageWidth(int width);
    void setImageHeight(int height);
    // Also makes the displayed size the natural one.
    void setDefaultImageWidth(int width);
    void setDefaultImageHeight(int height);
    // The natural size times the scale, truncated and kept within the int range.
    void setImageXScale(double scale);
    void setImageYScale(double scale);
    void setImageXOffset(double x);
    void setImageYOffset(double y);
    void setScaleLocked(bool locked);
    // As a new project has it: no image, no size, at (0, 0), the lock on.
    void reset();

    // Unexecuted commands, parented to this model whatever parent is given.
    Command* createImageOffsetXCommand(QObject* parent, double x);
    Command* createImageOffsetYCommand(QObject* parent, double y);
    Command* createImageHeightCommand(QObject* parent, int height);
    Command* createImageWidthCommand(QObject* parent, int width);
    // With the lock on the other axis scales by the same factor.
    Command* createImageScaleXCommand(QObject* parent, double scale);
    Command* createImageScaleYCommand(QObject* parent, double scale);
    Command* createImageLockScaleCommand(QObject* parent, bool lock);

    // A size from a real number: truncated toward zero, within the int range
    // (anything that is not a number counts as 0).
    static int toSize(double value);

signals:
    void imageSizeChanged();
    void imagePositionChanged();

public slots:
    void handleBackgroundDataChanged();
    void rebuildPropertyList();

protected:
    PropertyItemBase* rootItem() const override { return m_root.get(); }
    QString undoText() const override;

private:
    // The other axis's scale when one is edited to scale: unchanged without
    // the lock, and also when the edited axis has no scale to divide by.
    static double lockedScale(bool locked, double other, double edited, double current);

    int m_width = -1;
    int m_height = -1;
    int m_naturalWidth = -1;
    int m_naturalHeight = -1;
    double m_xOffset = 0.0;
    double m_yOffset = 0.0;
    bool m_scaleLocked = true;

    std::unique_ptr<PositiveFloatAndZeroWidgetFactory> m_floatFactory;
    std::unique_ptr<ScreenPosWidgetFactory> m_positionFactory;
    std::unique_ptr<ImageDimensionWidgetFactory> m_dimensionFactory;
    std::unique_ptr<BooleanWidgetFactory> m_booleanFactory;
    std::unique_ptr<PercentRoundingTranslater> m_percentTranslater;
    BackgroundItemDelegate* m_delegate;
    // The rows edit this model alone.
    QList<Background*> m_objects;
    std::unique_ptr<PropertyItem<Background>> m_root;
};
