#pragma once

#include <QObject>
#include <QString>

class QImage;

// What the video effect needs of a movie decoder: open a local movie file,
// report its length and frame size, and fill pictures with the frame shown
// at a time. Every call is synchronous.
class VideoDecoderBase : public QObject
{
    Q_OBJECT
public:
    explicit VideoDecoderBase(QObject* parent = nullptr) : QObject(parent) {}
    ~VideoDecoderBase() override = default;

    // Readies the decoder's library; a decoder that answers false is not used.
    virtual bool init() { return true; }

    // Opens the file, replacing any open one; on failure false with a message in error.
    virtual bool loadFile(const QString& path, QString& error) = 0;
    // Releases the open file; true.
    virtual bool closeFile() = 0;
    // The frame size in pixels of the open file, as it is shown; true.
    virtual bool getFrameDimensions(int& width, int& height) const = 0;
    // Makes frames come out at another size; true when the size changed.
    virtual bool setFrameDimensions(int width, int height) = 0;
    // Fills image with the frame shown at seconds; at or after the end, with
    // opaque black at the size image already has.
    virtual void getFrame(float seconds, QImage& image) = 0;
    // Fills image with a frame that stands for the movie.
    virtual void getPosterFrame(QImage& image) = 0;
    // The length of the open file in seconds, 0 when none is open.
    virtual double getVideoDuration() const = 0;
};
