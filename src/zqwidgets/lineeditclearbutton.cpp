/*
 * Places a tool button inside a line edit: a click clears the text, and the textChanged signal
 * that follows hides the button. The constructor reserves room for it through padding and a
 * minimum size, and resizeEvent() keeps it at the right end.
 */
#include "lineeditclearbutton.h"

#include <QIcon>
#include <QStyle>
#include <QToolButton>

namespace ZqWidgetsLib {

LineEditClearButton::LineEditClearButton(QWidget* parent) : QLineEdit(parent)
{
    m_clearButton = new QToolButton(this);
    m_clearButton->setToolTip(tr("Clear text"));
    m_clearButton->setIcon(QIcon(QStringLiteral(":/buttons/clear.svg")));
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    // A new field is empty and sends no textChanged, so the button has to start hidden.
    m_clearButton->hide();
    connect(m_clearButton, &QToolButton::clicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &LineEditClearButton::updateCloseButton);

    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QSize button = m_clearButton->sizeHint();
    // Typed text never runs under the button.
    setStyleSheet(QStringLiteral("QLineEdit { padding-right: %1px; } ").arg(button.width() + frame + 1));
    const QSize hint = minimumSizeHint();
    // A button 16 high with a frame of 2 needs 22 pixels.
    const int least = button.height() + 2 * frame + 2;
    setMinimumSize(qMax(hint.width(), least), qMax(hint.height(), least));
}

void LineEditClearButton::updateCloseButton(const QString& text)
{
    m_clearButton->setVisible(!text.isEmpty());
}

void LineEditClearButton::resizeEvent(QResizeEvent* event)
{
    const QSize button = m_clearButton->sizeHint();
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // QRect::bottom() is one less than the height, hence the 1: in a field 30 high, a button of 16
    // sits at y = 7.
    m_clearButton->move(rect().right() - frame - button.width(), (rect().bottom() + 1 - button.height()) / 2);
    QLineEdit::resizeEvent(event);
}

} // namespace ZqWidgetsLib
