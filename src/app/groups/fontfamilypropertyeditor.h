#pragma once

#include <QFontComboBox>

// The font-family chooser of an annotation's Font row in the property table.
// A typed name that matches no family falls back to the current one.
class FontFamilyPropertyEditor : public QFontComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString currentValue READ getValue WRITE setValue USER true)
public:
    explicit FontFamilyPropertyEditor(QWidget* parent);

    QString getValue() const;
    void setValue(const QString& family);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void restoreUnknownText();
};
