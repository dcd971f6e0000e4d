#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

// A small window with a slider over the warm-to-cool scale: picks a colour
// temperature index from 0 (warm) to 255 (cool). The slider only previews;
// the index changes on OK (or Return, Enter). Escape, Cancel or closing the
// window keep the index it was given. It remembers where it was last closed.
class ColorTemperatureEditor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int temperatureIndex READ temperatureIndex WRITE setTemperatureIndex USER true)
public:
    explicit ColorTemperatureEditor(QWidget* parent = nullptr);
    ~ColorTemperatureEditor() override;

    int temperatureIndex() const;
    // Also moves the slider there.
    void setTemperatureIndex(int index);
    bool userCanceled() const;
    bool userHitOkOrCancel() const;

    // The 51 x 21 swatch of an index's colour on the warm-to-cool scale
    // (indexes off the scale take its nearer end).
    static QImage swatch(int index);

    // The settings key of the last position.
    static QString positionKey() { return QStringLiteral("colorTempPickerPos"); }

public slots:
    void handleSliderChanged(int value);
    void accept();
    void reject();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
