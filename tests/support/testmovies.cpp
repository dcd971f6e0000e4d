#include "testmovies.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

namespace TestMovies {

QRgb secondColour(int s)
{
    if (s == 0)
        return qRgb(255, 0, 0);
    if (s == 1)
        return qRgb(0, 255, 0);
    auto wrap = [](int v) { return ((v % 256) + 256) % 256; };
    return qRgb(wrap(s * 50 + 10), wrap(s * 90 + 30), wrap(250 - s * 20));
}

QRgb quarterColour(int quarter)
{
    static const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    return colours[quarter & 3];
}

QRgb quarterGrey(int quarter)
{
    const int level = 40 + 60 * (quarter & 3);
    return qRgb(level, level, level);
}

Spec greyQuarters(const QSize& stored)
{
    Spec spec;
    spec.seconds = 1;
    spec.fps = 2;
    spec.width = stored.width();
    spec.height = stored.height();
    spec.quarters = spec.grey = true;
    return spec;
}

QImage shownGreyQuarters(const QSize& stored, int a, int b, int c, int d)
{
    const int w = stored.width(), h = stored.height();
    // Moved into the picture: the smallest of the corners' places is 0.
    const int left = std::min({0, a * (w - 1), c * (h - 1), a * (w - 1) + c * (h - 1)});
    const int top = std::min({0, b * (w - 1), d * (h - 1), b * (w - 1) + d * (h - 1)});
    QImage shown(a == 0 ? stored.transposed() : stored, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // As the movie's pixels are painted: gte(X,W/2) and gte(Y,H/2).
            const int quarter = (2 * x >= w ? 1 : 0) + (2 * y >= h ? 2 : 0);
            shown.setPixel(a * x + c * y - left, b * x + d * y - top, quarterGrey(quarter));
        }
    }
    return shown;
}

QString firstDifference(const QImage& got, const QImage& want, int tolerance)
{
    if (got.size() != want.size())
        return QStringLiteral("%1 x %2, not %3 x %4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            const QRgb g = got.pixel(x, y), w = want.pixel(x, y);
            if (qAlpha(g) != 255 || qAbs(qRed(g) - qRed(w)) > tolerance || qAbs(qGreen(g) - qGreen(w)) > tolerance
                || qAbs(qBlue(g) - qBlue(w)) > tolerance)
                return QStringLiteral("(%1, %2) of %3 x %4: %5, not %6")
                    .arg(x)
                    .arg(y)
                    .arg(want.width())
                    .arg(want.height())
                    .arg(g, 8, 16)
                    .arg(w, 8, 16);
        }
    }
    return QString();
}

namespace {

// The lavfi source of a movie's picture.
QString pictureSource(const Spec& spec)
{
    const QString size = QStringLiteral("%1x%2").arg(spec.width).arg(spec.height);
    // Frames whose channels are the expressions of each pixel.
    const auto painted = [&](const QString& r, const QString& g, const QString& b) {
        return QStringLiteral("color=black:s=%1:r=%2:d=%3,format=gbrp,geq=r='%4':g='%5':b='%6'")
            .arg(size)
            .arg(spec.fps)
            .arg(spec.seconds)
            .arg(r, g, b);
    };
    if (spec.pattern)
        return QStringLiteral("testsrc2=s=%1:r=%2:d=%3").arg(size).arg(spec.fps).arg(spec.seconds);
    if (spec.quarters && spec.grey) {
        // The same greys as quarterGrey(), painted grey: the colour planes
        // stay exactly neutral in any pixel format, also at odd widths.
        return QStringLiteral("color=black:s=%1:r=%2:d=%3,format=gray,geq=lum='40+60*(gte(X,W/2)+2*gte(Y,H/2))'")
            .arg(size)
            .arg(spec.fps)
            .arg(spec.seconds);
    }
    if (spec.quarters) {
        // The same colours as quarterColour(): Q is the quarter of a pixel.
        const QString q = QStringLiteral("(gte(X,W/2)+2*gte(Y,H/2))");
        const QString r = QStringLiteral("if(eq(Q,0)+eq(Q,3),255,0)").replace("Q", q);
        const QString g = QStringLiteral("if(eq(Q,1)+eq(Q,3),255,0)").replace("Q", q);
        const QString b = QStringLiteral("if(gte(Q,2),255,0)").replace("Q", q);
        return painted(r, g, b);
    }
    // The same colours as secondColour(), second by second (S).
    const QString s = QStringLiteral("trunc(N/%1)").arg(spec.fps);
    const QString r = QStringLiteral("if(eq(S,0),255,if(eq(S,1),0,mod(S*50+10,256)))").replace("S", s);
    const QString g = QStringLiteral("if(eq(S,0),0,if(eq(S,1),255,mod(S*90+30,256)))").replace("S", s);
    const QString b = QStringLiteral("if(lt(S,2),0,mod(250-S*20,256))").replace("S", s);
    return painted(r, g, b);
}

// How a movie's picture is stored, up to its file name.
QStringList pictureOutput(const QString& path, const Spec& spec)
{
    QStringList args{"-c:v", spec.codec};
    if (spec.codec == QLatin1String("qtrle"))
        args << "-pix_fmt" << "rgb24";
    else
        args << "-pix_fmt" << (spec.pixelFormat.isEmpty() ? QStringLiteral("yuv420p") : spec.pixelFormat);
    if (spec.codec == QLatin1String("libx264"))
        args << "-preset" << "veryfast";
    if (spec.keyframeInterval > 0)
        args << "-g" << QString::number(spec.keyframeInterval);
    return args << spec.extra << path;
}

bool run(const QStringList& args, QString* log)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    const bool ok = ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit
                    && ffmpeg.exitCode() == 0;
    if (log)
        *log = QString::fromLocal8Bit(ffmpeg.readAll());
    return ok;
}

} // namespace

bool make(const QString& path, const Spec& spec, QString* log)
{
    const QString tone = QStringLiteral("sine=frequency=440:duration=%1").arg(spec.seconds);
    if (spec.audioOnly && spec.coverArt)
        return run({"-v", "error", "-y", "-f", "lavfi", "-i", tone, "-f", "lavfi", "-i", "color=c=red:s=64x64:d=1",
                    "-map", "0", "-map", "1", "-frames:v", "1", "-c:v", "png", "-disposition:v", "attached_pic",
                    "-c:a", "aac", path},
                   log);
    if (spec.audioOnly)
        return run({"-v", "error", "-y", "-f", "lavfi", "-i", tone, "-c:a", "pcm_s16le", path}, log);
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", pictureSource(spec)};
    return run(args << pictureOutput(path, spec), log);
}

bool make(const QList<std::pair<QString, Spec>>& movies, QString* log)
{
    // One thread to each source and encoder: many run side by side.
    QStringList args{"-v", "error", "-y", "-filter_threads", "1"};
    for (const auto& movie : movies)
        args << "-f" << "lavfi" << "-i" << pictureSource(movie.second);
    for (int i = 0; i < movies.size(); ++i)
        args << "-map" << QString::number(i) << "-threads" << "1"
             << pictureOutput(movies.at(i).first, movies.at(i).second);
    return run(args, log);
}

bool turn(const QString& path, int a, int b, int c, int d)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // The track header: its size and name, version and flags, two dates,
    // the track number, a reserved word, the length, eight reserved bytes,
    // layer, group, volume and two reserved bytes, then the matrix.
    const qsizetype header = bytes.indexOf("tkhd");
    if (header < 4 || bytes.indexOf("tkhd", header + 4) >= 0 || bytes.at(header + 4) != 0)
        return false;
    const qsizetype matrix = header + 4 + 4 + 20 + 8 + 8;
    if (matrix + 36 > bytes.size())
        return false;
    // a, b, u, c, d, v, x, y, w: fixed point 16.16, and 2.30 in the last column.
    const qint32 values[9] = {a * 0x10000, b * 0x10000, 0, c * 0x10000, d * 0x10000, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i)
        qToBigEndian<qint32>(values[i], bytes.data() + matrix + 4 * i);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

} // namespace TestMovies
