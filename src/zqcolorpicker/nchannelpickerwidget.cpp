/*
 * Converts colours into the DMX levels of one fixture profile and turns slider levels back into
 * n-channel colours. m_color is the shared state: a new profile, a toggled Huelock box, a slider
 * move or a drop replaces it and ends in colorChanged. Profile and box changes reconvert m_color
 * in updateColor and then refill the sliders; a slider move runs the other way through
 * getColorFromDmx. Several steps take the profile from the combo box and not from m_color, so the
 * combo box must be set before the Huelock box is touched.
 */
#include "zqcolorpicker/nchannelpickerwidget.h"

#include "ui_nchannelpickerwidget.h"

#include "zqcolorpicker/colordrag.h"

#include "zqcolor/iomode.h"
#include "zqcolor/iomodefactory.h"
#include "zqcolor/tristimulus.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcommon/prompts.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QMimeData>

namespace ZqColorPickerLib {

namespace {

// The channel count and the slider names both come from this one entry, so they describe the same
// channels.
Tristimulus* huelockData(ColorUtils::HuelockProfileID profile, ColorUtils::ChannelConfiguration configuration)
{
    return TristimulusFactory::getInstance()->getTristimulus(profile, configuration, 0);
}

// The LED channels of a profile's data, never more than a level buffer holds
// (a fixture profile file could name more).
int channelCount(ColorUtils::HuelockProfileID profile, ColorUtils::ChannelConfiguration configuration)
{
    // The upper bound matters because callers use the count to index fixed arrays of MaxChannels
    // levels.
    return qBound(0, huelockData(profile, configuration)->numChannels(), int(ColorUtils::MaxChannels));
}

// The profile's default IO mode when it reads this configuration, else the
// first of its modes that does.
ColorUtils::IOModeID ioModeFor(ColorUtils::HuelockProfileID profile, ColorUtils::ChannelConfiguration configuration)
{
    IOModeFactory* modes = IOModeFactory::instance();
    const ColorUtils::IOModeID fallback = ColorUtils::defaultIOModeIDForHuelockProfileID(profile);
    const IOMode* mode = modes->ioMode(fallback);
    if (mode && mode->inputChannelConfiguration() == configuration)
        return fallback;
    for (ColorUtils::IOModeID id : ColorUtils::ioModesForHuelockProfileID(profile)) {
        const IOMode* candidate = modes->ioMode(id);
        if (candidate && candidate->inputChannelConfiguration() == configuration)
            return id;
    }
    // Reached when none of the profile's modes reads the configuration; the default ID is returned
    // even so.
    return fallback;
}

// A colour's text form lists as many levels as its configuration has
// channels, and is read back by that count: a colour with any other number of
// levels would come back from a file with its render type and Huelock flag
// read as levels. Levels missing for the configuration are dark.
template <typename T>
void fitLevelsToConfiguration(QVector<T>& levelsWithAlpha, ColorUtils::ChannelConfiguration configuration)
{
    // The extra entry is the alpha at index 0. For a four-channel configuration, alpha plus three
    // levels grows from 4 to 5 entries and the new one is 0, while alpha plus six levels is cut
    // from 7 to 5. A configuration with no channels leaves the list alone.
    const int channels = ColorUtils::configChannelCount(configuration);
    if (channels > 0)
        levelsWithAlpha.resize(channels + 1);
}

// Texts are translated in the context of the form.
const char* const kContext = "NChannelPickerWidget";
// The macro only marks the text for extraction and yields it unchanged; the lookup happens in
// onInfoButton, so its context must equal kContext.
const char* const kInfoTitle = QT_TRANSLATE_NOOP("NChannelPickerWidget", "About Advanced Channel Control");
const char* const kInfoText = QT_TRANSLATE_NOOP(
    "NChannelPickerWidget",
    "<p>Select a fixture in the group from the <b>Target Fixture</b> list.  If Huelock is enabled on that "
    "fixture, select the <b>Huelock Enabled</b> check box.</p><p>Use the channel sliders to adjust the DMX "
    "values sent to the selected fixture. Other fixtures in the group will match the selected color "
    "according to their configuration.</p>");

} // namespace

NChannelPickerWidget::NChannelPickerWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_NChannelPickerWidget)
{
    ui->setupUi(this);
    setAcceptDrops(true);
    ui->huelockProfileComboBox->setProfile(ColorUtils::GENERIC_RGB);
    ui->backgroundFrame->setStyleSheet(QStringLiteral("QFrame#backgroundFrame {background-color: rgb(225, 225, 225);}"));
    // Set before the connections below, so these calls cannot run the handler during construction.
    ui->huelockCheckBox->setChecked(false);
    ui->huelockCheckBox->setEnabled(false);
    connect(ui->huelockCheckBox, &QCheckBox::stateChanged, this, &NChannelPickerWidget::onHuelockCheckBoxStateChanged);
    connect(ui->infoButton, &QToolButton::clicked, this, &NChannelPickerWidget::onInfoButton);
    connect(ui->huelockProfileComboBox, &ProfileSelector::selectedProfile, this,
            &NChannelPickerWidget::onHuelockProfileChanged);
    connect(ui->dmxSlidersWidget, &DmxSlidersWidget::dmxChanged, this, &NChannelPickerWidget::onDmxChanged);
    ui->infoButton->setIcon(QIcon(QStringLiteral(":/images/information.png")));
    // setProfile on the combo box does not emit selectedProfile, so the handler is called directly
    // to give m_color, the slider names and the levels their first values.
    onHuelockProfileChanged(ColorUtils::GENERIC_RGB);
}

// Defaulted here, where the Ui class is complete; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
NChannelPickerWidget::~NChannelPickerWidget() = default;

// Works as a deny list: a profile not named here, including one added to the enum later, is
// allowed.
bool NChannelPickerWidget::huelockAllowed(ColorUtils::HuelockProfileID profile)
{
    switch (profile) {
    case ColorUtils::GENERIC_RGB:
    case ColorUtils::FENROW_FLARE_ZRT:
    case ColorUtils::GENERIC_RGBW:
    case ColorUtils::SPAN_4CH_RGBA:
    case ColorUtils::SPAN_4CH_RGBW:
    case ColorUtils::GENERIC_RGBA:
    case ColorUtils::GENERIC_RGBAW:
        return false;
    default:
        return true;
    }
}

// Never checks the box, only enables it or clears it. The box's handler takes the profile from the
// combo box, so that must already show the profile passed in.
void NChannelPickerWidget::applyHuelockRule(ColorUtils::HuelockProfileID profile)
{
    if (huelockAllowed(profile)) {
        ui->huelockCheckBox->setEnabled(true);
    } else {
        // Unchecking runs the box's handler, which reports the recomputed colour.
        ui->huelockCheckBox->setChecked(false);
        ui->huelockCheckBox->setEnabled(false);
    }
}

void NChannelPickerWidget::setColor(const ZqColor& color, const QString& uid, bool isNChannel)
{
    Q_UNUSED(uid);
    if (isNChannel) {
        m_color = color;
        setHuelockProfile(m_color);
        // If this changes the box, its handler reconverts m_color and emits; if the state is
        // already right, m_color stays exactly as given. The sliders are therefore filled from
        // m_color afterwards and not from the argument.
        ui->huelockCheckBox->setChecked(color.getNChannelHuelockEnabled());
        setupSliders(m_color);
    } else {
        // The colour is fitted to the profile m_color already has, so the slider names stay valid
        // and only the values are set again.
        updateColor(color, m_color.getChannelConfiguration(), m_color.getHuelockProfileID(),
                    ui->huelockCheckBox->isChecked());
        setSlidersToColor(m_color);
    }
}

void NChannelPickerWidget::setHuelockProfile(const ZqColor& color)
{
    const ColorUtils::HuelockProfileID profile = color.getHuelockProfileID();
    ui->huelockProfileComboBox->setProfile(profile);
    applyHuelockRule(profile);
}

void NChannelPickerWidget::setupSliders(const ZqColor& color)
{
    setSliderNames(color);
    setSlidersToColor(color);
    setupTabOrder();
}

void NChannelPickerWidget::setSliderNames(const ZqColor& color)
{
    ui->dmxSlidersWidget->setSliderNames(
        huelockData(color.getHuelockProfileID(), color.getChannelConfiguration())->getChannelNames());
}

void NChannelPickerWidget::setSlidersToColor(const ZqColor& color)
{
    ui->dmxSlidersWidget->setSliderValues(getDmxFromColor(color));
}

// 65535 gives 255, but 32768 works out at about 127.5 and gives 127.
int NChannelPickerWidget::level8FromLevel16(unsigned short level)
{
    // Truncated, not rounded.
    return int(level / 65535.0 * 255.0);
}

// An n-channel colour's own levels are returned as stored, whatever profile the combo box shows.
// Other colours are matched to the combo box's profile with its default curve.
QVector<int> NChannelPickerWidget::getDmxFromColor(const ZqColor& color) const
{
    QVector<int> levels;
    if (color.spec() == ZqColor::NChannel) {
        color.getNChannel8(&levels);
        // The alpha leads the list and has no slider.
        levels.removeFirst();
        return levels;
    }
    const ColorUtils::HuelockProfileID profile = ui->huelockProfileComboBox->currentProfile();
    const ColorUtils::ChannelConfiguration configuration = ColorUtils::nChannelConfigurationForHuelockProfileID(profile);
    const int n = channelCount(profile, configuration);
    // Zeroed so that an invalid colour, which skips the conversion, still yields n dark levels.
    unsigned short levels16[ColorUtils::MaxChannels] = {};
    // An invalid colour carries no light.
    if (color.isValid()) {
        double Yxy[3] = {};
        color.toYxy(ColorUtils::NoConfiguration, ColorUtils::HuelockProfileID(-1), -1)
            .getYxyF(&Yxy[0], &Yxy[1], &Yxy[2]);
        ColorUtils::convertYxyToNChannelAndApplyCurve(
            Yxy, levels16, configuration, profile, ColorUtils::defaultCurveTypeForHuelockProfileID(profile), true, 0);
    }
    for (int i = 0; i < n; ++i)
        levels.append(level8FromLevel16(levels16[i]));
    return levels;
}

// Changes only m_color: callers refresh the sliders and emit the signal themselves.
void NChannelPickerWidget::updateColor(const ZqColor& color, ColorUtils::ChannelConfiguration configuration,
                                       ColorUtils::HuelockProfileID profile, bool huelock)
{
    const int n = channelCount(profile, configuration);
    const ColorUtils::IOModeID mode = ioModeFor(profile, configuration);
    const int curve = ColorUtils::defaultCurveTypeForHuelockProfileID(profile);
    unsigned char bytes[ColorUtils::MaxChannels] = {};
    ZqColor source = color;
    ColorUtils::convertZqColorToDMX(source, huelock, n, 1, bytes, curve, curve, profile, mode);

    // The alpha goes in first, since the n-channel list holds it at index 0 ahead of the channel
    // levels.
    QVector<int> levels{color.alpha8()};
    for (int i = 0; i < n; ++i)
        levels.append(bytes[i]);
    fitLevelsToConfiguration(levels, configuration);
    ZqColor result;
    result.setNChannel8(levels, configuration, profile, huelock);
    result.setNChannelRenderType(ZqColor::NChannelRenderType(getRenderType()));
    // Assigned last because callers pass m_color itself as the source colour, which must stay
    // intact until the levels and alpha have been read from it.
    m_color = result;
}

ZqColor NChannelPickerWidget::getColorFromDmx(const QVector<int>& levels) const
{
    const ColorUtils::HuelockProfileID profile = ui->huelockProfileComboBox->currentProfile();
    const ColorUtils::ChannelConfiguration configuration = ColorUtils::nChannelConfigurationForHuelockProfileID(profile);
    // Always opaque, whatever the page colour's alpha was.
    QVector<double> values{1.0};
    // A level of 128 becomes about 0.502; anything above 255 counts as 1.0 and anything below 0 as
    // 0.0.
    for (int level : levels)
        values.append(qBound(0, level, 255) / 255.0);
    return getColorFromNChannel(values, configuration, profile);
}

// The first value is the alpha and the channels follow. An empty list becomes an opaque colour,
// and fitting then adds dark channels for the configuration.
ZqColor NChannelPickerWidget::getColorFromNChannel(const QVector<double>& values,
                                                   ColorUtils::ChannelConfiguration configuration,
                                                   ColorUtils::HuelockProfileID profile) const
{
    QVector<double> fitted = values;
    if (fitted.isEmpty())
        fitted.append(1.0);
    fitLevelsToConfiguration(fitted, configuration);
    // The colour carries the Huelock state the user sees in the box.
    ZqColor color = ZqColor::fromNChannelF(fitted, configuration, profile, ui->huelockCheckBox->isChecked());
    color.setNChannelRenderType(ZqColor::NChannelRenderType(getRenderType()));
    return color;
}

void NChannelPickerWidget::setDisplayedColorSpec(ZqColor::Spec spec)
{
    // m_color keeps the render type it was made with; the new kind applies to colours made from
    // here on and to the drops accepted.
    m_displayedSpec = spec;
    update();
}

int NChannelPickerWidget::getRenderType() const
{
    return m_displayedSpec == ZqColor::Rgb ? ZqColor::FromRgb : ZqColor::FromXy;
}

void NChannelPickerWidget::onHuelockProfileChanged(ColorUtils::HuelockProfileID profile)
{
    // Runs first because it may clear the Huelock box, whose state is read below. When it does,
    // the box's handler has already converted and emitted once, and this method emits again at its
    // end.
    applyHuelockRule(profile);
    // Levels of profile 1 made with Huelock are read back through its
    // Huelock-off data before they are matched to the new profile.
    if ((profile == ColorUtils::FENROW_FLARE_ZRT && m_color.getNChannelHuelockEnabled())
        || (m_color.getHuelockProfileID() == ColorUtils::FENROW_FLARE_ZRT && ui->huelockCheckBox->isChecked())) {
        // This step stays within the colour's own profile and configuration; moving to the new
        // profile is left to updateColor.
        const ColorUtils::HuelockProfileID own = m_color.getHuelockProfileID();
        m_color = m_color.convertTo(ZqColor::NChannel, ColorUtils::nChannelConfigurationForHuelockProfileID(own), own, 1);
    }
    updateColor(m_color, ColorUtils::nChannelConfigurationForHuelockProfileID(profile), profile,
                ui->huelockCheckBox->isChecked());
    // Names are set along with values, since the new profile can have other channels.
    setupSliders(m_color);
    emitColorChanged();
}

void NChannelPickerWidget::onHuelockCheckBoxStateChanged(int state)
{
    // Taken from the combo box because, during a profile change, m_color may still belong to the
    // previous profile.
    const ColorUtils::HuelockProfileID profile = ui->huelockProfileComboBox->currentProfile();
    updateColor(m_color, ColorUtils::nChannelConfigurationForHuelockProfileID(profile), profile,
                state == Qt::Checked);
    setupSliders(m_color);
    emitColorChanged();
}

void NChannelPickerWidget::onDmxChanged(const QVector<int>& levels)
{
    // The sliders are not written back, as they already show these levels.
    m_color = getColorFromDmx(levels);
    emitColorChanged();
}

void NChannelPickerWidget::onInfoButton()
{
    PromptRequest request;
    request.icon = QMessageBox::Information;
    // Translated on each click, so the text follows the translators installed at that moment.
    request.title = QCoreApplication::translate(kContext, kInfoTitle);
    request.text = QCoreApplication::translate(kContext, kInfoText);
    request.buttons = QMessageBox::Close;
    Prompts::instance()->messageBox(request);
}

void NChannelPickerWidget::emitColorChanged()
{
    // The empty uid marks a change made on this page; dropEvent emits the signal itself in order
    // to pass a uid.
    emit colorChanged(m_color, QString());
}

void NChannelPickerWidget::setupTabOrder()
{
    setTabOrder(ui->huelockProfileComboBox, ui->dmxSlidersWidget);
}

// A colour of the displayed kind passes at once. Otherwise only n-channel colours qualify, by
// render type: under Yxy one made FromXy is taken and one made FromRgb is refused, and an HSV
// colour is refused under Rgb.
bool NChannelPickerWidget::acceptsColor(const ZqColor& color) const
{
    if (color.spec() == m_displayedSpec)
        return true;
    if (color.spec() != ZqColor::NChannel)
        return false;
    return (color.getNChannelRenderType() == ZqColor::FromRgb && m_displayedSpec == ZqColor::Rgb)
           || (color.getNChannelRenderType() == ZqColor::FromXy && m_displayedSpec == ZqColor::Yxy);
}

// A colour dragged within the page moves; from anywhere else the proposed action holds.
void NChannelPickerWidget::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // The presence check comes first, so a colour is read only from data that holds one.
    if (!ColorDrag::mimeDataHasColor(data) || !acceptsColor(ColorDrag::getColorFromMimeData(data))) {
        event->ignore();
        return;
    }
    ColorDrag::acceptColorDrop(event, this);
}

void NChannelPickerWidget::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!ColorDrag::mimeDataHasColor(data)) {
        event->ignore();
        return;
    }
    const ZqColor dropped = ColorDrag::getColorFromMimeData(data);
    // Qt only drops what the enter accepted; a drop delivered without that
    // check still never makes a colour of another page the page colour.
    if (!acceptsColor(dropped)) {
        event->ignore();
        return;
    }
    ColorDrag::acceptColorDrop(event, this);
    const QString uid = ColorDrag::getColorUidFromMimeData(data);
    m_color = dropped;
    setHuelockProfile(m_color);
    // As in setColor, a box that changes here reconverts m_color and emits with an empty uid,
    // ahead of the signal below.
    ui->huelockCheckBox->setChecked(dropped.getNChannelHuelockEnabled());
    setupSliders(m_color);
    // Sends the colour as it was dropped, not m_color, which the box's handler may have replaced.
    emit colorChanged(dropped, uid);
}

} // namespace ZqColorPickerLib
