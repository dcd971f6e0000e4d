#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QImage;
class VideoDecoderBase;

// The video effect's way to its movie: an ordered list of decoders, of
// which the one that opened the current file answers every request.
class VideoAbstractionLayer : public QObject
{
    Q_OBJECT
public:
    // Makes the layer's decoder (parented to the layer); tests put a
    // synthetic one in place of the FFmpeg decoder.
    using DecoderMaker = std::function<VideoDecoderBase*(QObject* parent)>;

    explicit VideoAbstractionLayer(QObject* parent);
    ~VideoAbstractionLayer() override;

    // False with error unchanged when no file exists at path; false with the
    // decoder's message, which says what failed, when it cannot open it.
    bool loadFile(const QString& path, QString& error);
    // Closes the current file; true.
    bool closeFile();
    // The current decoder's frame size, else the last opened file's (320 x
    // 240 before any); true.
    bool getFrameDimensions(int& width, int& height) const;
    // False without a current file.
    bool setFrameDimensions(int width, int height);
    // Without a current file the picture stays as it is.
    void getFrame(float seconds, QImage& image);
    void getPosterFrame(QImage& image);
    // 0 without a current file.
    double getVideoDuration() const;

    QList<VideoDecoderBase*> decoders() const;

    // Tests: the maker of the decoder of layers made from now on (none: FFmpeg).
    static void setDecoderMaker(DecoderMaker maker);

private:
    QList<VideoDecoderBase*> m_decoders;
    VideoDecoderBase* m_current = nullptr;
    int m_width = 320;
    int m_height = 240;
};
