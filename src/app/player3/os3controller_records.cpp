// The one place where the application's player records and the link's byte
// blocks meet: every record crosses as its bytes, in the order the player
// stores them.
#include "os3controller_p.h"

#include <cstring>

namespace {
// The bytes of a link block, as the application's records read them.
template <typename Block>
QByteArray bytesOf(const Block& block)
{
    QByteArray bytes(int(sizeof block.bytes), Qt::Uninitialized);
    std::memcpy(bytes.data(), block.bytes, sizeof block.bytes);
    return bytes;
}

// A link block of the record's bytes; what they do not reach stays zero.
template <typename Block>
Block blockOf(const QByteArray& bytes)
{
    Block block{};
    std::memcpy(block.bytes, bytes.constData(), qMin(size_t(bytes.size()), sizeof block.bytes));
    return block;
}
} // namespace

engine_state Os3Controller::Impl::fromLink(const ZqDeviceLib::engine_state& record)
{
    return engine_state::fromBytes(bytesOf(record));
}

ZqDeviceLib::engine_state Os3Controller::Impl::toLink(const engine_state& record)
{
    return blockOf<ZqDeviceLib::engine_state>(record.toByteArray());
}

engine_alarm Os3Controller::Impl::fromLink(const ZqDeviceLib::engine_alarm& record)
{
    return engine_alarm::fromBytes(bytesOf(record));
}

ZqDeviceLib::engine_alarm Os3Controller::Impl::toLink(const engine_alarm& record)
{
    return blockOf<ZqDeviceLib::engine_alarm>(record.toByteArray());
}

engine_alarmEx Os3Controller::Impl::fromLink(const ZqDeviceLib::engine_alarmEx& record)
{
    return engine_alarmEx::fromBytes(bytesOf(record));
}

ZqDeviceLib::engine_alarmEx Os3Controller::Impl::toLink(const engine_alarmEx& record)
{
    return blockOf<ZqDeviceLib::engine_alarmEx>(record.toByteArray());
}

show_hdr Os3Controller::Impl::fromLink(const ZqDeviceLib::show_hdr& header)
{
    return show_hdr::fromBytes(bytesOf(header).constData());
}

ZqDeviceLib::show_hdr Os3Controller::Impl::toLink(const show_hdr& header)
{
    return blockOf<ZqDeviceLib::show_hdr>(header.toBytes());
}

QString Os3Controller::Impl::fromLinkName(const std::string& name)
{
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

QByteArray Os3Controller::Impl::toLinkName(const QString& name)
{
    return name.toLatin1();
}
