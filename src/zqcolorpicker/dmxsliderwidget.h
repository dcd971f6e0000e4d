#pragma once

#include "zqcolorpicker/sliderpair.h"

#include <QString>
#include <QWidget>

#include <memory>

class Ui_DmxSliderWidget;

namespace ZqColorPickerLib {

// One channel column of the n-channel page: the channel's name over a
// vertical slider and a spin box, both 0 to 255 and kept equal. The spin box
// holds the value and takes the keyboard focus.
class DmxSliderWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DmxSliderWidget(QWidget* parent = nullptr);
    ~DmxSliderWidget() override;

    void setSliderName(const QString& name);
    QString sliderName() const;
    // Silent; the controls hold the value to 0..255.
    void setSliderValue(int value);
    int getValue() const;
    void blockInternalSignals(bool block);

signals:
    // Once per change the user makes in either control.
    void valueChanged(int value);

public slots:
    void onSliderChanged(int value);
    void onSpinBoxChanged(int value);

private:
    SliderPair controls() const;

    std::unique_ptr<Ui_DmxSliderWidget> ui;
};

} // namespace ZqColorPickerLib
