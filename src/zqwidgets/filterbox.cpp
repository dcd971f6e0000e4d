/*
 * Lays a label over the line edit as its hint. Text changes show the label whenever the field is
 * empty; focus changes hide it on entry and bring it back when an empty field is left.
 */
#include "filterbox.h"

#include <QLabel>

namespace ZqWidgetsLib {

FilterBox::FilterBox(QWidget* parent) : LineEditClearButton(parent)
{
    m_hint = new QLabel(this);
    m_hint->setTextFormat(Qt::AutoText);
    m_hint->setText(QStringLiteral("<i><font color=\"gray\">%1</font></i>").arg(tr("Filter")));
    m_hint->move(3, 5);
    // Clicks go to the field under the hint.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QLineEdit::textChanged, this, &FilterBox::handleTextChanged);
}

void FilterBox::handleTextChanged(const QString& text)
{
    m_hint->setVisible(text.isEmpty());
}

void FilterBox::focusInEvent(QFocusEvent* event)
{
    m_hint->hide();
    LineEditClearButton::focusInEvent(event);
}

void FilterBox::focusOutEvent(QFocusEvent* event)
{
    // The text does not change on leaving, so handleTextChanged() would not run to bring the hint
    // back.
    m_hint->setVisible(text().isEmpty());
    LineEditClearButton::focusOutEvent(event);
}

} // namespace ZqWidgetsLib
