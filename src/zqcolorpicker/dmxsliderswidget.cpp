/*
 * Builds a fixed row of channel columns once, in the constructor, and later only renames, shows or
 * hides them. Levels set from outside go straight to the columns; a change in one column comes
 * back through onSliderChanged, which gathers the levels of the shown columns into one dmxChanged
 * signal.
 */
#include "zqcolorpicker/dmxsliderswidget.h"

#include "zqcolorpicker/dmxsliderwidget.h"

#include <QHBoxLayout>

namespace ZqColorPickerLib {

DmxSlidersWidget::DmxSlidersWidget(QWidget* parent)
    : QWidget(parent)
{
    createSliderLayout(getDefaultSlidersLabels());
}

QStringList DmxSlidersWidget::getDefaultSlidersLabels()
{
    // Placeholder names "0" to "4", in place until setSliderNames is called.
    QStringList labels;
    for (int i = 0; i < SLIDER_COUNT; ++i)
        labels.append(QString::number(i));
    return labels;
}

void DmxSlidersWidget::createSliderLayout(const QStringList& labels)
{
    m_layout = new QHBoxLayout;
    for (const QString& label : labels)
        m_layout->addWidget(createDmxSlider(label), 0);
    setLayout(m_layout);
    // Focus given to the panel goes to the first column's spin box, and Tab
    // walks the columns left to right.
    if (!m_sliders.isEmpty()) {
        setFocusProxy(m_sliders.first());
        for (int i = 1; i < m_sliders.size(); ++i)
            setTabOrder(m_sliders.at(i - 1), m_sliders.at(i));
    }
}

DmxSliderWidget* DmxSlidersWidget::createDmxSlider(const QString& name)
{
    auto* column = new DmxSliderWidget(this);
    column->setSliderName(name);
    m_sliders.append(column);
    connect(column, &DmxSliderWidget::valueChanged, this, &DmxSlidersWidget::onSliderChanged);
    return column;
}

void DmxSlidersWidget::setSliderNames(const QStringList& names)
{
    // Hiding a column leaves its level untouched, and surplus names are ignored. Three names show
    // columns 0 to 2 and hide 3 and 4.
    for (int i = 0; i < m_sliders.size(); ++i) {
        DmxSliderWidget* column = m_sliders.at(i);
        if (i < names.size()) {
            column->setSliderName(names.at(i));
            column->show();
        } else {
            column->hide();
        }
    }
}

void DmxSlidersWidget::setSliderValues(const QVector<int>& values)
{
    // Bounded by both lists, so surplus values are dropped; hidden columns within the count are
    // set too.
    const int count = qMin(int(values.size()), int(m_sliders.size()));
    for (int i = 0; i < count; ++i)
        m_sliders.at(i)->setSliderValue(values.at(i));
}

void DmxSlidersWidget::onSliderChanged()
{
    QVector<int> dmx;
    for (DmxSliderWidget* column : std::as_const(m_sliders)) {
        // Shown columns only: hidden ones belong to channels the profile lacks.
        if (column->isVisibleTo(this))
            dmx.append(column->getValue());
    }
    emit dmxChanged(dmx);
}

} // namespace ZqColorPickerLib
