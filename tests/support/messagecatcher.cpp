/*
 * Diverts Qt's message output into the lists of the newest living catcher, found through
 * s_current; catchers may nest but must be destroyed in reverse order, since each puts back the
 * handler and catcher it found.
 */
#include "messagecatcher.h"

std::atomic<MessageCatcher*> MessageCatcher::s_current{nullptr};

MessageCatcher::MessageCatcher()
    : m_outer(s_current.load())
{
    s_current.store(this);
    m_previous = qInstallMessageHandler(&MessageCatcher::handler);
}

MessageCatcher::~MessageCatcher()
{
    qInstallMessageHandler(m_previous);
    s_current = m_outer;
}

QStringList MessageCatcher::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QStringList MessageCatcher::warnings() const
{
    QMutexLocker lock(&m_mutex);
    return m_warnings;
}

void MessageCatcher::clear()
{
    QMutexLocker lock(&m_mutex);
    m_messages.clear();
    m_warnings.clear();
}

void MessageCatcher::handler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    MessageCatcher* catcher = s_current;
    if (!catcher)
        return;
    QMutexLocker lock(&catcher->m_mutex);
    catcher->m_messages.append(text);
    // Debug and info lines go to m_messages only.
    if (type == QtWarningMsg || type == QtCriticalMsg)
        catcher->m_warnings.append(text);
}
