/*
 * Keeps a row of tool buttons and a colour picker in step. A click travels from button to picker:
 * page buttons activate a page, the n-channel button shows or hides the slider panels, and the
 * favourites button adds the current colour. In the other direction the picker's
 * pickerSetOnSetColor signal checks the buttons that fit a new colour. The checked state of the
 * buttons is the shared state that is loaded, saved and pushed to the picker; before
 * setColorPicker is called, clicks change the buttons alone.
 */
#include "zqcolorpicker/zqcolorpickerbuttonswidget.h"

#include "zqcolorpicker/zqcolorpicker.h"

#include "ui_zqcolorpickerbuttonswidget.h"

#include <QSettings>

namespace ZqColorPickerLib {

const QString ZqColorPickerButtonsWidget::RGB_PICKER_DISPLAYED_SETTING =
    QStringLiteral("colorPickerRGBPickerDisplayed");
const QString ZqColorPickerButtonsWidget::WHITE_PICKER_DISPLAYED_SETTING =
    QStringLiteral("colorPickerWhitePickerDisplayed");
const QString ZqColorPickerButtonsWidget::NCHANNEL_PICKER_DISPLAYED_SETTING =
    QStringLiteral("colorPickerNChannelPickerDisplayed");

ZqColorPickerButtonsWidget::ZqColorPickerButtonsWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_ZqColorPickerButtonsWidget>())
{
    m_ui->setupUi(this);
    m_ui->showRgbPickerButton->setIcon(QIcon(QStringLiteral(":/images/SpectrumThumbnail.png")));
    m_ui->showRgbPickerButton->setIconSize(QSize(17, 16));
    m_ui->showWhitePickerButton->setIcon(QIcon(QStringLiteral(":/images/BlackBodyCurveThumbnail.png")));
    m_ui->showWhitePickerButton->setIconSize(QSize(17, 16));
    m_ui->showNChannelPickerButton->setIcon(QIcon(QStringLiteral(":/images/NChannelPickerThumbnail.png")));
    m_ui->showNChannelPickerButton->setIconSize(QSize(17, 16));
    m_ui->addToFavoritesButton->setIcon(QIcon(QStringLiteral(":/images/AddToFavorites.png")));
    m_ui->addToFavoritesButton->setIconSize(QSize(17, 15));

    // The handlers listen to clicked, which setChecked does not emit. Button changes made by
    // loadSettings and updatePickerButtons therefore do not come back as page switches.
    connect(m_ui->showRgbPickerButton, &QToolButton::clicked, this,
            &ZqColorPickerButtonsWidget::updateColorPickerDisplay);
    connect(m_ui->showWhitePickerButton, &QToolButton::clicked, this,
            &ZqColorPickerButtonsWidget::updateColorPickerDisplay);
    connect(m_ui->showNChannelPickerButton, &QToolButton::clicked, this,
            &ZqColorPickerButtonsWidget::updateNChannelWidgetDisplay);
    connect(m_ui->addToFavoritesButton, &QToolButton::clicked, this,
            &ZqColorPickerButtonsWidget::addToFavoritesButtonClicked);
    loadSettings();
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header has
// just a forward declaration.
ZqColorPickerButtonsWidget::~ZqColorPickerButtonsWidget() = default;

// Without stored values the RGB page is checked and the other two are not. This sets the buttons
// alone; reset pushes the result to the picker afterwards.
void ZqColorPickerButtonsWidget::loadSettings()
{
    QSettings settings;
    m_ui->showRgbPickerButton->setChecked(settings.value(RGB_PICKER_DISPLAYED_SETTING, true).toBool());
    m_ui->showWhitePickerButton->setChecked(settings.value(WHITE_PICKER_DISPLAYED_SETTING, false).toBool());
    m_ui->showNChannelPickerButton->setChecked(settings.value(NCHANNEL_PICKER_DISPLAYED_SETTING, false).toBool());
}

// Neither a click nor the destructor writes the settings, so the owner has to call this to keep
// the state. A hidden button's checked state is stored too.
void ZqColorPickerButtonsWidget::saveSettings()
{
    QSettings settings;
    settings.setValue(RGB_PICKER_DISPLAYED_SETTING, m_ui->showRgbPickerButton->isChecked());
    settings.setValue(WHITE_PICKER_DISPLAYED_SETTING, m_ui->showWhitePickerButton->isChecked());
    settings.setValue(NCHANNEL_PICKER_DISPLAYED_SETTING, m_ui->showNChannelPickerButton->isChecked());
}

// The picker is held by a QPointer and not owned; once it is destroyed the pointer reads null and
// the handlers do nothing. Binding applies the current buttons to the picker at once.
void ZqColorPickerButtonsWidget::setColorPicker(ZqColorPicker* picker)
{
    m_colorPicker = picker;
    connect(picker, &ZqColorPicker::pickerSetOnSetColor, this, &ZqColorPickerButtonsWidget::updatePickerButtons);
    updateColorPickerDisplay();
    showNChannelPanelsAsChecked();
}

void ZqColorPickerButtonsWidget::showNChannelPanelsAsChecked()
{
    if (m_colorPicker)
        m_colorPicker->setNChannnelPickerDisplayed(m_ui->showNChannelPickerButton->isChecked());
}

void ZqColorPickerButtonsWidget::updateColorPickerDisplay()
{
    if (!m_colorPicker)
        return;
    // Sent before the page changes. If neither page button is checked, the signal still goes out
    // but the page stays.
    emit clearPreviousSelection();
    if (m_ui->showRgbPickerButton->isChecked())
        m_colorPicker->activateRgbPicker();
    else if (m_ui->showWhitePickerButton->isChecked())
        m_colorPicker->activateWhitePicker();
}

void ZqColorPickerButtonsWidget::updateNChannelWidgetDisplay()
{
    showNChannelPanelsAsChecked();
}

void ZqColorPickerButtonsWidget::addToFavoritesButtonClicked()
{
    if (m_colorPicker)
        m_colorPicker->addCurrentColorToFavorites();
}

void ZqColorPickerButtonsWidget::updatePickerButtons(int selectedPickerIndex, bool enableSliders)
{
    const bool wasBlocked = blockSignals(true);
    // The page buttons are exclusive: checking neither needs the exclusivity off.
    m_ui->showRgbPickerButton->setAutoExclusive(false);
    // A checked auto-exclusive button ignores setChecked(false), hence the switch-off around the
    // next two lines. Index 0 checks RGB, 1 checks white, and any other index leaves both clear.
    m_ui->showWhitePickerButton->setAutoExclusive(false);
    m_ui->showRgbPickerButton->setChecked(selectedPickerIndex == 0);
    m_ui->showWhitePickerButton->setChecked(selectedPickerIndex == 1);
    m_ui->showRgbPickerButton->setAutoExclusive(true);
    m_ui->showWhitePickerButton->setAutoExclusive(true);
    m_ui->showNChannelPickerButton->setChecked(enableSliders);
    showNChannelPanelsAsChecked();
    blockSignals(wasBlocked);
}

void ZqColorPickerButtonsWidget::setButtonsForColor(const ZqColor& color)
{
    // With its signals unblocked the picker has already moved the buttons through
    // updatePickerButtons, so there is nothing to do here.
    if (!m_colorPicker || !m_colorPicker->signalsBlocked())
        return;
    const bool white = color.spec() == ZqColor::Yxy
        || (color.spec() == ZqColor::NChannel && color.getNChannelRenderType() == ZqColor::FromXy);
    // An n-channel colour made from xy gives (1, true). An RGB colour gives index 0 and leaves the
    // n-channel button as it was.
    updatePickerButtons(white ? 1 : 0,
                        m_ui->showNChannelPickerButton->isChecked() || color.spec() == ZqColor::NChannel);
}

// Each tested bit turns into a bool by being non-zero. Mask 9 shows RGB and favourites and hides
// white; with the n-channel button still shown that makes two page buttons, so the divider
// appears.
void ZqColorPickerButtonsWidget::setEnabledButtons(int mask)
{
    m_rgbButtonEnabled = mask & RgbPickerButton;
    updateButtonVisibility();
    m_whiteButtonEnabled = mask & WhitePickerButton;
    updateButtonVisibility();
    m_addToFavoritesButtonEnabled = mask & AddToFavoritesButton;
    updateButtonVisibility();
}

void ZqColorPickerButtonsWidget::setButtonEnabled(ColorPickerButton button, bool enabled)
{
    switch (button) {
    case RgbPickerButton:
        m_rgbButtonEnabled = enabled;
        break;
    case WhitePickerButton:
        m_whiteButtonEnabled = enabled;
        break;
    case NChannelPickerButton:
        m_nChannelButtonEnabled = enabled;
        break;
    case AddToFavoritesButton:
        m_addToFavoritesButtonEnabled = enabled;
        break;
    }
    updateButtonVisibility();
}

// Enabled means shown here: a disabled button is hidden, not greyed out, and stays checked if it
// was.
void ZqColorPickerButtonsWidget::updateButtonVisibility()
{
    m_ui->showRgbPickerButton->setVisible(m_rgbButtonEnabled);
    m_ui->showWhitePickerButton->setVisible(m_whiteButtonEnabled);
    m_ui->showNChannelPickerButton->setVisible(m_nChannelButtonEnabled);
    m_ui->addToFavoritesButton->setVisible(m_addToFavoritesButtonEnabled);
    const int pageButtons = int(m_rgbButtonEnabled) + int(m_whiteButtonEnabled) + int(m_nChannelButtonEnabled);
    m_ui->buttonDivider->setVisible(m_addToFavoritesButtonEnabled && pageButtons > 1);
}

// Drops unsaved button changes by going back to the stored state, then applies page and panels to
// the picker.
void ZqColorPickerButtonsWidget::reset()
{
    loadSettings();
    updateColorPickerDisplay();
    showNChannelPanelsAsChecked();
}

} // namespace ZqColorPickerLib
