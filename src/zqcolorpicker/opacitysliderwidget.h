#pragma once

#include "zqcolorpicker/sliderpair.h"

#include <QString>
#include <QWidget>

#include <memory>

class Ui_OpacitySliderWidget;

namespace ZqColorPickerLib {

// The picker's opacity control: an 8-bit alpha on a slider and a spin box
// kept in step, with the value as a percentage beside them. A user change in
// either control is reported once; setOpacity reports nothing.
class OpacitySliderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit OpacitySliderWidget(QWidget* parent = nullptr);
    ~OpacitySliderWidget() override;

    void setOpacity(int opacity);
    int getOpacity() const { return m_opacity; }
    // "50.2%" for 128.
    static QString getPercentString(int value);

signals:
    void opacityChanged(int opacity);

public slots:
    void onOpacitySliderChanged(int value);
    void onOpacitySpinBoxChanged(int value);

private:
    void userChanged(int value, bool fromSlider);

    std::unique_ptr<Ui_OpacitySliderWidget> m_ui;
    SliderPair m_controls;
    int m_opacity = 255;
};

} // namespace ZqColorPickerLib
