/*
 * Keeps two strips and the black-body surface on one white and passes changes on as signals. A
 * strip move goes through updateColor, which computes a chromaticity from temperature and tint; a
 * move on the surface brings its own chromaticity and sets the strips instead. Both paths take Y
 * from m_intensity, so that has to be current before a colour is reported. m_color is the page's
 * colour and m_validColor the one the controls follow; they can differ only after setColor.
 */
#include "zqcolorpicker/whitepickerwidget.h"

#include "ui_whitepickerwidget.h"

#include "zqcolorpicker/colordrag.h"
#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcolor/cctutils.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QShortcut>

namespace ZqColorPickerLib {

namespace {
// The tint strip's own scale on this page.
constexpr int kTintStripRange = 50;
} // namespace

WhitePickerWidget::WhitePickerWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_WhitePickerWidget>())
{
    m_ui->setupUi(this);
    setAcceptDrops(true);
    m_ui->tintSliderWidget->setTintRange(-kTintStripRange, kTintStripRange);
    initializeConnections();
    initializeShortcuts();
    setDefaultColor();
}

WhitePickerWidget::~WhitePickerWidget() = default;

void WhitePickerWidget::initializeConnections()
{
    connect(m_ui->blackBodyCurveWidget, &BlackBodyCurveWidget::colorChanged, this,
            &WhitePickerWidget::onBlackBodyCurveColorChanged);
    connect(m_ui->cctSliderWidget, &ColorTempSliderWidget::colorTempChanged, this,
            &WhitePickerWidget::onColorTempChanged);
    connect(m_ui->tintSliderWidget, &ColorTintSliderWidget::colorTintChanged, this,
            &WhitePickerWidget::onColorTintChanged);
}

void WhitePickerWidget::initializeShortcuts()
{
    // QT_TR_NOOP only marks the key texts for translation; tr looks them up when the shortcuts are
    // made below.
    const struct
    {
        const char* keys;
        void (WhitePickerWidget::*slot)();
    } shortcuts[] = {
        {QT_TR_NOOP("Ctrl+R"), &WhitePickerWidget::onIncreaseRed},
        {QT_TR_NOOP("Ctrl+Shift+R"), &WhitePickerWidget::onDecreaseRed},
        {QT_TR_NOOP("Ctrl+G"), &WhitePickerWidget::onIncreaseGreen},
        {QT_TR_NOOP("Ctrl+Shift+G"), &WhitePickerWidget::onDecreaseGreen},
        {QT_TR_NOOP("Ctrl+B"), &WhitePickerWidget::onIncreaseBlue},
        {QT_TR_NOOP("Ctrl+Shift+B"), &WhitePickerWidget::onDecreaseBlue},
    };
    for (const auto& s : shortcuts) {
        auto* shortcut = new QShortcut(QKeySequence(tr(s.keys)), this);
        // The keys work while the page's window is active, wherever in it the focus lies.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, s.slot);
    }
}

void WhitePickerWidget::setDefaultColor()
{
    setColor(ColorScreenRepresentation::getDefaultxySwatchColor(), true);
}

void WhitePickerWidget::setColor(const ZqColor& color, bool inRange)
{
    // The colour is kept as given, but the controls get the nearest valid one. The intensity is
    // also taken from the given colour.
    m_color = color;
    m_validColor = ColorScreenRepresentation::instance()->getClosestValidxyColor(color);
    m_intensity = color.getY();
    updateCCTAndTintSliders(m_validColor);
    setBlackBodyCurveWidgetColor(m_validColor, inRange);
}

void WhitePickerWidget::updateCCTAndTintSliders(const ZqColor& color)
{
    int cct = 0;
    int tint = 0;
    // Both stay 0 for a chromaticity the conversion refuses.
    CCTUtils::getCCTAndTintFromxy(color.getx(), color.gety(), cct, tint);
    const double Y = color.getY();
    m_ui->cctSliderWidget->setColorTemp(cct);
    m_ui->cctSliderWidget->setIntensity(Y);
    m_ui->tintSliderWidget->setColorTint(tint);
    m_ui->tintSliderWidget->setColorTempAndIntensity(cct, Y);
}

void WhitePickerWidget::setBlackBodyCurveWidgetColor(const ZqColor& color, bool inRange)
{
    m_ui->blackBodyCurveWidget->setColor(color, inRange);
    m_ui->blackBodyCurveWidget->setIntensity(color.getY());
}

// Computes the page's colour from strip values and reports it. It does not touch the controls, so
// callers bring those up to date first.
void WhitePickerWidget::updateColor(int cct, int tint, double intensity)
{
    // Only the positive side is capped: the strip's negative end is valid everywhere.
    const int t = qMin(tint, ColorScreenRepresentation::instance()->getMaxValidTintForCCT(cct));
    // The capped tint goes into the colour alone: with a largest valid tint of 30, a tint of 45 is
    // computed as 30, while -45 passes unchanged.
    double x = 0, y = 0;
    CCTUtils::getxyFromCCTAndTint(cct, t, x, y);
    m_color.setY(intensity);
    m_color.setx(x);
    m_color.sety(y);
    // The colour was just computed from a temperature and a capped tint, so it serves as the valid
    // colour without another search.
    m_validColor = m_color;
    eventColorChanged(m_color, QString());
}

// ---------------------------------------------------------------------------
// The controls

void WhitePickerWidget::onColorTempChanged(int cct)
{
    // The strip that moved already shows its new value, so only the surface and the tint strip
    // need the temperature. The tint is read back from its strip because the signal carries the
    // temperature alone.
    const int tint = m_ui->tintSliderWidget->getColorTint();
    m_ui->blackBodyCurveWidget->setCCTAndTint(cct, tint);
    m_ui->tintSliderWidget->setColorTemp(cct);
    updateColor(cct, tint, m_intensity);
}

void WhitePickerWidget::onColorTintChanged(int colorTint)
{
    const int cct = m_ui->cctSliderWidget->getColorTemp();
    m_ui->blackBodyCurveWidget->setCCTAndTint(cct, colorTint);
    updateColor(cct, colorTint, m_intensity);
}

void WhitePickerWidget::onBlackBodyCurveColorChanged(const ZqColor& color)
{
    m_color = color;
    // The surface supplies only the chromaticity. Y has to be replaced before the strips are
    // updated, since they take their intensity from this colour.
    m_color.setY(m_intensity);
    m_validColor = m_color;
    updateCCTAndTintSliders(m_validColor);
    eventColorChanged(m_validColor, QString());
}

// Reports the resulting colour but not intensityChanged, as the intensity came from the caller.
// The chromaticity is computed anew from the strips, so a colour that setColor kept as given
// yields to the white on the controls.
void WhitePickerWidget::onIntensityChanged(qreal intensity)
{
    m_intensity = intensity;
    m_ui->cctSliderWidget->setIntensity(intensity);
    m_ui->tintSliderWidget->setIntensity(intensity);
    m_ui->blackBodyCurveWidget->setIntensity(intensity);
    updateColor(m_ui->cctSliderWidget->getColorTemp(), m_ui->tintSliderWidget->getColorTint(), intensity);
}

void WhitePickerWidget::onIncreaseRed()
{
    // This and the other five nudges compute nothing here. The page takes up a new white when the
    // surface emits colorChanged, which leads to onBlackBodyCurveColorChanged.
    m_ui->blackBodyCurveWidget->increaseRed();
}

void WhitePickerWidget::onDecreaseRed()
{
    m_ui->blackBodyCurveWidget->decreaseRed();
}

void WhitePickerWidget::onIncreaseGreen()
{
    m_ui->blackBodyCurveWidget->increaseGreen();
}

void WhitePickerWidget::onDecreaseGreen()
{
    m_ui->blackBodyCurveWidget->decreaseGreen();
}

void WhitePickerWidget::onIncreaseBlue()
{
    m_ui->blackBodyCurveWidget->increaseBlue();
}

void WhitePickerWidget::onDecreaseBlue()
{
    m_ui->blackBodyCurveWidget->decreaseBlue();
}

void WhitePickerWidget::eventColorChanged(const ZqColor& color, const QString& uid)
{
    emit colorChanged(color, uid);
}

void WhitePickerWidget::eventIntensityChanged(double intensity)
{
    // Stored before the signal, so a receiver that calls getIntensity reads the new value.
    m_intensity = intensity;
    emit intensityChanged(intensity);
}

// ---------------------------------------------------------------------------
// Drops

// Drops are outside input: only whites given as a chromaticity are taken,
// checked on entering and again on the drop.
void WhitePickerWidget::dragEnterEvent(QDragEnterEvent* event)
{
    ColorDrag::acceptDroppedColor(event, this, ZqColorPickerUtils::isxyColor);
}

void WhitePickerWidget::dropEvent(QDropEvent* event)
{
    // A refused drop ends here, before its data is read as a colour.
    if (!ColorDrag::acceptDroppedColor(event, this, ZqColorPickerUtils::isxyColor))
        return;
    const ZqColor dropped = ColorDrag::getColorFromMimeData(event->mimeData());
    const QString uid = ColorDrag::getColorUidFromMimeData(event->mimeData());
    // The page keeps the nearest valid white, hence true for inRange, while the colour signal
    // below carries the dropped colour itself with its uid. The intensity is stored again after
    // setColor, this time from the dropped colour, and goes out before the colour.
    setColor(ColorScreenRepresentation::instance()->getClosestValidxyColor(dropped), true);
    eventIntensityChanged(dropped.getY());
    eventColorChanged(dropped, uid);
}

} // namespace ZqColorPickerLib
