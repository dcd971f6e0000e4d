#pragma once

#include <QString>
#include <QWidget>

class ColorListPicker;
class PaletteEditor;

// An item editor for a colour list: the list as a strip of small swatches,
// whose swatch asked to be edited opens a popup single-colour editor just
// below the strip. Live picks show in the swatch, OK keeps the colour and
// Cancel puts the old one back.
class ColorListEditWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    explicit ColorListEditWidget(QWidget* parent = nullptr);

    // Colour references joined by "|".
    QString text() const;
    void setText(const QString& text);

    PaletteEditor* popup() const { return m_cp; }
    ColorListPicker* strip() const { return m_clp; }

public slots:
    void on_clp_editColor(const QString& color);

private:
    PaletteEditor* m_cp = nullptr;
    ColorListPicker* m_clp = nullptr;
};
