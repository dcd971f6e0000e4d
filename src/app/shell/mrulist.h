#pragma once

#include <QObject>
#include <QStringList>

// A most-recently-used list of paths kept in the settings store under the
// keys name + index (0 is the most recent). Every change is written at once.
class MRUList : public QObject
{
    Q_OBJECT
public:
    MRUList(QObject* parent, const QString& name, unsigned int depth);

    void append(const QString& path);
    void remove(const QString& path);
    void setDepth(unsigned int depth);
    unsigned int depth() const { return m_depth; }
    const QStringList& getItems() const { return m_items; }

    static QString formatFileName(const QString& path) { return path; }

signals:
    void updated();

private:
    QString key(int index) const;
    void trim();
    void write();

    QString m_name;
    unsigned int m_depth;
    QStringList m_items;
};
