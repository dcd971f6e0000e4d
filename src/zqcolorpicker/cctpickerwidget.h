#pragma once

#include "zqcolorpicker/valuestripwidget.h"

namespace ZqColorPickerLib {

// The horizontal colour-temperature strip of the white page: the hottest
// temperature at the left, the range's end values written at both ends in a
// colour that stays readable on the dimmed gradient, and a tick at each iso-
// temperature line of the black-body surface. Left and Down step up by the
// key step, Right and Up down; a wheel notch moves five key steps.
class CCTPickerWidget : public ValueStripWidget
{
    Q_OBJECT
public:
    explicit CCTPickerWidget(QWidget* parent = nullptr);

    // Clamped, shown, not reported.
    void setCCT(int cct);
    int getCCT() const { return getValue(); }
    void setStep(int step);
    int getStep() const { return m_step; }
    // The range texts are black on a bright strip (intensity 0.5 and up), else white.
    void setIntensity(double intensity);
    QColor getTextColor() const { return m_textColor; }
    // Clamped, shown and reported.
    void eventCCTChanged(int cct);

    static const QColor POSITION_INDICATOR_FILL_COLOR;
    static const QColor POSITION_INDICATOR_LINE_COLOR;
    static const QColor CCT_TEXT_BRIGHT_COLOR;
    static const QColor CCT_TEXT_DIM_COLOR;
    static const QString CCT_TEXT_FONT_FAMILY;
    static const char* const CCT_TEXT_FORMAT_STRING;

    // The guide line's height and where the range texts stand.
    int guideLineY() const;
    int textBaselineY() const;
    QFont textFont() const;
    QString textOf(int cct) const;

signals:
    void cctChanged(int cct);

protected:
    void reportValue(int value) override;
    int keyDelta(int key) const override;
    int wheelDelta() const override;
    void drawMarks(QPainter& painter) override;
    QPoint indicatorCentre() const override;
    QColor indicatorFillColor() const override;

private:
    int m_step = 10;
    QColor m_textColor;
};

} // namespace ZqColorPickerLib
