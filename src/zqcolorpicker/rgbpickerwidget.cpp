/*
 * Keeps five colour views in step: the spectrum, the tints and shades, the zoomed grid and the RGB
 * and HSB sliders. A change in one view goes through viewChanged, which stores the colour, pushes
 * it to the other four and emits colorChanged; setColor pushes to all five and emits nothing
 * itself. The zoom level runs from the zoom control to the grid, whose visible area is then framed
 * on the spectrum. Stored zoom and splitter layout are applied only through reset or loadSettings,
 * not on construction.
 */
#include "zqcolorpicker/rgbpickerwidget.h"

#include "ui_rgbpickerwidget.h"

#include "zqcolorpicker/colordrag.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QShortcut>
#include <QWheelEvent>

#include <cstdlib>
#include <limits>

namespace ZqColorPickerLib {

const QColor RgbPickerWidget::DEFAULT_COLOR = QColor(Qt::red);
const QString RgbPickerWidget::ZOOM_LEVEL_SETTING = QStringLiteral("colorPickerZoomLevel");
const QString RgbPickerWidget::TOP_SPLITTER_STATE_SETTING = QStringLiteral("colorPickerTopSplitterState");

namespace {
// Qt reports wheel rotation in eighths of a degree, and 120 is one 15 degree notch of a common
// mouse wheel.
constexpr int kWheelStep = 120;
constexpr int kLargestSplitterSize = 1000000;
constexpr int kLargestHandleWidth = 100;

// A splitter state from the settings is outside input: QSplitter reads a size
// list of any announced length and takes any orientation and handle width.
// Only a state shaped like one this splitter writes is restored.
bool splitterStateFits(const QByteArray& state, const QSplitter* splitter)
{
    // Nothing stored yet: the splitter keeps its present layout.
    if (state.isEmpty())
        return false;
    qint32 ownMarker = 0, ownVersion = 0;
    {
        // The expected marker and version are read from a state this splitter has just written,
        // because QSplitter does not publish them. Both streams use the same format version so
        // that the fields compare alike.
        QDataStream own(splitter->saveState());
        own.setVersion(QDataStream::Qt_5_0);
        own >> ownMarker >> ownVersion;
    }
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_5_0);
    qint32 marker = 0, version = 0;
    quint32 count = 0;
    in >> marker >> version >> count;
    // Checking the count before the loop also limits how often the loop runs, whatever number the
    // data announces.
    if (in.status() != QDataStream::Ok || marker != ownMarker || version < 0 || version > ownVersion
        || count > quint32(splitter->count()))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        qint32 size = -1;
        in >> size;
        // Sizes cut short by truncated data may read as 0 and pass here; the stream keeps its
        // error status, so the last check still refuses them.
        if (size < 0 || size > kLargestSplitterSize)
            return false;
    }
    bool collapsible = false, opaqueResize = false;
    // The fields after the sizes are read in the order the state holds them, so the order of these
    // reads must not change.
    qint32 handleWidth = -1, orientation = 0;
    in >> collapsible >> handleWidth >> opaqueResize >> orientation;
    return in.status() == QDataStream::Ok && handleWidth >= 0 && handleWidth <= kLargestHandleWidth
           && orientation == qint32(splitter->orientation());
}

// The RGB page takes RGB and HSV colours and n-channel colours made from RGB.
bool belongsOnRgbPage(const ZqColor& color)
{
    switch (color.spec()) {
    case ZqColor::Rgb:
    case ZqColor::Hsv:
        return true;
    case ZqColor::NChannel:
        return color.getNChannelRenderType() == ZqColor::FromRgb;
    default:
        return false;
    }
}
} // namespace

RgbPickerWidget::RgbPickerWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_RgbPickerWidget>())
{
    m_ui->setupUi(this);
    setAcceptDrops(true);
    // Each of these calls recomputes the highlight from all three flags, so the last one settles
    // it.
    setSpectrumEnabled(true);
    setSpectrumZoomEnabled(true);
    setTintsAndShadesEnabled(true);
    initializeConnections();
    initializeShortcuts();
    // Comes after the connections and fills all the views; since setColor does not emit
    // colorChanged, the default is not reported as a user's choice.
    setDefaultColor();
}

// Defaulted here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares it.
RgbPickerWidget::~RgbPickerWidget() = default;

void RgbPickerWidget::initializeConnections()
{
    connect(m_ui->hsbSpectrumWidget, &HsbSpectrumWidget::colorChanged, this,
            &RgbPickerWidget::onSpectrumColorChanged);
    connect(m_ui->hsbTintsAndShadesWidget, &HsbTintsAndShadesWidget::colorChanged, this,
            &RgbPickerWidget::onTintsAndShadesColorChanged);
    connect(m_ui->hsbSpectrumZoomWidget, &HsbSpectrumZoomWidget::colorChanged, this,
            &RgbPickerWidget::onSpectrumZoomColorChanged);
    connect(m_ui->zoomControlWidget, &ZoomControlWidget::zoomLevelChanged, this,
            &RgbPickerWidget::onSpectrumZoomLevelChanged);
    connect(m_ui->rgbSlidersWidget, &RgbSlidersWidget::colorChanged, this, &RgbPickerWidget::onRgbSlidersChanged);
    connect(m_ui->hsbSlidersWidget, &HsbSlidersWidget::colorChanged, this, &RgbPickerWidget::onHsbSlidersChanged);
    // The grid reports its visible area straight to the spectrum, so the frame there follows
    // without passing through this class.
    connect(m_ui->hsbSpectrumZoomWidget, &HsbSpectrumZoomWidget::zoomAreaChanged, m_ui->hsbSpectrumWidget,
            &HsbSpectrumWidget::setZoomArea);
}

void RgbPickerWidget::initializeShortcuts()
{
    const struct
    {
        const char* keys;
        void (RgbPickerWidget::*slot)();
    } shortcuts[] = {
        {QT_TR_NOOP("CTRL+="), &RgbPickerWidget::zoomIn},
        {QT_TR_NOOP("CTRL++"), &RgbPickerWidget::zoomIn},
        {QT_TR_NOOP("CTRL+-"), &RgbPickerWidget::zoomOut},
    };
    for (const auto& s : shortcuts) {
        // The widget owns the shortcuts, and the window context lets them work while the focus is
        // elsewhere in the same window.
        auto* shortcut = new QShortcut(QKeySequence(tr(s.keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, s.slot);
    }
}

void RgbPickerWidget::setDefaultColor()
{
    setColor(ZqColor(DEFAULT_COLOR));
}

void RgbPickerWidget::setColor(const ZqColor& color)
{
    // Two forms are kept: m_inputColor stays in the caller's colour kind for getColor, while
    // m_color is the 16-bit RGB form that the views are given. Both are made opaque.
    m_inputColor = color;
    m_inputColor.setAlpha8(255);
    m_color = m_inputColor.toRgb16(true);
    m_color.setAlpha8(255);
    pushColor(m_color, View::None);
}

ZqColor RgbPickerWidget::getColor() const
{
    // Returns the colour in the kind it was set or picked in, so an HSV colour passed to setColor
    // comes back as HSV, with its alpha at 255.
    return m_inputColor;
}

// The view that caused the change already shows it and is skipped. A move of the RGB sliders, for
// example, updates the spectrum, the tints, the grid and the HSB sliders; View::None skips
// nothing.
void RgbPickerWidget::pushColor(const ZqColor& color, View source)
{
    if (source != View::Spectrum)
        setHsbSpectrumWidgetColor(color);
    if (source != View::TintsAndShades)
        setHsbTintsAndShadesWidgetColor(color);
    // A pick in the grid leaves the grid (and so the spectrum's frame) where it is.
    if (source != View::SpectrumZoom)
        setHsbSpectrumZoomWidgetColor(color, true);
    if (source != View::RgbSliders)
        setRGBSlidersWidgetColor(color);
    if (source != View::HsbSliders)
        setHSBSlidersWidgetColor(color);
    // Last, because it reads the grid's area, which the centring above may have moved.
    updateHsbSpectrumWidgetZoomArea();
}

// Colour and views are brought up to date before the signal, so a slot that calls getColor gets
// the new colour. The view's colour is stored as it came, with no conversion.
void RgbPickerWidget::viewChanged(const ZqColor& color, View source)
{
    m_inputColor = color;
    m_color = color;
    pushColor(color, source);
    eventColorChanged(color, QString());
}

void RgbPickerWidget::onSpectrumColorChanged(const ZqColor& color)
{
    viewChanged(color, View::Spectrum);
}

void RgbPickerWidget::onTintsAndShadesColorChanged(const ZqColor& color)
{
    viewChanged(color, View::TintsAndShades);
}

void RgbPickerWidget::onSpectrumZoomColorChanged(const ZqColor& color)
{
    viewChanged(color, View::SpectrumZoom);
}

void RgbPickerWidget::onRgbSlidersChanged(const ZqColor& color)
{
    viewChanged(color, View::RgbSliders);
}

void RgbPickerWidget::onHsbSlidersChanged(const ZqColor& color)
{
    viewChanged(color, View::HsbSliders);
}

void RgbPickerWidget::eventColorChanged(const ZqColor& color, const QString& uid)
{
    emit colorChanged(color, uid);
}

void RgbPickerWidget::setHsbSpectrumWidgetColor(const ZqColor& color)
{
    m_ui->hsbSpectrumWidget->setColor(color);
}

void RgbPickerWidget::setHsbTintsAndShadesWidgetColor(const ZqColor& color)
{
    m_ui->hsbTintsAndShadesWidget->setColor(color);
}

void RgbPickerWidget::setHsbSpectrumZoomWidgetColor(const ZqColor& color, bool center)
{
    if (center)
        m_ui->hsbSpectrumZoomWidget->setCenterColor(color);
    else
        m_ui->hsbSpectrumZoomWidget->setColor(color);
}

void RgbPickerWidget::setRGBSlidersWidgetColor(const ZqColor& color)
{
    m_ui->rgbSlidersWidget->setColor(color);
}

void RgbPickerWidget::setHSBSlidersWidgetColor(const ZqColor& color)
{
    m_ui->hsbSlidersWidget->setColor(color);
}

void RgbPickerWidget::updateHsbSpectrumWidgetZoomArea()
{
    m_ui->hsbSpectrumWidget->setZoomArea(m_ui->hsbSpectrumZoomWidget->getZoomArea());
}

// ---------------------------------------------------------------------------
// Zoom

void RgbPickerWidget::onSpectrumZoomLevelChanged(int level)
{
    // The grid must have the new level before its area is read for the frame.
    m_ui->hsbSpectrumZoomWidget->setZoomLevel(level);
    updateHsbSpectrumWidgetZoomArea();
}

void RgbPickerWidget::zoomIn()
{
    m_ui->zoomControlWidget->zoomIn();
}

void RgbPickerWidget::zoomOut()
{
    m_ui->zoomControlWidget->zoomOut();
}

void RgbPickerWidget::wheelEvent(QWheelEvent* event)
{
    // Held in 64 bits so that taking the absolute value cannot overflow.
    const qint64 delta = event->angleDelta().y();
    ZoomControlWidget* control = m_ui->zoomControlWidget;
    // Only whole steps count, and each event stands alone: 240 zooms in twice, -300 zooms out
    // twice and 60 does nothing.
    for (qint64 steps = std::llabs(delta) / kWheelStep; steps > 0; --steps) {
        const int before = control->getZoomLevel();
        if (delta > 0)
            control->zoomIn();
        else
            control->zoomOut();
        if (control->getZoomLevel() == before)
            break; // at the end of the range: the remaining steps would do nothing
    }
}

// ---------------------------------------------------------------------------
// Settings

void RgbPickerWidget::reset()
{
    loadSettings();
    initializeSpectrumSizing();
}

void RgbPickerWidget::loadSettings()
{
    QSettings settings;
    const QByteArray state = settings.value(TOP_SPLITTER_STATE_SETTING).toByteArray();
    // A state that does not fit is ignored and the current layout stays.
    if (splitterStateFits(state, m_ui->splitter))
        m_ui->splitter->restoreState(state);
    initializeZoom();
}

void RgbPickerWidget::initializeZoom()
{
    HsbSpectrumZoomWidget* grid = m_ui->hsbSpectrumZoomWidget;
    ZoomControlWidget* control = m_ui->zoomControlWidget;
    grid->setZoomControlWidget(control);
    grid->updateZoomControl();
    // The range is set before the level so that the control knows its limits when the stored level
    // arrives.
    control->setZoomBoundaries(grid->minNumZoomLevel(), grid->maxNumZoomLevel());
    // Read wide: a text beyond an int would otherwise wrap into one.
    bool ok = false;
    // A missing entry falls back to the grid's lowest level. So does text that is not a number,
    // through ok, and a number outside int such as 4294967297, through the range test below.
    const qlonglong stored = QSettings().value(ZOOM_LEVEL_SETTING, grid->minNumZoomLevel()).toLongLong(&ok);
    const bool isInt = ok && stored >= std::numeric_limits<int>::min() && stored <= std::numeric_limits<int>::max();
    const int level = isInt ? int(stored) : grid->minNumZoomLevel();
    // Kept as stored, also outside the range: the grid uses the nearest level's steps.
    control->setZoomLevel(level);
    grid->setZoomLevel(level);
    updateHsbSpectrumWidgetZoomArea();
}

void RgbPickerWidget::saveSettings()
{
    QSettings settings;
    // The level is taken from the grid, and both keys are the ones loadSettings reads back.
    settings.setValue(ZOOM_LEVEL_SETTING, m_ui->hsbSpectrumZoomWidget->getZoomLevel());
    settings.setValue(TOP_SPLITTER_STATE_SETTING, m_ui->splitter->saveState());
}

// ---------------------------------------------------------------------------
// Surfaces shown

void RgbPickerWidget::setSpectrumEnabled(bool enabled)
{
    m_spectrumEnabled = enabled;
    // The splitter may have been hidden while all three surfaces were off, so it is shown first;
    // updateWidgetVisibilityAndSizing hides it again if that is still the case.
    m_ui->splitter->show();
    m_ui->hsbSpectrumWidget->setVisible(enabled);
    updateWidgetVisibilityAndSizing();
}

void RgbPickerWidget::setTintsAndShadesEnabled(bool enabled)
{
    m_tintsAndShadesEnabled = enabled;
    m_ui->splitter->show();
    m_ui->hsbTintsAndShadesWidget->setVisible(enabled);
    updateWidgetVisibilityAndSizing();
}

void RgbPickerWidget::setSpectrumZoomEnabled(bool enabled)
{
    m_spectrumZoomEnabled = enabled;
    m_ui->splitter->show();
    m_ui->hsbSpectrumZoomWidget->setVisible(enabled);
    m_ui->zoomControlWidget->setVisible(enabled);
    // The frame on the spectrum marks the part the grid shows, so it goes when the grid goes.
    m_ui->hsbSpectrumWidget->setZoomAreaIndicationEnabled(enabled);
    // The gradients take their step and border from the grid while it is enabled and return to
    // their own when it is not.
    if (enabled)
        initializeSpectrumSizing();
    else
        resetSpectrumSizing();
    updateWidgetVisibilityAndSizing();
}

void RgbPickerWidget::setColorSelectorHighlightEnabled(bool enabled)
{
    m_ui->hsbSpectrumWidget->setHighlightEnabled(enabled);
    m_ui->hsbTintsAndShadesWidget->setHighlightEnabled(enabled);
    m_ui->hsbSpectrumZoomWidget->setHighlightEnabled(enabled);
}

void RgbPickerWidget::setRgbSlidersEnabled(bool enabled)
{
    // The sliders are not one of the three surfaces, so neither the splitter nor the highlight
    // rule is touched.
    m_ui->rgbSlidersWidget->setVisible(enabled);
}

// The gradient images line up with the grid's rows.
void RgbPickerWidget::initializeSpectrumSizing()
{
    const int step = m_ui->hsbSpectrumZoomWidget->getSquareSize();
    const int border = m_ui->hsbSpectrumZoomWidget->getHighlightBorderSize();
    for (GradientColorSelectorWidget* surface :
         {static_cast<GradientColorSelectorWidget*>(m_ui->hsbSpectrumWidget),
          static_cast<GradientColorSelectorWidget*>(m_ui->hsbTintsAndShadesWidget)}) {
        surface->setStepSize(step);
        surface->setHighlightBorderSize(border);
    }
}

void RgbPickerWidget::resetSpectrumSizing()
{
    for (GradientColorSelectorWidget* surface :
         {static_cast<GradientColorSelectorWidget*>(m_ui->hsbSpectrumWidget),
          static_cast<GradientColorSelectorWidget*>(m_ui->hsbTintsAndShadesWidget)}) {
        surface->resetStepSize();
        surface->resetHighlightBorderSize();
    }
}

void RgbPickerWidget::updateWidgetVisibilityAndSizing()
{
    // With no surface left the highlight needs no update; the next surface enabled brings the
    // splitter back and sets it.
    if (!m_spectrumEnabled && !m_tintsAndShadesEnabled && !m_spectrumZoomEnabled) {
        m_ui->splitter->hide();
        return;
    }
    updateWidgetHighlightVisibility();
}

// With a single surface there is no focus frame, and no click is swallowed
// by the focus rule.
void RgbPickerWidget::updateWidgetHighlightVisibility()
{
    // Counts the enabled surfaces: two or three turn the highlight on for all of them, one turns
    // it off.
    setColorSelectorHighlightEnabled(int(m_spectrumEnabled) + int(m_tintsAndShadesEnabled)
                                         + int(m_spectrumZoomEnabled)
                                     > 1);
}

// ---------------------------------------------------------------------------
// Drops

// Drops are outside input: checked on entering and again on the drop.
void RgbPickerWidget::dragEnterEvent(QDragEnterEvent* event)
{
    ColorDrag::acceptDroppedColor(event, this, belongsOnRgbPage);
}

void RgbPickerWidget::dropEvent(QDropEvent* event)
{
    // The helper's answer decides: nothing is read from the drop or changed unless it took the
    // colour.
    if (!ColorDrag::acceptDroppedColor(event, this, belongsOnRgbPage))
        return;
    const ZqColor color = ColorDrag::getColorFromMimeData(event->mimeData());
    const QString uid = ColorDrag::getColorUidFromMimeData(event->mimeData());
    setColor(color);
    // setColor is silent, so the drop is reported here. The signal carries the colour as dropped,
    // with its own alpha and uid, while getColor returns it made opaque.
    eventColorChanged(color, uid);
}

} // namespace ZqColorPickerLib
