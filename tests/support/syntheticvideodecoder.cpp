/*
 * Stands in for a real video decoder by recording what it is asked and painting frames from plain
 * fields. SyntheticDecoders installs a maker that copies its model's settings into each new
 * decoder and keeps a guarded pointer to it.
 */
#include "syntheticvideodecoder.h"

#include "testmovies.h"

#include <QImage>

#include <cmath>

bool SyntheticVideoDecoder::loadFile(const QString& path, QString& error)
{
    loads << path;
    isOpen = opens;
    if (!opens)
        error = failure;
    return opens;
}

bool SyntheticVideoDecoder::closeFile()
{
    ++closes;
    isOpen = false;
    return true;
}

bool SyntheticVideoDecoder::getFrameDimensions(int& w, int& h) const
{
    w = width;
    h = height;
    return true;
}

bool SyntheticVideoDecoder::setFrameDimensions(int w, int h)
{
    if (!isOpen || (w == width && h == height))
        return false;
    width = w;
    height = h;
    return true;
}

void SyntheticVideoDecoder::getFrame(float seconds, QImage& image)
{
    frameTimes << seconds;
    // A closed decoder reports length 0, so second 0 is black too. The negated test also sends NaN
    // here, and the image keeps its size and format.
    if (!(double(seconds) < getVideoDuration())) {
        image.fill(QColor(0, 0, 0, 255));
        return;
    }
    if (image.size() != QSize(width, height) || image.format() != QImage::Format_ARGB32)
        image = QImage(width, height, QImage::Format_ARGB32);
    // Negative times count as second 0; 2.7 gives the colour of second 2.
    image.fill(TestMovies::secondColour(int(std::floor(std::max(0.0f, seconds)))));
}

void SyntheticVideoDecoder::getPosterFrame(QImage& image)
{
    ++posterFrames;
    // Also lands in frameTimes: a duration of 10 records 5.
    getFrame(float(duration / 2), image);
}

SyntheticDecoders::SyntheticDecoders()
{
    VideoAbstractionLayer::setDecoderMaker([this](QObject* parent) {
        auto* decoder = new SyntheticVideoDecoder(parent);
        decoder->initSucceeds = model.initSucceeds;
        decoder->opens = model.opens;
        decoder->failure = model.failure;
        decoder->duration = model.duration;
        decoder->width = model.width;
        decoder->height = model.height;
        made << decoder;
        return decoder;
    });
}

// The maker captures this, so it must not outlive the object.
SyntheticDecoders::~SyntheticDecoders() { VideoAbstractionLayer::setDecoderMaker(nullptr); }
