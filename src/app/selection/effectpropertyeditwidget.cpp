#include "selection/effectpropertyeditwidget.h"

#include "effects/effect.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {
constexpr int kOnOffKind = 12;

bool isDragKind(int kind)
{
    return kind >= 2 && kind <= 11;
}
} // namespace

EffectPropertyEditWidget::EffectPropertyEditWidget(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void EffectPropertyEditWidget::setEffect(Effect& effect)
{
    m_properties = effect.propertyList();
    m_rotate = effect.needsRotateWidget();
    m_centerPoint = effect.needsCenterPointWidget();
    m_focalPoint = effect.needsFocalPointWidget();
    m_dragIndex = -1;
    update();
}

void EffectPropertyEditWidget::requestHide()
{
    hide();
}

QVariant EffectPropertyEditWidget::draggedValue(int kind, const QVariant& pressValue, int d)
{
    const double start = pressValue.toDouble();
    const bool integral = pressValue.typeId() == QMetaType::Int || pressValue.typeId() == QMetaType::LongLong;
    auto keepType = [integral](double v) { return integral ? QVariant(qRound(v)) : QVariant(v); };
    switch (kind) {
    case 2:
        return qBound(0.0, start + (d / 3) / 100.0, 1.0);
    case 3:
        return qMax(0, qRound(start) + d / 10);
    case 4:
        return qMax(1, qRound(start) + d / 10);
    case 5:
        return qMax(0.0, start + d / 100.0);
    case 6:
        return qBound(0.0, start + d / 100.0, 1.0);
    case 7:
        return qBound(-1.0, start + d / 100.0, 1.0);
    case 8:
        return keepType(qBound(0.0, start + d, 360.0));
    case 9:
        return keepType(qBound(-360.0, start + d, 360.0));
    case 10:
        return keepType(qBound(0.0, start + d, 255.0));
    case 11:
        return keepType(qMax(0.0, start + d));
    default:
        return pressValue;
    }
}

QRect EffectPropertyEditWidget::entryRect(int index) const
{
    if (m_properties.isEmpty())
        return QRect();
    const int h = height() / m_properties.size();
    return QRect(0, index * h, width(), h);
}

int EffectPropertyEditWidget::entryAt(const QPoint& pos) const
{
    for (int i = 0; i < m_properties.size(); ++i) {
        if (entryRect(i).contains(pos))
            return i;
    }
    return -1;
}

void EffectPropertyEditWidget::mousePressEvent(QMouseEvent* event)
{
    const int i = entryAt(event->position().toPoint());
    if (i < 0 || event->button() != Qt::LeftButton)
        return;
    Property& p = m_properties[i];
    const QList<QString> names{p.name};
    if (p.kind == kOnOffKind) {
        emit startChangingProperty(names);
        p.value = !p.value.toBool();
        emit propertyChanged(names, {p.value});
        emit stopChangingProperty(names);
        update();
        return;
    }
    if (!isDragKind(p.kind))
        return;
    m_dragIndex = i;
    m_pressY = event->position().toPoint().y();
    m_pressValue = p.value;
    emit startChangingProperty(names);
}

void EffectPropertyEditWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragIndex < 0) {
        const int i = entryAt(event->position().toPoint());
        const bool drag = i >= 0 && isDragKind(m_properties.at(i).kind);
        const bool click = i >= 0 && m_properties.at(i).kind == kOnOffKind;
        setCursor(drag ? Qt::SizeVerCursor : click ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    Property& p = m_properties[m_dragIndex];
    const QVariant value = draggedValue(p.kind, m_pressValue, m_pressY - event->position().toPoint().y());
    if (value == p.value)
        return;
    p.value = value;
    emit propertyChanged({p.name}, {value});
    update();
}

void EffectPropertyEditWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (m_dragIndex < 0)
        return;
    const QString name = m_properties.at(m_dragIndex).name;
    m_dragIndex = -1;
    emit stopChangingProperty({name});
}

void EffectPropertyEditWidget::enterEvent(QEnterEvent*)
{
    emit gotMouseEnterEvent();
}

void EffectPropertyEditWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 220));
    painter.setPen(Qt::darkGray);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int i = 0; i < m_properties.size(); ++i) {
        const Property& p = m_properties.at(i);
        const QString value = p.kind == kOnOffKind ? (p.value.toBool() ? tr("on") : tr("off"))
                                                   : p.value.toString();
        painter.drawText(entryRect(i).adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         p.label + QLatin1Char(' ') + value);
    }
}
