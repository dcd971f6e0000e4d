/*
 * Plays movies of known colours through FfmpegVideoDecoder and compares lengths, sizes and pixels
 * with what was put in. initTestCase() writes the movies into one temporary folder, and the later
 * tests open them by name, each test on a decoder of its own. Movies with one colour for each
 * second show whether the right moment was decoded; movies with four different quarters show
 * whether the picture was turned, scaled or cut wrongly. shapes() feeds both the making of the
 * movies and the table that plays them, so the two cannot drift apart.
 */
#include "support/testmain.h"
#include "support/testmovies.h"

#include "videodecoder/ffmpegvideodecoder.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// A picture over memory of the test's own with guard bytes after its last
// row. The decoder fills a picture it is given at the frame size in place,
// so whatever it writes past the picture lands on the guard.
struct GuardedPicture
{
    // Room for 64 more pixels of 4 bytes after the last row; an overrun shows as far as it falls
    // within them.
    static constexpr int kGuard = 256;
    static constexpr uchar kGuardByte = 0xa5;
    // The rows are packed at 4 bytes a pixel, so the guard starts right behind the last pixel: 17
    // x 8 takes 17 * 4 * 8 = 544 bytes and the guard bytes 544 to 799. QImage neither copies nor
    // owns the memory it is given here.
    explicit GuardedPicture(const QSize& size)
        : memory(size_t(size.width()) * 4 * size_t(size.height()) + kGuard, kGuardByte),
          image(memory.data(), size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32)
    {
    }
    // Every pixel in a colour no frame has, so that a pixel a frame leaves
    // out shows.
    void fillLeftover() { image.fill(qRgb(255, 0, 255)); }
    // False once the decoder has put a picture of its own in place of this one. The guard then
    // proves nothing, so this is checked first. constBits() is used because bits() could detach
    // and change the address.
    bool filledInPlace() const { return image.constBits() == memory.data(); }
    bool guardIntact() const
    {
        return std::all_of(memory.end() - kGuard, memory.end(), [](uchar b) { return b == kGuardByte; });
    }
    // Must stay declared before image: members are initialised in this order, and image takes its
    // address from memory.data().
    std::vector<uchar> memory;
    QImage image;
};

// A movie of the table of shapes: stored at a size in a pixel format,
// shown turned by the matrix a, b, c, d of its track header, and asked for
// at a size of its own (empty: the shown size).
struct Shape
{
    QString name;
    QSize stored;
    QString format;
    // A stored point (x, y) is shown at (a * x + c * y, b * x + d * y), with y downwards. So {0,
    // 1, -1, 0} sends right to down and down to left, a quarter turn clockwise.
    QList<int> matrix;
    QSize asked;
};

// Called once to make the movies and once to fill the test table, so it has to give the same list
// each time. It holds 12 widths in 4 formats, 2 portraits, 4 turns of 4 sizes and 3 single cases:
// 69 shapes. The names become row names and should differ.
QList<Shape> shapes()
{
    QList<Shape> all;
    const QList<int> asStored{1, 0, 0, 1};
    // The scaler converts whole vectors of 16 pixels: widths around and
    // between multiples of 16, and the sizes of the web and of phones.
    const int widths[] = {1, 2, 17, 20, 100, 344, 352, 360, 426, 854, 1080, 1366};
    // The formats differ in how colour is stored: halved both ways in 420, across only in 422, at
    // full size in 444. yuvj420p is 420 with the full range of values.
    for (const char* format : {"yuv420p", "yuv422p", "yuvj420p", "yuv444p"}) {
        for (int width : widths)
            all.append({QStringLiteral("%1 x 8 %2").arg(width).arg(format), QSize(width, 8), format, asStored, {}});
    }
    for (const QSize& portrait : {QSize(360, 640), QSize(1080, 1920)})
        all.append({QStringLiteral("portrait %1 x %2").arg(portrait.width()).arg(portrait.height()), portrait,
                    "yuv420p", asStored, {}});
    // The single cases below pick turns[0] and turns[1] by position, so a new turn belongs at the
    // end.
    const struct
    {
        const char* name;
        QList<int> matrix;
    } turns[] = {
        {"a quarter turn clockwise", {0, 1, -1, 0}},
        {"half a turn", {-1, 0, 0, -1}},
        {"a quarter turn anticlockwise", {0, -1, 1, 0}},
        {"mirrored", {-1, 0, 0, 1}},
    };
    for (const auto& turn : turns) {
        // 17 x 9 is odd both ways, so its colour planes do not divide evenly, whichever way it is
        // turned.
        for (const QSize& size : {QSize(360, 640), QSize(426, 240), QSize(854, 480), QSize(17, 9)})
            all.append({QStringLiteral("%1 x %2, %3").arg(size.width()).arg(size.height()).arg(turn.name), size,
                        "yuv420p", turn.matrix, {}});
    }
    // 422 halves colour across but not down. After a quarter turn the halved direction is the
    // vertical one, which the 420 movies cannot show.
    all.append({"20 x 8 yuv422p, a quarter turn clockwise", QSize(20, 8), "yuv422p", turns[0].matrix, {}});
    // Asked for at another size, as stored and turned.
    all.append({"854 x 480 asked at 427 x 241", QSize(854, 480), "yuv420p", asStored, QSize(427, 241)});
    // 360 to 90 is a factor of 4 and 640 to 170 one of about 3.8, so the two directions scale
    // differently while the picture is also turned.
    all.append({"360 x 640 filmed upside down asked at 90 x 170", QSize(360, 640), "yuv420p", turns[1].matrix,
                QSize(90, 170)});
    return all;
}

// Exact in its pixel format: H.264 as phones store it where its sizes
// allow, else FFV1.
bool storedAsH264(const Shape& shape)
{
    // Halved colour planes need even sizes in H.264, and yuv444p has none. So 17 x 8 is H.264 in
    // yuv444p but FFV1 in yuv420p.
    return shape.format == QLatin1String("yuv444p")
           || (shape.stored.width() % 2 == 0 && shape.stored.height() % 2 == 0);
}

// The file of a shape's movie as stored.
QString storedName(const Shape& shape)
{
    // Neither the turn nor the size asked for is part of the name, so shapes that differ only in
    // these share a file: 360 x 640 in yuv420p serves six of them. Whoever turns such a movie must
    // work on a copy.
    return QStringLiteral("shape %1x%2 %3.%4")
        .arg(shape.stored.width())
        .arg(shape.stored.height())
        .arg(shape.format, storedAsH264(shape) ? "mp4" : "mov");
}

} // namespace

// The FFmpeg decoder on short movies made by the ffmpeg program: lengths,
// sizes, the frame shown at a time, the end, the poster frame, and files it
// must refuse without harm.
class TestFfmpegVideoDecoder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    // Qt Test calls the slot ending in _data first to build the rows, then the slot without the
    // ending once for each row.
    void lengthAndSize_data();
    void lengthAndSize();
    void framesAtTimes_data();
    void framesAtTimes();
    void atOrAfterTheEndIsBlack();
    void posterFrame_data();
    void posterFrame();
    void smallForwardStepsDoNotSeek();
    void refusedFiles_data();
    void refusedFiles();
    void truncatedMovieGivesWhatDecodes();
    void unicodePathOpens();
    void frameDimensions();
    void reopeningReplacesTheMovie();
    void turnedMoviesPlayTurned_data();
    void turnedMoviesPlayTurned();
    void wholePictureAndNothingBeyond_data();
    void wholePictureAndNothingBeyond();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Gives the full path of the written file, or an empty string if it could not be written in
    // full.
    QString write(const QString& name, const QByteArray& bytes);
    // Shared by all tests and removed with the test object. A file that a test changes needs a
    // name that no other test counts on.
    QTemporaryDir m_dir;
};

// Makes the files that several tests share. If anything fails here, Qt Test runs none of the test
// functions, so they need not check that their movies exist.
void TestFfmpegVideoDecoder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A failing QVERIFY2 leaves only the lambda, not initTestCase(): the movies after it are still
    // made, and the failure is counted all the same.
    auto make = [&](const QString& name, TestMovies::Spec spec) {
        QString log;
        QVERIFY2(TestMovies::make(path(name), spec, &log), qPrintable(log));
    };
    // Everything but the length is the default of Spec. Other tests count on its 32 x 24 pixels,
    // its 10 frames a second and its exact colours.
    TestMovies::Spec lossless;
    lossless.seconds = 6;
    make("lossless.mov", lossless);

    TestMovies::Spec longer;
    longer.seconds = 20;
    longer.width = 16;
    longer.height = 12;
    make("twenty.mov", longer);

    // libx264 is lossy at its default settings, so colours from this movie are compared with a
    // tolerance.
    TestMovies::Spec ordinary;
    ordinary.seconds = 4;
    ordinary.width = 64;
    ordinary.height = 48;
    ordinary.fps = 25;
    ordinary.codec = QStringLiteral("libx264");
    make("ordinary.mp4", ordinary);

    // The index first, and enough picture after it that half the file
    // holds whole frames.
    TestMovies::Spec faststart = ordinary;
    // Length, frame rate and codec stay those of the ordinary movie;
    // truncatedMovieGivesWhatDecodes() asks for times up to 3.9 s of its 4 s.
    faststart.width = 160;
    faststart.height = 120;
    faststart.pattern = true;
    faststart.extra = QStringList{"-movflags", "+faststart"};
    make("faststart.mp4", faststart);

    // Just over the 8192 pixels at which the decoder refuses a movie.
    TestMovies::Spec wide;
    wide.seconds = 1;
    wide.width = 8200;
    wide.height = 8;
    make("wide.mov", wide);

    TestMovies::Spec tone;
    tone.audioOnly = true;
    make("tone.mov", tone);
    // audioOnly is still set from the movie before, so the cover is the only picture in the file.
    tone.coverArt = true;
    make("coverart.mp4", tone);

    // The movies of every shape as stored, in one run of ffmpeg.
    QList<std::pair<QString, TestMovies::Spec>> stored;
    // Names already queued. Without this check a file shared by several shapes would be made once
    // for each of them.
    QStringList names;
    for (const Shape& shape : shapes()) {
        if (names.contains(storedName(shape)))
            continue;
        names << storedName(shape);
        TestMovies::Spec spec = TestMovies::greyQuarters(shape.stored);
        spec.pixelFormat = shape.format;
        spec.codec = storedAsH264(shape) ? QStringLiteral("libx264") : QStringLiteral("ffv1");
        // A quantiser of 0 makes libx264 lossless, as FFV1 is by nature, so the pixels can be
        // compared closely over the whole picture.
        if (storedAsH264(shape))
            spec.extra = QStringList{"-qp", "0"};
        stored.append({path(storedName(shape)), spec});
    }
    QString log;
    QVERIFY2(TestMovies::make(stored, &log), qPrintable(log));

    // A movie whose codec no decoder knows: the lossless one with its
    // sample description's codec tag replaced.
    QFile movie(path("lossless.mov"));
    QVERIFY(movie.open(QIODevice::ReadOnly));
    QByteArray bytes = movie.readAll();
    // The replacement below changes every match, so the tag must occur just once and not by chance
    // in the picture data as well. The new tag also has four bytes, which keeps the sizes and
    // offsets in the file right.
    QCOMPARE(bytes.count("rle "), 1);
    bytes.replace("rle ", "zq9x");
    QVERIFY(!write("unknowncodec.mov", bytes).isEmpty());
}

// Replaces a file of the same name. The QFile closes on return, which flushes its buffer before
// the caller opens the path.
QString TestFfmpegVideoDecoder::write(const QString& name, const QByteArray& bytes)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

void TestFfmpegVideoDecoder::lengthAndSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QSize>("size");
    QTest::newRow("lossless") << "lossless.mov" << 6.0 << QSize(32, 24);
    QTest::newRow("twenty seconds") << "twenty.mov" << 20.0 << QSize(16, 12);
    QTest::newRow("ordinary mp4") << "ordinary.mp4" << 4.0 << QSize(64, 48);
}

void TestFfmpegVideoDecoder::lengthAndSize()
{
    QFETCH(QString, name);
    QFETCH(double, seconds);
    QFETCH(QSize, size);
    FfmpegVideoDecoder decoder(nullptr);
    // The only test that calls init() itself; the others go straight to loadFile(), which has to
    // work without it.
    QVERIFY(decoder.init());
    // A length of 0 is how the decoder says that nothing is open, here before the first load and
    // at the end after closing.
    QCOMPARE(decoder.getVideoDuration(), 0.0);
    // Filled beforehand to show that a successful load clears the text.
    QString error = QStringLiteral("left over");
    QVERIFY(decoder.loadFile(path(name), error));
    QVERIFY(error.isEmpty());
    // Half a frame of a movie with 10 frames a second.
    QVERIFY(qAbs(decoder.getVideoDuration() - seconds) < 0.05);
    int w = 0, h = 0;
    QVERIFY(decoder.getFrameDimensions(w, h));
    QCOMPARE(QSize(w, h), size);
    QVERIFY(decoder.closeFile());
    QCOMPARE(decoder.getVideoDuration(), 0.0);
}

void TestFfmpegVideoDecoder::framesAtTimes_data()
{
    QTest::addColumn<QString>("name");
    // The largest difference allowed in each of red, green and blue.
    QTest::addColumn<int>("tolerance");
    QTest::newRow("lossless, exact") << "lossless.mov" << 0;
    QTest::newRow("ordinary mp4") << "ordinary.mp4" << 12;
}

void TestFfmpegVideoDecoder::framesAtTimes()
{
    QFETCH(QString, name);
    QFETCH(int, tolerance);
    FfmpegVideoDecoder decoder(nullptr);
    QString error;
    QVERIFY(decoder.loadFile(path(name), error));
    // Rounded, because a length read as 5.98 would otherwise be cut to 5 and leave the last second
    // untested.
    const int seconds = int(decoder.getVideoDuration() + 0.5);
    QList<float> times;
    // Close to both ends of each second as well as in its middle: being a frame off at 0.95 or
    // 1.05 gives the neighbour's colour, which the middle would not show.
    for (int s = 0; s < seconds; ++s)
        times << s + 0.05f << s + 0.5f << s + 0.95f;
    QList<float> asked = times; // forward
    // Walks times and not asked, which grows in the loop. The last time is thereby asked for twice
    // in a row, at the turn from forward to backward.
    for (auto it = times.crbegin(); it != times.crend(); ++it)
        asked << *it; // backward
    for (float t : {2.5f, 2.5f, 0.05f, 0.05f, 3.5f, 1.25f})
        asked << t; // repeated and jumping
    // Null at first, so the first call has to create the picture; later calls get the one from the
    // call before.
    QImage image;
    for (float t : asked) {
        decoder.getFrame(t, image);
        const QString where = QStringLiteral("%1 s").arg(double(t));
        QVERIFY2(!image.isNull(), qPrintable(where));
        // The fraction is cut off: 3.95 s still belongs to second 3.
        const QRgb want = TestMovies::secondColour(int(t));
        // Two opposite corners and the middle, as a picture filled only in part can be right at
        // one point.
        for (const QPoint& p : {QPoint(0, 0), QPoint(image.width() / 2, image.height() / 2),
                                QPoint(image.width() - 1, image.height() - 1)}) {
            const QRgb got = image.pixel(p);
            QVERIFY2(qAlpha(got) == 255, qPrintable(where));
            QVERIFY2(qAbs(qRed(got) - qRed(want)) <= tolerance && qAbs(qGreen(got) - qGreen(want)) <= tolerance
                         && qAbs(qBlue(got) - qBlue(want)) <= tolerance,
                     qPrintable(where + QStringLiteral(": %1 for %2").arg(got, 8, 16).arg(want, 8, 16)));
        }
    }
}

void TestFfmpegVideoDecoder::atOrAfterTheEndIsBlack()
{
    FfmpegVideoDecoder decoder(nullptr);
    QString error;
    QVERIFY(decoder.loadFile(path("lossless.mov"), error));
    QImage image;
    decoder.getFrame(5.5f, image);
    QCOMPARE(image.size(), QSize(32, 24));
    // The length itself already counts as past the end.
    for (float t : {float(decoder.getVideoDuration()), 6.5f, 1000.0f}) {
        // A size unlike the movie's, made anew for each time. A frame would come at 32 x 24; the
        // black at the end has to keep 7 x 5.
        QImage previous(7, 5, QImage::Format_ARGB32);
        previous.fill(qRgb(9, 9, 9));
        decoder.getFrame(t, previous);
        QCOMPARE(previous.size(), QSize(7, 5)); // the size it had
        QCOMPARE(previous.pixel(3, 3), qRgba(0, 0, 0, 255));
    }
    // And back to a frame afterwards.
    decoder.getFrame(1.5f, image);
    QCOMPARE(image.pixel(1, 1), TestMovies::secondColour(1));
}

void TestFfmpegVideoDecoder::posterFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("second");
    // Both rows expect the middle of the movie: 20 / 2 = 10 and 6 / 2 = 3.
    QTest::newRow("20 s: at 10 s") << "twenty.mov" << 10;
    QTest::newRow("6 s: at 3 s") << "lossless.mov" << 3;
}

void TestFfmpegVideoDecoder::posterFrame()
{
    QFETCH(QString, name);
    QFETCH(int, second);
    FfmpegVideoDecoder decoder(nullptr);
    QString error;
    QVERIFY(decoder.loadFile(path(name), error));
    QImage image;
    decoder.getPosterFrame(image);
    QCOMPARE(image.pixel(0, 0), TestMovies::secondColour(second));
}

void TestFfmpegVideoDecoder::smallForwardStepsDoNotSeek()
{
    FfmpegVideoDecoder decoder(nullptr);
    QString error;
    QVERIFY(decoder.loadFile(path("lossless.mov"), error));
    QImage image;
    decoder.getFrame(0.5f, image);
    // Counted from after the first frame, so that whatever opening the movie and finding that
    // frame took is left out.
    const int seeks = decoder.seekCount();
    const int decoded = decoder.decodedFrameCount();
    // At 40 frames a second through a 10 frames a second movie.
    for (float t = 0.525f; t < 1.6f; t += 0.025f)
        decoder.getFrame(t, image);
    QCOMPARE(decoder.seekCount(), seeks);
    QCOMPARE(image.pixel(0, 0), TestMovies::secondColour(1));
    // Each frame of the movie decoded once (and one beyond).
    QVERIFY(decoder.decodedFrameCount() - decoded <= 12);
    // Back in time, a seek.
    decoder.getFrame(0.1f, image);
    QCOMPARE(decoder.seekCount(), seeks + 1);
    QCOMPARE(image.pixel(0, 0), TestMovies::secondColour(0));
}

// Each row holds a path and the start of the expected message, in which %1 stands for that path.
// Several files are written while the table is built; an empty path in a row means that the
// writing failed.
void TestFfmpegVideoDecoder::refusedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QFile movie(path("lossless.mov"));
    QVERIFY(movie.open(QIODevice::ReadOnly));
    const QByteArray bytes = movie.readAll();
    // Ends at the bracket because FFmpeg's own reason follows, which the test leaves open.
    const QString notAMovie = "FFmpeg cannot read %1 as a movie (";
    // Without the faststart flag the index is written last, so the first half of the file has none
    // and no frame can be found.
    QTest::newRow("truncated (index at the end)")
        << write("truncated.mov", bytes.left(bytes.size() / 2)) << notAMovie;
    QTest::newRow("text named .mov") << write("text.mov", "This is not a movie at all.\n") << notAMovie;
    QTest::newRow("empty") << write("empty.mov", QByteArray()) << notAMovie;
    // The movie named inside exists and plays, so a decoder that followed the entry would open it
    // and fail this row. The concatenation list below works the same way.
    QTest::newRow("HLS playlist naming a movie")
        << write("playlist.mov", "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\n" + path("lossless.mov").toUtf8()
                                     + "\n#EXT-X-ENDLIST\n")
        << notAMovie;
    QTest::newRow("concatenation list naming a movie")
        << write("list.mov", "ffconcat version 1.0\nfile '" + path("lossless.mov").toUtf8() + "'\n")
        << notAMovie;
    QTest::newRow("8200 pixels wide") << path("wide.mov")
                                      << "The video stream of %1 cannot be played (frames larger than 8192 pixels).";
    QTest::newRow("sound only") << path("tone.mov") << "The movie file %1 has no video stream.";
    // Its cover picture is no movie.
    QTest::newRow("sound with cover art") << path("coverart.mp4") << "The movie file %1 has no video stream.";
    QTest::newRow("unknown codec") << path("unknowncodec.mov")
                                   << "The movie file %1 uses the video codec \"zq9x\", which FFmpeg cannot decode.";
    QTest::newRow("missing") << path("missing.mov") << "The movie file %1 was not found.";
    QTest::newRow("a folder") << m_dir.path() << "%1 is no movie file: it is a folder or a device.";
}

// A refused file has to leave the decoder as if nothing had been opened: length 0, black pictures,
// no change of size, and ready for the next movie.
void TestFfmpegVideoDecoder::refusedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QVERIFY(!file.isEmpty());
    FfmpegVideoDecoder decoder(nullptr);
    QString error = QStringLiteral("left over");
    QVERIFY(!decoder.loadFile(file, error));
    QVERIFY2(error.startsWith(message.arg(file)), qPrintable(error));
    QCOMPARE(decoder.getVideoDuration(), 0.0);
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgb(1, 2, 3));
    decoder.getFrame(0.5f, image); // nothing open: the end, black
    QCOMPARE(image.pixel(0, 0), qRgba(0, 0, 0, 255));
    QVERIFY(!decoder.setFrameDimensions(8, 8));
    // The decoder still opens a good movie afterwards.
    QVERIFY(decoder.loadFile(path("lossless.mov"), error));
}

void TestFfmpegVideoDecoder::truncatedMovieGivesWhatDecodes()
{
    QFile movie(path("faststart.mp4"));
    QVERIFY(movie.open(QIODevice::ReadOnly));
    const QByteArray bytes = movie.readAll();
    // The index first, then half the frames.
    const QString file = write("cut.mp4", bytes.left(bytes.size() / 2));
    FfmpegVideoDecoder decoder(nullptr);
    QString error;
    // Refusing the cut movie is a valid outcome too, provided that a reason is given.
    if (!decoder.loadFile(file, error)) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QImage image;
    // Jumps between the part that is left and times near the end, whose frames are cut off. What
    // comes back is not checked here, only that an early frame can still be had afterwards.
    for (float t : {0.5f, 3.5f, 0.1f, 2.0f, 3.9f, 1.0f})
        decoder.getFrame(t, image);
    decoder.getFrame(0.5f, image);
    QVERIFY(!image.isNull());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
}

void TestFfmpegVideoDecoder::unicodePathOpens()
{
    // Characters of two, three and four bytes in UTF-8, the last one also a surrogate pair in
    // QString, so a conversion through a narrower encoding would lose the name.
    const QString file = path(QStringLiteral("Видео ビデオ \u00e9t\u00e9 🎬.mov"));
    QVERIFY(QFile::copy(path("lossless.mov"), file));
    FfmpegVideoDecoder decoder(nullptr);
    QString error;
    QVERIFY2(decoder.loadFile(file, error), qPrintable(error));
    QImage image;
    decoder.getFrame(2.5f, image);
    QCOMPARE(image.pixel(0, 0), TestMovies::secondColour(2));
}

void TestFfmpegVideoDecoder::frameDimensions()
{
    FfmpegVideoDecoder decoder(nullptr);
    QVERIFY(!decoder.setFrameDimensions(16, 8)); // nothing open
    QString error;
    QVERIFY(decoder.loadFile(path("lossless.mov"), error));
    // False also means that nothing had to change, not only that the size was refused.
    QVERIFY(!decoder.setFrameDimensions(32, 24)); // its size already
    QVERIFY(!decoder.setFrameDimensions(0, 24));
    QVERIFY(!decoder.setFrameDimensions(9000, 24));
    // Half the width but a third of the height: the shape of the picture need not be kept.
    QVERIFY(decoder.setFrameDimensions(16, 8));
    int w = 0, h = 0;
    QVERIFY(decoder.getFrameDimensions(w, h));
    QCOMPARE(QSize(w, h), QSize(16, 8));
    QImage image;
    decoder.getFrame(1.5f, image);
    QCOMPARE(image.size(), QSize(16, 8));
    QCOMPARE(image.pixel(8, 4), TestMovies::secondColour(1));
}

void TestFfmpegVideoDecoder::reopeningReplacesTheMovie()
{
    FfmpegVideoDecoder decoder(nullptr);
    QString error;
    QVERIFY(decoder.loadFile(path("twenty.mov"), error));
    QImage image;
    // Within the 20 s movie but past the end of the 6 s one. The same time must give black after
    // the second load, which shows that the old length is gone.
    decoder.getFrame(12.5f, image);
    QVERIFY(decoder.loadFile(path("lossless.mov"), error));
    QVERIFY(qAbs(decoder.getVideoDuration() - 6.0) < 0.05);
    decoder.getFrame(12.5f, image);
    QCOMPARE(image.pixel(0, 0), qRgba(0, 0, 0, 255));
    decoder.getFrame(4.5f, image);
    // The picture was still 16 x 12 from the first movie; a frame brings it to the new movie's
    // size.
    QCOMPARE(image.size(), QSize(32, 24));
    QCOMPARE(image.pixel(0, 0), TestMovies::secondColour(4));
    // A failed open leaves nothing open.
    QVERIFY(!decoder.loadFile(write("junk.mov", "junk"), error));
    QCOMPARE(decoder.getVideoDuration(), 0.0);
}

void TestFfmpegVideoDecoder::turnedMoviesPlayTurned_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QList<int>>("matrix"); // a, b, c, d of the track header
    // Quarters are numbered 0 top left, 1 top right, 2 bottom left, 3 bottom right. Turned
    // clockwise, the stored bottom left comes to the top left and the stored top left to the top
    // right, which reads {2, 0, 3, 1}.
    QTest::addColumn<QList<int>>("shown"); // the stored quarter shown top left, top right, bottom left, bottom right
    const QString lossless = QStringLiteral("qtrle"), phone = QStringLiteral("libx264");
    QTest::newRow("as stored") << lossless << QList<int>{1, 0, 0, 1} << QList<int>{0, 1, 2, 3};
    QTest::newRow("a phone's upright movie: a quarter turn clockwise")
        << phone << QList<int>{0, 1, -1, 0} << QList<int>{2, 0, 3, 1};
    QTest::newRow("a quarter turn clockwise") << lossless << QList<int>{0, 1, -1, 0} << QList<int>{2, 0, 3, 1};
    QTest::newRow("a quarter turn anticlockwise") << lossless << QList<int>{0, -1, 1, 0} << QList<int>{1, 3, 0, 2};
    QTest::newRow("half a turn") << phone << QList<int>{-1, 0, 0, -1} << QList<int>{3, 2, 1, 0};
    QTest::newRow("mirrored") << lossless << QList<int>{-1, 0, 0, 1} << QList<int>{1, 0, 3, 2};
    QTest::newRow("mirrored along the diagonal") << lossless << QList<int>{0, 1, 1, 0} << QList<int>{0, 2, 1, 3};
    // An eighth of a turn is no turn this decoder makes: shown as stored.
    QTest::newRow("another angle") << lossless << QList<int>{1, 1, -1, 1} << QList<int>{0, 1, 2, 3};
}

// Movies whose track says to show them turned, as phones film upright:
// played turned, at the turned size, also when scaled.
void TestFfmpegVideoDecoder::turnedMoviesPlayTurned()
{
    QFETCH(QString, codec);
    QFETCH(QList<int>, matrix);
    QFETCH(QList<int>, shown);
    TestMovies::Spec spec;
    spec.quarters = true;
    spec.width = 64;
    spec.height = 48;
    spec.codec = codec;
    const QString movie = path(codec == QLatin1String("qtrle") ? "turned.mov" : "turned.mp4");
    QString log;
    QVERIFY2(TestMovies::make(movie, spec, &log), qPrintable(log));
    QVERIFY(TestMovies::turn(movie, matrix[0], matrix[1], matrix[2], matrix[3]));
    // With a = 0 the stored width runs down the screen, so 64 x 48 is shown as 48 x 64. This holds
    // for the mirroring along the diagonal too; the eighth of a turn has a = 1 and keeps its size.
    const bool across = matrix[0] == 0;
    const QSize size = across ? QSize(48, 64) : QSize(64, 48);

    FfmpegVideoDecoder decoder(nullptr);
    QString error;
    QVERIFY2(decoder.loadFile(movie, error), qPrintable(error));
    int w = 0, h = 0;
    QVERIFY(decoder.getFrameDimensions(w, h));
    QCOMPARE(QSize(w, h), size);
    // A failed comparison in here ends only the lambda. The test goes on, so it asks for
    // currentTestFailed() afterwards.
    const auto check = [&](const QImage& image, const QSize& at) {
        QCOMPARE(image.size(), at);
        for (int quarter = 0; quarter < 4; ++quarter) {
            // Bit 0 of the number picks the right half, bit 1 the lower one. Quarter 2 of 48 x 64
            // is looked at in (1 * 48 / 4, 3 * 64 / 4) = (12, 48).
            const QPoint middle((quarter & 1 ? 3 : 1) * at.width() / 4, (quarter & 2 ? 3 : 1) * at.height() / 4);
            const QRgb found = image.pixel(middle);
            const QRgb want = TestMovies::quarterColour(shown[quarter]);
            QVERIFY2(qAbs(qRed(found) - qRed(want)) <= 12 && qAbs(qGreen(found) - qGreen(want)) <= 12
                         && qAbs(qBlue(found) - qBlue(want)) <= 12 && qAlpha(found) == 255,
                     qPrintable(QStringLiteral("quarter %1: %2, not %3")
                                    .arg(quarter)
                                    .arg(QColor(found).name(), QColor(want).name())));
        }
    };
    QImage image;
    decoder.getFrame(0.5f, image);
    check(image, size);
    decoder.getPosterFrame(image);
    check(image, size);
    if (QTest::currentTestFailed())
        return;
    // A size asked for is the shown one.
    const QSize half = size / 2;
    // Given as seen after the turn: 24 x 32 for a movie shown at 48 x 64, although its frames are
    // stored 64 x 48.
    QVERIFY(decoder.setFrameDimensions(half.width(), half.height()));
    QVERIFY(decoder.getFrameDimensions(w, h));
    QCOMPARE(QSize(w, h), half);
    decoder.getFrame(1.5f, image);
    check(image, half);
}

void TestFfmpegVideoDecoder::wholePictureAndNothingBeyond_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QString>("file"); // as stored
    QTest::addColumn<QList<int>>("matrix"); // a, b, c, d of the track header
    QTest::addColumn<QSize>("asked"); // the frame size asked for; empty for the shown one
    for (const Shape& shape : shapes())
        QTest::newRow(qPrintable(shape.name)) << shape.stored << path(storedName(shape)) << shape.matrix << shape.asked;
}

// Movies of every width, pixel format and turn: each frame fills every
// pixel of the picture it is given, upright, and nothing past it.
void TestFfmpegVideoDecoder::wholePictureAndNothingBeyond()
{
    QFETCH(QSize, stored);
    QFETCH(QString, file);
    QFETCH(QList<int>, matrix);
    QFETCH(QSize, asked);
    // A copy, since the stored file serves several rows and turning changes the file itself.
    const QString movie = path(QStringLiteral("turned.") + QFileInfo(file).suffix());
    // QFile::copy() does not overwrite, so the copy of the row before has to go. The result is not
    // checked because the first row has nothing to remove.
    QFile::remove(movie);
    QVERIFY(QFile::copy(file, movie));
    QVERIFY(TestMovies::turn(movie, matrix[0], matrix[1], matrix[2], matrix[3]));

    FfmpegVideoDecoder decoder(nullptr);
    QString error;
    QVERIFY2(decoder.loadFile(movie, error), qPrintable(error));
    const bool across = matrix[0] == 0;
    const QSize shown = across ? stored.transposed() : stored;
    int w = 0, h = 0;
    QVERIFY(decoder.getFrameDimensions(w, h));
    QCOMPARE(QSize(w, h), shown);
    // A row without a size of its own holds a default QSize, which is -1 x -1 and so not valid.
    if (asked.isValid())
        QVERIFY(decoder.setFrameDimensions(asked.width(), asked.height()));
    const QSize size = asked.isValid() ? asked : shown;

    // At the shown size, before any scaling; the scaled case below converts its coordinates to it.
    const QImage upright = TestMovies::shownGreyQuarters(stored, matrix[0], matrix[1], matrix[2], matrix[3]);
    // Exactly the size of the frames, which is the condition for the decoder to fill the picture
    // in place.
    GuardedPicture picture(size);
    for (float t : {0.1f, 0.6f}) {
        // Needed before each frame: otherwise pixels left out of the second one would still hold
        // the first one's correct colours.
        picture.fillLeftover();
        decoder.getFrame(t, picture.image);
        QVERIFY(picture.filledInPlace());
        QVERIFY2(picture.guardIntact(), "written past the picture");
        if (asked.isValid()) {
            // Scaled, the quarters blend at their edges: every pixel an
            // opaque grey of the movie's, none left over, and the middle of
            // each quarter in its own grey.
            for (int y = 0; y < size.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(picture.image.constScanLine(y));
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb p = row[x];
                    // The leftover magenta differs by 255 between red and green, and black and
                    // white lie outside 34 to 226, so unfilled or cleared pixels all fail.
                    const bool grey = qAlpha(p) == 255 && qAbs(qRed(p) - qGreen(p)) <= 6
                                      && qAbs(qGreen(p) - qBlue(p)) <= 6 && qRed(p) >= 34 && qRed(p) <= 226;
                    QVERIFY2(grey, qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(p, 8, 16)));
                }
            }
            for (int quarter = 0; quarter < 4; ++quarter) {
                const int x = (quarter & 1 ? 3 : 1) * size.width() / 4, y = (quarter & 2 ? 3 : 1) * size.height() / 4;
                const QRgb got = picture.image.pixel(x, y);
                // The same place in the unscaled picture. For 90 x 170 from 360 x 640, quarter 0
                // is looked at in (22, 42), which is (88, 158) there, well inside the top left
                // quarter. Red alone is enough, as the loop above has shown the pixels to be grey.
                const QRgb want =
                    upright.pixel(x * upright.width() / size.width(), y * upright.height() / size.height());
                QVERIFY2(qAbs(qRed(got) - qRed(want)) <= 6, qPrintable(QStringLiteral("quarter %1: %2, not %3")
                                                                           .arg(quarter)
                                                                           .arg(got, 8, 16)
                                                                           .arg(want, 8, 16)));
            }
            continue;
        }
        // Unscaled, nothing blends, so every pixel is compared, the edges between the quarters
        // included.
        const QString wrong = TestMovies::firstDifference(picture.image, upright, 6);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
LP_TEST_MAIN(TestFfmpegVideoDecoder)
#include "tst_ffmpegvideodecoder.moc"
