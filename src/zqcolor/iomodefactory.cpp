/*
 * Builds the fixed table of IO modes and answers questions about it by id. The constructor fills
 * the table, so whoever gets the factory from instance() finds it complete. Each row becomes one
 * IOMode stored at the index of its id, and the query methods all look it up through ioMode,
 * turning a null result into a neutral answer.
 */
#include "iomodefactory.h"

#include "zqcolor/iomode.h"

#include <QObject>

IOModeFactory* IOModeFactory::m_instance = nullptr;

IOModeFactory* IOModeFactory::instance()
{
    if (!m_instance)
        m_instance = new IOModeFactory;
    return m_instance;
}

IOModeFactory::IOModeFactory()
{
    populate();
}

IOModeFactory::~IOModeFactory()
{
    // The factory owns the modes; ioMode only lends them out, so a caller must not delete one.
    for (IOMode* mode : m_modes)
        delete mode;
}

void IOModeFactory::populate()
{
    using C = ColorUtils;
    const QList<C::HueLockMode> both{C::Enabled, C::Disabled};
    const QList<C::HueLockMode> on{C::Enabled};
    const QList<C::HueLockMode> off{C::Disabled};
    struct Row
    {
        C::IOModeID id;
        // Marked for translation here and translated once, when the table is filled. A translator
        // installed after the first instance() call does not change names already stored.
        const char* name;
        // Each row sets at least one of the two flags, and this one is true exactly where input is
        // RGB. IO_RGB sets both, IO_RGB_TO_RGBA only this one, IO_RGBA only isNtoN.
        bool is3toN;
        bool isNtoN;
        C::ChannelConfiguration input;
        // Refers to one of the three local lists above, which outlive the rows. IOMode keeps its
        // own copy, so nothing points at them after populate returns.
        const QList<C::HueLockMode>& huelock;
    };
    // clang-format off
    const Row rows[] = {
        {C::IO_RGB, QT_TRANSLATE_NOOP("QObject", "RGB In/Out"), true, true, C::RGB, both},
        {C::IO_RGBA, QT_TRANSLATE_NOOP("QObject", "RGBA In/Out"), false, true, C::RGBA, both},
        {C::IO_RGBW, QT_TRANSLATE_NOOP("QObject", "RGBW In/Out"), false, true, C::RGBW, both},
        {C::IO_RGBAW, QT_TRANSLATE_NOOP("QObject", "RGBAW In/Out"), false, true, C::RGBAW, off},
        {C::IO_RGBWW, QT_TRANSLATE_NOOP("QObject", "RGBWW In/Out"), false, true, C::RGBWW, both},
        {C::IO_RGB_TO_RGBA, QT_TRANSLATE_NOOP("QObject", "RGB In / RGBA Out"), true, false, C::RGB, on},
        {C::IO_RGB_TO_RGBW, QT_TRANSLATE_NOOP("QObject", "RGB In / RGBW Out"), true, false, C::RGB, on},
        {C::IO_RGB_TO_RGBAW, QT_TRANSLATE_NOOP("QObject", "RGB In / RGBAW Out"), true, false, C::RGB, on},
        {C::IO_RGB_TO_RGBWW, QT_TRANSLATE_NOOP("QObject", "RGB In / RGBWW Out"), true, false, C::RGB, on},
        {C::IO_SINGLE_CHANNEL, QT_TRANSLATE_NOOP("QObject", "Single Channel In/Out"), false, true, C::SingleChannel, off},
        {C::IO_RGB_TO_SPECTRANE, QT_TRANSLATE_NOOP("QObject", "RGB In / 4-ch Spectrane Out"), true, false, C::RGB, on},
        {C::IO_SPECTRANE, QT_TRANSLATE_NOOP("QObject", "4-ch Spectrane In/Out"), false, true, C::RGBW, both},
        {C::IO_SPAN_RGB_TO_RGBA, QT_TRANSLATE_NOOP("QObject", "RGB In / RGBA Out"), true, true, C::RGB, off},
        {C::IO_SPAN_RGB_TO_RGBW, QT_TRANSLATE_NOOP("QObject", "RGB In / RGBW Out"), true, true, C::RGB, off},
        {C::IO_SPAN_RGBA, QT_TRANSLATE_NOOP("QObject", "RGBA In / Out"), false, true, C::RGBA, off},
        {C::IO_SPAN_RGBW, QT_TRANSLATE_NOOP("QObject", "RGBW In / Out"), false, true, C::RGBW, off},
    };
    // clang-format on
    for (const Row& row : rows)
        m_modes[row.id] = new IOMode(row.id, QObject::tr(row.name), row.is3toN, row.isNtoN, row.input, row.huelock);
}

QString IOModeFactory::nameForIOModeID(ColorUtils::IOModeID id) const
{
    const IOMode* mode = ioMode(id);
    return mode ? mode->name() : QString();
}

bool IOModeFactory::ioModeIs3toN(ColorUtils::IOModeID id) const
{
    const IOMode* mode = ioMode(id);
    // False can also mean that the id is unknown; a caller that must tell the two apart has to
    // test ioMode for null.
    return mode && mode->is3toN();
}

bool IOModeFactory::ioModeIsNtoN(ColorUtils::IOModeID id) const
{
    const IOMode* mode = ioMode(id);
    return mode && mode->isNtoN();
}

QList<ColorUtils::HueLockMode> IOModeFactory::availableHueLockEnabled(ColorUtils::IOModeID id) const
{
    const IOMode* mode = ioMode(id);
    return mode ? mode->availableHuelockEnabled() : QList<ColorUtils::HueLockMode>();
}
