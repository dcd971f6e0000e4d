/*
 * Joins an RGB page, a white page, two n-channel panels, opacity and intensity sliders and four
 * swatches into one picker. Colours from outside and page edits meet in setColor, which picks the
 * page, settles the opacity, writes the target swatch and reports the change from that swatch.
 * N-channel edits and opacity moves take shorter paths that end in the same report. Each page has
 * its own set of four swatches, stored and loaded when the page changes. saveSettings copies these
 * sets to a static store shared by all pickers, and reset reads them back.
 */
#include "zqcolorpicker/zqcolorpickerwidget.h"

#include "zqcolorpicker/colorscreenrepresentation.h"

#include "ui_zqcolorpickerwidget.h"

#include <QShortcut>

#include <cmath>

namespace ZqColorPickerLib {

// Indexed by page, RGB_PICKER or WHITE_PICKER, and shared by every picker in the process. The
// picker that saved last decides what the next reset brings back.
std::array<ColorSwatches, 2> ZqColorPickerWidget::m_persistentColorSwatches;
bool ZqColorPickerWidget::m_initialized = false;

namespace {
// Rounds to the nearest level: 0.5 gives 128 and 1.0 gives 255. There is no clamping, so the input
// has to be within 0 to 1.
int level8(double unit)
{
    return int(std::floor(unit * 255.0 + 0.5));
}

ZqColor yxyOf(const ZqColor& color)
{
    return color.toYxy(ColorUtils::ChannelConfiguration(0), ColorUtils::HuelockProfileID(-1), -1);
}
} // namespace

ZqColorPickerWidget::ZqColorPickerWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_ZqColorPickerWidget>())
{
    m_ui->setupUi(this);
    setAcceptDrops(false);
    setMouseTracking(true);
    // Both stacks use the same page index and have to change together, as
    // activatePickerWithoutNotification does. The first reset loads the RGB swatches and relies on
    // this page being current.
    m_ui->stackedWidget->setCurrentIndex(RGB_PICKER);
    m_ui->nChannelPickerStackedWidget->setCurrentIndex(RGB_PICKER);
    m_ui->intensitySliderWidget->setIntensityRange(0, 255);
    setColorComparisonsEnabled(true);
    initializeConnections();
    initializeShortcuts();
    m_ui->rgbNChannelPickerWidget->setDisplayedColorSpec(ZqColor::Rgb);
    m_ui->whiteNChannelPickerWidget->setDisplayedColorSpec(ZqColor::Yxy);
    reset();
}

ZqColorPickerWidget::~ZqColorPickerWidget() = default;

// The order is a contract: index 0 is the main swatch and 1 to 3 are the comparison swatches.
// Stored swatch sets and the comparison slots use these same indexes.
std::array<ColorViewWidget*, ColorSwatches::COUNT> ZqColorPickerWidget::swatches() const
{
    return {m_ui->mainColorView, m_ui->colorComparison1, m_ui->colorComparison2, m_ui->colorComparison3};
}

void ZqColorPickerWidget::initializeConnections()
{
    connect(m_ui->rgbPickerWidget, &RgbPickerWidget::colorChanged, this,
            &ZqColorPickerWidget::onRgbPickerColorChanged);
    connect(m_ui->whitePickerWidget, &WhitePickerWidget::colorChanged, this,
            &ZqColorPickerWidget::onWhitePickerColorChanged);
    // Intensity runs both ways: the white page moves the slider through setIntensity, and the
    // slider drives the page through onIntensityChanged.
    connect(m_ui->whitePickerWidget, &WhitePickerWidget::intensityChanged, this, &ZqColorPickerWidget::setIntensity);
    connect(m_ui->opacitySliderWidget, &OpacitySliderWidget::opacityChanged, this,
            &ZqColorPickerWidget::onOpacityChanged);
    connect(m_ui->intensitySliderWidget, &IntensitySliderWidget::intensityChanged, this,
            &ZqColorPickerWidget::onIntensityChanged);
    for (NChannelPickerWidget* panel : {m_ui->rgbNChannelPickerWidget, m_ui->whiteNChannelPickerWidget})
        connect(panel, &NChannelPickerWidget::colorChanged, this, &ZqColorPickerWidget::onNChannelPickerColorChanged);
    connect(m_ui->mainColorView, &ColorViewWidget::selected, this, &ZqColorPickerWidget::onMainSwatchSelected);
    connect(m_ui->colorComparison1, &ColorViewWidget::selected, this,
            &ZqColorPickerWidget::onComparisonSwatch1Selected);
    connect(m_ui->colorComparison2, &ColorViewWidget::selected, this,
            &ZqColorPickerWidget::onComparisonSwatch2Selected);
    connect(m_ui->colorComparison3, &ColorViewWidget::selected, this,
            &ZqColorPickerWidget::onComparisonSwatch3Selected);
    connect(m_ui->colorComparison1, &ColorViewWidget::colorChanged, this,
            &ZqColorPickerWidget::onComparisonSwatch1Changed);
    connect(m_ui->colorComparison2, &ColorViewWidget::colorChanged, this,
            &ZqColorPickerWidget::onComparisonSwatch2Changed);
    connect(m_ui->colorComparison3, &ColorViewWidget::colorChanged, this,
            &ZqColorPickerWidget::onComparisonSwatch3Changed);
    for (ColorViewWidget* swatch : swatches())
        connect(swatch, &ColorViewWidget::addToFavorites, this, &ZqColorPickerWidget::onAddColorToFavorites);
}

void ZqColorPickerWidget::initializeShortcuts()
{
    struct Shortcut
    {
        const char* keys;
        void (ZqColorPickerWidget::*slot)();
    };
    static const Shortcut shortcuts[] = {
        {QT_TR_NOOP("Ctrl+1"), &ZqColorPickerWidget::onComparisonSwatch1Selected},
        {QT_TR_NOOP("CTRL+2"), &ZqColorPickerWidget::onComparisonSwatch2Selected},
        {QT_TR_NOOP("Ctrl+3"), &ZqColorPickerWidget::onComparisonSwatch3Selected},
    };
    // The key texts are translated when the shortcut is made. With the window context they work
    // wherever the focus is inside the active window.
    for (int i = 0; i < 3; ++i) {
        m_shortcuts[i] = new QShortcut(QKeySequence(tr(shortcuts[i].keys)), this);
        m_shortcuts[i]->setContext(Qt::WindowShortcut);
        connect(m_shortcuts[i], &QShortcut::activated, this, shortcuts[i].slot);
    }
}

// Together with treatColorAsWhite this decides the page. An n-channel colour goes by what it was
// made from; a colour that fits neither test leaves the page alone and sends no
// pickerSetOnSetColor.
bool ZqColorPickerWidget::treatColorAsRgb(const ZqColor& color)
{
    return color.spec() == ZqColor::Rgb || color.spec() == ZqColor::Hsv
        || (color.spec() == ZqColor::NChannel && color.getNChannelRenderType() == ZqColor::FromRgb);
}

bool ZqColorPickerWidget::treatColorAsWhite(const ZqColor& color)
{
    return color.spec() == ZqColor::Yxy
        || (color.spec() == ZqColor::NChannel && color.getNChannelRenderType() == ZqColor::FromXy);
}

int ZqColorPickerWidget::currentPickerIndex() const
{
    return m_ui->stackedWidget->currentIndex();
}

// isVisible() is also false while a parent is hidden, so before the picker is on screen just an
// n-channel colour gives true.
bool ZqColorPickerWidget::isNChannelSelectionDisplayed(const ZqColor& color) const
{
    const int page = currentPickerIndex();
    return (page == RGB_PICKER && m_ui->rgbNChannelPickerWidget->isVisible())
        || (page == WHITE_PICKER && m_ui->whiteNChannelPickerWidget->isVisible())
        || color.spec() == ZqColor::NChannel;
}

void ZqColorPickerWidget::setColor(const ZqColor& color, const QString& uid, bool isLocalColorChange)
{
    m_color = color;
    m_uid = uid;
    // Has to come first: a page switch loads that page's stored swatches and opacity, which would
    // otherwise overwrite the new colour. A page edit is not sent back to the page it came from.
    // An edit that carries a uid counts as a named colour below and brings its own opacity.
    selectCorrectPickerForColor(m_color, !isLocalColorChange);
    // A page edit keeps the opacity the user chose; a colour from outside
    // brings its own.
    if (isLocalColorChange && m_uid.isEmpty())
        m_color.setAlpha8(m_ui->opacitySliderWidget->getOpacity());
    else
        m_ui->opacitySliderWidget->setOpacity(m_color.alpha8());
    // This also emits the change signal, so m_color, m_uid and the opacity have to be settled by
    // now.
    setPreviewColor(m_color, uid);
    NChannelPickerWidget* panel =
        treatColorAsRgb(color) ? m_ui->rgbNChannelPickerWidget : m_ui->whiteNChannelPickerWidget;
    panel->setColor(color, m_uid, color.spec() == ZqColor::NChannel);
    // An n-channel colour opens the panels; other colours leave them shown or hidden as they were.
    if (m_color.spec() == ZqColor::NChannel)
        setNChannnelPickerDisplayed(true);
}

void ZqColorPickerWidget::setColorAndSelectMainPreview(const ZqColor& color, const QString& uid)
{
    // Selecting first makes setColor write to the main swatch and report mainColorChanged, even if
    // a comparison swatch was selected before.
    selectMainSwatchOnly();
    setColor(color, uid, false);
}

// The signal goes out after any switch, because isNChannelSelectionDisplayed looks at the panel of
// the page now current.
void ZqColorPickerWidget::selectCorrectPickerForColor(const ZqColor& color, bool setPageColor)
{
    if (treatColorAsRgb(color)) {
        if (currentPickerIndex() == WHITE_PICKER)
            activateRgbPickerWithoutNotification();
        if (setPageColor)
            setRgbPickerColor(color);
        emit pickerSetOnSetColor(RGB_PICKER, isNChannelSelectionDisplayed(color));
    } else if (treatColorAsWhite(color)) {
        if (currentPickerIndex() == RGB_PICKER)
            activateWhitePickerWithoutNotification();
        if (setPageColor)
            setWhitePickerColor(color);
        emit pickerSetOnSetColor(WHITE_PICKER, isNChannelSelectionDisplayed(color));
    }
}

void ZqColorPickerWidget::setRgbPickerColor(const ZqColor& color)
{
    m_ui->rgbPickerWidget->setColor(color);
    setDisplayedColorSpec(ZqColor::Rgb);
}

void ZqColorPickerWidget::setWhitePickerColor(const ZqColor& color)
{
    const ZqColor yxy = yxyOf(color);
    // Just n-channel colours are tested against the valid xy area; other colours count as in
    // range.
    const bool inRange = color.spec() != ZqColor::NChannel
        || ColorScreenRepresentation::instance()->isNChannelColorWithinValidxyArea(color);
    m_ui->whitePickerWidget->setColor(yxy, inRange);
    setDisplayedColorSpec(ZqColor::Yxy);
    // The Y of the converted colour serves as intensity: Y = 0.5 puts the slider at 128.
    m_ui->intensitySliderWidget->setIntensity(level8(yxy.getY()));
}

void ZqColorPickerWidget::setSelectedPickerColor(const ZqColor& color)
{
    if (currentPickerIndex() == WHITE_PICKER)
        setWhitePickerColor(color);
    else
        setRgbPickerColor(color);
}

void ZqColorPickerWidget::setDisplayedColorSpec(ZqColor::Spec spec)
{
    for (ColorViewWidget* swatch : swatches())
        swatch->setDisplayedColorSpec(spec);
}

void ZqColorPickerWidget::activatePickerWithoutNotification(int index)
{
    // Stores under the old index, so it must run before the stack changes; the load further down
    // then replaces the contents of all four views.
    storeColorSwatchesForPicker(currentPickerIndex());
    m_ui->stackedWidget->setCurrentIndex(index);
    m_ui->nChannelPickerStackedWidget->setCurrentIndex(index);
    setDisplayedColorSpec(index == WHITE_PICKER ? ZqColor::Yxy : ZqColor::Rgb);
    loadColorSwatchesForPicker(index);
    m_ui->intensitySliderWidget->setVisible(index == WHITE_PICKER);
}

void ZqColorPickerWidget::activateRgbPickerWithoutNotification()
{
    activatePickerWithoutNotification(RGB_PICKER);
}

void ZqColorPickerWidget::activateWhitePickerWithoutNotification()
{
    activatePickerWithoutNotification(WHITE_PICKER);
}

void ZqColorPickerWidget::activateRgbPicker()
{
    // Already on this page: swatches and colour stay untouched, and just the visibility of the
    // intensity slider is put right.
    if (currentPickerIndex() == RGB_PICKER) {
        m_ui->intensitySliderWidget->hide();
        return;
    }
    activatePickerKeepingTheColor(RGB_PICKER);
    // The panel starts from the colour as the RGB page now holds it, after that page has taken
    // over the current colour.
    m_ui->rgbNChannelPickerWidget->setColor(m_ui->rgbPickerWidget->getColor(), QString(), false);
}

void ZqColorPickerWidget::activateWhitePicker()
{
    if (currentPickerIndex() == WHITE_PICKER) {
        m_ui->intensitySliderWidget->show();
        return;
    }
    activatePickerKeepingTheColor(WHITE_PICKER);
    m_ui->whiteNChannelPickerWidget->setColor(m_ui->whitePickerWidget->getColor(), QString(), false);
}

void ZqColorPickerWidget::activatePickerKeepingTheColor(int index)
{
    // The page buttons change how the colour is picked, not the colour: the
    // entering page and the main swatch show it as that page can (a white as
    // its RGB, a colour as its nearest white) and nothing is reported. It goes
    // over in the form it was given, so going back and forth does not drift;
    // only the alpha comes from the swatch, where an opacity move lands alone.
    ZqColor color = m_color;
    const ZqColor shown = m_ui->mainColorView->getColor();
    if (color.isValid() && shown.isValid() && color.alphaF() != shown.alphaF())
        color.setAlphaF(shown.alphaF());
    // Read before the switch, since activating the page loads that page's stored swatches into the
    // views and would replace this uid.
    const QString uid = m_ui->mainColorView->uid();
    activatePickerWithoutNotification(index);
    if (color.isValid())
        setSelectedPickerColor(color);
    // Overwrites the stored main colour that the switch has just loaded; the comparison swatches
    // keep the entering page's set.
    m_ui->mainColorView->setColor(color, uid);
    m_ui->opacitySliderWidget->setOpacity(color.alpha8());
}

void ZqColorPickerWidget::storeColorSwatchesForPicker(int index)
{
    const auto views = swatches();
    for (int i = 0; i < ColorSwatches::COUNT; ++i) {
        m_colorSwatches[index].colors[i] = views[i]->getColor();
        m_colorSwatches[index].uids[i] = views[i]->uid();
    }
}

void ZqColorPickerWidget::loadColorSwatchesForPicker(int index)
{
    const auto views = swatches();
    for (int i = 0; i < ColorSwatches::COUNT; ++i)
        views[i]->setColor(m_colorSwatches[index].colors[i], m_colorSwatches[index].uids[i]);
    // The slider follows the main swatch at index 0, whichever swatch is selected.
    m_ui->opacitySliderWidget->setOpacity(m_colorSwatches[index].colors[0].alpha8());
}

// Swatch views exist once and show the current page's set, but each page widget gets its own main
// colour, so the page not shown is ready as well.
void ZqColorPickerWidget::reloadPreviousSwatches()
{
    loadColorSwatchesForPicker(currentPickerIndex());
    m_ui->rgbPickerWidget->setColor(m_colorSwatches[RGB_PICKER].colors[0]);
    m_ui->whitePickerWidget->setColor(m_colorSwatches[WHITE_PICKER].colors[0], true);
}

// The first call in the process builds both sets from the pages' current colours and the default
// swatch colours and makes them the shared starting point. Later calls, from any picker, go back
// to the last saved sets and drop swatch changes made since.
void ZqColorPickerWidget::reset()
{
    if (!m_initialized) {
        m_initialized = true;
        ColorSwatches rgb;
        ColorSwatches white;
        rgb.colors = {m_ui->rgbPickerWidget->getColor(), ColorScreenRepresentation::getDefaultRGBSwatchColor(),
                      ColorScreenRepresentation::getDefaultRGBSwatchColor(),
                      ColorScreenRepresentation::getDefaultRGBSwatchColor()};
        white.colors = {m_ui->whitePickerWidget->getColor(), ColorScreenRepresentation::getDefaultxySwatchColor(),
                        ColorScreenRepresentation::getDefaultxySwatchColor(),
                        ColorScreenRepresentation::getDefaultxySwatchColor()};
        m_persistentColorSwatches = {rgb, white};
        m_colorSwatches = m_persistentColorSwatches;
        loadColorSwatchesForPicker(RGB_PICKER);
    } else {
        m_colorSwatches = m_persistentColorSwatches;
        reloadPreviousSwatches();
    }
    m_ui->mainColorView->setIsMainColor(true);
    m_ui->rgbPickerWidget->reset();
    m_ui->whitePickerWidget->reset();
}

void ZqColorPickerWidget::saveSettings()
{
    m_ui->rgbPickerWidget->saveSettings();
    m_ui->whitePickerWidget->saveSettings();
    // The set of the current page is otherwise stored just on a page switch, so without this line
    // the latest swatch colours would be missing from the saved copy.
    storeColorSwatchesForPicker(currentPickerIndex());
    m_persistentColorSwatches = m_colorSwatches;
}

void ZqColorPickerWidget::setNChannnelPickerDisplayed(bool displayed)
{
    m_ui->nChannelPickerStackedWidget->setVisible(displayed);
    m_ui->rgbNChannelPickerWidget->setVisible(displayed);
    m_ui->whiteNChannelPickerWidget->setVisible(displayed);
    // The RGB page's own sliders are on exactly while the n-channel panels are off.
    m_ui->rgbPickerWidget->setRgbSlidersEnabled(!displayed);
}

void ZqColorPickerWidget::selectMainSwatchOnly()
{
    const auto views = swatches();
    for (int i = 0; i < ColorSwatches::COUNT; ++i)
        views[i]->setSelected(i == 0);
}

void ZqColorPickerWidget::setColorComparisonsEnabled(bool enabled)
{
    m_colorComparisonsEnabled = enabled;
    selectMainSwatchOnly();
    m_ui->colorComparisonFrame->setVisible(enabled);
    // A comparison colour may still be loaded in the page, so the main swatch's colour is loaded
    // again once comparisons are off.
    if (!enabled)
        onMainSwatchSelected();
}

void ZqColorPickerWidget::setOpacitySelectorEnabled(bool enabled)
{
    m_ui->opacitySliderWidget->setVisible(enabled);
}

// Returns the first selected swatch in swatches() order, or null when none is selected, which
// callers have to check.
ColorViewWidget* ZqColorPickerWidget::selectedSwatch() const
{
    for (ColorViewWidget* swatch : swatches())
        if (swatch->isSelected())
            return swatch;
    return nullptr;
}

// On false, color and uid are left as the caller passed them.
bool ZqColorPickerWidget::getSelectedColor(ZqColor& color, QString& uid) const
{
    ColorViewWidget* swatch = selectedSwatch();
    if (!swatch)
        return false;
    color = swatch->getColor();
    uid = swatch->uid();
    return true;
}

void ZqColorPickerWidget::addCurrentColorToFavorites()
{
    ZqColor color;
    QString uid;
    getSelectedColor(color, uid);
    emit colorAddedToFavorites(color);
}

void ZqColorPickerWidget::setRgbPickerSpectrumEnabled(bool enabled)
{
    m_ui->rgbPickerWidget->setSpectrumEnabled(enabled);
}

void ZqColorPickerWidget::setRgbPickerTintsAndShadesEnabled(bool enabled)
{
    m_ui->rgbPickerWidget->setTintsAndShadesEnabled(enabled);
}

void ZqColorPickerWidget::setRgbPickerSpectrumZoomEnabled(bool enabled)
{
    m_ui->rgbPickerWidget->setSpectrumZoomEnabled(enabled);
}

void ZqColorPickerWidget::setColorSelectorHighlightEnabled(bool enabled)
{
    m_ui->rgbPickerWidget->setColorSelectorHighlightEnabled(enabled);
}

// With comparisons on the colour goes to the selected swatch, otherwise to the main one.
void ZqColorPickerWidget::setPreviewColor(const ZqColor& color, const QString& uid)
{
    ColorViewWidget* target = m_colorComparisonsEnabled ? selectedSwatch() : m_ui->mainColorView;
    if (target)
        target->setColor(color, uid);
    eventColorPreviewChanged();
}

// Reports what the swatch holds, not m_color, so an opacity set on the swatch alone is included.
// The main swatch's selection decides which of the two signals goes out.
void ZqColorPickerWidget::eventColorPreviewChanged()
{
    ZqColor color;
    QString uid;
    getSelectedColor(color, uid);
    if (m_ui->mainColorView->isSelected())
        emit mainColorChanged(color, uid);
    else
        emit comparisonColorChanged(color, uid);
}

// Passing true keeps the colour from being written back into the RGB page during the edit. The
// request to clear other selections follows the colour report.
void ZqColorPickerWidget::onRgbPickerColorChanged(const ZqColor& color, const QString& uid)
{
    setColor(color, uid, true);
    emit clearPreviousSelection();
}

void ZqColorPickerWidget::onWhitePickerColorChanged(const ZqColor& color, const QString& uid)
{
    setColor(color, uid, true);
    emit clearPreviousSelection();
}

// Does not go through setColor: the panel being edited is not written back to, the page does not
// switch, and pickerSetOnSetColor is not sent. The current page is updated to follow, with the
// opacity taken from the slider.
void ZqColorPickerWidget::onNChannelPickerColorChanged(const ZqColor& color, const QString& uid)
{
    m_color = color;
    m_color.setAlpha8(m_ui->opacitySliderWidget->getOpacity());
    m_uid = uid;
    setSelectedPickerColor(m_color);
    setPreviewColor(m_color, m_uid);
    emit clearPreviousSelection();
}

// Changes the swatch but not m_color, which keeps its old alpha; activatePickerKeepingTheColor
// therefore takes the alpha from the main swatch.
void ZqColorPickerWidget::onOpacityChanged(int opacity)
{
    ColorViewWidget* target = m_colorComparisonsEnabled ? selectedSwatch() : m_ui->mainColorView;
    if (target)
        target->setOpacity(opacity);
    eventColorPreviewChanged();
}

void ZqColorPickerWidget::onIntensityChanged(int intensity)
{
    // Slider levels 0 to 255 become 0 to 1 for the page: 51 gives 0.2, and setIntensity turns 0.2
    // back into 51.
    if (currentPickerIndex() == WHITE_PICKER)
        m_ui->whitePickerWidget->onIntensityChanged(intensity / 255.0);
}

void ZqColorPickerWidget::setIntensity(qreal intensity)
{
    m_ui->intensitySliderWidget->setIntensity(level8(intensity));
}

// Loads the swatch as a colour from outside, so page and opacity slider both take it over.
void ZqColorPickerWidget::onMainSwatchSelected()
{
    setColor(m_ui->mainColorView->getColor(), m_ui->mainColorView->uid(), false);
}

// The number is an index into swatches(), 1 to 3. The selection is not changed here, so a shortcut
// brings the comparison colour into whichever swatch is selected at the time.
void ZqColorPickerWidget::comparisonSwatchSelected(int number)
{
    const ColorViewWidget* swatch = swatches()[number];
    setColor(swatch->getColor(), swatch->uid(), false);
}

void ZqColorPickerWidget::onComparisonSwatch1Selected()
{
    comparisonSwatchSelected(1);
}

void ZqColorPickerWidget::onComparisonSwatch2Selected()
{
    comparisonSwatchSelected(2);
}

void ZqColorPickerWidget::onComparisonSwatch3Selected()
{
    comparisonSwatchSelected(3);
}

// A colour arriving in a comparison swatch reaches the pages just when that swatch is selected;
// otherwise the current colour stays.
void ZqColorPickerWidget::comparisonSwatchChanged(int number, const ZqColor& color, const QString& uid)
{
    if (swatches()[number]->isSelected())
        setColor(color, uid, false);
}

void ZqColorPickerWidget::onComparisonSwatch1Changed(const ZqColor& color, const QString& uid)
{
    comparisonSwatchChanged(1, color, uid);
}

void ZqColorPickerWidget::onComparisonSwatch2Changed(const ZqColor& color, const QString& uid)
{
    comparisonSwatchChanged(2, color, uid);
}

void ZqColorPickerWidget::onComparisonSwatch3Changed(const ZqColor& color, const QString& uid)
{
    comparisonSwatchChanged(3, color, uid);
}

// Takes the colour from the swatch that asked, selected or not, unlike addCurrentColorToFavorites,
// which uses the selected one.
void ZqColorPickerWidget::onAddColorToFavorites(const ZqColor& color)
{
    emit colorAddedToFavorites(color);
}

} // namespace ZqColorPickerLib
