#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>

// Short movies made with the ffmpeg program for the video tests: every whole
// second of a movie is one colour, secondColour(s), so a frame tells which
// second it came from.
namespace TestMovies {

// Second 0 red, second 1 green, later seconds colours of their own.
QRgb secondColour(int second);

struct Spec
{
    int seconds = 2;
    int width = 32;
    int height = 24;
    int fps = 10;
    // "qtrle" keeps the colours exactly (QuickTime Animation in a .mov);
    // "libx264" makes an ordinary .mp4 whose colours come back near (with
    // extra {"-qp", "0"} exactly in its pixel format; even sizes only but in
    // 4:4:4); "ffv1" keeps any size exactly (in a .mov).
    QString codec = QStringLiteral("qtrle");
    // The stored pixel format of codecs other than qtrle; yuv420p, as phones
    // store, when empty.
    QString pixelFormat;
    // A moving test pattern in place of the coloured seconds, for benchmarks.
    bool pattern = false;
    // Each quarter of every frame in a colour of its own in place of the
    // coloured seconds, so that a frame shown turned tells which way:
    // quarterColour() of 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    bool quarters = false;
    // With quarters, each quarter in a grey of its own, quarterGrey(): with
    // no colour to store at a quarter of the size, every pixel of every
    // frame comes back near its grey, at any width.
    bool grey = false;
    // Keyframe distance in frames; 0 leaves the encoder's own.
    int keyframeInterval = 0;
    // A tone of that many seconds and no picture at all, for the refusals.
    bool audioOnly = false;
    // With audioOnly, a 64 x 64 cover picture beside the tone, as music
    // files carry one (an .mp4 of AAC sound).
    bool coverArt = false;
    // Further encoder or muxer options, such as {"-movflags", "+faststart"}.
    QStringList extra;
};

// The colour of a quarter of a quarters movie's frames.
QRgb quarterColour(int quarter);
// The grey of a quarter of a grey quarters movie's frames.
QRgb quarterGrey(int quarter);

// A one-second grey quarters movie of the stored size at two frames a
// second, the codec and pixel format still to choose.
Spec greyQuarters(const QSize& stored);

// The frame a grey quarters movie of the stored size shows when its track
// says to turn it by a, b, c, d (see turn()).
QImage shownGreyQuarters(const QSize& stored, int a = 1, int b = 0, int c = 0, int d = 1);

// Where got is not opaque or differs from want by more than tolerance in a
// channel: the first such pixel, described; empty when nowhere.
QString firstDifference(const QImage& got, const QImage& want, int tolerance);

// Writes the movie to path; false with the program's output in log when
// ffmpeg fails.
bool make(const QString& path, const Spec& spec, QString* log = nullptr);
// Writes movies with a picture, each to its path, in one run of ffmpeg (a
// run costs far more than a small movie does).
bool make(const QList<std::pair<QString, Spec>>& movies, QString* log = nullptr);

// Writes into the video track header of a QuickTime or MP4 movie the
// matrix a phone writes to have its frames shown turned: a stored pixel at
// (x, y) is shown at (a x + c y, b x + d y), each of a, b, c, d being -1, 0
// or 1. A phone filming upright writes a = 0, b = 1, c = -1, d = 0 (a
// quarter turn clockwise). False when the movie has no such header.
bool turn(const QString& path, int a, int b, int c, int d);

} // namespace TestMovies
