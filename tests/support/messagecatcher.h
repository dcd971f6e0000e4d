#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

// Records every debug, warning and critical line written while it lives, so a
// test can say exactly which messages an operation wrote (and that it wrote none).
// Lines written by other threads (drivers) are recorded too.
class MessageCatcher
{
public:
    MessageCatcher();
    ~MessageCatcher();
    MessageCatcher(const MessageCatcher&) = delete;
    MessageCatcher& operator=(const MessageCatcher&) = delete;

    QStringList messages() const;
    QStringList warnings() const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    static std::atomic<MessageCatcher*> s_current;
    QtMessageHandler m_previous = nullptr;
    MessageCatcher* m_outer = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
    QStringList m_warnings;
};
