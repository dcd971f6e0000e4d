#pragma once

#include <QWidget>

#include <memory>

// A popup slider for a density between 0 and 1 in steps of 0.001. It reports
// each change, and on closing the value it started from and the one it ends on.
class DensityWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DensityWidget(QWidget* parent = nullptr);
    ~DensityWidget() override;

    void setValue(double value);
    double value() const;

signals:
    void valueChanged(qreal density);
    void canceled(qreal density);
    void accepted(qreal startDensity, qreal newDensity);

public slots:
    void handle_slider_valueChanged(int value);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
