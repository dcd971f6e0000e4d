/*
 * Supplies the temperature-specific parts of a value strip: its end texts, guide line, ticks,
 * indicator placement, and key and wheel steps. The base class calls the overrides and holds the
 * value. setCCT shows a temperature silently, while eventCCTChanged goes through changeValue,
 * whose report comes back to reportValue and leaves as cctChanged. Indicator and ticks share
 * positionOfValue and guideLineY, so they stay aligned at any widget size.
 */
#include "zqcolorpicker/cctpickerwidget.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace ZqColorPickerLib {

const QColor CCTPickerWidget::POSITION_INDICATOR_FILL_COLOR = QColor(255, 255, 255, 170);
const QColor CCTPickerWidget::POSITION_INDICATOR_LINE_COLOR = QColor(Qt::darkGray);
const QColor CCTPickerWidget::CCT_TEXT_BRIGHT_COLOR = QColor(Qt::black);
const QColor CCTPickerWidget::CCT_TEXT_DIM_COLOR = QColor(Qt::white);
const QString CCTPickerWidget::CCT_TEXT_FONT_FAMILY = QStringLiteral("Arial");
// Only marks the text for translation; textOf looks it up at run time. The context given here has
// to match the full class name, or tr would not find the entry.
const char* const CCTPickerWidget::CCT_TEXT_FORMAT_STRING =
    QT_TRANSLATE_NOOP("ZqColorPickerLib::CCTPickerWidget", "%1 K");

namespace {
// The iso-temperature lines of the black-body surface.
const int kTickCCTs[] = {10000, 6500, 5700, 5000, 4500, 4000, 3500, 3000, 2700, 2000};
constexpr int kTickHalfLength = 2;
constexpr int kTextPointSize = 12;
constexpr double kTextLeft = 9.0;
constexpr double kTextRightMargin = 9.9;
constexpr int kWheelSteps = 5;
} // namespace

CCTPickerWidget::CCTPickerWidget(QWidget* parent)
    : ValueStripWidget(Qt::Horizontal, parent)
{
}

void CCTPickerWidget::setCCT(int cct)
{
    showValue(cct);
}

void CCTPickerWidget::setStep(int step)
{
    m_step = step;
}

void CCTPickerWidget::setIntensity(double intensity)
{
    m_textColor = intensity >= 0.5 ? CCT_TEXT_BRIGHT_COLOR : CCT_TEXT_DIM_COLOR;
    // The colour is read only while painting, so a repaint has to be requested.
    update();
}

void CCTPickerWidget::eventCCTChanged(int cct)
{
    changeValue(cct);
}

void CCTPickerWidget::reportValue(int value)
{
    emit cctChanged(value);
}

int CCTPickerWidget::keyDelta(int key) const
{
    // The sign follows the strip's direction, with higher values to the left: at a step of 10,
    // Left takes 5000 K to 5010 K.
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        return m_step;
    case Qt::Key_Right:
    case Qt::Key_Up:
        return -m_step;
    default:
        return 0;
    }
}

int CCTPickerWidget::wheelDelta() const
{
    return kWheelSteps * m_step;
}

int CCTPickerWidget::guideLineY() const
{
    // A strip 40 pixels high has its guide line at y 30 and its text baseline at y 18.
    return int(height() * 0.75);
}

int CCTPickerWidget::textBaselineY() const
{
    return int(height() * 0.45);
}

QFont CCTPickerWidget::textFont() const
{
    return QFont(CCT_TEXT_FONT_FAMILY, kTextPointSize, QFont::Bold, false);
}

QString CCTPickerWidget::textOf(int cct) const
{
    return tr(CCT_TEXT_FORMAT_STRING).arg(cct);
}

QPoint CCTPickerWidget::indicatorCentre() const
{
    return QPoint(positionOfValue(getValue()), guideLineY());
}

QColor CCTPickerWidget::indicatorFillColor() const
{
    return POSITION_INDICATOR_FILL_COLOR;
}

void CCTPickerWidget::drawMarks(QPainter& painter)
{
    const int y = textBaselineY();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(m_textColor);
    painter.setFont(textFont());
    painter.drawText(QPointF(kTextLeft, y), textOf(getMaximum()));
    const QString minimumText = textOf(getMinimum());
    // Measured after setFont, so the width fits the font drawn. At a strip width of 300 and a text
    // width of 50, the text starts at 300 - 9.9 - 50, cut to 240.
    const int w = painter.fontMetrics().horizontalAdvance(minimumText);
    painter.drawText(QPointF(int(width() - kTextRightMargin - w), y), minimumText);
    painter.restore();

    // The guide line's pen stays set for the ticks.
    const int yc = guideLineY();
    // Smoothing would blur these one-pixel lines over neighbouring pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QBrush(POSITION_INDICATOR_LINE_COLOR), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(TRACK_INSET, yc, width() - TRACK_INSET, yc);
    for (int cct : kTickCCTs) {
        const int x = positionOfValue(cct);
        painter.drawLine(x, yc - kTickHalfLength, x, yc + kTickHalfLength);
    }
}

} // namespace ZqColorPickerLib
