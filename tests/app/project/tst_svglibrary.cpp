/*
 * Checks the sizes, colours and reuse of the pixmaps that SvgLibrary draws from fixture artwork,
 * and the size rules of SvgLoader. Most checks ask for a pixmap by artwork key, mode, two scales
 * and zoom, then compare its size, single pixels or its address. A side measures drawing size
 * times scale times zoom, plus a transparent margin of 2 pixels at either end. The library is one
 * shared instance, so modes registered in one test remain for those after it; a new test should
 * use mode names of its own and must not register "inactive".
 */
#include "support/testmain.h"

#include "project/fixturefactory.h"
#include "project/svglibrary.h"
#include "project/svgloader.h"

#include <QPixmap>
#include <QSvgRenderer>
#include <QTemporaryDir>

class TestSvgLibrary : public QObject
{
    Q_OBJECT
private slots:
    void everyModelArtworkHasItsDrawingSize();
    void rectangularFixtureSizes();
    void bucketsAreKeyedByBothScales();
    void modesDrawInTheirColoursAtEverySize();
    void unregisteredModesAreTranslucentBlack();
    void strokeWidthFollowsTheZoom_data();
    void strokeWidthFollowsTheZoom();
    void unknownKeysGiveEmptyDrawings();
    void loaderSizes();
};

void TestSvgLibrary::everyModelArtworkHasItsDrawingSize()
{
    // The drawing sizes of the catalogue, by model index.
    const QList<QSize> sizes = {
        {30, 30}, {60, 42}, {235, 235}, {120, 120}, {120, 120}, {240, 30}, {360, 30}, {30, 42}, {30, 10},
        {60, 10}, {60, 60}, {60, 60}, {120, 15}, {240, 15}, {30, 30}, {45, 57}, {600, 15}, {235, 235},
        {60, 43}, {360, 30}, {120, 30}, {30, 30}, {60, 20}, {240, 20}, {120, 25}, {60, 20}, {240, 20},
        {60, 15}, {180, 15}, {51, 51}, {60, 30}, {60, 10}, {60, 10}, {240, 10}, {240, 10}, {240, 10},
        {240, 10}, {60, 42}, {60, 10}, {240, 10}, {45, 57}, {60, 60}, {60, 30}, {78, 28}, {78, 52},
        {78, 76}, {42, 11}};
    // The table is matched by position, so a new model needs its size at the same index. This
    // check stops a short table before sizes.at() runs past its end.
    QCOMPARE(sizes.size(), FixtureFactory::ModelCount);
    SvgLibrary* library = SvgLibrary::Instance();
    for (int i = 0; i < FixtureFactory::ModelCount; ++i) {
        const QString key = FixtureFactory::artworkKeyForFixtureType(i);
        QVERIFY2(SvgLibrary::artworkKeys().contains(key), qPrintable(key));
        QCOMPARE(QSize(library->defaultWidth(key), library->defaultHeight(key)), sizes.at(i));
    }
    // Fewer keys than the 47 models in the table, as some models share a drawing. The loop below
    // then makes sure that each key names an SVG resource that can be read.
    QCOMPARE(SvgLibrary::artworkKeys().size(), 43);
    for (const QString& key : SvgLibrary::artworkKeys())
        QVERIFY2(QSvgRenderer(QStringLiteral(":/fixtures/%1.svg").arg(key)).isValid(), qPrintable(key));
}

void TestSvgLibrary::rectangularFixtureSizes()
{
    SvgLibrary* library = SvgLibrary::Instance();
    QCOMPARE(library->defaultWidth("RectangularFixture"), 30);
    QCOMPARE(library->defaultHeight("RectangularFixture"), 30);
    const QPixmap* pixmap = library->getPixmap("RectangularFixture", "unselected", 1, 1, 1);
    // 30 units and a margin of 2 on both sides make 34.
    QCOMPARE(pixmap->size(), QSize(34, 34));
    QCOMPARE(pixmap->toImage().pixelColor(0, 0).alpha(), 0); // the transparent margin
    QCOMPARE(pixmap->toImage().pixelColor(17, 17), QColor(128, 128, 128));
    // The scales work on each side separately and the margin is not scaled: 30 * 2 + 4 = 64 and 30
    // * 0.5 + 4 = 19.
    QCOMPARE(library->getPixmap("RectangularFixture", "selected", 2, 0.5, 1)->size(), QSize(64, 19));
}

void TestSvgLibrary::bucketsAreKeyedByBothScales()
{
    SvgLibrary* library = SvgLibrary::Instance();
    // Scale 2 at zoom 0.5 gives the same width as 1 at 1, 30 + 4 = 34, so the width cannot tell
    // the two apart. The height can: 10 * 0.5 + 4 = 9.
    QPixmap* stretched = library->getPixmap("NicheSixFixture", "unselected", 2, 1, 0.5);
    QPixmap* plain = library->getPixmap("NicheSixFixture", "unselected", 1, 1, 1);
    QVERIFY(stretched != plain);
    QCOMPARE(stretched->size(), QSize(34, 9));
    // The same address comes back, so neither request pushed the other's pixmap out.
    QCOMPARE(library->getPixmap("NicheSixFixture", "unselected", 2, 1, 0.5), stretched);
    QCOMPARE(library->getPixmap("NicheSixFixture", "unselected", 1, 1, 1), plain);
}

void TestSvgLibrary::modesDrawInTheirColoursAtEverySize()
{
    SvgLibrary* library = SvgLibrary::Instance();
    library->registerMode("{port}unselected", QColor(Qt::green), QColor(Qt::black));
    // Two sizes are drawn before the colour changes, so that a stale pixmap of either would be
    // noticed.
    QPixmap* green = library->getPixmap("SingleChannel", "{port}unselected", 1, 1, 1);
    QPixmap* greenLarger = library->getPixmap("SingleChannel", "{port}unselected", 2, 2, 1);
    QCOMPARE(green->toImage().pixelColor(17, 17), QColor(Qt::green));
    library->registerMode("{port}unselected", QColor(Qt::yellow), QColor(Qt::black));
    // Every size draws in the new colour, the one asked for first and the others.
    QCOMPARE(library->getPixmap("SingleChannel", "{port}unselected", 1, 1, 1)->toImage().pixelColor(17, 17),
             QColor(Qt::yellow));
    QPixmap* yellowLarger = library->getPixmap("SingleChannel", "{port}unselected", 2, 2, 1);
    QVERIFY(yellowLarger != greenLarger);
    QCOMPARE(yellowLarger->toImage().pixelColor(34, 34), QColor(Qt::yellow));
    // Another port in the same colours draws with the same pixmaps.
    library->registerMode("{other}unselected", QColor(Qt::green), QColor(Qt::black));
    // The green pixmaps are still held after the first port turned yellow, and they are found by
    // colours, not by mode name. Callers may thus share a pixmap and must not draw into it.
    QCOMPARE(library->getPixmap("SingleChannel", "{other}unselected", 1, 1, 1), green);
    QCOMPARE(library->getPixmap("SingleChannel", "{other}unselected", 2, 2, 1), greenLarger);
    // The outline's colour counts as well: the same fill with another stroke gets its own pixmap.
    library->registerMode("{other}unselected", QColor(Qt::green), QColor(Qt::red));
    QVERIFY(library->getPixmap("SingleChannel", "{other}unselected", 1, 1, 1) != green);
}

void TestSvgLibrary::unregisteredModesAreTranslucentBlack()
{
    SvgLibrary* library = SvgLibrary::Instance();
    QColor fill;
    QColor stroke;
    // The result says that the mode is unknown, yet both colours are filled in and can be used.
    QVERIFY(!library->getModeColors(fill, stroke, "inactive"));
    QCOMPARE(fill, QColor(0, 0, 0, 16));
    QCOMPARE(stroke, QColor(0, 0, 0, 64));
    // Worked opacities: 16 / 255 is 0.0627451 and 64 / 255 is 0.2509804; adding 0.02 gives the two
    // texts. The first is what the drawn pixel is measured against below.
    QCOMPARE(QString::number(16 / 255.0 + 0.02, 'g', 6), QString("0.0827451"));
    QCOMPARE(QString::number(64 / 255.0 + 0.02, 'g', 6), QString("0.27098"));
    const QImage image = library->getPixmap("RectangularFixture", "inactive", 1, 1, 1)->toImage();
    const QColor inside = image.pixelColor(17, 17);
    QCOMPARE(inside.red(), 0);
    // The tolerance covers rounding to 8 bits, where a step is about 0.004, but is less than the
    // added 0.02, so a fill drawn at plain 16 / 255 would fail.
    QVERIFY2(qAbs(inside.alphaF() - 0.0827451) < 0.01, qPrintable(QString::number(inside.alphaF())));
}

void TestSvgLibrary::strokeWidthFollowsTheZoom_data()
{
    // The rows follow a width of 1 / zoom in drawing units: 0.25 gives 4, 0.6 gives 5/3 and 3
    // gives 1/3. Whole-number division would turn the widths below 1 into 0.
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("edgeDrawn");
    QTest::newRow("0.25: four units, one pixel") << 0.25 << true;
    QTest::newRow("0.6: five thirds of a unit") << 0.6 << true;
    QTest::newRow("0.125: eight units, one pixel") << 0.125 << true;
    // Zoomed in, a fraction of a unit: a width of 0 would draw nothing.
    QTest::newRow("2: half a unit") << 2.0 << true;
    QTest::newRow("3: a third of a unit") << 3.0 << true;
}

void TestSvgLibrary::strokeWidthFollowsTheZoom()
{
    QFETCH(double, zoom);
    QFETCH(bool, edgeDrawn);
    // A mode whose fill matches nothing black, so the outline shows alone.
    SvgLibrary* library = SvgLibrary::Instance();
    library->registerMode("white", QColor(Qt::white), QColor(Qt::black));
    const QImage image = library->getPixmap("RectangularFixture", "white", 4, 4, zoom)->toImage();
    // The outline's centre, half a unit in, past the 2-pixel margin.
    const QColor edge = image.pixelColor(int(2 + 0.5 * 4 * zoom), image.height() / 2);
    // Smoothing can lighten the line, so anything nearer black than white counts as drawn.
    QCOMPARE(edge.red() < 128, edgeDrawn);
}

void TestSvgLibrary::unknownKeysGiveEmptyDrawings()
{
    SvgLibrary* library = SvgLibrary::Instance();
    // The size is 0 by 0, which leaves the margins alone: 2 + 2 on each side. The caller still
    // gets a pixmap it can use.
    QCOMPARE(library->getPixmap("NoSuchArtwork", "unselected", 1, 1, 1)->size(), QSize(4, 4));
    QCOMPARE(library->defaultWidth("NoSuchArtwork"), 0);
}

void TestSvgLibrary::loaderSizes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.svg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='16' viewBox='0 0 40 16'>"
               "<rect width='40' height='16' fill='red'/></svg>");
    // Closing writes out what QFile has buffered; the loader opens the file by its path and might
    // otherwise find it empty.
    file.close();
    // A side of -1 is worked out from the drawing's 40 by 16 ratio: height 20 gives 20 * 40 / 16 =
    // 50, and width 80 gives 32 in the next line. With neither side given, the drawing keeps its
    // own size.
    QCOMPARE(SvgLoader::pixmap(path, -1, 20).size(), QSize(50, 20));
    QCOMPARE(SvgLoader::pixmap(path, 80, -1).size(), QSize(80, 32));
    QCOMPARE(SvgLoader::pixmap(path, -1).size(), QSize(40, 16));
    QCOMPARE(SvgLoader::image(path, 10, 10).pixelColor(5, 5), QColor(Qt::red));
    // A missing file and a side of 0 both end in a 1 by 1 pixmap, so the result has a valid size
    // even then.
    QCOMPARE(SvgLoader::pixmap(dir.filePath("missing.svg"), -1, 20).size(), QSize(1, 1));
    QCOMPARE(SvgLoader::pixmap(path, 0, 10).size(), QSize(1, 1));
    QCOMPARE(SvgLoader::pixmap(":/misc/exclamationPoint.svg", -1, 20).height(), 20);
}

LP_TEST_MAIN(TestSvgLibrary)
#include "tst_svglibrary.moc"
