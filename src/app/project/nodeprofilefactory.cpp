/*
 * Translates between type numbers, names, channel sizes and IO modes through fixed tables, and
 * builds profiles and badge images. The rows of kTypes, the cases of createProfile(), the names
 * and profileForIOModeIDAndByteCount() share one numbering, so a new type has to be added to them
 * together. The constructor fills the names and badge paths, which is why functions reading them
 * call Instance() first. Badges run one way: setProfileImagesParams() stores the sizes,
 * createProfileImages() fills s_imageCache, and imageForProfile() just looks there.
 */
#include "nodeprofilefactory.h"

#include "artworkresources.h"
#include "map/numberpainter.h"
#include "nodeprofilergb16.h"
#include "nodeprofilergb8.h"
#include "nodeprofilergba16.h"
#include "nodeprofilergba8.h"
#include "nodeprofilergbaw16.h"
#include "nodeprofilergbaw8.h"
#include "nodeprofilergbw16.h"
#include "nodeprofilergbw8.h"
#include "nodeprofilergbww16.h"
#include "nodeprofilergbww8.h"
#include "nodeprofilesinglechannel.h"
#include "nodeprofilesinglechannel16.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QPainter>

namespace {
NodeProfileFactory* s_instance = nullptr;

// Channels times bytes must equal nodeBytes() of the class createProfile() makes for the same
// number: row 3 is {5, 2, 3}, so 5 × 2 = 10 bytes, as in NodeProfileRGBAW16.
struct TypeInfo
{
    int channels;
    int bytesPerChannel;
    // Together with bytesPerChannel this leads back to the type: row 9 has mode 2 and 2 bytes, for
    // which profileForIOModeIDAndByteCount() returns 9.
    int defaultIOMode;
};

// By type number; the numbers are those of the project file, not channel order.
constexpr TypeInfo kTypes[NodeProfileFactory::TypeCount] = {
    {3, 1, 0}, {3, 2, 0}, {5, 1, 3}, {5, 2, 3}, {4, 1, 2}, {1, 1, 9},
    {5, 1, 4}, {5, 2, 4}, {1, 2, 9}, {4, 2, 2}, {4, 1, 1}, {4, 2, 1},
};

// Guards the indexing of kTypes and s_names; each caller picks its own answer for a number
// outside.
bool isType(int type)
{
    return type >= 0 && type < NodeProfileFactory::TypeCount;
}

// Indexed by IO mode, so the order is fixed. Modes 5 and 12 share a text, as do 6 and 13: a text
// alone does not identify a mode.
const char* const kIOModeNames[16] = {
    "RGB In/Out", "RGBA In/Out", "RGBW In/Out", "RGBAW In/Out", "RGBWW In/Out",
    "RGB In / RGBA Out", "RGB In / RGBW Out", "RGB In / RGBAW Out", "RGB In / RGBWW Out",
    "Single Channel In/Out", "RGB In / 4-ch Spectrane Out", "4-ch Spectrane In/Out",
    "RGB In / RGBA Out", "RGB In / RGBW Out", "RGBA In / Out", "RGBW In / Out",
};

// Badge file stem per IO mode; the 16-bit badges carry the prefix "16", the
// 8-bit ones "8", the single-channel ones their own names.
const char* const kBadgeStems[16] = {
    "RGB", "RGBA", "RGBW", "RGBAW", "RGBWW", "RGBTORGBA", "RGBTORGBW", "RGBTORGBAW",
    "RGBTORGBWW", nullptr, "RGBTORGBW", "RGBW", "RGBTORGBA", "RGBTORGBW", "RGBTORGBA", "RGBTORGBW",
};
} // namespace

QString NodeProfileFactory::s_names[13];
QMap<NodeProfileFactory::ImageKey, QString> NodeProfileFactory::s_imageNames;
double NodeProfileFactory::s_basePixelSize = 0.0;
double NodeProfileFactory::s_pixelSize = 0.0;
double NodeProfileFactory::s_penWidth = 0.0;
QFont NodeProfileFactory::s_font;
QMap<int, QMap<NodeProfileFactory::ImageKey, QImage>> NodeProfileFactory::s_imageCache;
int NodeProfileFactory::s_imageBuilds = 0;

NodeProfileFactory* NodeProfileFactory::Instance()
{
    if (!s_instance)
        s_instance = new NodeProfileFactory;
    return s_instance;
}

NodeProfileFactory::NodeProfileFactory()
{
    initArtworkResources();
    const char* const names[13] = {
        QT_TRANSLATE_NOOP("NodeProfileFactory", "8-bit RGB"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "16-bit RGB"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "8-bit RGBAW"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "16-bit RGBAW"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "8-bit RGBW"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "8-bit Single Channel"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "8-bit RGBWW"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "16-bit RGBWW"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "16-bit Single Channel"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "16-bit RGBW"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "8-bit RGBA"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "16-bit RGBA"),
        QT_TRANSLATE_NOOP("NodeProfileFactory", "Invalid Profile Type"),
    };
    // Translated once, when the factory is first needed: a translator installed later does not
    // change these names, and typeForName() compares against the same texts.
    for (int i = 0; i < 13; ++i)
        s_names[i] = QCoreApplication::translate("NodeProfileFactory", names[i]);

    // The second half of a key is bits per channel, 8 or 16, where kTypes counts bytes. Mode 5
    // gets 8RGBTORGBA.png and 16RGBTORGBA.png.
    for (int mode = 0; mode < 16; ++mode) {
        if (!kBadgeStems[mode]) {
            s_imageNames.insert({mode, 8}, QStringLiteral(":/profiles/SingleChannel.png"));
            s_imageNames.insert({mode, 16}, QStringLiteral(":/profiles/SingleChannel16.png"));
            continue;
        }
        const QString stem = QString::fromLatin1(kBadgeStems[mode]);
        s_imageNames.insert({mode, 8}, QStringLiteral(":/profiles/8%1.png").arg(stem));
        s_imageNames.insert({mode, 16}, QStringLiteral(":/profiles/16%1.png").arg(stem));
    }
}

NodeProfileFactory::~NodeProfileFactory()
{
    s_imageCache.clear();
}

NodeProfile* NodeProfileFactory::createProfile(QObject* parent, int type)
{
    switch (type) {
    case 0: return new NodeProfileRGB8(type, parent);
    case 1: return new NodeProfileRGB16(type, parent);
    case 2: return new NodeProfileRGBAW8(type, parent);
    case 3: return new NodeProfileRGBAW16(type, parent);
    case 4: return new NodeProfileRGBW8(type, parent);
    case 5: return new NodeProfileSingleChannel(type, parent);
    case 6: return new NodeProfileRGBWW8(type, parent);
    case 7: return new NodeProfileRGBWW16(type, parent);
    case 8: return new NodeProfileSingleChannel16(type, parent);
    case 9: return new NodeProfileRGBW16(type, parent);
    case 10: return new NodeProfileRGBA8(type, parent);
    case 11: return new NodeProfileRGBA16(type, parent);
    default:
        qDebug() << "BUG: NodeProfileFactory::createProfile trying to create unknown type:" << type;
        // Keeps the number it was asked for, so it is written back unchanged.
        return new NodeProfileRGB8(type, parent);
    }
}

QString NodeProfileFactory::nameForType(int type)
{
    Instance();
    return isType(type) ? s_names[type] : s_names[12];
}

int NodeProfileFactory::typeForName(const QString& name)
{
    Instance();
    // Stops before s_names[12], so the text for an invalid type is not found as a type and gives
    // -1.
    for (int type = 0; type < 12; ++type) {
        if (s_names[type] == name)
            return type;
    }
    return -1;
}

int NodeProfileFactory::channelsForProfile(int type)
{
    return isType(type) ? kTypes[type].channels : 0;
}

int NodeProfileFactory::bytesPerChannelForProfile(int type)
{
    return isType(type) ? kTypes[type].bytesPerChannel : 0;
}

// The type follows what the node takes in, not what it puts out: the modes left to the default
// case are those named RGB In, so mode 6 at 2 bytes gives type 1, plain 16-bit RGB.
int NodeProfileFactory::profileForIOModeIDAndByteCount(int ioMode, int bytesPerChannel)
{
    // Refused here because the default case below would turn an unknown mode into RGB.
    if (ioMode < 0 || ioMode > 15 || bytesPerChannel < 1 || bytesPerChannel > 2)
        return -1;
    const bool wide = bytesPerChannel == 2;
    switch (ioMode) {
    case 1:
    case 14: return wide ? 11 : 10;
    case 2:
    case 11:
    case 15: return wide ? 9 : 4;
    case 3: return wide ? 3 : 2;
    case 4: return wide ? 7 : 6;
    case 9: return wide ? 8 : 5;
    default: return wide ? 1 : 0;
    }
}

int NodeProfileFactory::defaultIOModeIDForNodeType(int type)
{
    // An unknown type comes back as it is, not as -1: 40 gives 40.
    return isType(type) ? kTypes[type].defaultIOMode : type;
}

QString NodeProfileFactory::nameForIOModeID(int ioMode)
{
    if (ioMode < 0 || ioMode > 15)
        return QStringLiteral("Unknown Mode");
    return QString::fromLatin1(kIOModeNames[ioMode]);
}

QStringList NodeProfileFactory::nodeProfileNames()
{
    QStringList names;
    // A name's position in the list is its IO mode.
    for (int mode = 0; mode < 16; ++mode)
        names.append(nameForIOModeID(mode));
    return names;
}

void NodeProfileFactory::setProfileImagesParams(const QFont& font, double basePixelSize, double pixelSize,
                                                double penWidth)
{
    // Unchanged sizes skip the rebuild, which loads and scales 32 images.
    if (basePixelSize == s_basePixelSize && pixelSize == s_pixelSize && penWidth == s_penWidth)
        return;
    s_font = NumberPainter::labelFont(font, pixelSize);
    s_basePixelSize = basePixelSize;
    s_pixelSize = pixelSize;
    s_penWidth = penWidth;
    createProfileImages();
}

void NodeProfileFactory::createProfileImages()
{
    Instance();
    // A base size of 0 means no sizes were set yet, and would be the divisor below.
    if (s_imageNames.isEmpty() || s_basePixelSize == 0.0)
        return;
    ++s_imageBuilds;
    // Only the current size is looked up, and every change of size builds
    // it again: the images of other sizes would only hold memory, and those
    // drawn while a large project was shown would pin its freed heap.
    for (auto it = s_imageCache.begin(); it != s_imageCache.end();) {
        // Keys are whole pixels: 12.2 and 12.7 share key 12. A set kept here is still overwritten
        // by the inserts below, so it takes the new scale.
        if (it.key() == int(s_pixelSize)) {
            ++it;
            continue;
        }
        it = s_imageCache.erase(it);
    }
    // With a base of 16 and a size of 24 the factor is 1.5, and a 20 × 10 badge becomes 30 × 15;
    // fractions are cut off.
    const double factor = s_pixelSize / s_basePixelSize;
    QMap<ImageKey, QImage>& images = s_imageCache[int(s_pixelSize)];
    for (auto it = s_imageNames.constBegin(); it != s_imageNames.constEnd(); ++it) {
        QImage loaded(it.value());
        if (factor != 1.0) {
            QImage scaled(int(loaded.width() * factor), int(loaded.height() * factor),
                          QImage::Format_ARGB32_Premultiplied);
            // A new image has undefined pixels, which would show through the badge's transparent
            // parts. A badge that failed to load makes a 0 × 0, null image: nothing is painted and
            // the null image is cached.
            scaled.fill(Qt::transparent);
            if (!scaled.isNull()) {
                QPainter painter(&scaled);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(scaled.rect(), loaded);
            }
            // A painted image keeps its paint engine for as long as it lives:
            // the kept copy goes without one.
            loaded = scaled.copy();
        }
        images.insert(it.key(), loaded);
    }
}

// The pointer leads into s_imageCache, which keeps ownership. The next rebuild may replace or
// erase the image, so look it up again rather than hold it.
QImage* NodeProfileFactory::imageForProfile(ColorUtils::IOModeID ioMode, int bitsPerChannel)
{
    const auto size = s_imageCache.find(int(s_pixelSize));
    if (size == s_imageCache.end())
        return nullptr;
    const auto image = size->find({int(ioMode), bitsPerChannel});
    return image == size->end() ? nullptr : &image.value();
}
