/*
 * Finds a row's place in the table and handles typed formulas: parse() splits the text into
 * operator and operand once, and apply() then works out a result for each object's value.
 */
#include "propertyitem.h"

#include <cmath>

namespace {
// The user's locale is tried first and the C locale only if that fails, so in German "1.500" is
// 1500.
bool readNumber(const QString& text, double& value)
{
    bool ok = false;
    value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok;
}
} // namespace

int PropertyItemBase::firstTableRow() const
{
    const PropertyItemBase* parent = parentRow();
    if (!parent)
        return -1;
    int subIndex = 0;
    // Rows are laid end to end: the first table row whose owner is this row.
    for (int row = 0; row < parent->tableRowCount(); ++row) {
        if (parent->tableRow(row, subIndex) == this)
            return row;
    }
    return -1;
}

PropertyFormula PropertyFormula::parse(const QVariant& edited)
{
    // A sign right after "=" is the operator: "=-5" subtracts 5, while "=5" sets 5. A lone "="
    // does not match and stays ordinary text.
    static const QRegularExpression pattern(QStringLiteral("^=([-+*/]?)(.+)$"));
    PropertyFormula formula;
    const QRegularExpressionMatch match = pattern.match(edited.toString());
    if (!match.hasMatch())
        return formula;
    const QString op = match.captured(1);
    formula.op = op.isEmpty() ? QChar() : op.at(0);
    if (!readNumber(match.captured(2).trimmed(), formula.operand) || !std::isfinite(formula.operand)
        || (formula.op == QLatin1Char('/') && formula.operand == 0.0)) {
        formula.kind = Kind::Refused;
        return formula;
    }
    formula.kind = Kind::Valid;
    return formula;
}

bool PropertyFormula::apply(const QVariant& current, double& result) const
{
    result = applyTo(current.toDouble());
    // An overflow gives no value that any property could store.
    return std::isfinite(result);
}

double PropertyFormula::applyTo(double value) const
{
    switch (op.unicode()) {
    case '+':
        return value + operand;
    case '-':
        return value - operand;
    case '*':
        return value * operand;
    case '/':
        return value / operand;
    // Without an operator the operand replaces the value.
    default:
        return operand;
    }
}
