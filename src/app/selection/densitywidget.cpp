/*
 * Shows a popup slider that holds a density as whole thousandths. Slider changes go out at once
 * through valueChanged, including those made by setValue. Closing the popup sends accepted with
 * the starting and final densities, so a listener can treat the session as one change.
 */
#include "densitywidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QSlider>

#include <algorithm>
#include <cmath>

struct DensityWidget::Private
{
    double start = 0.0;
    QSlider* slider = nullptr;
};

DensityWidget::DensityWidget(QWidget* parent) : QWidget(parent, Qt::Popup), d(new Private)
{
    setObjectName(QStringLiteral("densityWidget"));
    setAutoFillBackground(true);
    setWindowTitle(QCoreApplication::translate("densityWidget", "Density Widget"));
    auto* frame = new QFrame(this);
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* grid = new QGridLayout(frame);
    d->slider = new QSlider(Qt::Horizontal, frame);
    d->slider->setRange(0, 1000);
    grid->addWidget(d->slider);
    connect(d->slider, &QSlider::valueChanged, this, &DensityWidget::handle_slider_valueChanged);
    // Laid out once, so its first showing has its size.
    show();
    hide();
}

DensityWidget::~DensityWidget() = default;

void DensityWidget::setValue(double value)
{
    // Kept unclamped and unrounded, so accepted reports the caller's own number: after 0.4567 the
    // slider holds 456 and value() gives 0.456.
    d->start = value;
    // The slider holds 0 to 1000 anyway; what is no number starts at 0.
    d->slider->setValue(std::isfinite(value) ? int(std::clamp(value, 0.0, 1.0) * 1000) : 0);
}

double DensityWidget::value() const
{
    return d->slider->value() / 1000.0;
}

void DensityWidget::handle_slider_valueChanged(int value)
{
    emit valueChanged(value / 1000.0);
}

void DensityWidget::closeEvent(QCloseEvent* event)
{
    // Must come before the disconnect, or no listener would hear the result.
    emit accepted(d->start, value());
    disconnect(this, nullptr, nullptr, nullptr);
    event->accept();
}

void DensityWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}
