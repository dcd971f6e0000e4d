/*
 * Answers display-role queries for one picker entry and writes its drag data in either of two
 * formats: the bare model index, or a channel count worked out from the catalogue.
 */
#include "fixturetype.h"

#include "fixturefactory.h"
#include "nodeprofilefactory.h"

#include <QDataStream>

namespace {
const QString FIXTURE_TYPE_MIME = QStringLiteral("data/x-fixture-type");
const QString FIXTURE_MIME = QStringLiteral("fixture/x-fixture");
} // namespace

FixtureType::FixtureType(FixtureType* parent, int type, int defaultProfile, const QString& displayName, int ioMode)
    : MapItem(parent), m_type(type), m_displayName(displayName), m_defaultProfile(defaultProfile), m_ioMode(ioMode)
{
}

QVariant FixtureType::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_displayName;
    case Qt::DecorationRole:
        return m_pixmap;
    default:
        return QVariant();
    }
}

QStringList FixtureType::mimeTypes() const
{
    return {FIXTURE_TYPE_MIME, FIXTURE_MIME};
}

bool FixtureType::mimeData(const QString& mimeType, QDataStream& stream) const
{
    if (mimeType == FIXTURE_TYPE_MIME) {
        // The cast fixes the width of the record; a category writes -1 here.
        stream << qint32(m_type);
        return true;
    }
    if (mimeType == FIXTURE_MIME) {
        // The channel count comes from the catalogue's default profile.
        const int channels = FixtureFactory::nodeCountForFixtureType(m_type)
            * NodeProfileFactory::channelsForProfile(FixtureFactory::defaultProfileForFixtureType(m_type));
        // The count follows m_type alone, so setNodeCount() and setDefaultProfile() don't change
        // it: 50 nodes of 3 channels give 150. Readers must take the 64-bit zero first.
        stream << qint64(0) << qint32(channels);
        return true;
    }
    // An unknown format leaves the stream untouched.
    return false;
}
