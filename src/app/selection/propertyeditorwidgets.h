#pragma once

#include "comboboxpropertyeditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QValidator>
#include <QVariant>

class QRegularExpressionValidator;

// The small editors of the property table. Each ends the edit itself once the
// user has chosen: it closes, and the table's item delegate commits its value.

// "false" / "true", with its list dropped down as soon as it is shown.
class BooleanWidget : public ComboBoxPropertyEditor
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue USER true)
public:
    explicit BooleanWidget(QWidget* parent);

    bool value() const;
    // Loading a value is no choice: it does not end the edit.
    void setValue(bool value);
};

// Carries a value chosen elsewhere (a file dialog) into the table: it is never
// seen, it closes once it has been painted. Not from within the paint: the
// close commits the value, and a message box about it would paint the window
// again while this paint is still under way.
class AutoCloseWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QVariant val READ val WRITE setVal USER true)
public:
    AutoCloseWidget(const QVariant& value, QWidget* parent);

    QVariant val() const { return m_value; }
    void setVal(const QVariant& value) { m_value = value; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariant m_value;
    bool m_closing = false;
};

// A line edit for map positions: an optional sign, up to five digits, a point
// and two decimals, and (with both limits) only values between them acceptable.
// A formula ("=", an optional + - * or /, and such a number) is accepted too.
class ScreenPosEditWidget : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue)
public:
    class ScreenPosValidator : public QValidator
    {
    public:
        ScreenPosValidator(const QVariant& minimum, const QVariant& maximum, const QRegularExpression& pattern,
                           QObject* parent);
        State validate(QString& text, int& position) const override;
        // Brings a number outside the limits back to the nearer one.
        void fixup(QString& text) const override;

    private:
        State validateFormula(QString& text, int& position) const;
        bool hasLimits() const { return m_minimum.isValid() && m_maximum.isValid(); }
        QRegularExpressionValidator* m_patternValidator;
        QVariant m_maximum;
        QVariant m_minimum;
    };

    ScreenPosEditWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum);

    QString value() const { return text(); }
    void setValue(const QString& value) { setText(value); }

private:
    QRegularExpression m_pattern;
    QVariant m_minimum;
    QVariant m_maximum;
    ScreenPosValidator* m_validator;
};

// An integer spin box that also reads and writes its value as decimal text.
class SpinBoxWithTextProperty : public QSpinBox
{
    Q_OBJECT
    Q_PROPERTY(QString text READ valueText WRITE setValueText)
public:
    explicit SpinBoxWithTextProperty(QWidget* parent = nullptr) : QSpinBox(parent) {}

    QString valueText() const { return QString::number(value()); }
    // Text that is no decimal integer gives 0.
    void setValueText(const QString& text) { setValue(text.toInt()); }
};
