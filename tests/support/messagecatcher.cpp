#include "messagecatcher.h"

MessageCatcher* MessageCatcher::s_current = nullptr;

MessageCatcher::MessageCatcher()
    : m_outer(s_current)
{
    s_current = this;
    m_previous = qInstallMessageHandler(&MessageCatcher::handler);
}

MessageCatcher::~MessageCatcher()
{
    qInstallMessageHandler(m_previous);
    s_current = m_outer;
}

void MessageCatcher::clear()
{
    m_messages.clear();
    m_warnings.clear();
}

void MessageCatcher::handler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (!s_current)
        return;
    s_current->m_messages.append(text);
    if (type == QtWarningMsg || type == QtCriticalMsg)
        s_current->m_warnings.append(text);
}
