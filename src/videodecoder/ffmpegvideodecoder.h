#pragma once

#include "video/videodecoderbase.h"

#include <memory>

// Movies decoded with FFmpeg's libraries (libavformat, libavcodec, libswscale).
// Only local files are read, through Qt's own file access (so any Unicode path
// opens), and only container formats are accepted: a playlist or any other
// file that names further files or addresses is refused, as is a movie whose
// frames are wider or taller than kMaxFrameSide. The frame shown at a time is
// found by seeking to the keyframe before it and decoding forward; a step
// forward of under a second, or with no keyframe between, is decoded on
// without seeking. Frames come out turned as the stream's display matrix
// says (a phone's upright movie), and the frame size is the turned one.
class FfmpegVideoDecoder : public VideoDecoderBase
{
    Q_OBJECT
public:
    static constexpr int kMaxFrameSide = 8192;

    explicit FfmpegVideoDecoder(QObject* parent);
    ~FfmpegVideoDecoder() override;

    bool init() override;
    bool loadFile(const QString& path, QString& error) override;
    bool closeFile() override;
    bool getFrameDimensions(int& width, int& height) const override;
    bool setFrameDimensions(int width, int height) override;
    void getFrame(float seconds, QImage& image) override;
    void getPosterFrame(QImage& image) override;
    double getVideoDuration() const override;

    // What decoding has cost since the file was opened: seeks made and frames decoded.
    int seekCount() const;
    int decodedFrameCount() const;

    // The text of a library error code.
    static QString errorText(int code);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
