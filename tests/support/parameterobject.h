#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// An object whose Qt properties travel as a built-in effect's parameters:
// an integer, a text, a free value and a read-only flag.
class ParameterObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int speed READ speed WRITE setSpeed)
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(QVariant anything READ anything WRITE setAnything)
    Q_PROPERTY(bool loop READ loop)
public:
    int speed() const { return m_speed; }
    void setSpeed(int speed) { m_speed = speed; }
    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    QVariant anything() const { return m_anything; }
    void setAnything(const QVariant& value) { m_anything = value; }
    bool loop() const { return true; }

private:
    int m_speed = 12;
    QString m_label = QStringLiteral("a \"quoted\" \\ label");
    QVariant m_anything = 1;
};
