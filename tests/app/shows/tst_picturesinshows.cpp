/*
 * Checks which bytes reach the output when a picture or a text effect lies on the upper of two
 * rows. Before each data row init builds a fresh bed with four fixtures and two stacked groups. A
 * test then adds its effect with placeOnUpperRow, paints a frame with paintSimulation and reads
 * three bytes per node through bytesOf. Those bytes come from the port buffers, so they mean
 * something only after a frame has been painted.
 */
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "effects/effectfactory.h"
#include "effects/imagefadeeffect.h"
#include "effects/texteffect.h"
#include "project/fixture.h"
#include "project/node.h"

#include <QTemporaryDir>
#include <QTest>

// The image fade and the text in a real show frame: the bytes the project's
// supply ports carry for 8-bit RGB fixtures.
class TestPicturesInShows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pictureOnTheNodes_data();
    void pictureOnTheNodes();
    void textWithNothingToShow_data();
    void textWithNothingToShow();

private:
    // The show's rows: 0 "upper", 1 "lower", each bound to a 200 x 100
    // group at (0, 0) over four nodes in a line, two in each half.
    template <typename E>
    E* placeOnUpperRow(E* effect);
    QByteArray bytesOf(int node) const;

    ShowTestBed* m_bed = nullptr;
    Show* m_show = nullptr;
    QList<Fixture*> m_fixtures;
    QTemporaryDir m_dir;
};

void TestPicturesInShows::init()
{
    m_bed = new ShowTestBed;
    ControllerModel::Instance()->createFakeController();
    // One test object serves all data rows, so without this the list would still begin with the
    // fixtures of the row before, and bytesOf(0) would look up one of those.
    m_fixtures.clear();
    for (double x : {20.0, 60.0, 120.0, 160.0})
        m_fixtures << m_bed->patchedFixture(x, 40); // node centres at 25, 65, 125, 165
    // The group made last ends up as row 0, so "lower" has to be made first.
    m_bed->group("lower", 0, 0, 200, 100);
    m_bed->group("upper", 0, 0, 200, 100);
    m_show = m_bed->show();
    ShowModel::Instance()->setShowActive(m_show->uid());
}

void TestPicturesInShows::cleanup()
{
    delete m_bed;
    m_bed = nullptr;
}

template <typename E>
E* TestPicturesInShows::placeOnUpperRow(E* effect)
{
    // The effect gets its show and its span, frames 0 to 99, before the row takes it.
    effect->setShowUid(m_show->uid());
    effect->setStartFrame(0);
    effect->setDuration(100);
    m_show->showGroupAtRow(0)->addEffect(effect);
    return effect;
}

QByteArray TestPicturesInShows::bytesOf(int node) const
{
    Fixture* fixture = m_fixtures.at(node);
    for (PowerSupplyPort* port : Fixture::projectSupplyPorts()) {
        if (port->uid() == fixture->portUid())
            return QByteArray(reinterpret_cast<const char*>(port->buffer()) + fixture->nodeAddress(0), 3);
    }
    // If no port matches, the empty array differs from the three bytes expected and the comparison
    // fails.
    return {};
}

void TestPicturesInShows::pictureOnTheNodes_data()
{
    QTest::addColumn<int>("width"); // of both rectangles; 0 leaves the group's size
    QTest::addColumn<QList<QByteArray>>("bytes");
    // The length is passed because the data holds zero bytes, at which a plain C string would end.
    const QByteArray red("\xff\x00\x00", 3), blue("\x00\x00\xff", 3), green("\x00\xff\x00", 3);
    QTest::newRow("stretched over the group") << 0 << QList<QByteArray>{red, red, blue, blue};
    // The picture keeps to the group's left edge, so at width 100 its halves meet at x = 50: the
    // centre at 25 is red, the one at 65 blue. Those at 125 and 165 lie beyond it and show the
    // green of the row below.
    QTest::newRow("over the left half") << 100 << QList<QByteArray>{red, blue, green, green};
}

void TestPicturesInShows::pictureOnTheNodes()
{
    QFETCH(int, width);
    QFETCH(QList<QByteArray>, bytes);
    QImage halves(2, 1, QImage::Format_ARGB32);
    halves.setPixel(0, 0, qRgb(255, 0, 0));
    halves.setPixel(1, 0, qRgb(0, 0, 255));
    // PNG is lossless, so the two colours come back from the file exactly.
    const QString file = m_dir.filePath("halves.png");
    QVERIFY(halves.save(file));

    TestEffect* below = ShowTestBed::place(m_show, 1, 0, 100);
    below->hookColor = ZqColor(Qt::green);
    auto* fade = placeOnUpperRow(new ImageFadeEffect(m_show, &m_bed->map));
    fade->setStartImage(file);
    if (width > 0) {
        // Both ends get the same width, so the picture has one size throughout and the frame
        // painted does not matter.
        fade->setStartWidth(width);
        fade->setEndWidth(width);
    }
    m_show->paintSimulation(nullptr, 10, false);
    for (int i = 0; i < bytes.size(); ++i)
        QCOMPARE(bytesOf(i), bytes.at(i));
}

void TestPicturesInShows::textWithNothingToShow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("height");
    // Either way no letters can be drawn, and the background alone must fill the nodes.
    QTest::newRow("empty text") << QString() << 0.9;
    QTest::newRow("no height") << QStringLiteral("Hello") << 0.0;
}

void TestPicturesInShows::textWithNothingToShow()
{
    QFETCH(QString, text);
    QFETCH(double, height);
    auto* effect = static_cast<TextEffect*>(EffectFactory::CreateEffectWithDefaultPalette(m_show, &m_bed->map, 15));
    placeOnUpperRow(effect);
    effect->setFontFamily(QStringLiteral("DejaVu Sans"));
    effect->setBackgroundColor(QStringLiteral("#0000ff"));
    effect->setText(text);
    effect->setTextHeight(height);
    // The first, a middle and the last frame of the effect's 100.
    for (qint64 frame : {0, 50, 99}) {
        m_show->paintSimulation(nullptr, frame, false);
        for (int i = 0; i < m_fixtures.size(); ++i)
            QCOMPARE(bytesOf(i), QByteArray("\x00\x00\xff", 3));
    }
}

LP_TEST_MAIN(TestPicturesInShows)
#include "tst_picturesinshows.moc"
