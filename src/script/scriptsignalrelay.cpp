/*
 * Gives each signal it listens to a slot number that stands for a position in m_listening, and
 * turns a call of that slot back into an id, a signal index and values for m_heard.
 */
#include "scriptsignalrelay.h"

ScriptSignalRelay::ScriptSignalRelay(Heard heard) : m_heard(std::move(heard)) {}

void ScriptSignalRelay::listen(QObject* sender, int signalIndex, int id)
{
    for (const Listening& l : std::as_const(m_listening)) {
        if (l.id == id && l.signalIndex == signalIndex)
            return;
    }
    // The slots past QObject's own are this relay's, one per signal.
    const int slot = QObject::staticMetaObject.methodCount() + int(m_listening.size());
    // Appended only once connected, so that slot numbers and list positions stay in step.
    if (QMetaObject::connect(sender, signalIndex, this, slot, Qt::DirectConnection))
        m_listening.append({id, signalIndex, sender->metaObject()->method(signalIndex), sender});
}

int ScriptSignalRelay::qt_metacall(QMetaObject::Call call, int index, void** arguments)
{
    // QObject takes its own methods off the index, so 0 is the first entry.
    index = QObject::qt_metacall(call, index, arguments);
    if (index < 0 || call != QMetaObject::InvokeMetaMethod)
        return index;
    if (index < m_listening.size()) {
        const Listening& l = m_listening.at(index);
        QVariantList values;
        for (int i = 0; i < l.signal.parameterCount(); ++i)
            values.append(QVariant(l.signal.parameterMetaType(i), arguments[i + 1]));
        m_heard(l.id, l.signalIndex, values);
    }
    return -1;
}
