#include "picturereader.h"

#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace {
// The toolkit's limit in megabytes that lets a picture of MaxPixels through
// at the widest pixels its readers make (16 bits a channel, eight bytes).
constexpr int kAllocationLimitMb = int((PictureReader::MaxPixels * 8 + (1 << 20) - 1) >> 20) + 1;

qint64 pixelsOf(const QSize& size)
{
    return qint64(size.width()) * qint64(size.height());
}

// Millions of pixels with one decimal, without a trailing ".0".
QString megapixels(qint64 pixels)
{
    QString text = QString::number(double(pixels) / 1e6, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}
} // namespace

PictureReader::PictureReader(const QString& path) : m_reader(path) {}

PictureReader::PictureReader(QIODevice* device) : m_reader(device) {}

void PictureReader::readLimit()
{
    // The limit is the toolkit's, for every reader of the program: raised
    // here, where pictures are read, and never lowered (0 is no limit).
    const int current = QImageReader::allocationLimit();
    if (current != 0 && current < kAllocationLimitMb)
        QImageReader::setAllocationLimit(kAllocationLimitMb);
}

bool PictureReader::refuseSize(const QSize& size)
{
    m_tooLarge = pixelsOf(size) > MaxPixels;
    if (m_tooLarge)
        m_size = size;
    return m_tooLarge;
}

QImage PictureReader::read()
{
    m_tooLarge = false;
    readLimit();
    // A picture is taken as every viewer shows it: turned or mirrored as the
    // file says. A phone photo taken upright is stored on its side with a
    // note to turn it.
    m_reader.setAutoTransform(true);
    // The size the file states, when its format states one before the
    // pixels; the reader states it as stored, so it is turned here too.
    QSize stated = m_reader.size();
    if (stated.isValid() && m_reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        stated.transpose();
    if (stated.isValid() && refuseSize(stated))
        return QImage();
    QImage picture = m_reader.read();
    if (!picture.isNull() && refuseSize(picture.size()))
        return QImage();
    return picture;
}

QString PictureReader::errorString() const
{
    return m_tooLarge ? sizeAdvice() : m_reader.errorString();
}

QString PictureReader::sizeAdvice() const
{
    const QSize fits = fittingSize(m_size);
    return QCoreApplication::translate("PictureReader",
                                       "It is %1 × %2 pixels (%3 megapixels); the program takes pictures of up to "
                                       "%4 megapixels, such as %5 × %6 pixels for this one.")
        .arg(m_size.width())
        .arg(m_size.height())
        .arg(megapixels(pixelsOf(m_size)), megapixels(MaxPixels))
        .arg(fits.width())
        .arg(fits.height());
}

QSize PictureReader::fittingSize(const QSize& size)
{
    if (size.isEmpty() || pixelsOf(size) <= MaxPixels)
        return size;
    const double factor = std::sqrt(double(MaxPixels) / double(pixelsOf(size)));
    QSize fits(std::max(1, int(std::floor(size.width() * factor))),
               std::max(1, int(std::floor(size.height() * factor))));
    // Rounding never leaves it above the bound.
    while (pixelsOf(fits) > MaxPixels) {
        if (fits.width() >= fits.height())
            fits.rwidth() -= 1;
        else
            fits.rheight() -= 1;
    }
    return fits;
}
