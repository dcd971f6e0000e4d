#pragma once

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QVariant>

#include <functional>

// Hears any signal of any object on the GUI thread and hands its arguments
// on as values: one slot of its own per signal it listens to.
class ScriptSignalRelay : public QObject
{
public:
    using Heard = std::function<void(int id, int signalIndex, const QVariantList& arguments)>;

    explicit ScriptSignalRelay(Heard heard);

    // Listens to the signal (an index of sender's class) of object number id, once.
    void listen(QObject* sender, int signalIndex, int id);

    int qt_metacall(QMetaObject::Call call, int index, void** arguments) override;

private:
    struct Listening
    {
        int id;
        int signalIndex;
        QMetaMethod signal;
        QObject* sender;
    };
    Heard m_heard;
    QList<Listening> m_listening;
};
