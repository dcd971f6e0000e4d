#pragma once

#include <QLineEdit>

class QToolButton;

namespace ZqWidgetsLib {

// A line edit with a clear button inside its right end, shown only while
// there is text to clear.
class LineEditClearButton : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEditClearButton(QWidget* parent = nullptr);

    QToolButton* clearButton() const { return m_clearButton; }

public slots:
    void updateCloseButton(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_clearButton = nullptr;
};

} // namespace ZqWidgetsLib
