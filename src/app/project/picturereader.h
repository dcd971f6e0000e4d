#pragma once

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

class QIODevice;

// Reads the pictures a designer brings in: map backgrounds, image fade
// pictures and the copies a project file carries. The toolkit's own
// allocation limit stops short of an ordinary camera's photo (about 34
// megapixels at four bytes a pixel), so pictures are taken up to a bound of
// their own, in pixels, which every reader here raises the toolkit's limit
// to; a picture beyond it is refused by its stated size before any pixel is
// decoded, and told apart from a file that is no picture at all. Every
// picture comes out turned as its file says (a photo's orientation), and
// its size is told turned.
class PictureReader
{
public:
    // 100 megapixels: a 48-megapixel phone photo and more.
    static constexpr qint64 MaxPixels = 100'000'000;

    explicit PictureReader(const QString& path);
    explicit PictureReader(QIODevice* device);

    // The picture, or a null image when the file is none, cannot be read
    // whole or is too large.
    QImage read();
    // After read: whether the picture was refused for its size alone.
    bool tooLarge() const { return m_tooLarge; }
    // After read: why no picture came, in the toolkit's words or as the
    // size sentence below.
    QString errorString() const;
    // The size of a picture too large, as one sentence: how large it is,
    // the bound, and a size of the same shape that fits.
    QString sizeAdvice() const;

    // The largest size of the shape of size that keeps within MaxPixels.
    static QSize fittingSize(const QSize& size);

private:
    void readLimit();
    bool refuseSize(const QSize& size);

    QImageReader m_reader;
    QSize m_size;
    bool m_tooLarge = false;
};
