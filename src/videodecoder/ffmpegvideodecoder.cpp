#include "videodecoder/ffmpegvideodecoder.h"

#include "video/videodecoderlibrary.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {

// The demuxers of movie containers; playlists, concatenation lists, image
// sequences and the like stay out, since they would reach for other files.
const char kContainers[] = "mov,mp4,m4a,3gp,3g2,mj2,avi,matroska,webm,mpeg,mpegts,flv,asf,ogg,nut";
constexpr int kIoBufferSize = 64 * 1024;
// A forward step shorter than this is decoded rather than sought, keyframe
// or not: a playing show asks for frame after frame.
constexpr double kSmallStepSeconds = 1.0;

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr AVPixelFormat kArgb32 = AV_PIX_FMT_BGRA;
#else
constexpr AVPixelFormat kArgb32 = AV_PIX_FMT_ARGB;
#endif

int readFile(void* opaque, uint8_t* buffer, int size)
{
    auto* file = static_cast<QFile*>(opaque);
    const qint64 n = file->read(reinterpret_cast<char*>(buffer), size);
    if (n == 0)
        return AVERROR_EOF;
    return n < 0 ? AVERROR(EIO) : int(n);
}

int64_t seekFile(void* opaque, int64_t offset, int whence)
{
    auto* file = static_cast<QFile*>(opaque);
    if (whence & AVSEEK_SIZE)
        return file->size();
    qint64 pos = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: pos = offset; break;
    case SEEK_CUR: pos = file->pos() + offset; break;
    case SEEK_END: pos = file->size() + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (pos < 0 || !file->seek(pos))
        return AVERROR(EINVAL);
    return pos;
}

// How a movie is shown: its stored frames turned and mirrored as the
// stream's display matrix says (a phone filming upright stores its frames on
// their side with such a matrix). A stored pixel at (x, y) is shown at
// (a x + c y, b x + d y), moved back into the picture; each of a, b, c and
// d is -1, 0 or 1.
struct Turn
{
    int a = 1;
    int b = 0;
    int c = 0;
    int d = 1;
    bool none() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    // A quarter turn: the shown picture's width is the stored height.
    bool swapsSides() const { return a == 0; }
};

// The turn of a stream's display matrix: quarter turns and mirrors; a
// matrix of any other angle leaves the frames as they are stored.
Turn turnOf(const AVStream* stream)
{
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return {};
    int32_t matrix[9];
    std::memcpy(matrix, data, sizeof matrix);
    const double a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
    const auto sign = [](double v) { return v > 0 ? 1 : -1; };
    const double straight = std::fabs(a) + std::fabs(d);
    const double across = std::fabs(b) + std::fabs(c);
    if (a != 0 && d != 0 && across * 100 < straight)
        return Turn{sign(a), 0, 0, sign(d)};
    if (b != 0 && c != 0 && straight * 100 < across)
        return Turn{0, sign(b), sign(c), 0};
    qDebug().noquote() << "FfmpegVideoDecoder: a display matrix of another angle is not applied:" << a << b << c
                       << d;
    return {};
}

// Cover art is a still picture kept beside the sound (a stream marked as
// an attached picture), not the movie's picture: streams of it are passed
// by. The library's own choice among the others stands.
int findVideoStream(AVFormatContext* format, const AVCodec** decoder)
{
    const auto isCoverArt = [&](int index) {
        return (format->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    };
    const int best = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, decoder, 0);
    if (best < 0 || !isCoverArt(best))
        return best;
    int found = AVERROR_STREAM_NOT_FOUND;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || isCoverArt(int(i)))
            continue;
        const int r = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, int(i), -1, decoder, 0);
        if (r >= 0)
            return r;
        found = r;
    }
    if (decoder)
        *decoder = nullptr;
    return found;
}

// The scaler's picture. Its SIMD conversion writes each row in whole
// vectors of 16 pixels: into rows of the bare width it writes past the
// last row, or, where a row's end cannot take a whole vector, leaves the
// last columns unwritten. So its rows are padded to whole 64-byte vectors,
// with a vector's worth more after the last one, and the shown picture is
// taken from it row by row.
class ScaledPicture
{
public:
    static constexpr int kVector = 64;

    bool ready(int width, int height)
    {
        if (m_bits && width == m_width && height == m_height)
            return true;
        m_bits.reset();
        m_width = m_height = m_stride = 0;
        const int stride = (width * 4 + kVector - 1) / kVector * kVector;
        auto* bits = static_cast<uint8_t*>(av_malloc(size_t(stride) * size_t(height) + kVector));
        if (!bits)
            return false;
        m_bits.reset(bits);
        m_width = width;
        m_height = height;
        m_stride = stride;
        return true;
    }
    void release()
    {
        m_bits.reset();
        m_width = m_height = m_stride = 0;
    }
    uint8_t* bits() const { return m_bits.get(); }
    int stride() const { return m_stride; }
    const QRgb* row(int y) const { return reinterpret_cast<const QRgb*>(m_bits.get() + ptrdiff_t(y) * m_stride); }

private:
    struct Free
    {
        void operator()(uint8_t* bits) const { av_free(bits); }
    };
    std::unique_ptr<uint8_t, Free> m_bits;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
};

// A demuxer that asks for another file or address gets none.
int refuseOpen(AVFormatContext*, AVIOContext**, const char* url, int, AVDictionary**)
{
    qDebug().noquote() << "FfmpegVideoDecoder: refused to open" << QString::fromUtf8(url ? url : "");
    return AVERROR(EPERM);
}

} // namespace

struct FfmpegVideoDecoder::Impl
{
    QFile file;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    AVRational timeBase{0, 1};
    int64_t startPts = 0;
    float duration = 0.0f;
    float posterTime = 0.0f;
    // The size frames are shown at, turned.
    int outWidth = 0;
    int outHeight = 0;
    Turn turn;
    // The frame as stored, scaled, before it is turned into the picture.
    ScaledPicture scaled;

    // The frame shown at the time last asked for, and the frame after it
    // when it has been decoded already.
    AVFrame* shown = nullptr;
    AVFrame* next = nullptr;
    bool hasShown = false;
    bool hasNext = false;
    int64_t shownPts = 0;
    int64_t nextPts = 0;
    int64_t lastPts = AV_NOPTS_VALUE;
    // The demuxer has no packets left and the decoder is being drained.
    bool draining = false;
    bool decoderDone = false;

    int seeks = 0;
    int decoded = 0;

    ~Impl() { close(); }

    void close()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&shown);
        av_frame_free(&next);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        file.close();
        turn = Turn();
        scaled.release();
        stream = -1;
        duration = 0.0f;
        posterTime = 0.0f;
        hasShown = hasNext = false;
        draining = decoderDone = false;
        lastPts = AV_NOPTS_VALUE;
        seeks = decoded = 0;
    }

    // The next frame out of the decoder into frame: 0, AVERROR_EOF at the
    // end, or another error.
    int decodeOne(AVFrame* frame)
    {
        for (;;) {
            int r = avcodec_receive_frame(codec, frame);
            if (r == 0) {
                ++decoded;
                return 0;
            }
            if (r == AVERROR_EOF) {
                decoderDone = true;
                return r;
            }
            if (r != AVERROR(EAGAIN))
                return r;
            if (draining)
                return AVERROR_EOF;
            r = av_read_frame(format, packet);
            if (r < 0) {
                // The end of the file, or a file that breaks off: what the
                // decoder still holds comes out.
                draining = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream) {
                r = avcodec_send_packet(codec, packet);
                // A damaged packet is passed by; the next keyframe recovers.
                if (r < 0 && r != AVERROR(EAGAIN))
                    qDebug().noquote() << "FfmpegVideoDecoder: packet refused:" << errorText(r);
            }
            av_packet_unref(packet);
        }
    }

    int64_t ptsOf(const AVFrame* frame)
    {
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = frame->pts;
        if (pts == AV_NOPTS_VALUE)
            pts = lastPts == AV_NOPTS_VALUE ? startPts : lastPts + std::max<int64_t>(1, frame->pkt_duration);
        lastPts = pts;
        return pts;
    }

    // Decodes until the frame after the shown one lies beyond target.
    void decodeForwardTo(int64_t target)
    {
        for (;;) {
            if (!hasNext) {
                if (decoderDone || decodeOne(next) != 0)
                    return;
                hasNext = true;
                nextPts = ptsOf(next);
            }
            if (hasShown && nextPts > target)
                return;
            std::swap(shown, next);
            shownPts = nextPts;
            hasShown = true;
            hasNext = false;
        }
    }

    bool seekTo(int64_t target)
    {
        ++seeks;
        int r = av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD);
        if (r < 0)
            r = avformat_seek_file(format, stream, INT64_MIN, target, target, 0);
        if (r < 0) {
            qDebug().noquote() << "FfmpegVideoDecoder: seek failed:" << errorText(r);
            return false;
        }
        avcodec_flush_buffers(codec);
        hasShown = hasNext = false;
        draining = decoderDone = false;
        lastPts = AV_NOPTS_VALUE;
        return true;
    }

    // Whether the frame at target is reached sooner by decoding on from the
    // shown frame than by seeking.
    bool decodeOnTo(int64_t target)
    {
        if (!hasShown || target < shownPts)
            return false;
        if (double(target - shownPts) * av_q2d(timeBase) < kSmallStepSeconds)
            return true;
        // Further on, decoding on still wins while no keyframe lies between.
        AVStream* st = format->streams[stream];
        if (avformat_index_get_entries_count(st) == 0)
            return false;
        const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(st, target, AVSEEK_FLAG_BACKWARD);
        return key && key->timestamp <= shownPts;
    }

    bool frameAt(int64_t target)
    {
        if (decodeOnTo(target)) {
            decodeForwardTo(target);
            return hasShown;
        }
        if (!seekTo(target))
            return false;
        decodeForwardTo(target);
        // An index that put the decoder past the time: from the start.
        if (hasShown && shownPts > target && target > startPts && seekTo(startPts))
            decodeForwardTo(target);
        return hasShown;
    }

    // Makes image a picture of width x height in 32-bit ARGB, keeping it
    // when it is one already.
    static bool ready(QImage& image, int width, int height)
    {
        if (image.width() == width && image.height() == height && image.format() == QImage::Format_ARGB32)
            return true;
        QImage fresh(width, height, QImage::Format_ARGB32);
        if (fresh.isNull())
            return false;
        image = std::move(fresh);
        return true;
    }

    bool convert(const AVFrame* frame, QImage& image)
    {
        if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxFrameSide
            || frame->height > kMaxFrameSide)
            return false;
        // Scaled as stored, then turned.
        const int width = turn.swapsSides() ? outHeight : outWidth;
        const int height = turn.swapsSides() ? outWidth : outHeight;
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), width,
                                      height, kArgb32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        if (!scaled.ready(width, height) || !ready(image, outWidth, outHeight))
            return false;
        uint8_t* planes[4] = {scaled.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {scaled.stride(), 0, 0, 0};
        if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
            return false;
        // Movies with an alpha channel are shown opaque all the same.
        if (turn.none()) {
            for (int y = 0; y < height; ++y) {
                const QRgb* row = scaled.row(y);
                auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < width; ++x)
                    to[x] = row[x] | 0xff000000u;
            }
            return true;
        }
        // Each stored row is laid along the shown picture: its first pixel
        // lands at (c y, d y) moved into the picture, each next one a, b on.
        auto* shown = reinterpret_cast<QRgb*>(image.bits());
        const ptrdiff_t line = image.bytesPerLine() / ptrdiff_t(sizeof(QRgb));
        const ptrdiff_t fromX = (turn.a < 0 ? width - 1 : 0) + (turn.c < 0 ? height - 1 : 0);
        const ptrdiff_t fromY = (turn.b < 0 ? width - 1 : 0) + (turn.d < 0 ? height - 1 : 0);
        const ptrdiff_t step = turn.a + turn.b * line;
        for (int y = 0; y < height; ++y) {
            const QRgb* row = scaled.row(y);
            ptrdiff_t at = (fromX + turn.c * y) + (fromY + turn.d * y) * line;
            for (int x = 0; x < width; ++x, at += step)
                shown[at] = row[x] | 0xff000000u;
        }
        return true;
    }
};

FfmpegVideoDecoder::FfmpegVideoDecoder(QObject* parent) : VideoDecoderBase(parent), d(std::make_unique<Impl>())
{
    // The libraries' own warnings about damaged files would flood the
    // output; their errors reach the user through the messages below.
    static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
    Q_UNUSED(quiet);
}

FfmpegVideoDecoder::~FfmpegVideoDecoder() = default;

// The libraries need no start-up of their own.
bool FfmpegVideoDecoder::init() { return true; }

QString FfmpegVideoDecoder::errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    if (av_strerror(code, text, sizeof text) < 0)
        return QString::number(code);
    return QString::fromUtf8(text);
}

bool FfmpegVideoDecoder::loadFile(const QString& path, QString& error)
{
    if (!error.isEmpty())
        error.clear();
    d->close();

    auto fail = [&](const QString& message, const char* step) {
        qDebug().noquote() << "FfmpegVideoDecoder::loadFile -" << step << "failed:" << message;
        error = message;
        d->close();
        return false;
    };

    // The messages say what failed as FFmpeg sees it: the file, the
    // container, the video stream or its codec.
    const auto noMemory = [&](const char* step) {
        return fail(tr("FFmpeg ran out of memory while opening the movie file %1.").arg(path), step);
    };
    const auto notAMovie = [&](int code, const char* step) {
        return fail(tr("FFmpeg cannot read %1 as a movie (%2).").arg(path, errorText(code)), step);
    };
    const auto unusable = [&](const QString& reason, const char* step) {
        return fail(tr("The video stream of %1 cannot be played (%2).").arg(path, reason), step);
    };

    // Local, ordinary files only: no devices or pipes, which could block.
    const QFileInfo info(path);
    if (!info.exists())
        return fail(tr("The movie file %1 was not found.").arg(path), "open");
    if (!info.isFile())
        return fail(tr("%1 is no movie file: it is a folder or a device.").arg(path), "open");
    d->file.setFileName(path);
    if (!d->file.open(QIODevice::ReadOnly))
        return fail(tr("The movie file %1 cannot be read (%2).").arg(path, d->file.errorString()), "open");

    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (buffer)
        d->io = avio_alloc_context(buffer, kIoBufferSize, 0, &d->file, readFile, nullptr, seekFile);
    if (!d->io) {
        av_free(buffer);
        return noMemory("avio_alloc_context");
    }
    d->format = avformat_alloc_context();
    if (!d->format)
        return noMemory("avformat_alloc_context");
    d->format->pb = d->io;
    d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    d->format->format_whitelist = av_strdup(kContainers);
    d->format->io_open = refuseOpen;
    const QByteArray name = path.toUtf8();
    int r = avformat_open_input(&d->format, name.constData(), nullptr, nullptr);
    if (r < 0) // the library has freed the format context
        return notAMovie(r, "avformat_open_input");

    const QString tooLarge = tr("frames larger than %1 pixels").arg(kMaxFrameSide);
    auto isTooLarge = [](const AVCodecParameters* p) {
        return p->width > kMaxFrameSide || p->height > kMaxFrameSide;
    };
    const int best = findVideoStream(d->format, nullptr);
    // Refused before any frame of it is decoded.
    if (best >= 0 && isTooLarge(d->format->streams[best]->codecpar))
        return unusable(tooLarge, "frame size");
    r = avformat_find_stream_info(d->format, nullptr);
    if (r < 0)
        return notAMovie(r, "avformat_find_stream_info");
    const AVCodec* decoder = nullptr;
    d->stream = findVideoStream(d->format, &decoder);
    if (d->stream == AVERROR_DECODER_NOT_FOUND && best >= 0) {
        // A video stream is there, but no decoder of this FFmpeg reads its codec.
        const AVCodecParameters* params = d->format->streams[best]->codecpar;
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {0};
        av_fourcc_make_string(tag, params->codec_tag);
        const QString codec = params->codec_id != AV_CODEC_ID_NONE
            ? QString::fromUtf8(avcodec_get_name(params->codec_id))
            : QStringLiteral("\"%1\"").arg(QString::fromLatin1(tag));
        return fail(tr("The movie file %1 uses the video codec %2, which FFmpeg cannot decode.").arg(path, codec),
                    "av_find_best_stream");
    }
    if (d->stream < 0)
        return fail(tr("The movie file %1 has no video stream.").arg(path), "av_find_best_stream");
    AVStream* st = d->format->streams[d->stream];
    d->timeBase = st->time_base;
    if (d->timeBase.num <= 0 || d->timeBase.den <= 0)
        return unusable(tr("no time base"), "time base");

    double seconds = 0.0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        seconds = double(st->duration) * av_q2d(d->timeBase);
    else if (d->format->duration != AV_NOPTS_VALUE && d->format->duration > 0)
        seconds = double(d->format->duration) / AV_TIME_BASE;
    if (!(seconds > 0.0) || !std::isfinite(seconds) || seconds > 1.0e7)
        return unusable(tr("no usable length"), "duration");
    d->startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;

    const AVCodecParameters* params = st->codecpar;
    if (params->width <= 0 || params->height <= 0)
        return unusable(tr("no frame size"), "frame size");
    if (isTooLarge(params))
        return unusable(tooLarge, "frame size");

    if (!decoder)
        return fail(tr("The movie file %1 uses the video codec %2, which FFmpeg cannot decode.")
                        .arg(path, QString::fromUtf8(avcodec_get_name(params->codec_id))),
                    "avcodec_find_decoder");
    d->codec = avcodec_alloc_context3(decoder);
    if (!d->codec)
        return noMemory("avcodec_alloc_context3");
    r = avcodec_parameters_to_context(d->codec, params);
    if (r < 0)
        return unusable(errorText(r), "avcodec_parameters_to_context");
    // One thread: frames come out as soon as their packet goes in, and
    // each effect's decoder stays on the core that renders.
    d->codec->thread_count = 1;
    d->codec->pkt_timebase = d->timeBase;
    r = avcodec_open2(d->codec, decoder, nullptr);
    if (r < 0)
        return fail(tr("FFmpeg cannot open its %1 decoder for the movie file %2 (%3).")
                        .arg(QString::fromUtf8(decoder->name), path, errorText(r)),
                    "avcodec_open2");
    d->packet = av_packet_alloc();
    d->shown = av_frame_alloc();
    d->next = av_frame_alloc();
    if (!d->packet || !d->shown || !d->next)
        return noMemory("av_frame_alloc");

    d->duration = float(seconds);
    d->posterTime = 0.0f;
    // Its size as shown, turned as the stream says.
    d->turn = turnOf(st);
    d->outWidth = d->turn.swapsSides() ? params->height : params->width;
    d->outHeight = d->turn.swapsSides() ? params->width : params->height;
    qDebug().noquote() << QStringLiteral("FfmpegVideoDecoder: %1: %2 s, %3 x %4%5, %6")
                              .arg(path)
                              .arg(double(d->duration))
                              .arg(d->outWidth)
                              .arg(d->outHeight)
                              .arg(d->turn.none() ? QString() : QStringLiteral(" turned"))
                              .arg(QString::fromUtf8(decoder->name));
    return true;
}

bool FfmpegVideoDecoder::closeFile()
{
    d->close();
    return true;
}

bool FfmpegVideoDecoder::getFrameDimensions(int& width, int& height) const
{
    width = d->outWidth;
    height = d->outHeight;
    return true;
}

bool FfmpegVideoDecoder::setFrameDimensions(int width, int height)
{
    if (!d->format)
        return false;
    if (width == d->outWidth && height == d->outHeight)
        return false;
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide)
        return false;
    d->outWidth = width;
    d->outHeight = height;
    return true;
}

void FfmpegVideoDecoder::getFrame(float seconds, QImage& image)
{
    if (!(seconds < d->duration)) {
        image.fill(QColor(0, 0, 0, 255));
        return;
    }
    if (!d->format)
        return;
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    // A hair over the time, so that a time given in single precision just
    // short of a frame's start still finds that frame.
    const double ticks = (double(seconds) + 1.0e-6) / av_q2d(d->timeBase);
    const int64_t target = d->startPts + int64_t(std::floor(ticks));
    if (d->frameAt(target))
        d->convert(d->shown, image);
}

void FfmpegVideoDecoder::getPosterFrame(QImage& image)
{
    float t = d->posterTime > 0.0f ? d->posterTime : 10.0f;
    if (!(t < d->duration))
        t = d->duration / 2.0f;
    getFrame(t, image);
}

double FfmpegVideoDecoder::getVideoDuration() const { return double(d->duration); }

int FfmpegVideoDecoder::seekCount() const { return d->seeks; }
int FfmpegVideoDecoder::decodedFrameCount() const { return d->decoded; }

// What the video layer looks up when it loads this library.
extern "C" Q_DECL_EXPORT VideoDecoderBase* lumaplotMakeVideoDecoder(QObject* parent)
{
    return new FfmpegVideoDecoder(parent);
}
