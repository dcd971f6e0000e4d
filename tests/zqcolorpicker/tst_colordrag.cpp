/*
 * Checks how ColorDrag writes a colour reference into drag data and how it reads colours back,
 * from its own format and from x-lumaplot3/color. The decoder tests build data from raw bytes,
 * malformed ones included. The drag tests call startColorDrag with an exec hook, installed in
 * initTestCase, that copies the drag's formats, bytes, image and hot spot into members for the
 * test to compare. The red and blue library colours registered there are what bare uids resolve to
 * in the tests.
 */
#include "support/dropdata.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "zqcolorpicker/colordrag.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcolor/zqcolorlibrary.h"

#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QWidget>

#include <memory>

using ZqColorPickerLib::ColorDrag;
using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
const QString kRedUid = QStringLiteral("{00000000-0000-0000-0000-0000000000a1}");
const QString kBlueUid = QStringLiteral("{00000000-0000-0000-0000-0000000000b2}");
// Must stay unregistered: the rows that use it expect the library lookup to fail.
const QString kUnknownUid = QStringLiteral("{00000000-0000-0000-0000-0000000000ff}");
const QString kLumaplot3 = QStringLiteral("x-lumaplot3/color");

using DropData::Formats;

// Comparing by aName() also covers colours that could not be parsed, which show up as empty
// strings.
QStringList texts(const QList<ZqColor>& colours)
{
    QStringList out;
    for (const ZqColor& c : colours)
        out << c.aName();
    return out;
}

ZqColor warmWhite()
{
    return yxyWhite(2700, 0, 0.5);
}

// These value strings can follow a uid directly, as in kRedUid + red; the closing brace of the uid
// is where the two are parted.
const QString red = ZqColor(Qt::red).aName();
const QString blue = ZqColor(Qt::blue).aName();
const QString magenta = ZqColor(Qt::magenta).aName();
} // namespace

class TestColorDrag : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void decoders_data();
    void decoders();
    void dropsFromOutside_data();
    void dropsFromOutside();
    void aMegabyteOfItems();
    void namesAndVendorIdsAreParallelLists();
    void dragCarriesOnlyTheReference();
    void dragImageShowsTheScreenColourOfTheKind_data();
    void dragImageShowsTheScreenColourOfTheKind();
    void disabledDraggingNeverStartsADrag();

private:
    // A QWidget needs an existing QApplication, so the test object may be constructed only after
    // the application.
    QWidget source;
    // The hook just counts up, so a test that checks the number sets it to 0 first.
    int drags = 0;
    QByteArray draggedData;
    QStringList draggedFormats;
    QImage draggedImage;
    QPoint hotSpot;
};

void TestColorDrag::initTestCase()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    library->createColorWithName(ZqColor(Qt::red), QStringLiteral("Red"), kRedUid, ZqColorLibrary::kProjectSwatches,
                                 QStringLiteral("R-1"));
    library->createColorWithName(ZqColor(Qt::blue), QStringLiteral("Blue"), kBlueUid,
                                 ZqColorLibrary::kProjectSwatches, QStringLiteral("B-2"));
    // Takes the place of running the drag, which would otherwise wait for the mouse. It copies
    // what the tests need while it has the drag, then reports a copy as the outcome.
    ColorDrag::setExecHook([this](QDrag* drag) {
        ++drags;
        draggedFormats = drag->mimeData()->formats();
        draggedData = drag->mimeData()->data(ZQCOLOR_MIME_TYPE);
        draggedImage = drag->pixmap().toImage();
        hotSpot = drag->hotSpot();
        return Qt::CopyAction;
    });
}

void TestColorDrag::cleanup()
{
    // The switch is static, and a failed check leaves a test function at once, possibly with
    // dragging still off. Qt Test runs this after each test function, so the next one starts with
    // dragging enabled.
    ColorDrag::setColorDraggingEnabled(true);
}

void TestColorDrag::decoders_data()
{
    QTest::addColumn<Formats>("formats");
    QTest::addColumn<bool>("qtColour");
    QTest::addColumn<bool>("hasColour");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QStringList>("uids");

    // With both formats present, the blue in ZQCOLOR_MIME_TYPE shows up in none of the results.
    QTest::newRow("both formats: only x-lumaplot3/color is read")
        << Formats{{kLumaplot3, kRedUid.toLatin1()}, {ZQCOLOR_MIME_TYPE, (kBlueUid + blue).toLatin1()}} << false
        << true << kRedUid << red << QStringList{red} << QStringList{kRedUid};
    QTest::newRow("x-lumaplot3/color list")
        << Formats{{kLumaplot3, (kRedUid + "," + kBlueUid).toLatin1()}} << false << true << kRedUid << red
        << QStringList{red, blue} << QStringList{kRedUid, kBlueUid};
    // The empty item counts as a colour but adds no uid, so the lists differ in length here: two
    // colours, one uid.
    QTest::newRow("x-lumaplot3/color item without a name is magenta")
        << Formats{{kLumaplot3, QByteArray(",") + kBlueUid.toLatin1()}} << false << true << QString() << magenta
        << QStringList{magenta, blue} << QStringList{kBlueUid};
    // For this format the single uid getter returns the whole first item, value string included,
    // while the uid list cuts it at the closing brace.
    QTest::newRow("x-lumaplot3/color uid and value of an unknown uid")
        << Formats{{kLumaplot3, (kUnknownUid + blue).toLatin1()}} << false << true << kUnknownUid + blue << blue
        << QStringList{blue} << QStringList{kUnknownUid};
    // Qt's colour data is enough for mimeDataHasColor, yet the colour returned is magenta, the
    // same as for data without any colour, and both lists stay empty.
    QTest::newRow("Qt colour data alone") << Formats{} << true << true << QString() << magenta << QStringList()
                                          << QStringList();
    QTest::newRow("nothing") << Formats{{QStringLiteral("text/plain"), "hello"}} << false << false << QString()
                             << magenta << QStringList() << QStringList();
    // ZQCOLOR_MIME_TYPE drops the empty item, unlike the x-lumaplot3/color row above, where it
    // becomes magenta.
    QTest::newRow("two commas in a row")
        << Formats{{ZQCOLOR_MIME_TYPE, (kRedUid + ",," + kBlueUid).toLatin1()}} << false << true << kRedUid << red
        << QStringList{red, blue} << QStringList{kRedUid, kBlueUid};
    QTest::newRow("uid and value") << Formats{{ZQCOLOR_MIME_TYPE, (kRedUid + red).toLatin1()}} << false << true
                                   << kRedUid << red << QStringList{red} << QStringList{kRedUid};
    QTest::newRow("unknown uid and value: the value")
        << Formats{{ZQCOLOR_MIME_TYPE, (kUnknownUid + blue).toLatin1()}} << false << true << kUnknownUid << blue
        << QStringList{blue} << QStringList{kUnknownUid};
    const QString green = ZqColor(Qt::green).aName();
    // The uid list holds an empty string for this item, which keeps it as long as the colour list.
    QTest::newRow("bare value string: no uid") << Formats{{ZQCOLOR_MIME_TYPE, green.toLatin1()}} << false << true
                                               << QString() << green << QStringList{green} << QStringList{QString()};
}

void TestColorDrag::decoders()
{
    QFETCH(Formats, formats);
    QFETCH(bool, qtColour);
    const auto data = DropData::mimeData(formats, qtColour);
    QTEST(ColorDrag::mimeDataHasColor(data.get()), "hasColour");
    QTEST(ColorDrag::getColorUidFromMimeData(data.get()), "uid");
    QTEST(ColorDrag::getColorFromMimeData(data.get()).aName(), "colour");
    QTEST(texts(ColorDrag::getColorListFromMimeData(data.get())), "colours");
    QTEST(ColorDrag::getColorUidListFromMimeData(data.get()), "uids");
}

void TestColorDrag::dropsFromOutside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QStringList>("uids");
    // The expected colour is asked of the library, so the row does not fix which colour an unknown
    // uid turns into.
    const ZqColor fallback = ZqColorLibrary::Instance()->get(QString());
    QTest::newRow("empty") << QByteArray() << QString() << QStringList() << QStringList();
    QTest::newRow("commas only") << QByteArray(",,,,") << QString() << QStringList() << QStringList();
    // Reading stops at the NUL, so the blue item is lost. The explicit length 2 matters: without
    // it the QByteArray would end before the NUL and the comma would be gone too.
    QTest::newRow("NUL inside") << (kRedUid.toLatin1() + QByteArray("\0,", 2) + kBlueUid.toLatin1()) << kRedUid
                                << QStringList{red} << QStringList{kRedUid};
    QTest::newRow("leading NUL") << (QByteArray("\0", 1) + kRedUid.toLatin1()) << QString() << QStringList()
                                 << QStringList();
    // Whatever stands before the closing brace is taken as the uid, read as Latin-1: 0xE9 and 0xFF
    // become U+00E9 and U+00FF. No such uid is in the library, so the value string behind it
    // supplies red.
    QTest::newRow("bytes above 0x7F") << (QByteArray("\xe9\xff}") + red.toLatin1() + "," + kBlueUid.toLatin1())
                                      << QStringLiteral("\u00e9\u00ff}") << QStringList{red, blue}
                                      << QStringList{QStringLiteral("\u00e9\u00ff}"), kBlueUid};
    QTest::newRow("unknown uid") << kUnknownUid.toLatin1() << kUnknownUid << QStringList{fallback.aName()}
                                 << QStringList{kUnknownUid};
    // A value string that cannot be parsed does not bring in the fallback colour of the row above;
    // the item stays in the list as a colour with an empty name.
    QTest::newRow("broken value string after a uid")
        << (kUnknownUid + "aRgb;1;0;#zz").toLatin1() << kUnknownUid << QStringList{QString()}
        << QStringList{kUnknownUid};
    // The comma still separates two items, and both keep their place as colours with empty names
    // and empty uids.
    QTest::newRow("broken value strings") << QByteArray("aYxy;;;,aNchannel;1;2;x;;") << QString()
                                          << QStringList{QString(), QString()} << QStringList{QString(), QString()};
    QTest::newRow("lone brace") << QByteArray("}") << QStringLiteral("}") << QStringList{QString()}
                                << QStringList{QStringLiteral("}")};
}

void TestColorDrag::dropsFromOutside()
{
    QFETCH(QByteArray, bytes);
    const auto data = DropData::mimeData({{ZQCOLOR_MIME_TYPE, bytes}});
    // Holds for the empty payload as well: what counts is that the format is present, not that it
    // decodes to a colour.
    QVERIFY(ColorDrag::mimeDataHasColor(data.get()));
    QTEST(ColorDrag::getColorUidFromMimeData(data.get()), "uid");
    QTEST(texts(ColorDrag::getColorListFromMimeData(data.get())), "colours");
    QTEST(ColorDrag::getColorUidListFromMimeData(data.get()), "uids");
    // Whatever arrives, the first colour can be shown and dragged on.
    const ZqColor first = ColorDrag::getColorFromMimeData(data.get());
    // The result is dropped on purpose; the call only has to return for a colour made from broken
    // input.
    ZqColorPickerUtils::getScreenRepresentationColor(first);
    QCOMPARE(ColorDrag::createColorDragPixmap(first, first.spec()).size(), QSize(22, 22));

    // The same bytes as x-lumaplot3/color uids.
    const auto lp3 = DropData::mimeData({{QStringLiteral("x-lumaplot3/color"), bytes}});
    QVERIFY(ColorDrag::mimeDataHasColor(lp3.get()));
    // The content of these results is not compared, since the rows give expectations for the other
    // format.
    ColorDrag::getColorFromMimeData(lp3.get());
    ColorDrag::getColorListFromMimeData(lp3.get());
}

void TestColorDrag::aMegabyteOfItems()
{
    QByteArray bytes;
    while (bytes.size() < 1 << 20)
        bytes += kRedUid.toLatin1() + ",";
    // An item is 39 bytes, 38 for the uid and one comma, so passing 1048576 bytes takes 26887 of
    // them. The trailing comma adds no further item.
    const int items = bytes.count(',');
    QElapsedTimer timer;
    timer.start();
    const auto data = DropData::mimeData({{ZQCOLOR_MIME_TYPE, bytes}});
    const QList<ZqColor> colours = ColorDrag::getColorListFromMimeData(data.get());
    QCOMPARE(colours.size(), items);
    QCOMPARE(colours.last(), ZqColor(Qt::red));
    QCOMPARE(ColorDrag::getColorUidListFromMimeData(data.get()).size(), items);

    QByteArray commas(1 << 20, ',');
    // The same bytes are read in two ways: as colours, empty items vanish and nothing is left; as
    // names, they are kept, and 1048576 commas separate 1048577 empty names.
    const auto empty = DropData::mimeData({{ZQCOLOR_MIME_TYPE, commas}, {kZQCOLOR_NAME_MIME_TYPE, commas}});
    QVERIFY(ColorDrag::getColorListFromMimeData(empty.get()).isEmpty());
    QCOMPARE(ColorDrag::getColorNameListFromMimeData(empty.get()).size(), (1 << 20) + 1);
    QVERIFY2(timer.elapsed() < 60000, "decoding a megabyte took a minute");
}

void TestColorDrag::namesAndVendorIdsAreParallelLists()
{
    // Names and vendor ids keep their empty entry, three each, while the same colour bytes give
    // two uids in the decoders test. An index into the names is therefore not always an index into
    // the colours.
    const auto data = DropData::mimeData({{ZQCOLOR_MIME_TYPE, (kRedUid + ",," + kBlueUid).toLatin1()},
                            {kZQCOLOR_NAME_MIME_TYPE, "Red,,Caf\xe9"},
                            {kZQCOLOR_VENDOR_ID_MIME_TYPE, "R-1,,B-2"}});
    QCOMPARE(ColorDrag::getColorNameListFromMimeData(data.get()),
             (QStringList{QStringLiteral("Red"), QString(), QStringLiteral("Caf\u00e9")}));
    QCOMPARE(ColorDrag::getVendorIDListFromMimeData(data.get()),
             (QStringList{QStringLiteral("R-1"), QString(), QStringLiteral("B-2")}));
    // A name with a comma splits: the lists are only as good as the writer's names.
    const auto comma = DropData::mimeData({{kZQCOLOR_NAME_MIME_TYPE, "Red, dark"}});
    QCOMPARE(ColorDrag::getColorNameListFromMimeData(comma.get()).size(), 2);
    // Absent formats give empty lists, whatever else is there.
    const auto none = DropData::mimeData({{ZQCOLOR_MIME_TYPE, kRedUid.toLatin1()}});
    QVERIFY(ColorDrag::getColorNameListFromMimeData(none.get()).isEmpty());
    QVERIFY(ColorDrag::getVendorIDListFromMimeData(none.get()).isEmpty());
    // Null data is accepted and treated as holding no colour.
    QVERIFY(!ColorDrag::mimeDataHasColor(nullptr));
    QVERIFY(ColorDrag::getColorListFromMimeData(nullptr).isEmpty());
}

void TestColorDrag::dragCarriesOnlyTheReference()
{
    drags = 0;
    const QString reference = kRedUid + red;
    ColorDrag::startColorDrag(&source, reference);
    QCOMPARE(drags, 1);
    // No name or vendor id format travels along, so a receiver has to get those from the uid.
    QCOMPARE(draggedFormats, QStringList{ZQCOLOR_MIME_TYPE});
    QCOMPARE(draggedData, reference.toLatin1());
    QCOMPARE(hotSpot, QPoint(16, 16));

    // Text outside Latin-1 reaches the reader as "?".
    ColorDrag::startColorDrag(&source, QStringLiteral("{caf\u00e9-\u4e2d}"));
    // U+00E9 fits into one Latin-1 byte, 0xE9; U+4E2D does not and is replaced.
    QCOMPARE(draggedData, QByteArray("{caf\xe9-?}"));

    // The caller owns the object returned by createColorMimeData; inside a drag, Qt's QDrag would
    // own it.
    std::unique_ptr<QMimeData> made(ColorDrag::createColorMimeData(reference));
    QCOMPARE(made->formats(), QStringList{ZQCOLOR_MIME_TYPE});
    QCOMPARE(ColorDrag::getColorUidFromMimeData(made.get()), kRedUid);
}

void TestColorDrag::dragImageShowsTheScreenColourOfTheKind_data()
{
    const ZqColor white = warmWhite();
    const QString uid = QStringLiteral("{00000000-0000-0000-0000-0000000000c3}");
    ZqColorLibrary::Instance()->createColorWithName(white, QStringLiteral("Warm"), uid,
                                                    ZqColorLibrary::kProjectSwatches, QString());
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QRgb>("pixel");
    // A white can be shown in two ways, by the picker's screen colour lookup or by plain
    // conversion. The rows below tell which one was used by the pixel.
    const QRgb lookedUp = ZqColorPickerUtils::getScreenRepresentationColor(white).rgba();
    const QRgb plain = white.getQColor(true).rgba();
    // If both gave the same pixel, the rows could not tell the two paths apart.
    QVERIFY(lookedUp != plain);
    // -1: the kind the reference text parses to.
    QTest::newRow("value string of a white") << white.aName() << -1 << lookedUp;
    // The text with a uid in front does not parse to the Yxy kind, so the plain conversion is
    // used. The next row passes the kind explicitly and gets the looked-up colour for the same
    // text.
    QTest::newRow("uid and value of a white") << uid + white.aName() << -1 << plain;
    QTest::newRow("uid and value, dragged as a white") << uid + white.aName() << int(ZqColor::Yxy) << lookedUp;
    QTest::newRow("rgb") << red << -1 << QColor(Qt::red).rgba();
}

void TestColorDrag::dragImageShowsTheScreenColourOfTheKind()
{
    QFETCH(QString, reference);
    QFETCH(int, kind);
    QFETCH(QRgb, pixel);
    if (kind < 0)
        ColorDrag::startColorDrag(&source, reference);
    else
        ColorDrag::startColorDrag(&source, reference, ZqColor::Spec(kind));
    QCOMPARE(draggedImage.size(), QSize(22, 22));
    // A frame one pixel wide surrounds the colour, so the filled area runs from (1, 1) to (20,
    // 20).
    QCOMPARE(draggedImage.pixelColor(0, 0), QColor(Qt::darkGray));
    QCOMPARE(draggedImage.pixelColor(21, 21), QColor(Qt::darkGray));
    QCOMPARE(draggedImage.pixel(1, 1), pixel);
    QCOMPARE(draggedImage.pixel(20, 20), pixel);
}

void TestColorDrag::disabledDraggingNeverStartsADrag()
{
    drags = 0;
    ColorDrag::setColorDraggingEnabled(false);
    QVERIFY(!ColorDrag::colorDraggingEnabled());
    // Both overloads have to respect the switch.
    ColorDrag::startColorDrag(&source, kRedUid);
    ColorDrag::startColorDrag(&source, kRedUid, ZqColor::Yxy);
    QCOMPARE(drags, 0);
    ColorDrag::setColorDraggingEnabled(true);
    // Shows that the zero above came from the switch and not from a hook that was never reached.
    ColorDrag::startColorDrag(&source, kRedUid);
    QCOMPARE(drags, 1);
    // No source, no drag.
    ColorDrag::startColorDrag(nullptr, kRedUid);
    QCOMPARE(drags, 1);
}

LP_TEST_MAIN(TestColorDrag)
#include "tst_colordrag.moc"
