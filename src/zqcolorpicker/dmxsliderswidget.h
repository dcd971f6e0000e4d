#pragma once

#include <QList>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QHBoxLayout;

namespace ZqColorPickerLib {

class DmxSliderWidget;

// The channel controls of the n-channel page: five columns, one per LED
// channel at most, of which as many are shown as the target profile has
// channels. A user change reports the levels of the shown columns.
class DmxSlidersWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DmxSlidersWidget(QWidget* parent = nullptr);

    // Five: the most channels any channel configuration has.
    static constexpr int SLIDER_COUNT = 5;

    // Column i shows names[i]; columns without a name are hidden.
    void setSliderNames(const QStringList& names);
    // Silent; columns past the end of values keep their levels.
    void setSliderValues(const QVector<int>& values);

    DmxSliderWidget* slider(int index) const { return m_sliders.value(index); }

signals:
    void dmxChanged(const QVector<int>& dmx);

public slots:
    void onSliderChanged();

private:
    static QStringList getDefaultSlidersLabels();
    void createSliderLayout(const QStringList& labels);
    DmxSliderWidget* createDmxSlider(const QString& name);

    QList<DmxSliderWidget*> m_sliders;
    QHBoxLayout* m_layout = nullptr;
};

} // namespace ZqColorPickerLib
