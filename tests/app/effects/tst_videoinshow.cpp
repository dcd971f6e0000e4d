/*
 * Renders a generated movie through a complete show and checks the raw bytes that reach the
 * fixtures. A fresh show is built before each data row, with fixtures on both halves of a group
 * and the movie's rectangle over the left half only. Painting one frame fills the port buffers,
 * and the bytes are then looked up by port and node address. The fixtures must be patched before
 * the frame is painted, since the check reads port memory and not the effect.
 */
#include "support/showtestbed.h"
#include "support/testmain.h"
#include "support/testmovies.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "effects/videoeffect.h"
#include "project/fixture.h"
#include "project/node.h"

#include <QTemporaryDir>
#include <QTest>

// A movie in a real show frame: patched 8-bit RGB fixtures take the movie's
// colours inside the video rectangle and black outside it, down to the bytes
// of the project's port buffers.
class TestVideoInShow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void framesGiveTheMoviesColours_data();
    void framesGiveTheMoviesColours();

private:
    QByteArray bytesOf(Fixture* fixture) const;

    QTemporaryDir m_dir;
    QString m_movie;
    ShowTestBed* m_bed = nullptr;
    QList<Fixture*> m_left;
    QList<Fixture*> m_right;
    Show* m_show = nullptr;
};

void TestVideoInShow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_movie = m_dir.filePath("redgreen.mov");
    TestMovies::Spec spec; // second 0 red, second 1 green, losslessly
    // Three seconds of movie span show frames 0 to 119 at 40 frames a second, so both tested
    // frames fall inside it.
    spec.seconds = 3;
    QString log;
    QVERIFY2(TestMovies::make(m_movie, spec, &log), qPrintable(log));
}

void TestVideoInShow::init()
{
    m_bed = new ShowTestBed;
    ControllerModel::Instance()->createFakeController();
    m_left.clear();
    m_right.clear();
    // Two columns of nodes on each half of a 300 x 100 group.
    for (double y : {10.0, 60.0}) {
        // With the movie covering x from 0 to 150, the nodes at 20 and 120 lie inside it and those
        // at 170 and 270 outside.
        m_left << m_bed->patchedFixture(20, y) << m_bed->patchedFixture(120, y);
        m_right << m_bed->patchedFixture(170, y) << m_bed->patchedFixture(270, y);
    }
    m_bed->group("A", 0, 0, 300, 100);
    m_show = m_bed->show();
    ShowModel::Instance()->setShowActive(m_show->uid());
    // The data rows count in frames but the movie changes by the second, so another rate would
    // select the wrong colour.
    QCOMPARE(m_show->frameRate(), 40.0);
    auto* video = new VideoEffect(m_show, &m_bed->map);
    video->setParent(m_show);
    video->setShowUid(m_show->uid());
    video->setStartFrame(0);
    video->setDuration(200);
    m_show->showGroupAtRow(0)->addEffect(video);
    video->setVideoPath(m_movie);
    // The left half of the group.
    video->setStartX(0);
    video->setStartY(0);
    video->setStartWidth(150);
    video->setStartHeight(100);
}

void TestVideoInShow::cleanup()
{
    delete m_bed;
    m_bed = nullptr;
}

QByteArray TestVideoInShow::bytesOf(Fixture* fixture) const
{
    for (PowerSupplyPort* port : Fixture::projectSupplyPorts()) {
        // Ports are matched by uid, then the address of node 0 is used as an offset to its three
        // colour bytes. If no port matches, the empty result differs from either expected value
        // and the comparison fails.
        if (port->uid() == fixture->portUid())
            return QByteArray(reinterpret_cast<const char*>(port->buffer()) + fixture->nodeAddress(0), 3);
    }
    return {};
}

void TestVideoInShow::framesGiveTheMoviesColours_data()
{
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<QByteArray>("inside");
    // At 40 frames a second, frame 20 is 0.5 s, in the red second, and frame 60 is 1.5 s, in the
    // green one.
    QTest::newRow("frame 20: red") << qint64(20) << QByteArray("\xff\x00\x00", 3);
    QTest::newRow("frame 60: green") << qint64(60) << QByteArray("\x00\xff\x00", 3);
}

void TestVideoInShow::framesGiveTheMoviesColours()
{
    QFETCH(qint64, frame);
    QFETCH(QByteArray, inside);
    // No painter is needed, because the result is read from the port buffers.
    m_show->paintSimulation(nullptr, frame, false);
    for (Fixture* f : m_left)
        QCOMPARE(bytesOf(f), inside);
    for (Fixture* f : m_right)
        QCOMPARE(bytesOf(f), QByteArray(3, '\0'));
}

LP_TEST_MAIN(TestVideoInShow)
#include "tst_videoinshow.moc"
