/*
 * Wraps a ZqColorPickerWidget behind a plain QWidget interface and fills the shared colour library
 * with default colours. Construction runs in a fixed order: library defaults, picker surface,
 * layout, signal forwarding. Calls then go down to the surface unchanged, apart from setColor,
 * which marks the colour as coming from outside, and setColorAndSelectMainPreview, which first
 * tells listeners to drop their selection. Signals come back up through signal-to-signal
 * connections, so blocking this object's signals silences them while the surface keeps working.
 */
#include "zqcolorpicker/zqcolorpicker.h"

#include "zqcolorpicker/colordrag.h"
#include "zqcolorpicker/zqcolorpickerwidget.h"

#include "zqcolor/zqcolorlibrary.h"

#include <QVBoxLayout>

namespace ZqColorPickerLib {

// The containsDefaults flag lives in the library singleton, so a later picker skips the whole
// block and adds no second set of defaults. The library is filled before the surface is created,
// so the surface is built with the colours already in place.
ZqColorPicker::ZqColorPicker(QWidget* parent)
    : QWidget(parent)
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    if (!library->containsDefaults()) {
        addDefaultRgbFavorites();
        addDefaultWhiteFavorites();
        library->loadPresetFiles();
        library->setContainsDefaults();
        library->loadUserColors(QString());
    }
    m_colorPickerWidget = new ZqColorPickerWidget();
    initializeLayout();
    initializeConnections();
}

// The layout owns the picker surface and deletes it with the facade.
ZqColorPicker::~ZqColorPicker() = default;

void ZqColorPicker::initializeLayout()
{
    // The surface was created without a parent; setLayout below reparents it to this widget. The
    // zero margins and spacing let it fill the whole area.
    auto* layout = new QVBoxLayout();
    layout->addWidget(m_colorPickerWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setLayout(layout);
}

// Runs after the surface is fully constructed, so whatever it emits while building itself is not
// passed on. ZqColorPickerButtonsWidget listens to pickerSetOnSetColor here rather than on the
// surface, and falls back to setButtonsForColor while this object's signals are blocked.
void ZqColorPicker::initializeConnections()
{
    connect(m_colorPickerWidget, &ZqColorPickerWidget::mainColorChanged, this, &ZqColorPicker::mainColorChanged);
    connect(m_colorPickerWidget, &ZqColorPickerWidget::comparisonColorChanged, this,
            &ZqColorPicker::comparisonColorChanged);
    connect(m_colorPickerWidget, &ZqColorPickerWidget::colorAddedToFavorites, this,
            &ZqColorPicker::colorAddedToFavorites);
    connect(m_colorPickerWidget, &ZqColorPickerWidget::pickerSetOnSetColor, this,
            &ZqColorPicker::pickerSetOnSetColor);
    connect(m_colorPickerWidget, &ZqColorPickerWidget::clearPreviousSelection, this,
            &ZqColorPicker::clearPreviousSelection);
}

// Puts the colour into the default swatches list; both groups of defaults go through here.
void ZqColorPicker::createDefaultColorWithName(const ZqColor& color, const QString& name)
{
    ZqColorLibrary::Instance()->createColorWithName(color, name, QString(), ZqColorLibrary::kDefaultSwatches,
                                                    QString());
}

// The colours reach the library in the order written here. Names are translated at this moment, so
// the language active when the first picker is built decides them.
void ZqColorPicker::addDefaultRgbFavorites()
{
    createDefaultColorWithName(ZqColor(Qt::red), tr("Red"));
    createDefaultColorWithName(ZqColor::fromRgb8(255, 127, 0, 255, ColorUtils::GENERIC_RGB), tr("Orange"));
    createDefaultColorWithName(ZqColor(Qt::yellow), tr("Yellow"));
    createDefaultColorWithName(ZqColor(Qt::green), tr("Green"));
    createDefaultColorWithName(ZqColor(Qt::cyan), tr("Cyan"));
    createDefaultColorWithName(ZqColor(Qt::blue), tr("Blue"));
    createDefaultColorWithName(ZqColor::fromRgb8(139, 0, 255, 255, ColorUtils::GENERIC_RGB), tr("Violet"));
    createDefaultColorWithName(ZqColor(Qt::magenta), tr("Magenta"));
    createDefaultColorWithName(ZqColor(Qt::white), tr("White"));
    createDefaultColorWithName(ZqColor::fromRgb8(192, 192, 192, 255, ColorUtils::GENERIC_RGB), tr("Silver"));
    createDefaultColorWithName(ZqColor::fromRgb8(128, 128, 128, 255, ColorUtils::GENERIC_RGB), tr("Gray"));
    createDefaultColorWithName(ZqColor(Qt::black), tr("Black"));
}

void ZqColorPicker::addDefaultWhiteFavorites()
{
    // The centres of the ANSI white bins, by nominal colour temperature.
    struct BinCentre
    {
        int cct;
        double x;
        double y;
    };
    // Each row is a colour temperature in kelvin followed by the x and y chromaticity; the
    // temperature is used for the name alone.
    static const BinCentre centres[] = {
        {2700, 0.45766, 0.40983}, {3000, 0.43387, 0.40319}, {3500, 0.40775, 0.39292},
        {4000, 0.38177, 0.37959}, {4500, 0.36128, 0.36686}, {5000, 0.34464, 0.35506},
        {5700, 0.32867, 0.34246}, {6500, 0.3123, 0.32825},
    };
    for (const BinCentre& c : centres)
        createDefaultColorWithName(ZqColor(c.x, c.y), getNominalCCTFavoriteName(c.cct));

    struct NamedWhite
    {
        const char* name;
        double x;
        double y;
    };
    // QT_TR_NOOP marks the names for translation but leaves them as they are in the static table;
    // tr() in the loop below looks them up when the colours are added. A name without the marker
    // would not be collected for the translators.
    static const NamedWhite whites[] = {
        {QT_TR_NOOP("Candle"), 0.50563, 0.4152},
        {QT_TR_NOOP("Incandescent"), 0.44757, 0.40745},
        {QT_TR_NOOP("Afternoon Daylight"), 0.33242, 0.34743},
        {QT_TR_NOOP("Noon Daylight"), 0.31271, 0.32902},
        {QT_TR_NOOP("North Sky Daylight"), 0.29902, 0.31485},
        {QT_TR_NOOP("Overcast Sky"), 0.28063, 0.28829},
        {QT_TR_NOOP("Spring White"), 0.34724, 0.38528},
        {QT_TR_NOOP("Summer White"), 0.41848, 0.42916},
        {QT_TR_NOOP("Fall White"), 0.50459, 0.40021},
        {QT_TR_NOOP("Winter White"), 0.28972, 0.31094},
        {QT_TR_NOOP("Rose White"), 0.38549, 0.34874},
        {QT_TR_NOOP("Violet White"), 0.31789, 0.29164},
    };
    for (const NamedWhite& w : whites)
        createDefaultColorWithName(ZqColor(w.x, w.y), tr(w.name));
}

QString ZqColorPicker::getNominalCCTFavoriteName(int cct)
{
    // 2700 becomes "2700 K / center of ANSI bin" in the untranslated text. The number pattern and
    // the trailing words are separate translation entries.
    return tr("%1 K %2").arg(cct, 0).arg(tr("/ center of ANSI bin"));
}

ZqColor ZqColorPicker::getColor() const
{
    return m_colorPickerWidget->getColor();
}

// The false says this is not an edit made in a page: the surface then loads the colour into the
// fitting page and sets the opacity slider from the colour's own alpha.
void ZqColorPicker::setColor(const ZqColor& color, const QString& uid)
{
    m_colorPickerWidget->setColor(color, uid, false);
}

void ZqColorPicker::setColorAndSelectMainPreview(const ZqColor& color, const QString& uid)
{
    // Emitted first, so listeners have dropped their old selection before the surface reports the
    // new main colour. The surface's own method does not send this signal itself.
    emit clearPreviousSelection();
    m_colorPickerWidget->setColorAndSelectMainPreview(color, uid);
}

void ZqColorPicker::reset()
{
    m_colorPickerWidget->reset();
}

void ZqColorPicker::saveSettings()
{
    m_colorPickerWidget->saveSettings();
}

void ZqColorPicker::activateRgbPicker()
{
    m_colorPickerWidget->activateRgbPicker();
}

void ZqColorPicker::activateWhitePicker()
{
    m_colorPickerWidget->activateWhitePicker();
}

void ZqColorPicker::setNChannnelPickerDisplayed(bool displayed)
{
    m_colorPickerWidget->setNChannnelPickerDisplayed(displayed);
}

void ZqColorPicker::setColorComparisonsEnabled(bool enabled)
{
    m_colorPickerWidget->setColorComparisonsEnabled(enabled);
}

void ZqColorPicker::setOpacitySelectorEnabled(bool enabled)
{
    m_colorPickerWidget->setOpacitySelectorEnabled(enabled);
}

void ZqColorPicker::addCurrentColorToFavorites()
{
    m_colorPickerWidget->addCurrentColorToFavorites();
}

void ZqColorPicker::setRgbPickerSpectrumEnabled(bool enabled)
{
    m_colorPickerWidget->setRgbPickerSpectrumEnabled(enabled);
}

void ZqColorPicker::setRgbPickerTintsAndShadesEnabled(bool enabled)
{
    m_colorPickerWidget->setRgbPickerTintsAndShadesEnabled(enabled);
}

void ZqColorPicker::setRgbPickerSpectrumZoomEnabled(bool enabled)
{
    m_colorPickerWidget->setRgbPickerSpectrumZoomEnabled(enabled);
}

void ZqColorPicker::setColorSelectorHighlightEnabled(bool enabled)
{
    m_colorPickerWidget->setColorSelectorHighlightEnabled(enabled);
}

void ZqColorPicker::setColorDraggingEnabled(bool enabled)
{
    ColorDrag::setColorDraggingEnabled(enabled);
}

} // namespace ZqColorPickerLib
