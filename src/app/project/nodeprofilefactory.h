#pragma once

#include "zqcolor/colorutils.h"

#include <QFont>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class NodeProfile;
class QImage;
class QObject;

// The catalogue of the twelve node profile types: makes profiles by number,
// names them, tells their sizes, maps IO modes to types and back, and keeps
// the small profile badges fixtures can show under themselves on the map.
class NodeProfileFactory
{
public:
    // Types are 0 .. TypeCount - 1.
    static constexpr int TypeCount = 12;

    static NodeProfileFactory* Instance();
    ~NodeProfileFactory();

    // A type outside 0..11 gets the 8-bit RGB layout but keeps its number.
    static NodeProfile* createProfile(QObject* parent, int type);
    static QString nameForType(int type);
    static int typeForName(const QString& name);
    static int channelsForProfile(int type);
    static int bytesPerChannelForProfile(int type);
    static int profileForIOModeIDAndByteCount(int ioMode, int bytesPerChannel);
    static int defaultIOModeIDForNodeType(int type);
    static QString nameForIOModeID(int ioMode);
    static QStringList nodeProfileNames();

    static void setProfileImagesParams(const QFont& font, double basePixelSize, double pixelSize,
                                       double penWidth);
    static void createProfileImages();
    // The badge at the current pixel size, or null; never builds anything.
    static QImage* imageForProfile(ColorUtils::IOModeID ioMode, int bitsPerChannel);
    // How many badge sets have been built so far.
    static int profileImageBuilds() { return s_imageBuilds; }

private:
    NodeProfileFactory();

    using ImageKey = QPair<int, int>; // IO mode, bits per channel

    static QString s_names[13];
    static QMap<ImageKey, QString> s_imageNames;
    static double s_basePixelSize;
    static double s_pixelSize;
    static double s_penWidth;
    static QFont s_font;
    // Held by value: the images go with the program, the factory never does.
    static QMap<int, QMap<ImageKey, QImage>> s_imageCache;
    static int s_imageBuilds;
};
