/*
 * Stores the background image's offsets, displayed size and natural size, and offers them as rows
 * of a property table. Scales are not stored: they are worked out from the two sizes when read,
 * and setting one sets a size. Each row pairs a getter with a command factory, so an edit in the
 * table becomes a command, while the setters change the fields and announce the change at once.
 * The signals for size and position come after the table has been told.
 */
#include "background.h"

#include "backgrounditemdelegate.h"
#include "percentroundingtranslater.h"
#include "selection/widgetfactory.h"

#include "undo/backgroundlockscalecommand.h"
#include "undo/backgroundoffsetcommand.h"
#include "undo/backgroundscalecommand.h"
#include "undo/backgroundsizecommand.h"

#include <climits>
#include <cmath>

Background::Background(QObject* parent, BackgroundLayer*)
    : PropertyModel(parent),
      m_floatFactory(new PositiveFloatAndZeroWidgetFactory),
      m_positionFactory(new ScreenPosWidgetFactory),
      m_dimensionFactory(new ImageDimensionWidgetFactory),
      m_booleanFactory(new BooleanWidgetFactory),
      m_percentTranslater(new PercentRoundingTranslater),
      m_delegate(new BackgroundItemDelegate(this)),
      m_objects{this}
{
    // Comes last because the rows take raw pointers to the factories and the object list set up
    // above. On destruction m_root, declared after them, goes first.
    rebuildPropertyList();
}

Background::~Background() = default;

int Background::toSize(double value)
{
    // Only NaN differs from itself. It has to be caught here, since it would pass both range
    // checks below and reach the cast.
    if (!(value == value))
        return 0;
    // Converting a double outside the int range is undefined in C++, so both ends are clamped
    // before the cast.
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value); // toward zero
}

double Background::getImageXScale() const
{
    // The zero check avoids a division by zero. With both widths at their initial -1 the result is
    // 1.
    return m_naturalWidth == 0 ? 0.0 : double(m_width) / double(m_naturalWidth);
}

double Background::getImageYScale() const
{
    return m_naturalHeight == 0 ? 0.0 : double(m_height) / double(m_naturalHeight);
}

void Background::setImageWidth(int width)
{
    // Zero is kept as a real size; only negative values fall back. With a natural width of 640, -1
    // gives 640.
    m_width = width < 0 ? m_naturalWidth : width;
    handleBackgroundDataChanged();
    emit imageSizeChanged();
}

void Background::setImageHeight(int height)
{
    m_height = height < 0 ? m_naturalHeight : height;
    handleBackgroundDataChanged();
    emit imageSizeChanged();
}

void Background::setDefaultImageWidth(int width)
{
    // The natural width must be stored first, because setImageWidth() falls back on it when the
    // width is negative.
    m_naturalWidth = width;
    setImageWidth(width);
}

void Background::setDefaultImageHeight(int height)
{
    m_naturalHeight = height;
    setImageHeight(height);
}

void Background::setImageXScale(double scale)
{
    // Truncation means the scale read back can differ slightly: a natural width of 333 at 0.5
    // gives 166.5, stored as 166, and getImageXScale() then returns about 0.498. A negative
    // product of -1 or less ends up as the natural width.
    setImageWidth(toSize(double(m_naturalWidth) * scale));
}

void Background::setImageYScale(double scale)
{
    setImageHeight(toSize(double(m_naturalHeight) * scale));
}

void Background::setImageXOffset(double x)
{
    m_xOffset = x;
    handleBackgroundDataChanged();
    emit imagePositionChanged();
}

void Background::setImageYOffset(double y)
{
    m_yOffset = y;
    handleBackgroundDataChanged();
    emit imagePositionChanged();
}

void Background::setScaleLocked(bool locked)
{
    m_scaleLocked = locked;
    handleBackgroundDataChanged();
}

void Background::reset()
{
    // The fields are written directly, so the table and the listeners are told once, after all of
    // them have their new values.
    m_width = -1;
    m_height = -1;
    m_naturalWidth = -1;
    m_naturalHeight = -1;
    m_xOffset = 0.0;
    m_yOffset = 0.0;
    m_scaleLocked = true;
    handleBackgroundDataChanged();
    emit imageSizeChanged();
    emit imagePositionChanged();
}

void Background::handleBackgroundDataChanged()
{
    announceAllCellsChanged();
}

QAbstractItemDelegate* Background::itemDelegate() const
{
    return m_delegate;
}

QString Background::undoText() const
{
    return tr("Set Background Properties");
}

void Background::rebuildPropertyList()
{
    // The old root is destroyed inside the reset, so that views drop their indexes to its rows.
    beginResetModel();
    m_root.reset(new PropertyItem<Background>(QStringLiteral("Root"), nullptr, m_objects, QString(), QVariant(),
                                              QVariant()));
    PropertyItem<Background>* root = m_root.get();
    // Rows appear in the order of these calls. The factories stay owned by this object, and one
    // may serve several rows, both as editor and as translater.
    auto row = [root](auto* item, IWidgetFactory* editor, ITranslater* translater) {
        item->setEditorFactory(editor);
        item->setTranslater(translater);
        root->appendChild(item);
    };
    using Real = StaticPropertyItem<Background, double>;
    using Whole = StaticPropertyItem<Background, int>;
    using Flag = StaticPropertyItem<Background, bool>;
    row(new Real(tr("X"), root, m_objects, QString(), QVariant(), QVariant(), &Background::getImageXOffset,
                 &Background::createImageOffsetXCommand),
        m_positionFactory.get(), m_positionFactory.get());
    row(new Real(tr("Y"), root, m_objects, QString(), QVariant(), QVariant(), &Background::getImageYOffset,
                 &Background::createImageOffsetYCommand),
        m_positionFactory.get(), m_positionFactory.get());
    row(new Whole(tr("Height"), root, m_objects, QString(), QVariant(), QVariant(), &Background::getImageHeight,
                  &Background::createImageHeightCommand),
        m_dimensionFactory.get(), m_dimensionFactory.get());
    row(new Whole(tr("Width"), root, m_objects, QString(), QVariant(), QVariant(), &Background::getImageWidth,
                  &Background::createImageWidthCommand),
        m_dimensionFactory.get(), m_dimensionFactory.get());
    row(new Real(tr("Vertical Scale"), root, m_objects, QString(), QVariant(), QVariant(),
                 &Background::getImageYScale, &Background::createImageScaleYCommand),
        m_floatFactory.get(), m_percentTranslater.get());
    row(new Real(tr("Horizontal Scale"), root, m_objects, QString(), QVariant(), QVariant(),
                 &Background::getImageXScale, &Background::createImageScaleXCommand),
        m_floatFactory.get(), m_percentTranslater.get());
    row(new Flag(tr("Lock Aspect Ratio"), root, m_objects, QString(), QVariant(), QVariant(),
                 &Background::isScaleLocked, &Background::createImageLockScaleCommand),
        m_booleanFactory.get(), nullptr);
    endResetModel();
}

// ---------------------------------------------------------------- commands

Command* Background::createImageOffsetXCommand(QObject*, double x)
{
    // The offset command sets both axes, so the one not edited is passed with its present value.
    return new BackgroundOffsetCommand(this, this, x, m_yOffset);
}

Command* Background::createImageOffsetYCommand(QObject*, double y)
{
    return new BackgroundOffsetCommand(this, this, m_xOffset, y);
}

Command* Background::createImageHeightCommand(QObject*, int height)
{
    // The size command takes the height first and the width second, the other way round from the
    // offset and scale commands.
    return new BackgroundSizeCommand(this, this, height, m_width);
}

Command* Background::createImageWidthCommand(QObject*, int width)
{
    return new BackgroundSizeCommand(this, this, m_height, width);
}

double Background::lockedScale(bool locked, double other, double edited, double current)
{
    if (!locked)
        return other;
    // The other axis is multiplied by the edited axis's change: with scales 0.5 and 1, editing the
    // 1 to 2 gives 0.5 * 2 / 1 = 1. A current scale of 0 gives infinity or NaN, and the other axis
    // then keeps its scale.
    const double scaled = other * edited / current;
    return std::isfinite(scaled) ? scaled : other;
}

Command* Background::createImageScaleXCommand(QObject*, double scale)
{
    // The partner scale is fixed when the command is made, from the lock and the sizes of that
    // moment.
    const double y = lockedScale(m_scaleLocked, getImageYScale(), scale, getImageXScale());
    return new BackgroundScaleCommand(this, this, scale, y);
}

Command* Background::createImageScaleYCommand(QObject*, double scale)
{
    const double x = lockedScale(m_scaleLocked, getImageXScale(), scale, getImageYScale());
    return new BackgroundScaleCommand(this, this, x, scale);
}

Command* Background::createImageLockScaleCommand(QObject*, bool lock)
{
    return new BackgroundLockScaleCommand(this, this, lock);
}
