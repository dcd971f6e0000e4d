#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QStringList>

// Every signal of one object, by name, in the order they came: for checking
// the order of signals across several of them, which one spy each cannot.
class SignalLog : public QObject
{
    Q_OBJECT
public:
    explicit SignalLog(QObject* source)
    {
        const QMetaObject* mo = source->metaObject();
        const QMetaMethod record = metaObject()->method(metaObject()->indexOfSlot("record()"));
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            if (mo->method(i).methodType() == QMetaMethod::Signal)
                connect(source, mo->method(i), this, record);
        }
    }
    QStringList names;

public slots:
    void record() { names.append(QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name())); }
};
