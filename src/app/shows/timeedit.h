#pragma once

#include <QLineEdit>

// The LED-style time field of the Timelines panel: the large one shows the
// playhead, the small ones the marks. It takes the same three typed forms
// as the property table's time editor (unit words, colon form, frames) and
// refuses anything else while it is typed. The text is cyan, yellow while
// being edited; Escape puts back the text it had when editing began.
class TimeEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum Type { Small = 0, Large = 1 };

    TimeEdit(QWidget* parent, Type type);

    Type type() const { return m_type; }
    // The style sheet of the field of that type in that text colour.
    static QString styleSheetFor(Type type, const QString& colour);
    // The field's width in pixels: its picture's, or wider where the type
    // needs it.
    static int fieldWidth(Type type);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static constexpr int kLargePoints = 18;
    static constexpr int kSmallPoints = 9;
    QString m_savedText;
    Type m_type;
};
