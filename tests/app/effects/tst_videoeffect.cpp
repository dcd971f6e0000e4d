/*
 * Checks what a video effect contributes to a show: the moment of the movie that a frame plays,
 * the colour of a node, the pictures on the map and in the timeline, and how a movie is opened,
 * saved and undone. initTestCase() makes real movies once for all tests; tests that count decodes
 * or need a plain known movie create SyntheticDecoders before the effect and open touch() files
 * instead. placed() puts an effect into the scene's row, and colour() reads from the first effect
 * of that row, so it needs placed() first. The show runs at 40 frames a second: frame 60 is 1.5 s.
 */
#include "support/placeeffect.h"
#include "support/recordingpaintdevice.h"
#include "support/scriptedprompts.h"
#include "support/syntheticvideodecoder.h"
#include "support/testeffect.h"
#include "support/testmain.h"
#include "support/testmovies.h"

#include "effects/effectfactory.h"
#include "effects/videoeffect.h"
#include "groups/group.h"
#include "undo/seteffectpropertycommand.h"
#include "undo/undomanager.h"
#include "zqcommon/apppaths.h"

#include <QColor>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The video effect as the show sees it: the video time of a frame, the
// colour of each node, the map picture, choosing a movie, and the file.
class TestVideoEffect : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void videoTime_data();
    void videoTime();
    void playbackRateSetter();
    void pastTheOutTimeIsBlack();
    void allNodesOfAFrameShareOneDecode();
    void nodesOutsideTheRectangle_data();
    void nodesOutsideTheRectangle();
    void emptyRectangleIsBlack_data();
    void emptyRectangleIsBlack();
    void ownSizeOfTheMovie();
    void hugeStoredRectanglePastTheOutTime();
    void mapPictureShowsTheFrame();
    void choosingAMovieSetsTheOutTime();
    void badMovies_data();
    void badMovies();
    void undoBackToNoMovie();
    void newEffectShowsTheDemoMovie();
    void savedRelativeToTheProject();
    void newEffectCoversItsGroup();
    void demoMovie();
    void timelineShowsTheFirstFrame();
    void propertyTable();
    void aPhoneMovieIsShownUpright();

private:
    // The scene's 100 x 50 group at (100, 100), an effect on frames 0 .. 399.
    VideoEffect* placed(qint64 start = 0, qint64 duration = 400);
    // Makes a file that exists but holds no movie. With synthetic decoders it opens like any
    // movie; with the real decoder it is the unreadable one of badMovies().
    QString touch(const QString& name);
    QRgb colour(qint64 frame, const QPointF& p);

    QTemporaryDir m_dir;
    // A real movie of 6 seconds and 32 x 24 pixels, with its own plain colour for each second, so
    // a node's colour tells which second was shown.
    QString m_lossless;
    EffectScene* m_scene = nullptr;
    ScriptedPrompts* m_prompts = nullptr;
};

void TestVideoEffect::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_lossless = m_dir.filePath("movies/lossless.mov");
    // The folder has to exist before the movie is written into it. Being one level below m_dir, it
    // gives the tests of relative paths a folder name to check.
    QVERIFY(QDir(m_dir.path()).mkpath("movies"));
    TestMovies::Spec spec;
    spec.seconds = 6;
    QString log;
    QVERIFY2(TestMovies::make(m_lossless, spec, &log), qPrintable(log));
    TestMovies::Spec song;
    // Sound with a cover picture: the file opens, but it has no real video stream, which
    // badMovies() relies on.
    song.audioOnly = song.coverArt = true;
    QVERIFY2(TestMovies::make(m_dir.filePath("song.mp4"), song, &log), qPrintable(log));
}

void TestVideoEffect::init()
{
    m_scene = new EffectScene;
    m_prompts = new ScriptedPrompts;
    // The undo manager outlives the tests, so each one starts it empty.
    UndoManager::Instance()->clear();
}

void TestVideoEffect::cleanup()
{
    // Emptied while the scene is alive, because the commands hold pointers to its effects.
    UndoManager::Instance()->clear();
    delete m_scene;
    m_scene = nullptr;
    delete m_prompts;
    m_prompts = nullptr;
}

VideoEffect* TestVideoEffect::placed(qint64 start, qint64 duration)
{
    return placeEffect(*m_scene, new VideoEffect(m_scene->show, &m_scene->map), start, duration);
}

QString TestVideoEffect::touch(const QString& name)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("not a movie") <= 0)
        return QString();
    return path;
}

QRgb TestVideoEffect::colour(qint64 frame, const QPointF& p)
{
    // value(0) gives null for an empty row, so an effect must have been placed before.
    Effect* e = m_scene->row->listEffects().value(0);
    // The base colour passed in is opaque black, so black is also what a node has when the effect
    // adds nothing to it.
    return e->colorAtPoint(frame, 0, p, ZqColor(Qt::black)).rgba();
}

void TestVideoEffect::videoTime_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<double>("inTime");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<double>("seconds");
    // 80 frames are 2 s of the show; at half speed they advance the movie by 1 s from the in time
    // 2.0, which gives 3.0.
    QTest::newRow("half speed from 2 s") << 1 << qint64(0) << qint64(200) << 2.0 << 0.5 << qint64(80) << 3.0;
    // Two repeats share the 100 frames, 50 each, so frame 50 is the first of the second repeat and
    // goes back to the in time.
    QTest::newRow("second repeat starts again") << 2 << qint64(0) << qint64(100) << 0.0 << 1.0 << qint64(50) << 0.0;
    // 90 - 50 = 40 frames into the second repeat, which is 1.0 s.
    QTest::newRow("late in the second repeat") << 2 << qint64(0) << qint64(100) << 0.0 << 1.0 << qint64(90) << 1.0;
    // Time counts from the effect's own start: 120 - 40 = 80 frames, 2.0 s.
    QTest::newRow("effect starting later") << 1 << qint64(40) << qint64(200) << 0.0 << 1.0 << qint64(120) << 2.0;
    QTest::newRow("rate 0 freezes at the in time") << 1 << qint64(0) << qint64(200) << 4.0 << 0.0 << qint64(150) << 4.0;
}

void TestVideoEffect::videoTime()
{
    QFETCH(int, repeat);
    QFETCH(qint64, start);
    QFETCH(qint64, duration);
    QFETCH(double, inTime);
    QFETCH(double, rate);
    QFETCH(qint64, frame);
    QFETCH(double, seconds);
    VideoEffect* e = placed(start, duration);
    e->setEffectRepeat(repeat);
    e->setInTime(inTime);
    e->setPlaybackRate(rate);
    QCOMPARE(e->videoTime(frame), seconds);
}

void TestVideoEffect::playbackRateSetter()
{
    VideoEffect* e = placed();
    e->setPlaybackRate(0.5);
    e->setPlaybackRate(-1.0);
    // The negative rate was ignored and the earlier value kept, not clamped to 0, which is a valid
    // rate of its own.
    QCOMPARE(e->getPlaybackRate(), 0.5);
    e->setPlaybackRate(0.0);
    QCOMPARE(e->getPlaybackRate(), 0.0);
    e->setInTime(1.5);
    QCOMPARE(e->videoTime(0), 1.5);
    // At rate 0 the last frame of the effect plays the same moment as the first.
    QCOMPARE(e->videoTime(399), 1.5);
}

void TestVideoEffect::pastTheOutTimeIsBlack()
{
    SyntheticDecoders decoders;
    VideoEffect* e = placed();
    e->setVideoPath(touch("a.mov"));
    // Opening a movie sets the out time to one second past its length, so this test has to set its
    // own out time after the path.
    QCOMPARE(e->getOutTime(), 11.0);
    e->setOutTime(2.0);
    e->setStartWidth(100);
    e->setStartHeight(50);
    // At the out time the frame is still decoded; past it every node is black.
    QCOMPARE(colour(80, QPointF(10, 10)), TestMovies::secondColour(2));
    // Frame 80 is exactly 2.0 s, so the out time itself still counts as inside. Frame 81 is 2.025
    // s and falls outside.
    QCOMPARE(decoders.last()->frameTimes.last(), 2.0f);
    const int asked = decoders.last()->frameTimes.size();
    for (const QPointF& p : {QPointF(0, 0), QPointF(50, 25), QPointF(99, 49)})
        QCOMPARE(colour(81, p), qRgba(0, 0, 0, 255));
    // The black comes without asking the decoder: the count is the same as before the three nodes.
    QCOMPARE(decoders.last()->frameTimes.size(), asked);
}

void TestVideoEffect::allNodesOfAFrameShareOneDecode()
{
    SyntheticDecoders decoders;
    VideoEffect* e = placed();
    e->setVideoPath(touch("b.mov"));
    SyntheticVideoDecoder* decoder = decoders.last();
    // Clears what opening the movie may have asked for, so that only the nodes below are counted.
    decoder->frameTimes.clear();
    for (int i = 0; i < 500; ++i)
        colour(60, QPointF(i % 100, i % 50));
    // 500 nodes of frame 60 led to a single request, for 1.5 s. Without this sharing, each node of
    // a group would cost a decode.
    QCOMPARE(decoder->frameTimes, QList<float>{1.5f});
    colour(61, QPointF(1, 1));
    QCOMPARE(decoder->frameTimes.size(), 2);
    // The map picture of the same frame uses the same decode.
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath outline;
    outline.addRect(0, 0, 100, 50);
    e->paintMapImage(61, outline, nullptr, nullptr, &painter);
    // Still 2: the nodes and the map picture draw on the same kept frame, 61.
    QCOMPARE(decoder->frameTimes.size(), 2);
    // Frozen video: every frame is the same time, decoded once.
    e->setPlaybackRate(0.0);
    for (qint64 f = 100; f < 140; ++f)
        colour(f, QPointF(1, 1));
    QCOMPARE(decoder->frameTimes.size(), 3);
}

void TestVideoEffect::nodesOutsideTheRectangle_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");
    // The rectangle spans 10 .. 50 by 10 .. 30 of the group.
    QTest::newRow("top left corner") << QPointF(10, 10) << true;
    QTest::newRow("bottom right, inside") << QPointF(49.9, 29.9) << true;
    QTest::newRow("a hair left") << QPointF(9.9, 20) << false;
    QTest::newRow("a hair above") << QPointF(20, 9.9) << false;
    QTest::newRow("right edge") << QPointF(50, 20) << false;
    QTest::newRow("bottom edge") << QPointF(20, 30) << false;
    QTest::newRow("far away") << QPointF(-500, 900) << false;
}

void TestVideoEffect::nodesOutsideTheRectangle()
{
    QFETCH(QPointF, point);
    QFETCH(bool, inside);
    SyntheticDecoders decoders;
    VideoEffect* e = placed();
    e->setVideoPath(touch("c.mov"));
    e->setStartX(10);
    e->setStartY(10);
    e->setStartWidth(40);
    e->setStartHeight(20);
    // Frame 100 is 2.5 s, within second 2 of the movie.
    QCOMPARE(colour(100, point), inside ? TestMovies::secondColour(2) : qRgba(0, 0, 0, 255));
}

void TestVideoEffect::emptyRectangleIsBlack_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("no width") << 0 << 20;
    QTest::newRow("no height") << 40 << 0;
    QTest::newRow("neither") << 0 << 0;
    // -7 stands for the negative sizes other than -1; -1 has a meaning of its own, see
    // ownSizeOfTheMovie().
    QTest::newRow("negative") << -7 << 20;
}

void TestVideoEffect::emptyRectangleIsBlack()
{
    QFETCH(int, width);
    QFETCH(int, height);
    SyntheticDecoders decoders;
    VideoEffect* e = placed();
    e->setVideoPath(touch("d.mov"));
    e->setStartWidth(width);
    e->setStartHeight(height);
    for (const QPointF& p : {QPointF(0, 0), QPointF(5, 5), QPointF(50, 25)})
        QCOMPARE(colour(10, p), qRgba(0, 0, 0, 255));
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath outline;
    outline.addRect(0, 0, 100, 50);
    e->paintMapImage(10, outline, nullptr, nullptr, &painter);
    painter.end();
    // Nodes turn black, but the map gets no black box: the pixel stays as transparent as it was
    // filled.
    QCOMPARE(image.pixel(2, 2), qRgba(0, 0, 0, 0));
}

void TestVideoEffect::ownSizeOfTheMovie()
{
    // -1 is the movie's own size (32 x 24 map units), the other side in proportion.
    SyntheticDecoders decoders;
    VideoEffect* e = placed();
    e->setVideoPath(touch("e.mov"));
    e->setStartWidth(-1);
    e->setStartHeight(-1);
    QCOMPARE(colour(10, QPointF(31, 23)), TestMovies::secondColour(0));
    // x = 33 is past the movie's 32 columns, though still inside the 100 x 50 group.
    QCOMPARE(colour(10, QPointF(33, 10)), qRgba(0, 0, 0, 255));
    QCOMPARE(e->displayedSize(), QSize(32, 24));
    // Only the height is given now, so the width follows from the movie's proportions: 32 x 48 /
    // 24 = 64.
    e->setStartHeight(48);
    QCOMPARE(e->displayedSize(), QSize(64, 48));
    QCOMPARE(colour(10, QPointF(63, 47)), TestMovies::secondColour(0));
}

void TestVideoEffect::hugeStoredRectanglePastTheOutTime()
{
    SyntheticDecoders decoders;
    VideoEffect* e = placed();
    e->setVideoPath(touch("f.mov"));
    e->setOutTime(1.0);
    // The width and height are far beyond any group. A picture built at this size would take about
    // 40 GB at 4 bytes a pixel.
    e->setStartWidth(100000);
    e->setStartHeight(100000);
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath outline;
    outline.addRect(0, 0, 100, 50);
    e->paintMapImage(200, outline, nullptr, nullptr, &painter); // 5 s, past the out time
    painter.end();
    QCOMPARE(image.pixel(50, 25), qRgba(0, 0, 0, 255)); // inside the group: black
    // The stored rectangle reaches here, but the group's outline ends at x = 100 and cuts it off.
    QCOMPARE(image.pixel(150, 25), qRgba(0, 0, 0, 0));  // outside it: nothing
    QCOMPARE(colour(200, QPointF(50, 25)), qRgba(0, 0, 0, 255));
    // No picture of the stored size was made.
    QVERIFY(e->framePicture().width() <= 32 && e->framePicture().height() <= 24);
}

void TestVideoEffect::mapPictureShowsTheFrame()
{
    VideoEffect* e = placed();
    e->setVideoPath(m_lossless);
    e->setStartX(10);
    e->setStartY(5);
    e->setStartWidth(40);
    e->setStartHeight(20);
    m_scene->map.zoom = 2.0;
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath outline;
    // The outline is in pixels and starts at the group's corner: the 100 x 50 group at zoom 2.
    outline.addRect(0, 0, 200, 100);
    e->paintMapImage(60, outline, nullptr, nullptr, &painter); // 1.5 s: green
    painter.end();
    // At zoom 2 the rectangle covers 20 .. 100 by 10 .. 50 with the far edges excluded. The four
    // pixels are its first and last ones and their neighbours just outside.
    QCOMPARE(image.pixel(20, 10), TestMovies::secondColour(1));
    QCOMPARE(image.pixel(99, 49), TestMovies::secondColour(1));
    QCOMPARE(image.pixel(19, 10), qRgba(0, 0, 0, 0));
    QCOMPARE(image.pixel(100, 30), qRgba(0, 0, 0, 0));
}

void TestVideoEffect::choosingAMovieSetsTheOutTime()
{
    VideoEffect* e = placed();
    // A value that no movie here would lead to, so the check below proves that choosing the movie
    // replaced it.
    e->setOutTime(42.0);
    // Through the property table, as an undo step.
    auto* command = new SetEffectPropertyCommand(e, m_lossless, QStringLiteral("videoPath"), e);
    QVERIFY(command->execute());
    QCOMPARE(e->getVideoPath(), m_lossless);
    // Real files are compared with a small tolerance, since a stored length need not come out as
    // exactly 6.
    QVERIFY(qAbs(e->getVideoDuration() - 6.0) < 0.05);
    QVERIFY(qAbs(e->getOutTime() - 7.0) < 0.05);
    QCOMPARE(e->getVideoWidth(), 32);
    QCOMPARE(e->getVideoHeight(), 24);
    QVERIFY(m_prompts->calls.isEmpty());
    QCOMPARE(colour(100, QPointF(1, 1)), TestMovies::secondColour(2));

    // A relative path resolves against the current folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    e->setVideoPath(QStringLiteral("movies/lossless.mov"));
    // The folder is put back before the check, which shows that the path was made absolute when it
    // was set and not when it is read.
    QDir::setCurrent(previous);
    QCOMPARE(e->getVideoPath(), m_lossless);
}

void TestVideoEffect::badMovies_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // Qt Test calls this after initTestCase() but before init(), so the movies and m_dir are ready
    // while the scene and the prompts are not.
    const QString missing = m_dir.filePath("missing.mov");
    QTest::newRow("missing") << missing << "Video Not Found"
                             << QStringLiteral("Unable to find video '%1'. Please correct the path and try again.")
                                    .arg(missing);
    // The message says in FFmpeg's terms what failed, and then why.
    const QString unreadable = touch("unreadable.mov");
    QTest::newRow("unreadable") << unreadable << "Failed to Open Video"
                                << QStringLiteral("FFmpeg cannot read %1 as a movie (").arg(unreadable);
    // Sound whose cover picture would pass for a movie that shows nothing.
    const QString song = m_dir.filePath("song.mp4");
    QTest::newRow("sound with cover art") << song << "Failed to Open Video"
                                          << QStringLiteral("The movie file %1 has no video stream.").arg(song);
}

void TestVideoEffect::badMovies()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, text);
    VideoEffect* e = placed();
    // Starts from a good movie, so the checks below show that a failed one also clears the path,
    // length and picture of the movie before it.
    e->setVideoPath(m_lossless);
    e->setVideoPath(file);
    QCOMPARE(m_prompts->calls.size(), 1);
    QCOMPARE(m_prompts->lastCall().request.title, title);
    // Only the beginning is compared, because the reason in brackets depends on what FFmpeg
    // reports.
    QVERIFY2(m_prompts->lastCall().request.text.startsWith(text), qPrintable(m_prompts->lastCall().request.text));
    QCOMPARE(m_prompts->lastCall().request.icon, QMessageBox::Critical);
    QCOMPARE(e->getVideoPath(), QString());
    QCOMPARE(e->getVideoDuration(), 0.0);
    // No movie has length 0, and the usual extra second makes 1.0. Frame 20 below is 0.5 s, so its
    // black comes from the lack of a movie and not from the out time.
    QCOMPARE(e->getOutTime(), 1.0);
    QCOMPARE(colour(20, QPointF(1, 1)), qRgba(0, 0, 0, 255));
}

void TestVideoEffect::newEffectShowsTheDemoMovie()
{
    // The demo movie the build makes beside the program, found where the program looks.
    const QString testDir = ZqCommonUtils::AppPaths::applicationDir();
    ZqCommonUtils::AppPaths::setApplicationDir(QStringLiteral(LP_PROGRAM_DIR));
    VideoEffect* e = placed(0, 400);
    // The folder only matters while the effect is constructed. It is put back before the first
    // check, because a failing check leaves the function at once and would pass the changed folder
    // on to later tests.
    ZqCommonUtils::AppPaths::setApplicationDir(testDir);
    QVERIFY(m_prompts->calls.isEmpty());
    QCOMPARE(QFileInfo(e->getVideoPath()).canonicalFilePath(),
             QFileInfo(QStringLiteral(LP_PROGRAM_DIR "/../Resources/demo.mov")).canonicalFilePath());
    QVERIFY(qAbs(e->getVideoDuration() - 10.0) < 0.1);
    // It shows something: colours, and colours that change over time and space.
    QSet<QRgb> seen;
    // Four moments, 0, 2.5, 5 and 7.5 s, at three nodes each give 12 samples; at least 6 of them
    // have to differ.
    for (qint64 frame : {0, 100, 200, 300}) {
        for (const QPointF& p : {QPointF(5, 5), QPointF(50, 25), QPointF(95, 45)})
            seen.insert(colour(frame, p));
    }
    QVERIFY2(seen.size() >= 6, qPrintable(QString::number(seen.size())));
}

void TestVideoEffect::undoBackToNoMovie()
{
    VideoEffect* e = placed();
    QCOMPARE(e->getVideoPath(), QString()); // no demo movie beside the tests
    auto* command = new SetEffectPropertyCommand(e, m_lossless, QStringLiteral("videoPath"), e);
    QVERIFY(command->execute());
    QCOMPARE(colour(20, QPointF(1, 1)), TestMovies::secondColour(0));
    UndoManager::Instance()->undo();
    // The step goes back to having no movie at all. That is a valid state here and not a missing
    // file, so no message appears, as the last check confirms.
    QCOMPARE(e->getVideoPath(), QString());
    QCOMPARE(e->getVideoDuration(), 0.0);
    QCOMPARE(colour(60, QPointF(1, 1)), qRgba(0, 0, 0, 255));
    UndoManager::Instance()->redo();
    QCOMPARE(e->getVideoPath(), m_lossless);
    QVERIFY(m_prompts->calls.isEmpty());
}

void TestVideoEffect::savedRelativeToTheProject()
{
    VideoEffect* e = placed();
    e->setVideoPath(m_lossless);
    // Differs from the 7.0 that opening this movie sets, so a wrong order of loading would show up
    // below.
    e->setOutTime(3.5);
    e->setStartX(7);
    e->setStartWidth(33);
    QDomDocument doc;
    bool ok = false;
    // The project file's own folder is what the path is made relative to; the file itself does not
    // have to exist.
    QDomElement element = e->createElement(doc, ok, m_dir.filePath("show.proj"), false);
    QVERIFY(ok);
    QCOMPARE(element.firstChildElement("videoPath").text(), QStringLiteral("movies/lossless.mov"));
    QCOMPARE(e->getVideoPath(), m_lossless); // absolute again
    // The length and size are not saved, because they are read from the movie again when the path
    // is loaded; the last checks on the loaded effect confirm the length.
    QVERIFY(element.firstChildElement("videoDuration").isNull());
    QVERIFY(element.firstChildElement("videoWidth").isNull());
    // The out time comes after the path, which resets it.
    QVERIFY(!element.firstChildElement("outTime").previousSiblingElement("videoPath").isNull());

    // Read back while the project's folder is the current one.
    auto* back = new VideoEffect(m_scene->show, &m_scene->map);
    const QString previous = QDir::currentPath();
    // A relative path is resolved against the current folder, so loading only finds the movie
    // while this is set.
    QDir::setCurrent(m_dir.path());
    QString error;
    const bool loaded = back->loadElement(element, error);
    QDir::setCurrent(previous);
    QVERIFY(loaded);
    QCOMPARE(back->getVideoPath(), m_lossless);
    QCOMPARE(back->getOutTime(), 3.5);
    QCOMPARE(back->getStartX(), 7);
    QCOMPARE(back->getStartWidth(), 33);
    QVERIFY(qAbs(back->getVideoDuration() - 6.0) < 0.05);
    // Never placed in a row, so the test deletes it itself.
    delete back;

    // Without a project file the path is written as it is.
    element = e->createElement(doc, ok, QString(), false);
    QCOMPARE(element.firstChildElement("videoPath").text(), m_lossless);
}

void TestVideoEffect::newEffectCoversItsGroup()
{
    // No rectangle was set, so joining the row gives the effect the size of its group, 100 x 50.
    VideoEffect* e = placed();
    QCOMPARE((QList<int>{e->getStartX(), e->getStartY(), e->getStartWidth(), e->getStartHeight()}),
             (QList<int>{0, 0, 100, 50}));
    // A rectangle set before the effect joins a row is kept.
    auto* other = new VideoEffect(m_scene->show, &m_scene->map);
    other->setStartWidth(20);
    // Starts at frame 400, right after the first effect's last frame 399, so the two do not
    // overlap.
    placeEffect(*m_scene, other, 400, 100);
    // One value set beforehand is enough to keep the whole rectangle: the height stays at its
    // initial -1, the movie's own proportion, and is not filled in from the group.
    QCOMPARE((QList<int>{other->getStartX(), other->getStartY(), other->getStartWidth(), other->getStartHeight()}),
             (QList<int>{0, 0, 20, -1}));
}

void TestVideoEffect::demoMovie()
{
    QTemporaryDir app;
    // Copies the layout of an application bundle: the program's folder and Resources lie side by
    // side, and the demo movie is looked up from the first through its parent.
    QVERIFY(QDir(app.path()).mkpath("MacOS") && QDir(app.path()).mkpath("Resources"));
    QVERIFY(QFile::copy(m_lossless, app.filePath("Resources/demo.mov")));
    const QString testDir = ZqCommonUtils::AppPaths::applicationDir();
    ZqCommonUtils::AppPaths::setApplicationDir(app.filePath("MacOS"));
    VideoEffect e(nullptr, &m_scene->map);
    ZqCommonUtils::AppPaths::setApplicationDir(testDir);
    QCOMPARE(QFileInfo(e.getVideoPath()).canonicalFilePath(), QFileInfo(app.filePath("Resources/demo.mov")).canonicalFilePath());
    QVERIFY(qAbs(e.getVideoDuration() - 6.0) < 0.05);
    // The demo movie keeps the initial out time of 600 s, whereas choosing the same movie by hand
    // would set 7.
    QCOMPARE(e.getOutTime(), 600.0);
    // Constructed after the folder was put back, so it finds no demo movie and reports the initial
    // size of 320 x 240.
    VideoEffect plain(nullptr, &m_scene->map);
    QCOMPARE(plain.getVideoPath(), QString());
    QCOMPARE(QSize(plain.getVideoWidth(), plain.getVideoHeight()), QSize(320, 240));
}

void TestVideoEffect::timelineShowsTheFirstFrame()
{
    SyntheticDecoders decoders;
    // 101 frames at 1 pixel each draw a strip 100 pixels wide; the row of 21 pixels leaves 20 for
    // the picture.
    VideoEffect* e = placed(0, 101);
    e->setVideoPath(touch("g.mov"));
    SyntheticVideoDecoder* decoder = decoders.last();
    PainterInfo info;
    info.pixelsPerFrame = 1.0;
    info.pixelsPerRow = 21.0;
    RecordingPaintDevice device;
    QPainter painter(&device);
    auto thumbnails = [&] {
        QList<RecordingPaintDevice::Image> found;
        for (const RecordingPaintDevice::Image& image : device.images) {
            // Picks the thumbnail out of everything else that is painted: the 100 x 50 rectangle
            // scaled to a height of 20 is 40 wide.
            if (image.size == QSize(40, 20))
                found << image;
        }
        // Forgets what was painted so far, so each call sees only the painting since the one
        // before.
        device.images.clear();
        return found;
    };
    e->paintTimeline(painter, info, false);
    QList<RecordingPaintDevice::Image> drawn = thumbnails();
    QCOMPARE(drawn.size(), 1);
    QCOMPARE(drawn.first().target, QRectF(10, 1, 100, 20));
    QCOMPARE(decoder->frameTimes, QList<float>{0.0f});
    // Made once for its size; a new size of the rectangle makes it again.
    e->paintTimeline(painter, info, false);
    QCOMPARE(thumbnails().size(), 1);
    // The second painting drew the thumbnail again but took it from the one already made.
    QCOMPARE(decoder->frameTimes.size(), 1);
    // 30 x 50 has other proportions, so the thumbnail no longer measures 40 x 20; this step is
    // therefore checked by the decode count alone.
    e->setStartWidth(30);
    e->paintTimeline(painter, info, false);
    QCOMPARE(decoder->frameTimes.size(), 2);
}

void TestVideoEffect::propertyTable()
{
    // 18 is the number under which the factory makes a video effect. The cast below fails the
    // test, rather than letting it go on, if the factory gives another type.
    std::unique_ptr<Effect> made(EffectFactory::CreateEffect(nullptr, &m_scene->map, 18));
    auto* e = qobject_cast<VideoEffect*>(made.get());
    QVERIFY(e);
    QCOMPARE(e->effectTypeName(), QStringLiteral("Video Effect"));
    QVERIFY(!e->hasPaletteProperty());
    QVERIFY(e->supportsOptimizedRendering());
    QVERIFY(!e->scalePointsWhenRendering());
    // One line of the expected table: what the property editor shows for a property, which editor
    // it opens and whether the user may change it.
    struct Row
    {
        const char* name;
        const char* label;
        Effect::EditWidgetFactoryEnum editor;
        bool editable;
    };
    const Row rows[] = {
        {"videoPath", "Video File", Effect::EditVideoFile, true},
        {"startX", "X", Effect::EditDefault, true},
        {"startWidth", "Width", Effect::EditImageDimension, true},
        {"startHeight", "Height", Effect::EditImageDimension, true},
        {"inTime", "Video In Time", Effect::EditTime, true},
        {"outTime", "Video Out Time", Effect::EditTime, true},
        {"videoDuration", "Video Length", Effect::EditTime, false},
        {"videoWidth", "Video Width", Effect::EditDefault, false},
        {"videoHeight", "Video Height", Effect::EditDefault, false},
        {"playbackRate", "Playback Rate", Effect::EditFloat, true},
    };
    for (const Row& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        QCOMPARE(e->displayNameForProperty(name), QString::fromLatin1(row.label));
        QCOMPARE(e->widgetFactoryForProperty(name), row.editor);
        QCOMPARE(e->isPropertyEditable(name), row.editable);
        QVERIFY(!e->toolTipForProperty(name).isEmpty());
    }
    QCOMPARE(e->toolTipForProperty("inTime"),
             QStringLiteral("Sets the point within the video clip at which to start playback (HH:MM:SS)."));
    // 0 is allowed as a rate and freezes the video, in line with playbackRateSetter().
    QCOMPARE(e->minValueForProperty("playbackRate"), QVariant(0));
    QCOMPARE(e->minValueForProperty("row"), QVariant(1));
}

// A phone filming upright stores its frames on their side, 64 x 48, and
// says to show them a quarter turn clockwise: the effect plays them upright.
void TestVideoEffect::aPhoneMovieIsShownUpright()
{
    const QString movie = m_dir.filePath("movies/upright.mp4");
    TestMovies::Spec spec;
    // Each quarter of the picture gets its own colour, so a turn can be told from a mirror image
    // or from no turn at all.
    spec.quarters = true;
    spec.width = 64;
    spec.height = 48;
    spec.codec = QStringLiteral("libx264");
    QString log;
    QVERIFY2(TestMovies::make(movie, spec, &log), qPrintable(log));
    // Changes the finished file: the frames stay stored as 64 x 48 and only the display matrix now
    // asks for the turn.
    QVERIFY(TestMovies::turn(movie, 0, 1, -1, 0));

    VideoEffect* e = placed();
    auto* command = new SetEffectPropertyCommand(e, movie, QStringLiteral("videoPath"), e);
    QVERIFY(command->execute());
    QVERIFY(m_prompts->calls.isEmpty());
    // The reported size is the one after the turn, width and height exchanged, so everything that
    // depends on proportions follows it.
    QCOMPARE(e->getVideoWidth(), 48);
    QCOMPARE(e->getVideoHeight(), 64);
    e->setStartWidth(-1);
    e->setStartHeight(-1);
    QCOMPARE(e->displayedSize(), QSize(48, 64));
    // Stored bottom left is shown top left, stored top left top right, and so on.
    const int shown[4] = {2, 0, 3, 1};
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Bit 0 picks the right half and bit 1 the lower one. The points are the middles of the
        // quarters of 48 x 64, well away from the borders where coding blurs the colours.
        const QPointF middle(quarter & 1 ? 36 : 12, quarter & 2 ? 48 : 16);
        const QRgb found = colour(10, middle);
        const QRgb want = TestMovies::quarterColour(shown[quarter]);
        // This movie is coded with H.264, which does not keep colours exactly, so each channel may
        // be off by up to 12.
        QVERIFY2(qAbs(qRed(found) - qRed(want)) <= 12 && qAbs(qGreen(found) - qGreen(want)) <= 12
                     && qAbs(qBlue(found) - qBlue(want)) <= 12,
                 qPrintable(QStringLiteral("quarter %1: %2, not %3")
                                .arg(quarter)
                                .arg(QColor(found).name(), QColor(want).name())));
    }
}

// The class is declared in a source file, so the moc output has to be included below it for its
// slots to be found and run.
LP_TEST_MAIN(TestVideoEffect)
#include "tst_videoeffect.moc"
