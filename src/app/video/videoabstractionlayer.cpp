/*
 * Passes movie requests on to a decoder that is made and started once, in the constructor.
 * loadFile makes a decoder current and notes its frame size; the other requests go to the current
 * decoder, or do without one. closeFile leaves the decoder in the list, so a later loadFile can
 * use it again.
 */
#include "video/videoabstractionlayer.h"

#include "video/ffmpegvideodecoder.h"
#include "video/videodecoderbase.h"

#include <QDebug>
#include <QFile>

namespace {
VideoAbstractionLayer::DecoderMaker& decoderMaker()
{
    static VideoAbstractionLayer::DecoderMaker maker;
    return maker;
}
} // namespace

void VideoAbstractionLayer::setDecoderMaker(DecoderMaker maker) { decoderMaker() = std::move(maker); }

VideoAbstractionLayer::VideoAbstractionLayer(QObject* parent) : QObject(parent)
{
    const DecoderMaker& maker = decoderMaker();
    // A maker may answer null, which leaves the layer without decoders; loadFile then reports that
    // FFmpeg could not be started.
    VideoDecoderBase* decoder = maker ? maker(this) : new FfmpegVideoDecoder(this);
    if (!decoder)
        return;
    if (decoder->init())
        m_decoders.append(decoder);
    else
        delete decoder;
}

VideoAbstractionLayer::~VideoAbstractionLayer()
{
    // A deleted child leaves its parent's list, so the QObject destructor does not delete these
    // decoders a second time.
    qDeleteAll(m_decoders);
}

QList<VideoDecoderBase*> VideoAbstractionLayer::decoders() const { return m_decoders; }

bool VideoAbstractionLayer::loadFile(const QString& path, QString& error)
{
    // A missing file leaves the current decoder in place, unlike a load that fails further down.
    if (!QFile::exists(path))
        return false;
    QString decoderError;
    // The decoder already in use is tried first. If it fails, its message is dropped and the first
    // decoder in the list is asked below.
    if (m_current && m_current->loadFile(path, decoderError)) {
        m_current->getFrameDimensions(m_width, m_height);
        return true;
    }
    // Cleared before the next attempt, so a failure below leaves no decoder current.
    m_current = nullptr;
    if (m_decoders.isEmpty()) {
        error = tr("Movies cannot be opened: the FFmpeg decoder could not be started.");
        return false;
    }
    // Only the first decoder decides, and its message says what failed.
    VideoDecoderBase* first = m_decoders.first();
    decoderError.clear();
    if (!first->loadFile(path, decoderError)) {
        qDebug().noquote() << "VideoAbstractionLayer::loadFile -" << decoderError;
        error = decoderError.isEmpty() ? tr("FFmpeg cannot open the movie file %1.").arg(path) : decoderError;
        return false;
    }
    m_current = first;
    m_current->getFrameDimensions(m_width, m_height);
    return true;
}

bool VideoAbstractionLayer::closeFile()
{
    if (m_current)
        m_current->closeFile();
    m_current = nullptr;
    return true;
}

bool VideoAbstractionLayer::getFrameDimensions(int& width, int& height) const
{
    if (m_current)
        return m_current->getFrameDimensions(width, height);
    width = m_width;
    height = m_height;
    return true;
}

bool VideoAbstractionLayer::setFrameDimensions(int width, int height)
{
    return m_current ? m_current->setFrameDimensions(width, height) : false;
}

void VideoAbstractionLayer::getFrame(float seconds, QImage& image)
{
    if (m_current)
        m_current->getFrame(seconds, image);
}

void VideoAbstractionLayer::getPosterFrame(QImage& image)
{
    if (m_current)
        m_current->getPosterFrame(image);
}

double VideoAbstractionLayer::getVideoDuration() const { return m_current ? m_current->getVideoDuration() : 0.0; }
