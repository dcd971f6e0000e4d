#pragma once

#include "itranslater.h"
#include "iwidgetfactory.h"
#include "zqcolor/colorutils.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The editor factories of the property table: each makes the editor for one
// kind of value, given the row's limits, and many also convert the stored
// value for the cell and the editor. A model creates its own instances and
// shares them among its rows.

// Map positions, shown with two decimals.
class ScreenPosWidgetFactory : public IWidgetFactory, public ITranslater
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    bool accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                 QString* why) const override;
    QVariant toDisplay(const QVariant& value) override;
    QVariant toEdit(const QVariant& value) override { return value; }
    QVariant fromEdit(const QVariant& value) override { return value; }
};

// -360 to 360 degrees.
class AngleValueWidgetFactory : public IWidgetFactory
{
public:
    static constexpr double kLimit = 360.0;
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    bool accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                 QString* why) const override;
};

// The row's limits, 0 and INT_MAX where absent.
class IntegerWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    bool accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                 QString* why) const override;
};

// The row's limits read as whole numbers.
class FloatWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
};

class PositiveIntegerAndZeroWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
};

// 0 to the row's maximum cut to a whole number, in steps of 0.05.
class PositiveFloatAndZeroWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
};

class PositiveNegativeOneFloatWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
};

class PositiveAngleWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
};

class HsvValuesWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
};

// The row's limits, 1 and INT_MAX where absent.
class PositiveIntegerWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    bool accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                 QString* why) const override;
};

// A fraction from 0 to 1, shown as it is.
class PercentageValueWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
};

// The palette editor window for one colour of an effect.
class ColorPickerWidgetFactory : public QObject, public IWidgetFactory
{
    Q_OBJECT
public:
    using QObject::QObject;
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
signals:
    void reloadFavoriteColors();
};

// The palette editor window for an effect's palette.
class ColorListPickerWidgetFactory : public QObject, public IWidgetFactory
{
    Q_OBJECT
public:
    using QObject::QObject;
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
signals:
    void reloadFavoriteColors();
};

// One colour of something that is no effect, without opacity.
class NonEffectColorPickerWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
};

class NonEffectColorListPickerWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
};

// A colour temperature index, shown as a swatch of its colour.
class ColorTemperatureWidgetFactory : public IWidgetFactory, public ITranslater
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    QVariant toDisplay(const QVariant& value) override;
    QVariant toEdit(const QVariant& value) override { return value; }
    QVariant fromEdit(const QVariant& value) override { return value; }
};

// Frame counts, typed and shown as times at the active show's rate.
class EffectTimeWidgetFactory : public IWidgetFactory, public ITranslater
{
public:
    explicit EffectTimeWidgetFactory(double minimumFrameCount = 0.0) : m_minimumFrameCount(minimumFrameCount) {}
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    bool accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                 QString* why) const override;
    QVariant toDisplay(const QVariant& value) override;
    QVariant toEdit(const QVariant& value) override { return value; }
    QVariant fromEdit(const QVariant& value) override { return value; }
    double minimumFrameCount() const { return m_minimumFrameCount; }

private:
    double m_minimumFrameCount;
};

// At least one frame.
class PositiveEffectTimeWidgetFactory : public EffectTimeWidgetFactory
{
public:
    PositiveEffectTimeWidgetFactory() : EffectTimeWidgetFactory(1.0) {}
};

// Values stored in seconds, edited as frames at the active show's rate.
class TimeWidgetFactory : public IWidgetFactory, public ITranslater
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    QVariant toDisplay(const QVariant& value) override;
    QVariant toEdit(const QVariant& value) override;
    QVariant fromEdit(const QVariant& value) override;
};

// -1 ("default") to 10000 pixels.
class ImageDimensionWidgetFactory : public IWidgetFactory, public ITranslater
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    QVariant toDisplay(const QVariant& value) override;
    QVariant toEdit(const QVariant& value) override { return value; }
    QVariant fromEdit(const QVariant& value) override { return value; }
    static QString defaultText();
};

// A choice among texts; the stored value is the index.
class ComboBoxWidgetFactory : public IWidgetFactory, public ITranslater
{
public:
    explicit ComboBoxWidgetFactory(const QStringList& items) : m_items(items) {}
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    bool accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                 QString* why) const override;
    // The item's text; "modified" for a negative index, "unknown" beyond the
    // items or for a value that is no number.
    QVariant toDisplay(const QVariant& value) override;
    QVariant toEdit(const QVariant& value) override { return value; }
    QVariant fromEdit(const QVariant& value) override { return value; }
    virtual void setItems(const QStringList& items) { m_items = items; }
    QStringList items() const { return m_items; }

private:
    QStringList m_items;
};

// A choice among the live shows, listed afresh for each editor.
class ShowListWidgetFactory : public ComboBoxWidgetFactory
{
public:
    using ComboBoxWidgetFactory::ComboBoxWidgetFactory;
    using ComboBoxWidgetFactory::createWidget;
    virtual QWidget* createWidget(QWidget* parent);
};

// A fixture colour profile id, shown by its name.
class ProfileWidgetFactory : public IWidgetFactory, public ITranslater
{
public:
    explicit ProfileWidgetFactory(const QList<ColorUtils::HuelockProfileID>& ids) : m_ids(ids) {}
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    QVariant toDisplay(const QVariant& value) override;
    QVariant toEdit(const QVariant& value) override { return value; }
    QVariant fromEdit(const QVariant& value) override { return value; }
    virtual void setItems(const QList<ColorUtils::HuelockProfileID>& ids) { m_ids = ids; }

private:
    QList<ColorUtils::HuelockProfileID> m_ids;
};

// A font family; choosing one ends the edit.
class FontWidgetFactory : public IWidgetFactory, public ITranslater
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    QVariant toDisplay(const QVariant& value) override { return value.toString(); }
    QVariant toEdit(const QVariant& value) override { return value; }
    QVariant fromEdit(const QVariant& value) override { return value; }
};

// A file chosen in the open-file dialog; the cell shows its name only. The
// dialog runs when the edit starts; a cancelled dialog starts no edit.
class FileDialogWidgetFactory : public IWidgetFactory, public ITranslater
{
public:
    virtual ~FileDialogWidgetFactory() = default;
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    QVariant toDisplay(const QVariant& value) override;
    // The chosen path when there is one, else the value.
    QVariant toEdit(const QVariant& value) override;
    // As toEdit; a chosen path's folder becomes the next start folder.
    QVariant fromEdit(const QVariant& value) override;
    virtual QString defaultDirectory() const;
    virtual QString fileFilters() const;
    virtual QString dialogTitle() const;
    QString lastChosenPath() const { return m_lastPath; }

private:
    QString m_lastPath;
};

class ImageFileDialogWidgetFactory : public FileDialogWidgetFactory
{
public:
    QString fileFilters() const override;
    QString dialogTitle() const override;
};

class VideoFileDialogWidgetFactory : public FileDialogWidgetFactory
{
public:
    QString fileFilters() const override;
    QString dialogTitle() const override;
};

// Stored from 0, shown and edited from 1.
class OneBasedWidgetFactory : public IWidgetFactory, public ITranslater
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
    bool accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                 QString* why) const override;
    QVariant toDisplay(const QVariant& value) override;
    QVariant toEdit(const QVariant& value) override;
    QVariant fromEdit(const QVariant& value) override;
};

class BooleanWidgetFactory : public IWidgetFactory
{
public:
    QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) override;
};
