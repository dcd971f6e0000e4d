/*
 * Paints one warm white through three views, a fixture node, a palette row and a colour wash on
 * the timeline, and compares the resulting pixels with the colour the screen representation gives
 * for it. The white and its looked-up colour are worked out once before the tests and shared by
 * them all.
 */
#include "support/fixturetestbed.h"
#include "support/placeeffect.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "colorlib/palettelibrary.h"
#include "effects/colorwasheffect.h"
#include "effects/painterinfo.h"
#include "project/fixture.h"
#include "project/node.h"
#include "undo/undomanager.h"

#include "zqcolorpicker/colorscreenrepresentation.h"

#include <QPainter>
#include <QStyleOptionViewItem>

// Views that show colours paint whites as the screen representation looks
// them up, not as the plain conversion gives them.
class TestScreenWhites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void nodeOnTheMap();
    void paletteRow();
    void washOnTheTimeline();

private:
    ZqColor warm;
    QRgb lookedUp = 0;
};

namespace {
// The using declaration makes the wash's timeline painting callable from the test, which can then
// paint it without a timeline widget.
struct BlockWash : ColorWashEffect
{
    explicit BlockWash(IPanAndScale* map) : ColorWashEffect(nullptr, map) {}
    using ColorWashEffect::paintTimeline_impl;
};

// Counts exact matches only, alpha included, so blended edge pixels are left out.
int countPixels(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}
} // namespace

void TestScreenWhites::initTestCase()
{
    warm = yxyWhite(2700, 0, 0.8);
    lookedUp = ZqColorPickerLib::ColorScreenRepresentation::instance()->getScreenRepresentationColor(warm).rgba();
    // The two differ, or these tests would prove nothing.
    QVERIFY(lookedUp != warm.getQColor(true).rgba());
}

void TestScreenWhites::cleanup()
{
    UndoManager::Instance()->clear();
    PaletteLibrary::Instance()->clear();
}

void TestScreenWhites::nodeOnTheMap()
{
    FixtureTestBed bed;
    Fixture* f = bed.makeFixture(1, 0, 0);
    f->setLocation(0, 0);
    Node* node = f->node(0);
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    node->paint(&painter, warm);
    // Painting has to end before the image is read.
    painter.end();
    QCOMPARE(node->displayColor().rgba(), lookedUp);
    QVERIFY(countPixels(image, lookedUp) > 20);
}

void TestScreenWhites::paletteRow()
{
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    const QString uid = palettes->createPalette({warm.aName(), QStringLiteral("#ff0000")});
    const QImage image = palettes->toDisplay(uid).value<QImage>();
    // The first swatch is a 15-pixel square one pixel into the frame.
    const int top = 1 + image.height() - 2 - 19;
    QCOMPARE(image.pixel(1 + 4 + 8, top + 8), lookedUp);
    // Pure red must come through unchanged, as a contrast to the white.
    QCOMPARE(image.pixel(1 + 4 + 15 + 8, top + 8), qRgb(255, 0, 0));
}

void TestScreenWhites::washOnTheTimeline()
{
    EffectScene scene;
    auto* e = placeEffect(scene, new BlockWash(&scene.map), 0, 100);
    // Both ends of the wash have the same colour, so the centre and the left edge must match.
    e->setPalette(PaletteLibrary::Instance()->createPalette({warm.aName(), warm.aName()}));
    PainterInfo info;
    info.pixelsPerFrame = 1.0;
    const QRectF r = e->effectRectangle(info);
    QImage image(200, 50, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    e->paintTimeline_impl(painter, info);
    painter.end();
    QCOMPARE(image.pixel(int(r.center().x()), int(r.center().y())), lookedUp);
    QCOMPARE(image.pixel(int(r.left()) + 2, int(r.center().y())), lookedUp);
}

LP_TEST_MAIN(TestScreenWhites)
#include "tst_screenwhites.moc"
