#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdlib>

// Photos as phones and cameras store them: the pixels as the sensor took
// them, and an EXIF Orientation (1 to 8) telling every viewer how to turn or
// mirror them to show them upright. The upright pictures have a colour of
// their own in each quarter, so a picture shown turned or mirrored the
// wrong way is told apart from one shown upright.
namespace OrientedPhotos {

// The quarters' colours: top left, top right, bottom left, bottom right.
inline QRgb quarterColour(int quarter)
{
    static const QRgb colours[4] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(30, 40, 220), qRgb(240, 240, 240)};
    return colours[quarter & 3];
}

// The quarter of a point of a picture of that size.
inline int quarterAt(const QPointF& p, const QSizeF& size)
{
    return (p.x() < size.width() / 2 ? 0 : 1) + (p.y() < size.height() / 2 ? 0 : 2);
}

// The upright picture. Its quarters are whole blocks of the JPEG coder
// (16 pixels) whichever way it is stored, so their colours come back near.
inline QImage upright(const QSize& size = QSize(32, 64))
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, quarterColour(quarterAt(QPointF(x, y), size)));
    return image;
}

// Where a viewer shows the stored pixel (x, y) of a w x h picture with that
// orientation, as EXIF defines it: 2 mirrored, 3 half a turn, 4 flipped,
// 5 mirrored along the main diagonal, 6 a quarter turn clockwise, 7 mirrored
// along the other diagonal, 8 a quarter turn anticlockwise.
inline QPoint shownAt(int orientation, int x, int y, int w, int h)
{
    switch (orientation) {
    case 2: return QPoint(w - 1 - x, y);
    case 3: return QPoint(w - 1 - x, h - 1 - y);
    case 4: return QPoint(x, h - 1 - y);
    case 5: return QPoint(y, x);
    case 6: return QPoint(h - 1 - y, x);
    case 7: return QPoint(h - 1 - y, w - 1 - x);
    case 8: return QPoint(y, w - 1 - x);
    default: return QPoint(x, y);
    }
}

// The pixels a camera stores so that, shown as orientation says, the
// picture is upright.
inline QImage storedFor(const QImage& upright, int orientation)
{
    const bool across = orientation >= 5 && orientation <= 8;
    const QSize size = across ? upright.size().transposed() : upright.size();
    QImage stored(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            stored.setPixel(x, y, upright.pixel(shownAt(orientation, x, y, size.width(), size.height())));
    return stored;
}

// An APP1 segment holding EXIF data with one entry: the Orientation.
inline QByteArray exifSegment(int orientation)
{
    QByteArray body("Exif\0\0", 6);
    body += QByteArray("II*\0\x08\0\0\0", 8); // little-endian TIFF header, the first directory at 8
    const auto add16 = [&body](int v) {
        body.append(char(v & 0xff));
        body.append(char((v >> 8) & 0xff));
    };
    const auto add32 = [&](int v) {
        add16(v & 0xffff);
        add16((v >> 16) & 0xffff);
    };
    add16(1); // one entry
    add16(0x0112); // Orientation
    add16(3); // a 16-bit number
    add32(1); // one of them
    add16(orientation);
    add16(0);
    add32(0); // no further directory
    const int length = int(body.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char(length >> 8));
    segment.append(char(length & 0xff));
    return segment + body;
}

// The JPEG file of a photo whose upright picture is upright, stored with
// that orientation; empty when it could not be written.
inline QByteArray photo(const QImage& upright, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(100);
    if (!writer.write(storedFor(upright, orientation)) || !jpeg.startsWith("\xff\xd8"))
        return QByteArray();
    // Right after the start of the image, as cameras write it.
    jpeg.insert(2, exifSegment(orientation));
    return jpeg;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool writePhoto(const QString& path, int orientation, const QImage& picture = upright())
{
    return writeFile(path, photo(picture, orientation));
}

// A JPEG whose frame header states another stored size: what a reader
// refuses by size before it decodes a pixel.
inline QByteArray withStatedSize(QByteArray jpeg, const QSize& stored)
{
    for (int i = 2; i + 9 < jpeg.size(); ++i) {
        const uchar marker = uchar(jpeg.at(i + 1));
        if (uchar(jpeg.at(i)) == 0xff && (marker == 0xc0 || marker == 0xc2)) {
            jpeg[i + 5] = char(stored.height() >> 8);
            jpeg[i + 6] = char(stored.height() & 0xff);
            jpeg[i + 7] = char(stored.width() >> 8);
            jpeg[i + 8] = char(stored.width() & 0xff);
            return jpeg;
        }
    }
    return QByteArray();
}

inline bool near(QRgb a, QRgb b, int tolerance = 16)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Whether picture is the upright one at that size: each quarter, sampled
// at its middle, in its colour. Otherwise false, with what was found in why.
inline bool showsUpright(const QImage& picture, const QSize& size, QString* why)
{
    if (picture.size() != size) {
        *why = QStringLiteral("%1 x %2, not %3 x %4")
                   .arg(picture.width())
                   .arg(picture.height())
                   .arg(size.width())
                   .arg(size.height());
        return false;
    }
    for (int quarter = 0; quarter < 4; ++quarter) {
        const QPoint middle((quarter & 1 ? 3 : 1) * size.width() / 4, (quarter & 2 ? 3 : 1) * size.height() / 4);
        const QRgb found = picture.pixel(middle);
        if (!near(found, quarterColour(quarter))) {
            *why = QStringLiteral("quarter %1 at (%2, %3) is %4, not %5")
                       .arg(quarter)
                       .arg(middle.x())
                       .arg(middle.y())
                       .arg(QColor(found).name(), QColor(quarterColour(quarter)).name());
            return false;
        }
    }
    return true;
}

} // namespace OrientedPhotos
