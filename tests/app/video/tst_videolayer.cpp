/*
 * Tests VideoAbstractionLayer with two kinds of decoder behind it: the real one, which
 * VideoDecoderLibrary takes from a shared library, and synthetic ones that record the calls
 * reaching them. The layer gets its decoders while it is constructed, so search folders, the
 * SyntheticDecoders object and its model are all set up before the layer. Loaded libraries and
 * search folders belong to the whole process and outlast a single test, which makes the order of
 * the tests and the cleanup between them matter.
 */
#include "support/syntheticvideodecoder.h"
#include "support/testmain.h"
#include "support/testmovies.h"

#include "video/videoabstractionlayer.h"
#include "video/videodecoderbase.h"
#include "video/videodecoderlibrary.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// The decoding layer: which decoder it asks, and what it answers on its own.
class TestVideoLayer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Has to stay first: it checks that FFmpeg is not loaded yet, and a library loaded by an
    // earlier test could still be mapped.
    void theRealDecoderIsLoadedOnFirstUse();
    void missingDecoderLibraryIsExplained_data();
    void missingDecoderLibraryIsExplained();
    void missingFileAsksNoDecoder();
    void decoderFailureGivesTheDecodersText();
    void openFileIsForwarded();
    void nothingOpenAnswersOnItsOwn();
    void decoderThatFailsToStartIsLeftOut();

private:
    QString touch(const QString& name);
    QTemporaryDir m_dir;
};

void TestVideoLayer::init() { QVERIFY(m_dir.isValid()); }

// Runs after a failed test too, so the folders of one test never reach the next.
void TestVideoLayer::cleanup() { VideoDecoderLibrary::setSearchFolders({}); }

// Whether a library whose file name holds part is mapped into this process.
static bool mapped(const QString& part)
{
    // The list of mapped files that Linux keeps for each process. If it cannot be read the answer
    // is false, and the check that libavcodec is there after loading then fails instead of passing
    // unnoticed.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLocal8Bit(maps.readAll()).contains(part);
}

// Makes a file that exists but is no movie, which is enough for the synthetic decoders. It has to
// exist because the layer turns down a missing file before it asks a decoder. Gives an empty
// string on failure.
QString TestVideoLayer::touch(const QString& name)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("movie") != 5)
        return QString();
    return path;
}

// FFmpeg and the many libraries it needs stay out of a process until the
// first layer is made; then the decoder comes from its own library and plays.
void TestVideoLayer::theRealDecoderIsLoadedOnFirstUse()
{
    QVERIFY(!mapped(QStringLiteral("libavcodec")));
    QVERIFY(!mapped(VideoDecoderLibrary::fileName()));

    VideoAbstractionLayer layer(nullptr);
    QCOMPARE(layer.decoders().size(), 1);
    // Compared by name, since this test does not include the decoder's own header.
    QCOMPARE(layer.decoders().first()->metaObject()->className(), "FfmpegVideoDecoder");
    // As a child of the layer, the decoder is deleted along with it.
    QCOMPARE(layer.decoders().first()->parent(), &layer);
    QVERIFY(mapped(QStringLiteral("libavcodec")));

    const QString movie = m_dir.filePath(QStringLiteral("two.mov"));
    QString log;
    QVERIFY2(TestMovies::make(movie, TestMovies::Spec(), &log), qPrintable(log));
    QString error;
    QVERIFY2(layer.loadFile(movie, error), qPrintable(error));
    QVERIFY(qAbs(layer.getVideoDuration() - 2.0) < 0.05);
    // A second layer takes its decoder from the library already loaded.
    VideoAbstractionLayer second(nullptr);
    QCOMPARE(second.decoders().size(), 1);
}

void TestVideoLayer::missingDecoderLibraryIsExplained_data()
{
    QTest::addColumn<QByteArray>("library");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("is missing (looked in ");
    QTest::newRow("not a library") << QByteArray("not a shared object") << QStringLiteral("could not be loaded: ");
}

void TestVideoLayer::missingDecoderLibraryIsExplained()
{
    QFETCH(QByteArray, library);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // An empty column leaves the folder empty, for the missing library; otherwise a file of plain
    // text takes the library's name.
    if (!library.isEmpty()) {
        QFile file(folder.filePath(VideoDecoderLibrary::fileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(library), library.size());
    }
    // An earlier test may already have loaded the real library, yet the folders set here must
    // decide what the layer finds.
    VideoDecoderLibrary::setSearchFolders({folder.path()});

    VideoAbstractionLayer layer(nullptr);
    QVERIFY(layer.decoders().isEmpty());
    QString error;
    QVERIFY(!layer.loadFile(touch("a.mov"), error));
    // The space after the full stop leads on to the reason. decoderThatFailsToStartIsLeftOut()
    // expects the same sentence with nothing after it.
    QVERIFY2(error.startsWith(QStringLiteral("Movies cannot be opened: the FFmpeg decoder could not be started. ")),
             qPrintable(error));
    QVERIFY2(error.contains(VideoDecoderLibrary::fileName()) && error.contains(reason), qPrintable(error));
    QCOMPARE(layer.getVideoDuration(), 0.0);
}

void TestVideoLayer::missingFileAsksNoDecoder()
{
    SyntheticDecoders decoders;
    VideoAbstractionLayer layer(nullptr);
    // The layer returns false without touching the text, so the caller has to word the message for
    // a missing file itself.
    QString error = QStringLiteral("untouched");
    QVERIFY(!layer.loadFile(m_dir.filePath("nothing.mov"), error));
    QCOMPARE(error, QStringLiteral("untouched"));
    QVERIFY(decoders.last()->loads.isEmpty());
}

void TestVideoLayer::decoderFailureGivesTheDecodersText()
{
    SyntheticDecoders decoders;
    decoders.model.opens = false;
    VideoAbstractionLayer layer(nullptr);
    QString error;
    QVERIFY(!layer.loadFile(touch("bad.mov"), error));
    // The decoder's own message says what failed; it is passed on as it is.
    QCOMPARE(error, QStringLiteral("synthetic decoder failure"));
    QCOMPARE(decoders.last()->loads.size(), 1);
    QCOMPARE(layer.getVideoDuration(), 0.0);
    QVERIFY(!layer.setFrameDimensions(10, 10));
}

void TestVideoLayer::openFileIsForwarded()
{
    SyntheticDecoders decoders;
    decoders.model.width = 64;
    decoders.model.height = 48;
    decoders.model.duration = 3.0;
    VideoAbstractionLayer layer(nullptr);
    SyntheticVideoDecoder* decoder = decoders.last();
    QString error;
    QVERIFY(layer.loadFile(touch("a.mov"), error));
    QVERIFY(error.isEmpty());
    QCOMPARE(layer.getVideoDuration(), 3.0);
    int w = 0, h = 0;
    QVERIFY(layer.getFrameDimensions(w, h));
    QCOMPARE(QSize(w, h), QSize(64, 48));
    QImage image;
    layer.getFrame(1.5f, image);
    QCOMPARE(image.pixel(0, 0), TestMovies::secondColour(1));
    layer.getPosterFrame(image);
    QCOMPARE(decoder->posterFrames, 1);
    QVERIFY(layer.setFrameDimensions(16, 12));

    // A second file goes to the same decoder; closing forgets it.
    QVERIFY(layer.loadFile(touch("b.mov"), error));
    QCOMPARE(decoder->loads.size(), 2);
    QVERIFY(layer.closeFile());
    QCOMPARE(decoder->closes, 1);
    QCOMPARE(layer.getVideoDuration(), 0.0);
    // The size of the last file opened stays.
    QVERIFY(layer.getFrameDimensions(w, h));
    // This is the size set before b.mov was opened: neither that load nor closing brings back 64 x
    // 48.
    QCOMPARE(QSize(w, h), QSize(16, 12));
}

void TestVideoLayer::nothingOpenAnswersOnItsOwn()
{
    SyntheticDecoders decoders;
    VideoAbstractionLayer layer(nullptr);
    int w = 0, h = 0;
    QVERIFY(layer.getFrameDimensions(w, h));
    // The layer's own size while nothing has been opened, and the call still reports success.
    QCOMPARE(QSize(w, h), QSize(320, 240));
    QCOMPARE(layer.getVideoDuration(), 0.0);
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgb(1, 2, 3));
    layer.getFrame(0.0f, image);
    layer.getFrame(100.0f, image);
    layer.getPosterFrame(image);
    // The picture is left alone, whereas FfmpegVideoDecoder with nothing open paints it black.
    QCOMPARE(image.pixel(2, 2), qRgb(1, 2, 3));
    QVERIFY(!layer.setFrameDimensions(8, 8));
    QVERIFY(decoders.last()->frameTimes.isEmpty());
}

void TestVideoLayer::decoderThatFailsToStartIsLeftOut()
{
    SyntheticDecoders decoders;
    // Set before the layer is made, because the layer starts its decoders in the constructor and
    // drops one that fails there.
    decoders.model.initSucceeds = false;
    VideoAbstractionLayer layer(nullptr);
    QVERIFY(layer.decoders().isEmpty());
    QVERIFY(decoders.last() == nullptr); // deleted at once
    QString error;
    QVERIFY(!layer.loadFile(touch("c.mov"), error));
    QCOMPARE(error, QStringLiteral("Movies cannot be opened: the FFmpeg decoder could not be started."));
}

LP_TEST_MAIN(TestVideoLayer)
#include "tst_videolayer.moc"
