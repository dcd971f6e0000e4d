/*
 * Couples one slider and one spin box so that a change in either is carried to the other and then
 * reported as valueChanged. The pair is handled through SliderPair, while getValue reads the spin
 * box alone.
 */
#include "zqcolorpicker/dmxsliderwidget.h"

#include "ui_dmxsliderwidget.h"

namespace ZqColorPickerLib {

DmxSliderWidget::DmxSliderWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_DmxSliderWidget)
{
    ui->setupUi(this);
    // Tab and focus land on the spin box; the slider takes focus only by click.
    setFocusProxy(ui->dmxSpinBox);
    connect(ui->dmxSlider, &QSlider::valueChanged, this, &DmxSliderWidget::onSliderChanged);
    connect(ui->dmxSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DmxSliderWidget::onSpinBoxChanged);
}

// Defined here, where the form class is complete; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
DmxSliderWidget::~DmxSliderWidget() = default;

void DmxSliderWidget::setSliderName(const QString& name)
{
    ui->dmxSliderLabel->setText(name);
}

QString DmxSliderWidget::sliderName() const
{
    return ui->dmxSliderLabel->text();
}

void DmxSliderWidget::setSliderValue(int value)
{
    controls().show(value, {});
}

int DmxSliderWidget::getValue() const
{
    return ui->dmxSpinBox->value();
}

void DmxSliderWidget::blockInternalSignals(bool block)
{
    // While blocked, neither slot runs: the controls stop following each other and valueChanged is
    // not emitted.
    ui->dmxSlider->blockSignals(block);
    ui->dmxSpinBox->blockSignals(block);
}

void DmxSliderWidget::onSliderChanged(int value)
{
    // Mirror before emitting: DmxSlidersWidget answers the signal by calling getValue, which reads
    // the spin box.
    controls().mirror(value, true, {});
    emit valueChanged(value);
}

void DmxSliderWidget::onSpinBoxChanged(int value)
{
    controls().mirror(value, false, {});
    emit valueChanged(value);
}

SliderPair DmxSliderWidget::controls() const
{
    return {ui->dmxSlider, ui->dmxSpinBox, nullptr};
}

} // namespace ZqColorPickerLib
