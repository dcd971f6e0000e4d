#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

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
    // "libx264" makes an ordinary .mp4 whose colours come back near.
    QString codec = QStringLiteral("qtrle");
    // A moving test pattern in place of the coloured seconds, for benchmarks.
    bool pattern = false;
    // Each quarter of every frame in a colour of its own in place of the
    // coloured seconds, so that a frame shown turned tells which way:
    // quarterColour() of 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    bool quarters = false;
    // Keyframe distance in frames; 0 leaves the encoder's own.
    int keyframeInterval = 0;
    // A tone of that many seconds and no picture at all, for the refusals.
    bool audioOnly = false;
    // Further encoder or muxer options, such as {"-movflags", "+faststart"}.
    QStringList extra;
};

// The colour of a quarter of a quarters movie's frames.
QRgb quarterColour(int quarter);

// Writes the movie to path; false with the program's output in log when
// ffmpeg fails.
bool make(const QString& path, const Spec& spec, QString* log = nullptr);

// Writes into the video track header of a QuickTime or MP4 movie the
// matrix a phone writes to have its frames shown turned: a stored pixel at
// (x, y) is shown at (a x + c y, b x + d y), each of a, b, c, d being -1, 0
// or 1. A phone filming upright writes a = 0, b = 1, c = -1, d = 0 (a
// quarter turn clockwise). False when the movie has no such header.
bool turn(const QString& path, int a, int b, int c, int d);

} // namespace TestMovies
