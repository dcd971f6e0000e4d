/*
 * Implements the table's small editors: a false/true list, an unseen carrier that closes itself
 * after a paint, and a line edit for positions. The line edit's validator sends text starting with
 * "=" to the formula check and tests other text against the pattern, then the limits.
 */
#include "propertyeditorwidgets.h"

#include <QRegularExpressionValidator>

#include <algorithm>

BooleanWidget::BooleanWidget(QWidget* parent) : ComboBoxPropertyEditor({tr("false"), tr("true")}, parent) {}

// Index 1 is "true" by the order of the list given in the constructor.
bool BooleanWidget::value() const { return currentIndex() == 1; }

void BooleanWidget::setValue(bool value) { ComboBoxPropertyEditor::setValue(value ? 1 : 0); }

AutoCloseWidget::AutoCloseWidget(const QVariant& value, QWidget* parent) : QWidget(parent), m_value(value) {}

void AutoCloseWidget::paintEvent(QPaintEvent*)
{
    // More paints can arrive before the queued close runs; the flag keeps it to one close.
    if (m_closing)
        return;
    m_closing = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

ScreenPosEditWidget::ScreenPosValidator::ScreenPosValidator(const QVariant& minimum, const QVariant& maximum,
                                                           const QRegularExpression& pattern, QObject* parent)
    : QValidator(parent),
      m_patternValidator(new QRegularExpressionValidator(pattern, this)),
      m_maximum(maximum),
      m_minimum(minimum)
{
}

QValidator::State ScreenPosEditWidget::ScreenPosValidator::validate(QString& text, int& position) const
{
    if (text.startsWith(QLatin1Char('=')))
        return validateFormula(text, position);
    const State state = m_patternValidator->validate(text, position);
    if (state != Acceptable || !hasLimits())
        return state;
    const float value = text.toFloat();
    // Not Invalid, which would block the keystroke: with limits 10 to 500, "1" must be allowed on
    // the way to "150".
    if (value < m_minimum.toFloat() || value > m_maximum.toFloat())
        return Intermediate;
    return Acceptable;
}

QValidator::State ScreenPosEditWidget::ScreenPosValidator::validateFormula(QString& text, int& position) const
{
    // "=", an optional operator, then a number of the same pattern; the
    // limits cannot be tested, the result depending on each object's value.
    int skip = 1;
    if (text.size() > 1 && QStringLiteral("+-*/").contains(text.at(1)))
        skip = 2;
    QString number = text.mid(skip);
    // The cursor is counted from the start of the number: in "=*2.5" with the cursor at 5, the
    // number is "2.5" and its cursor 3.
    int numberPosition = std::max(0, position - skip);
    const State state = m_patternValidator->validate(number, numberPosition);
    if (state == Invalid)
        return Invalid;
    static const QRegularExpression digit(QStringLiteral("\\d"));
    // Each part of the pattern is optional, so it accepts an empty number; "=-" stays Intermediate
    // until a digit follows.
    return number.contains(digit) ? state : Intermediate;
}

void ScreenPosEditWidget::ScreenPosValidator::fixup(QString& text) const
{
    if (!hasLimits() || text.startsWith(QLatin1Char('=')))
        return;
    const float value = text.toFloat();
    // With limits 0 and 990, "1200" becomes "990".
    if (m_minimum.toFloat() > value)
        text = m_minimum.toString();
    else if (m_maximum.toFloat() < value)
        text = m_maximum.toString();
}

ScreenPosEditWidget::ScreenPosEditWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum)
    : QLineEdit(parent), m_pattern(QStringLiteral("[-+]?\\d{0,5}[.]?\\d{0,2}$"))
{
    // A single limit is dropped, leaving the range unchecked.
    if (minimum.isValid() && maximum.isValid()) {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    m_validator = new ScreenPosValidator(m_minimum, m_maximum, m_pattern, this);
    setValidator(m_validator);
}
