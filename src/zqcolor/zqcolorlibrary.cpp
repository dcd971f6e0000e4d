#include "zqcolor/zqcolorlibrary.h"

ZqColorLibrary::ZqColorLibrary(QObject* parent) : QObject(parent) {}

ZqColorLibrary* ZqColorLibrary::Instance()
{
    static ZqColorLibrary* instance = new ZqColorLibrary();
    return instance;
}

QString ZqColorLibrary::UidAndValueToUid(const QString& reference)
{
    const int end = reference.indexOf(QLatin1Char('}'));
    return end < 0 ? QString() : reference.left(end + 1);
}

QString ZqColorLibrary::UidAndValueToValue(const QString& reference)
{
    const int end = reference.indexOf(QLatin1Char('}'));
    return end > 0 ? reference.mid(end + 1) : reference;
}

ZqColor ZqColorLibrary::get(const QString& reference)
{
    // Rendering resolves every colour of every node this way: a bare value
    // text (no "}") is served from the cache without splitting it.
    if (!reference.isEmpty() && !reference.contains(QLatin1Char('}'))) {
        auto it = m_explicitColors.constFind(reference);
        if (it != m_explicitColors.constEnd())
            return it.value();
    }
    const QString uid = UidAndValueToUid(reference);
    const QString value = UidAndValueToValue(reference);
    if (uid.isEmpty() && !value.isEmpty()) {
        auto it = m_explicitColors.constFind(value);
        if (it != m_explicitColors.constEnd())
            return it.value();
        const ZqColor parsed(value);
        m_explicitColors.insert(value, parsed);
        return parsed;
    }
    // No colour lists are held yet, so a uid is never found by itself.
    if (value.isEmpty())
        return defaultColor();
    return ZqColor(value);
}
