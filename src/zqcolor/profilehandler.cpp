/*
 * Collects the channels of one profile element and writes them into the factory's tristimulus
 * records when that element ends. A Profile start resets the collection, each Channel start adds
 * to it, and the Profile end applies it, so the calls must come in document order.
 */
#include "profilehandler.h"

#include "zqcolor/colorutils.h"
#include "zqcolor/tristimulus.h"
#include "zqcolor/tristimulusfactory.h"

#include <QXmlStreamAttributes>
#include <QtDebug>

namespace {

double number(const QXmlStreamAttributes& attributes, const QString& name)
{
    return attributes.value(name).toString().toDouble(); // 0 when absent or not a number
}

// The file gives each channel its position; a position outside the channels read
// so far is taken as the nearest end rather than written past the list.
template <typename List, typename T>
void insertAt(List& list, int index, const T& value)
{
    // Inserting shifts later entries up: indexes 2, 0, 1 arriving in that order still end up as 0,
    // 1, 2. Index 5 with two entries present is appended as the third.
    list.insert(qBound(0, index, int(list.size())), value);
}

void applyTo(Tristimulus* record, const QList<QVector<double>>& values, const QStringList& names)
{
    QVector<double> X, Y, Z;
    for (const QVector<double>& v : values) {
        X.append(v.at(0));
        Y.append(v.at(1));
        Z.append(v.at(2));
    }
    record->setX(X);
    record->setY(Y);
    record->setZ(Z);
    record->setChannelNames(names);
    // Has to follow the setters, because the triangle is worked out from the channel figures.
    record->calculatePolygon();
}

} // namespace

void ProfileHandler::startElement(const QString& qualifiedName, const QXmlStreamAttributes& attributes)
{
    if (qualifiedName == QLatin1String("Profile")) {
        // Without this, channels of the previous profile would be carried into the next one.
        m_channelValues.clear();
        m_naturalValues.clear();
        m_channelNames.clear();
        // A missing or non-numeric index becomes 0 and so addresses profile 0.
        m_profileIndex = attributes.value(QLatin1String("index")).toString().toInt();
    } else if (qualifiedName == QLatin1String("Channel")) {
        const QString name = attributes.value(QLatin1String("name")).toString();
        const int index = attributes.value(QLatin1String("index")).toString().toInt();
        insertAt(m_channelValues, index,
                 QVector<double>{number(attributes, QStringLiteral("X")),
                                 number(attributes, QStringLiteral("Y")),
                                 number(attributes, QStringLiteral("Z"))});
        // A channel counts as having natural values only when all three attributes are there; a
        // partial set is ignored.
        if (attributes.hasAttribute(QLatin1String("Xn")) && attributes.hasAttribute(QLatin1String("Yn"))
            && attributes.hasAttribute(QLatin1String("Zn"))) {
            insertAt(m_naturalValues, index,
                     QVector<double>{number(attributes, QStringLiteral("Xn")),
                                     number(attributes, QStringLiteral("Yn")),
                                     number(attributes, QStringLiteral("Zn"))});
        }
        insertAt(m_channelNames, index, name);
    }
}

bool ProfileHandler::endElement(const QString& qualifiedName)
{
    if (qualifiedName != QLatin1String("Profile"))
        return true;
    // Tested before anything is written, so a rejected profile changes no record, while profiles
    // that ended earlier stay applied.
    if (m_profileIndex < -1 || m_profileIndex > 38) {
        qDebug() << "invalid profile definition";
        return false;
    }
    const auto id = ColorUtils::HuelockProfileID(m_profileIndex);
    const ColorUtils::ChannelConfiguration config = ColorUtils::nChannelConfigurationForHuelockProfileID(id);
    TristimulusFactory* factory = TristimulusFactory::getInstance();
    applyTo(factory->getTristimulus(id, config, 0), m_channelValues, m_channelNames);
    // A profile without natural values leaves the variant 1 record as it was.
    if (!m_naturalValues.isEmpty())
        applyTo(factory->getTristimulus(id, config, 1), m_naturalValues, m_channelNames);
    return true;
}
