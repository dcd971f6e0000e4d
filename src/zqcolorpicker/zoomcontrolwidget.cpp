/*
 * Keeps one zoom level in step between two buttons and a slider. A button press changes
 * m_zoomLevel and moves the slider, whose valueChanged then leads to onZoomSliderChanged, the one
 * place that emits zoomLevelChanged. A drag of the slider joins the same path there.
 */
#include "zqcolorpicker/zoomcontrolwidget.h"

#include "ui_zoomcontrolwidget.h"

#include <QIcon>
#include <QSignalBlocker>

namespace ZqColorPickerLib {

const QString ZoomControlWidget::PLUS_SIGN_ICON_PATH = QStringLiteral(":/images/PlusSign.png");
const QString ZoomControlWidget::MINUS_SIGN_ICON_PATH = QStringLiteral(":/images/MinusSign.png");

ZoomControlWidget::ZoomControlWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_ZoomControlWidget>())
{
    m_ui->setupUi(this);
    m_ui->zoomSlider->setRange(m_minimum, m_maximum);
    m_ui->zoomSlider->setSingleStep(m_singleStep);
    const QSize iconSize(14, 14);
    m_ui->zoomInButton->setIcon(QIcon(PLUS_SIGN_ICON_PATH));
    m_ui->zoomInButton->setIconSize(iconSize);
    m_ui->zoomOutButton->setIcon(QIcon(MINUS_SIGN_ICON_PATH));
    m_ui->zoomOutButton->setIconSize(iconSize);
    connect(m_ui->zoomInButton, &QToolButton::pressed, this, &ZoomControlWidget::zoomIn);
    connect(m_ui->zoomOutButton, &QToolButton::pressed, this, &ZoomControlWidget::zoomOut);
    connect(m_ui->zoomSlider, &QSlider::valueChanged, this, &ZoomControlWidget::onZoomSliderChanged);
}

// Defined here because the unique_ptr can delete Ui_ZoomControlWidget only where that type is
// complete.
ZoomControlWidget::~ZoomControlWidget() = default;

void ZoomControlWidget::setZoomBoundaries(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // A narrower range can move the slider and so report a new level: at level 4, a range of 0 to
    // 2 makes the slider emit 2, which becomes m_zoomLevel.
    m_ui->zoomSlider->setRange(minimum, maximum);
}

void ZoomControlWidget::setZoomLevel(int level)
{
    m_zoomLevel = level;
    // Without the blocker, level 7 in a range of 0 to 4 would come back from the slider as 4 and
    // overwrite m_zoomLevel.
    const QSignalBlocker blocker(m_ui->zoomSlider);
    m_ui->zoomSlider->setValue(level);
}

int ZoomControlWidget::getZoomLevel() const
{
    return m_zoomLevel;
}

int ZoomControlWidget::getMinimum() const
{
    return m_minimum;
}

int ZoomControlWidget::getMaximum() const
{
    return m_maximum;
}

// Both reach zoomLevelChanged through the slider's valueChanged.
void ZoomControlWidget::zoomIn()
{
    if (m_zoomLevel >= m_maximum)
        return;
    m_zoomLevel += m_singleStep;
    m_ui->zoomSlider->setValue(m_zoomLevel);
}

void ZoomControlWidget::zoomOut()
{
    if (m_zoomLevel <= m_minimum)
        return;
    m_zoomLevel -= m_singleStep;
    m_ui->zoomSlider->setValue(m_zoomLevel);
}

void ZoomControlWidget::onZoomSliderChanged(int value)
{
    m_zoomLevel = value;
    emit zoomLevelChanged(value);
}

} // namespace ZqColorPickerLib
