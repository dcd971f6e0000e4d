#pragma once

#include "zqcolor/zqcolor.h"

#include <QWidget>

#include <memory>

class Ui_RgbPickerWidget;

namespace ZqColorPickerLib {

// The picker's page for colours given by hue, saturation and brightness or by
// red, green and blue. Five views show one colour: the hue and saturation
// spectrum, the zoomed spectrum grid with its zoom control, the tints-and-
// shades square and the RGB and HSB slider panels. A change in one view is
// pushed to the other four and reported once through colorChanged; a colour
// set from outside reaches all five silently. The page keeps the zoom level
// and the splitter layout in the settings, zooms with Ctrl+=, Ctrl++, Ctrl+-
// and the wheel, and takes dropped RGB and HSV colours (whites belong to the
// white page).
class RgbPickerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RgbPickerWidget(QWidget* parent = nullptr);
    ~RgbPickerWidget() override;

    // Shows the colour's RGB conversion on every view, without a signal.
    void setColor(const ZqColor& color);
    // The colour as last received, opaque when it came through setColor.
    ZqColor getColor() const;

    // Reads the settings and lines the gradient surfaces up with the grid.
    void reset();
    void saveSettings();

    void setSpectrumEnabled(bool enabled);
    void setTintsAndShadesEnabled(bool enabled);
    void setSpectrumZoomEnabled(bool enabled);
    // Until the next visibility change, which recomputes it.
    void setColorSelectorHighlightEnabled(bool enabled);
    void setRgbSlidersEnabled(bool enabled);

    static const QColor DEFAULT_COLOR;
    static const QString ZOOM_LEVEL_SETTING;
    static const QString TOP_SPLITTER_STATE_SETTING;

signals:
    void colorChanged(const ZqColor& color, const QString& uid);

public slots:
    void onSpectrumColorChanged(const ZqColor& color);
    void onTintsAndShadesColorChanged(const ZqColor& color);
    void onSpectrumZoomColorChanged(const ZqColor& color);
    void onRgbSlidersChanged(const ZqColor& color);
    void onHsbSlidersChanged(const ZqColor& color);
    void onSpectrumZoomLevelChanged(int level);
    void zoomIn();
    void zoomOut();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class View { None, Spectrum, TintsAndShades, SpectrumZoom, RgbSliders, HsbSliders };

    void initializeConnections();
    void initializeShortcuts();
    void setDefaultColor();
    void loadSettings();
    void initializeZoom();
    void setHsbSpectrumWidgetColor(const ZqColor& color);
    void setHsbTintsAndShadesWidgetColor(const ZqColor& color);
    void setHsbSpectrumZoomWidgetColor(const ZqColor& color, bool center);
    void setRGBSlidersWidgetColor(const ZqColor& color);
    void setHSBSlidersWidgetColor(const ZqColor& color);
    void updateHsbSpectrumWidgetZoomArea();
    void initializeSpectrumSizing();
    void resetSpectrumSizing();
    void updateWidgetVisibilityAndSizing();
    void updateWidgetHighlightVisibility();
    void eventColorChanged(const ZqColor& color, const QString& uid);
    // Every view but the one the colour came from, then the spectrum's zoom frame.
    void pushColor(const ZqColor& color, View source);
    void viewChanged(const ZqColor& color, View source);

    std::unique_ptr<Ui_RgbPickerWidget> m_ui;
    bool m_spectrumEnabled = true;
    bool m_tintsAndShadesEnabled = true;
    bool m_spectrumZoomEnabled = true;
    ZqColor m_inputColor;
    ZqColor m_color;
};

} // namespace ZqColorPickerLib
