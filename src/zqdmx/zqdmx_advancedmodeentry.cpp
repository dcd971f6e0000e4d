#include "zqdmx_advancedmodeentry.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QSettings>

#include <cstring>

ZqDMX_AdvancedModeEntry::ZqDMX_AdvancedModeEntry(QObject* parent) : ZqDMX(parent)
{
    setStartCode(StartCode);
    setMagicNumber();
}

QString ZqDMX_AdvancedModeEntry::accessCodeSettingKey()
{
    return QStringLiteral("devicelib/fixtureAccessCode");
}

bool ZqDMX_AdvancedModeEntry::setMagicNumber()
{
    // The code is a key of the fixtures: it is read, checked and copied, never
    // written to a log or a message.
    const QString text = QSettings().value(accessCodeSettingKey()).toString().trimmed();
    m_hasAccessCode = false;
    static const QRegularExpression twelveHexDigits(QStringLiteral("^[0-9A-Fa-f]{12}$"));
    if (!twelveHexDigits.match(text).hasMatch())
        return false;
    const QByteArray code = QByteArray::fromHex(text.toLatin1());
    if (code.size() != AccessCodeLength || !ensurePayload(AccessCodeLength))
        return false;
    std::memcpy(data(), code.constData(), AccessCodeLength);
    m_hasAccessCode = true;
    return true;
}
