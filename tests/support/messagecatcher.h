#pragma once

#include <QStringList>
#include <QtGlobal>

// Records every debug, warning and critical line written while it lives, so a
// test can say exactly which messages an operation wrote (and that it wrote none).
class MessageCatcher
{
public:
    MessageCatcher();
    ~MessageCatcher();
    MessageCatcher(const MessageCatcher&) = delete;
    MessageCatcher& operator=(const MessageCatcher&) = delete;

    QStringList messages() const { return m_messages; }
    QStringList warnings() const { return m_warnings; }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    static MessageCatcher* s_current;
    QtMessageHandler m_previous = nullptr;
    MessageCatcher* m_outer = nullptr;
    QStringList m_messages;
    QStringList m_warnings;
};
