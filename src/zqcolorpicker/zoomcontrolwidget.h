#pragma once

#include <QWidget>

#include <memory>

class Ui_ZoomControlWidget;

namespace ZqColorPickerLib {

// A plus button, a vertical slider and a minus button for the zoom level of
// the zoomed spectrum grid. Every change made by the buttons, the slider or
// zoomIn/zoomOut is reported once through zoomLevelChanged; setZoomLevel is
// silent. A level set outside the boundaries is kept as given (the slider
// shows the nearest end).
class ZoomControlWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZoomControlWidget(QWidget* parent = nullptr);
    ~ZoomControlWidget() override;

    void setZoomBoundaries(int minimum, int maximum);
    void setZoomLevel(int level);
    int getZoomLevel() const;
    int getMinimum() const;
    int getMaximum() const;

    static const QString PLUS_SIGN_ICON_PATH;
    static const QString MINUS_SIGN_ICON_PATH;

signals:
    void zoomLevelChanged(int level);

public slots:
    void zoomIn();
    void zoomOut();
    void onZoomSliderChanged(int value);

private:
    std::unique_ptr<Ui_ZoomControlWidget> m_ui;
    int m_zoomLevel = 0;
    int m_minimum = 0;
    int m_maximum = 4;
    int m_singleStep = 1;
};

} // namespace ZqColorPickerLib
