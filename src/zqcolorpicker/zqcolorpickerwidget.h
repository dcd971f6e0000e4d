#pragma once

#include "zqcolorpicker/colorswatches.h"

#include "zqcolor/zqcolor.h"

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QShortcut;
class Ui_ZqColorPickerWidget;

namespace ZqColorPickerLib {

class ColorViewWidget;

// The picker surface: the RGB and white pages, the opacity and intensity
// sliders, an n-channel panel per page, the main preview and three
// comparison swatches. It chooses the page a colour belongs to, keeps the
// pages, panels and swatches in step, and reports every change of the
// previewed colour. Each page keeps its own swatches; they pass from one
// picker to the next through a store shared by the whole process.
class ZqColorPickerWidget : public QWidget
{
    Q_OBJECT
public:
    enum COLORPICKER_INDEX { RGB_PICKER = 0, WHITE_PICKER = 1 };

    explicit ZqColorPickerWidget(QWidget* parent = nullptr);
    ~ZqColorPickerWidget() override;

    void setColorAndSelectMainPreview(const ZqColor& color, const QString& uid);
    // Opacity moves show on the swatches only: the colour keeps its alpha.
    ZqColor getColor() const { return m_color; }
    QString uid() const { return m_uid; }

    void reset();
    void saveSettings();

    void activateRgbPicker();
    void activateWhitePicker();
    int currentPickerIndex() const;

    void setNChannnelPickerDisplayed(bool displayed);
    void setColorComparisonsEnabled(bool enabled);
    bool colorComparisonsEnabled() const { return m_colorComparisonsEnabled; }
    void setOpacitySelectorEnabled(bool enabled);
    void addCurrentColorToFavorites();
    void setRgbPickerSpectrumEnabled(bool enabled);
    void setRgbPickerTintsAndShadesEnabled(bool enabled);
    void setRgbPickerSpectrumZoomEnabled(bool enabled);
    void setColorSelectorHighlightEnabled(bool enabled);

    static bool treatColorAsRgb(const ZqColor& color);
    static bool treatColorAsWhite(const ZqColor& color);
    bool isNChannelSelectionDisplayed(const ZqColor& color) const;

signals:
    void mainColorChanged(ZqColor color, QString uid);
    // Declared for the facade to pass on; the previewed colour is always the
    // main swatch's, so nothing emits it.
    void comparisonColorChanged(ZqColor color, QString uid);
    void colorAddedToFavorites(ZqColor color);
    void pickerSetOnSetColor(int index, bool isNChannel);
    void clearPreviousSelection();

public slots:
    // isLocalColorChange: the colour is an edit made on one of the pages.
    void setColor(const ZqColor& color, const QString& uid, bool isLocalColorChange = false);
    void onRgbPickerColorChanged(const ZqColor& color, const QString& uid);
    void onWhitePickerColorChanged(const ZqColor& color, const QString& uid);
    void onNChannelPickerColorChanged(const ZqColor& color, const QString& uid);
    void onOpacityChanged(int opacity);
    void onIntensityChanged(int intensity);
    void setIntensity(qreal intensity);
    void onMainSwatchSelected();
    void onComparisonSwatch1Selected();
    void onComparisonSwatch2Selected();
    void onComparisonSwatch3Selected();
    void onComparisonSwatch1Changed(const ZqColor& color, const QString& uid);
    void onComparisonSwatch2Changed(const ZqColor& color, const QString& uid);
    void onComparisonSwatch3Changed(const ZqColor& color, const QString& uid);
    void onAddColorToFavorites(const ZqColor& color);

private:
    std::array<ColorViewWidget*, ColorSwatches::COUNT> swatches() const;
    void initializeConnections();
    void initializeShortcuts();
    void selectCorrectPickerForColor(const ZqColor& color, bool setPageColor);
    void setRgbPickerColor(const ZqColor& color);
    void setWhitePickerColor(const ZqColor& color);
    void setSelectedPickerColor(const ZqColor& color);
    void activateRgbPickerWithoutNotification();
    void activateWhitePickerWithoutNotification();
    void activatePickerWithoutNotification(int index);
    void activatePickerKeepingTheColor(int index);
    void setDisplayedColorSpec(ZqColor::Spec spec);
    void storeColorSwatchesForPicker(int index);
    void loadColorSwatchesForPicker(int index);
    void reloadPreviousSwatches();
    void selectMainSwatchOnly();
    bool getSelectedColor(ZqColor& color, QString& uid) const;
    ColorViewWidget* selectedSwatch() const;
    void setPreviewColor(const ZqColor& color, const QString& uid);
    void eventColorPreviewChanged();
    void comparisonSwatchSelected(int number);
    void comparisonSwatchChanged(int number, const ZqColor& color, const QString& uid);

    std::unique_ptr<Ui_ZqColorPickerWidget> m_ui;
    ZqColor m_color = ZqColor(Qt::red);
    QString m_uid;
    std::array<ColorSwatches, 2> m_colorSwatches;
    bool m_colorComparisonsEnabled = true;
    std::array<QShortcut*, 3> m_shortcuts{};

    static std::array<ColorSwatches, 2> m_persistentColorSwatches;
    static bool m_initialized;
};

} // namespace ZqColorPickerLib
