#pragma once

#include "abstractactioneditwidget.h"

#include "controllers/enginestate.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class ClickableFrame;
class PaletteEditor;
class QVBoxLayout;

// The family of action editors whose actions carry colours (fixed, fade,
// sparkle, streak, sweep). Each colour shows as a frame; a click opens the
// single-colour picker inside the editor on that colour, a click on the other
// frame moves it there, a click on the edited frame closes it. Colours reach
// the frames while the user picks; Escape in the picker puts the colour back.
class ColorActionEditWidget : public AbstractActionEditWidget
{
    Q_OBJECT
public:
    // The picker's height while it is open.
    static constexpr int kPickerHeight = 485;

    ~ColorActionEditWidget() override;

    int colorCount() const;
    QString colorText(int index) const;
    ClickableFrame* colorFrame(int index) const;
    PaletteEditor* picker() const;

    void hideColorPicker(bool save) override;

signals:
    // Declared for the colour actions to listen to; nothing emits it.
    void colorChanged(const engine_hsb& c);

private slots:
    void on_cp_colorChanged(const QString& color);
    void on_cp_accepted(const QString& oldColor, const QString& newColor);
    void on_cp_canceled(const QString& color);

protected:
    // frames: object name and starting colour text of each frame, in order.
    ColorActionEditWidget(QWidget* parent, const QString& colorLabel, const QList<QPair<QString, QString>>& frames);

    // The foreground over background pair of the sparkle, streak and sweep editors.
    static QList<QPair<QString, QString>> foregroundAndBackgroundFrames();

    // Holds the colour row, the picker row, then the kind's parameter rows.
    QVBoxLayout* editLayout() const;
    void setColorText(int index, const QString& text);
    // The colour as the new action stores it: a uid part becomes one the
    // project may keep.
    QString adjustedColorText(int index) const;

private:
    void frameClicked(int index);
    void openPicker(int index);
    // The taller frame: the editor's height while the picker is closed.
    int frameHeight() const;
    void paintFrame(int index);

    struct Impl;
    std::unique_ptr<Impl> d;
};
