#pragma once

#include "lineeditclearbutton.h"

class QLabel;

namespace ZqWidgetsLib {

// A filter field: the clearable line edit with a grey "Filter" hint that
// shows while the field is empty (and, once focused, only while empty).
class FilterBox : public LineEditClearButton
{
    Q_OBJECT
public:
    explicit FilterBox(QWidget* parent = nullptr);

    QLabel* hintLabel() const { return m_hint; }

public slots:
    void handleTextChanged(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QLabel* m_hint = nullptr;
};

} // namespace ZqWidgetsLib
