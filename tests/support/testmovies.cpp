#include "testmovies.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QtEndian>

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

bool make(const QString& path, const Spec& spec, QString* log)
{
    const QString size = QStringLiteral("%1x%2").arg(spec.width).arg(spec.height);
    QString source;
    // Frames whose channels are the expressions of each pixel.
    const auto painted = [&](const QString& r, const QString& g, const QString& b) {
        return QStringLiteral("color=black:s=%1:r=%2:d=%3,format=gbrp,geq=r='%4':g='%5':b='%6'")
            .arg(size)
            .arg(spec.fps)
            .arg(spec.seconds)
            .arg(r, g, b);
    };
    if (spec.pattern) {
        source = QStringLiteral("testsrc2=s=%1:r=%2:d=%3").arg(size).arg(spec.fps).arg(spec.seconds);
    } else if (spec.quarters) {
        // The same colours as quarterColour(): Q is the quarter of a pixel.
        const QString q = QStringLiteral("(gte(X,W/2)+2*gte(Y,H/2))");
        const QString r = QStringLiteral("if(eq(Q,0)+eq(Q,3),255,0)").replace("Q", q);
        const QString g = QStringLiteral("if(eq(Q,1)+eq(Q,3),255,0)").replace("Q", q);
        const QString b = QStringLiteral("if(gte(Q,2),255,0)").replace("Q", q);
        source = painted(r, g, b);
    } else {
        // The same colours as secondColour(), second by second (S).
        const QString s = QStringLiteral("trunc(N/%1)").arg(spec.fps);
        const QString r = QStringLiteral("if(eq(S,0),255,if(eq(S,1),0,mod(S*50+10,256)))").replace("S", s);
        const QString g = QStringLiteral("if(eq(S,0),0,if(eq(S,1),255,mod(S*90+30,256)))").replace("S", s);
        const QString b = QStringLiteral("if(lt(S,2),0,mod(250-S*20,256))").replace("S", s);
        source = painted(r, g, b);
    }
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:v", spec.codec};
    if (spec.audioOnly)
        args = QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                           QStringLiteral("sine=frequency=440:duration=%1").arg(spec.seconds), "-c:a", "pcm_s16le"};
    else if (spec.codec == QLatin1String("qtrle"))
        args << "-pix_fmt" << "rgb24";
    else
        args << "-pix_fmt" << "yuv420p" << "-preset" << "veryfast";
    if (spec.keyframeInterval > 0)
        args << "-g" << QString::number(spec.keyframeInterval);
    args << spec.extra << path;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    const bool ok = ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit
                    && ffmpeg.exitCode() == 0;
    if (log)
        *log = QString::fromLocal8Bit(ffmpeg.readAll());
    return ok;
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
