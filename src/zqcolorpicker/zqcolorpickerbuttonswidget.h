#pragma once

#include "zqcolor/zqcolor.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class Ui_ZqColorPickerButtonsWidget;

namespace ZqColorPickerLib {

class ZqColorPicker;

// One bit per button of the picker's page buttons.
enum ColorPickerButton {
    RgbPickerButton = 1,
    WhitePickerButton = 2,
    NChannelPickerButton = 4,
    AddToFavoritesButton = 8,
};

// The small tool bar beside a picker: RGB page, white page, n-channel panels
// and add-to-favourites. Once bound to a picker, a page button switches the
// picker's page and a page the picker chooses for a colour moves the buttons.
// Which page buttons were checked is kept in the settings.
class ZqColorPickerButtonsWidget : public QWidget
{
    Q_OBJECT
public:
    static const QString RGB_PICKER_DISPLAYED_SETTING;
    static const QString WHITE_PICKER_DISPLAYED_SETTING;
    static const QString NCHANNEL_PICKER_DISPLAYED_SETTING;

    explicit ZqColorPickerButtonsWidget(QWidget* parent = nullptr);
    ~ZqColorPickerButtonsWidget() override;

    void setColorPicker(ZqColorPicker* picker);
    // Reads bits 1, 2 and 8; the n-channel button keeps its visibility.
    void setEnabledButtons(int mask);
    void setButtonEnabled(ColorPickerButton button, bool enabled);
    // For a colour loaded into the picker with its signals blocked, which
    // then cannot move the buttons itself.
    void setButtonsForColor(const ZqColor& color);
    void reset();
    void saveSettings();

signals:
    void clearPreviousSelection();

public slots:
    void updateColorPickerDisplay();
    void updateNChannelWidgetDisplay();
    void addToFavoritesButtonClicked();
    void updatePickerButtons(int selectedPickerIndex, bool enableSliders);

private:
    void loadSettings();
    void updateButtonVisibility();
    void showNChannelPanelsAsChecked();

    std::unique_ptr<Ui_ZqColorPickerButtonsWidget> m_ui;
    QPointer<ZqColorPicker> m_colorPicker;
    bool m_rgbButtonEnabled = true;
    bool m_whiteButtonEnabled = true;
    bool m_nChannelButtonEnabled = true;
    bool m_addToFavoritesButtonEnabled = true;
};

} // namespace ZqColorPickerLib
