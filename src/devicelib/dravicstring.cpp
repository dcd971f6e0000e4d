/*
 * Gives a string of pixels a fixed default layout and signals its presence whenever its node count
 * is set or read.
 */
#include "dravicstring.h"

namespace ZqDeviceLib {

DravicString::DravicString(QObject* parent) : FixtureDevice(parent)
{
    setDeviceCategory(Category::Fixture);
    setFixtureType(TypeDravicString);
    setObjectName(QStringLiteral("DravicString UID[%1]").arg(uid()));
    setName(QStringLiteral("DV Pixel String"));

    // The defaults raise no signals of their own; the earlier state is put back instead of plain
    // false, so a block already in force stays.
    const bool wasBlocked = blockSignals(true);
    setNumChannelsPerPixel(3);
    setBitResolution(8);
    setFirstPixelDMXOffset(0);
    setPixelCount(DefaultPixelCount);
    blockSignals(wasBlocked);
}

DravicString::~DravicString() = default;

void DravicString::announce(const QVariant& count)
{
    // A directly connected slot must not read the node count, as that read announces again and
    // would recurse.
    emit dravicStringFound(dorvUID(), uid(), portIndex(), quint32(count.toInt()));
}

void DravicString::setDiscoveredNodeCount(const QVariant& count)
{
    // Announced even when unchanged: the port may have lost the chain.
    announce(count);
    m_discoveredNodeCount = count;
}

QVariant DravicString::discoveredNodeCount()
{
    announce(m_discoveredNodeCount);
    return m_discoveredNodeCount;
}

void DravicString::clearProperties() {}

} // namespace ZqDeviceLib
