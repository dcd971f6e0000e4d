#pragma once

#include "zqcolor/zqcolor.h"

#include <QString>
#include <QWidget>

namespace ZqColorPickerLib {

class ZqColorPickerWidget;

// The colour picker as the rest of the program embeds it. It passes its
// operations to the picker surface it wraps and passes that surface's
// signals on unchanged. The first one built in a process puts the default
// favourites into the colour library, then loads the preset colours and the
// user's own colours.
class ZqColorPicker : public QWidget
{
    Q_OBJECT
public:
    explicit ZqColorPicker(QWidget* parent = nullptr);
    ~ZqColorPicker() override;

    ZqColor getColor() const;
    void reset();
    void saveSettings();
    void activateRgbPicker();
    void activateWhitePicker();
    void setNChannnelPickerDisplayed(bool displayed);
    void setColorComparisonsEnabled(bool enabled);
    void setOpacitySelectorEnabled(bool enabled);
    void addCurrentColorToFavorites();
    void setRgbPickerSpectrumEnabled(bool enabled);
    void setRgbPickerTintsAndShadesEnabled(bool enabled);
    void setRgbPickerSpectrumZoomEnabled(bool enabled);
    void setColorSelectorHighlightEnabled(bool enabled);
    // Process-wide, not per picker.
    static void setColorDraggingEnabled(bool enabled);

    ZqColorPickerWidget* pickerWidget() const { return m_colorPickerWidget; }

signals:
    void mainColorChanged(ZqColor color, QString uid);
    void comparisonColorChanged(ZqColor color, QString uid);
    void colorAddedToFavorites(ZqColor color);
    void pickerSetOnSetColor(int index, bool isNChannel);
    void clearPreviousSelection();

public slots:
    void setColor(const ZqColor& color, const QString& uid);
    void setColorAndSelectMainPreview(const ZqColor& color, const QString& uid);

private:
    void addDefaultRgbFavorites();
    void addDefaultWhiteFavorites();
    void createDefaultColorWithName(const ZqColor& color, const QString& name);
    static QString getNominalCCTFavoriteName(int cct);
    void initializeLayout();
    void initializeConnections();

    ZqColorPickerWidget* m_colorPickerWidget = nullptr;
};

} // namespace ZqColorPickerLib
