#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// One named row of a property-style model: its name, the item flags of its
// name cell and of its value cell, and the value it announces when set.
class ModelRow : public QObject
{
    Q_OBJECT
public:
    ModelRow(const QString& name, QObject* parent)
        : QObject(parent), m_name(name), m_dataFlags(Qt::ItemIsEnabled),
          m_valueFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled)
    {
    }

    // The value the row shows; each kind of row answers its own.
    virtual QVariant value() const = 0;
    virtual void setValue(QVariant value) { emit valueUpdated(value); }

    QString d() const { return m_name; }
    Qt::ItemFlags dataFlags() const { return m_dataFlags; }
    Qt::ItemFlags valueFlags() const { return m_valueFlags; }
    void setDataFlags(Qt::ItemFlags flags) { m_dataFlags = flags; }
    void setValueFlags(Qt::ItemFlags flags) { m_valueFlags = flags; }

signals:
    void valueUpdated(QVariant& value);

private:
    QString m_name;
    Qt::ItemFlags m_dataFlags;
    Qt::ItemFlags m_valueFlags;
};
