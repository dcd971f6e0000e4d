/*
 * Tests the colour swatch widget: what it stores for a colour and uid, its context menu, clicks,
 * drags, drops and disabled look. Each test gets a fresh window with two swatches, one marked as
 * the main colour and one for comparison, because the two differ in their menu and in what a drop
 * triggers. The orange library colour is registered once for the whole run, and drags end in a
 * hook that records the reference they carry. Many expectations depend on the displayed kind, RGB
 * or white, which is set before a colour is stored or dropped.
 */
#include "support/pickerwindow.h"
#include "support/dropdata.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "zqcolorpicker/colordrag.h"
#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/colorviewwidget.h"

#include "zqcolor/zqcolorlibrary.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>

using ZqColorPickerLib::ColorDrag;
using ZqColorPickerLib::ColorScreenRepresentation;
using ZqColorPickerLib::ColorViewWidget;

namespace {
const QString kOrangeUid = QStringLiteral("{00000000-0000-0000-0000-00000000c0de}");
const QString kUnknownUid = QStringLiteral("{00000000-0000-0000-0000-0000000000ff}");

ZqColor orange()
{
    return ZqColor::fromRgb8(255, 127, 0);
}

ZqColor warmWhite3000()
{
    return yxyWhite(3000, 0, 0.8);
}

// The menu entries a right click on the swatch offers.
QStringList menuOf(ColorViewWidget* swatch, ScriptedPrompts& prompts)
{
    // The event carries the same point twice, in widget and in screen coordinates. sendEvent()
    // delivers it at once, so the recorded prompt can be read on the next line; if the last prompt
    // was not a menu, the result is an empty list.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), swatch->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(swatch, &event);
    return prompts.lastCall().kind == QLatin1String("menu") ? prompts.lastCall().items : QStringList();
}
} // namespace

class TestColorViewWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keepsOnlyUidsTheLibraryKnows_data();
    void keepsOnlyUidsTheLibraryKnows();
    void storesColoursInTheDisplayedKind_data();
    void storesColoursInTheDisplayedKind();
    void opacityMakesTheUidTheTextForm();
    void contextMenu();
    void leftClickAsksToLoadTheColour();
    void dragCarriesTheReference_data();
    void dragCarriesTheReference();
    void dropsMustFitTheDisplayedKind_data();
    void dropsMustFitTheDisplayedKind();
    void dropOnTheMainSwatchAsksToLoadIt();
    void disabledSwatchPaintsAtFortyPercent();

private:
    // Owns both swatches as their parent widget. The two raw pointers below are valid only between
    // init() and cleanup().
    std::unique_ptr<QWidget> top;
    ColorViewWidget* main = nullptr;
    ColorViewWidget* comparison = nullptr;
    // Filled by the drag hook and emptied in init(), so a test counts only its own drags.
    QStringList draggedReferences;
};

void TestColorViewWidget::initTestCase()
{
    ZqColorLibrary::Instance()->createColorWithName(orange(), QStringLiteral("Orange"), kOrangeUid,
                                                    ZqColorLibrary::kProjectSwatches, QString());
    // The hook reads the reference out of the drag's mime data and reports a copy as the outcome,
    // so a test can inspect a drag without a drop target.
    ColorDrag::setExecHook([this](QDrag* drag) {
        draggedReferences << QString::fromLatin1(drag->mimeData()->data(ZQCOLOR_MIME_TYPE));
        return Qt::CopyAction;
    });
}

void TestColorViewWidget::init()
{
    top = std::make_unique<QWidget>();
    main = new ColorViewWidget(top.get());
    main->setIsMainColor(true);
    main->setGeometry(0, 0, 60, 40);
    comparison = new ColorViewWidget(top.get());
    // The swatches do not overlap: the main one ends at x = 59 and this one starts at 70, so mouse
    // events reach the intended widget.
    comparison->setGeometry(70, 0, 30, 30);
    top->resize(120, 50);
    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top.get()));
    draggedReferences.clear();
}

void TestColorViewWidget::cleanup()
{
    top.reset();
}

void TestColorViewWidget::keepsOnlyUidsTheLibraryKnows_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("kept");
    QTest::newRow("library uid") << kOrangeUid << kOrangeUid;
    QTest::newRow("unknown uid") << kUnknownUid << QString();
    QTest::newRow("text form") << orange().aName() << QString();
    // A uid followed by the text form is what a drag carries, but setColor() expects a bare uid
    // and keeps nothing of the combination.
    QTest::newRow("uid and value") << kOrangeUid + orange().aName() << QString();
}

void TestColorViewWidget::keepsOnlyUidsTheLibraryKnows()
{
    QFETCH(QString, uid);
    main->setColor(orange(), uid);
    QTEST(main->uid(), "kept");
    // The colour is stored in every row, even when the uid is dropped.
    QCOMPARE(main->getColor().aName(), orange().aName());
}

void TestColorViewWidget::storesColoursInTheDisplayedKind_data()
{
    QTest::addColumn<int>("displayed");
    QTest::addColumn<ZqColor>("colour");
    QTest::addColumn<ZqColor>("stored");
    // A colour of a kind the swatch does not show is converted when stored, and one of the same
    // kind is kept. N-channel colours are kept on either swatch, whatever they were made from.
    const ZqColor rgb = orange();
    QTest::newRow("Rgb on a white swatch: nearest valid xy")
        << int(ZqColor::Yxy) << rgb << ColorScreenRepresentation::instance()->getClosestValidxyColor(rgb);
    QTest::newRow("Yxy on a white swatch: as it is") << int(ZqColor::Yxy) << warmWhite3000() << warmWhite3000();
    QTest::newRow("Yxy on an RGB swatch: clamped RGB") << int(ZqColor::Rgb) << warmWhite3000()
                                                       << warmWhite3000().toRgb16(true);
    const ZqColor hsv = ZqColor::fromHsv8(200, 100, 50);
    QTest::newRow("Hsv on an RGB swatch: clamped RGB") << int(ZqColor::Rgb) << hsv << hsv.toRgb16(true);
    QTest::newRow("n-channel from RGB on a white swatch: as it is")
        << int(ZqColor::Yxy) << nChannelColour(ZqColor::FromRgb) << nChannelColour(ZqColor::FromRgb);
    QTest::newRow("n-channel from xy on an RGB swatch: as it is")
        << int(ZqColor::Rgb) << nChannelColour(ZqColor::FromXy) << nChannelColour(ZqColor::FromXy);
}

void TestColorViewWidget::storesColoursInTheDisplayedKind()
{
    QFETCH(int, displayed);
    QFETCH(ZqColor, colour);
    QFETCH(ZqColor, stored);
    // The kind has to be set before the colour, since it decides how setColor() converts. The spec
    // is compared as well as the text form, so a colour left in the wrong kind is caught.
    comparison->setDisplayedColorSpec(ZqColor::Spec(displayed));
    comparison->setColor(colour, QString());
    QCOMPARE(comparison->getColor().spec(), stored.spec());
    QCOMPARE(comparison->getColor().aName(), stored.aName());
}

void TestColorViewWidget::opacityMakesTheUidTheTextForm()
{
    main->setColor(orange(), kOrangeUid);
    main->setOpacity(128);
    QCOMPARE(main->getColor().alpha8(), 128);
    // With a changed alpha the colour is no longer the library's orange, so the library uid gives
    // way to the colour's own text form. That form includes the opacity, hence the difference from
    // opaque orange.
    QCOMPARE(main->uid(), main->getColor().aName());
    QVERIFY(main->uid() != orange().aName());
}

void TestColorViewWidget::contextMenu()
{
    ScriptedPrompts prompts;
    const QString add = QStringLiteral("Add to Project Swatches");
    const QString reset = QStringLiteral("Reset");
    // The main swatch offers no reset; only the comparison swatch does.
    QCOMPARE(menuOf(main, prompts), QStringList{add});
    QCOMPARE(menuOf(comparison, prompts), (QStringList{add, reset}));

    comparison->setDisplayedColorSpec(ZqColor::Yxy);
    comparison->setColor(warmWhite3000(), QString());
    QSignalSpy favourites(comparison, &ColorViewWidget::addToFavorites);
    QSignalSpy changes(comparison, &ColorViewWidget::colorChanged);
    prompts.answerMenuEntry(add);
    menuOf(comparison, prompts);
    QCOMPARE(favourites.count(), 1);
    QCOMPARE(favourites.at(0).at(0).value<ZqColor>().aName(), warmWhite3000().aName());
    // Adding to the swatches announces the colour but leaves the swatch as it is, so no change is
    // signalled. This also makes the count of 1 after the reset below belong to the reset alone.
    QCOMPARE(changes.count(), 0);

    prompts.answerMenuEntry(reset);
    menuOf(comparison, prompts);
    QCOMPARE(changes.count(), 1);
    const ZqColor resetColour = ColorScreenRepresentation::getDefaultxySwatchColor();
    QCOMPARE(changes.at(0).at(0).value<ZqColor>().aName(), resetColour.aName());
    // The second signal argument is the uid, which is empty because the reset colour is no library
    // entry.
    QCOMPARE(changes.at(0).at(1).toString(), QString());
    QCOMPARE(comparison->getColor().aName(), resetColour.aName());
    QCOMPARE(comparison->uid(), QString());

    comparison->setDisplayedColorSpec(ZqColor::Rgb);
    // The reset colour follows the displayed kind: a default white for Yxy, as used above, and a
    // default RGB colour here.
    QCOMPARE(comparison->getResetColor().aName(), ColorScreenRepresentation::getDefaultRGBSwatchColor().aName());
}

void TestColorViewWidget::leftClickAsksToLoadTheColour()
{
    QSignalSpy selected(comparison, &ColorViewWidget::selected);
    QTest::mouseClick(comparison, Qt::RightButton, {}, QPoint(10, 10));
    // A right press and release must not count as choosing the colour; only the left button does.
    QCOMPARE(selected.count(), 0);
    QTest::mouseClick(comparison, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(selected.count(), 1);
}

void TestColorViewWidget::dragCarriesTheReference_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("reference");
    QTest::newRow("library colour: uid then text form") << kOrangeUid << kOrangeUid + orange().aName();
    QTest::newRow("other colour: text form") << QString() << orange().aName();
}

void TestColorViewWidget::dragCarriesTheReference()
{
    QFETCH(QString, uid);
    main->setColor(orange(), uid);
    const QPoint from(10, 10);
    QTest::mousePress(main, Qt::LeftButton, {}, from);
    // One pixel is below the drag distance, so nothing may start yet. The next move is measured
    // from the press position and reaches exactly startDragDistance(), which is already enough.
    QTest::mouseMove(main, from + QPoint(1, 0));
    QCOMPARE(draggedReferences.size(), 0);
    QTest::mouseMove(main, from + QPoint(QApplication::startDragDistance(), 0));
    QTest::mouseRelease(main, Qt::LeftButton, {}, from + QPoint(QApplication::startDragDistance(), 0));
    // Exactly one reference shows that the press, both moves and the release together began a
    // single drag.
    QCOMPARE(draggedReferences.size(), 1);
    QTEST(draggedReferences.first(), "reference");
}

// Unlike setColor(), which converts, a drop is refused if the kind does not match. N-channel
// colours go by what they were made from: from RGB fits only the RGB swatch, from xy only the
// white one.
void TestColorViewWidget::dropsMustFitTheDisplayedKind_data()
{
    QTest::addColumn<int>("displayed");
    QTest::addColumn<ZqColor>("colour");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("RGB swatch takes Rgb") << int(ZqColor::Rgb) << orange() << true;
    QTest::newRow("RGB swatch refuses Yxy") << int(ZqColor::Rgb) << warmWhite3000() << false;
    QTest::newRow("RGB swatch takes n-channel from RGB") << int(ZqColor::Rgb) << nChannelColour(ZqColor::FromRgb) << true;
    QTest::newRow("RGB swatch refuses n-channel from xy") << int(ZqColor::Rgb) << nChannelColour(ZqColor::FromXy) << false;
    QTest::newRow("white swatch takes Yxy") << int(ZqColor::Yxy) << warmWhite3000() << true;
    QTest::newRow("white swatch refuses Rgb") << int(ZqColor::Yxy) << orange() << false;
    QTest::newRow("white swatch takes n-channel from xy") << int(ZqColor::Yxy) << nChannelColour(ZqColor::FromXy) << true;
    QTest::newRow("white swatch refuses n-channel from RGB")
        << int(ZqColor::Yxy) << nChannelColour(ZqColor::FromRgb) << false;
}

void TestColorViewWidget::dropsMustFitTheDisplayedKind()
{
    QFETCH(int, displayed);
    QFETCH(ZqColor, colour);
    comparison->setDisplayedColorSpec(ZqColor::Spec(displayed));
    // The test keeps ownership of the mime data and passes a plain pointer, so the data must stay
    // alive until the event has been handled.
    const auto data = DropData::mimeData({{ZQCOLOR_MIME_TYPE, colour.aName().toLatin1()}});
    QTEST(DropData::sendDragEnter(comparison, data.get()), "accepted");
    const auto text = DropData::mimeData({{QStringLiteral("text/plain"), "orange"}});
    QVERIFY(!DropData::sendDragEnter(comparison, text.get()));
    // Plain text is refused on the drop too and not only on entering, whatever kind the swatch
    // displays.
    QVERIFY(!DropData::sendDrop(comparison, text.get()));
}

void TestColorViewWidget::dropOnTheMainSwatchAsksToLoadIt()
{
    const auto data = DropData::mimeData({{ZQCOLOR_MIME_TYPE, (kOrangeUid + orange().aName()).toLatin1()}});
    QSignalSpy mainSelected(main, &ColorViewWidget::selected);
    QSignalSpy comparisonSelected(comparison, &ColorViewWidget::selected);

    QVERIFY(DropData::sendDrop(comparison, data.get()));
    QCOMPARE(comparison->getColor().aName(), orange().aName());
    QCOMPARE(comparison->uid(), kOrangeUid);
    // A drop on the comparison swatch stores colour and uid silently. On the main swatch it also
    // emits selected, which is the signal a left click gives.
    QCOMPARE(comparisonSelected.count(), 0);
    // The main swatch still has the reset colour it started with, which shows that the first drop
    // reached only its target.
    QCOMPARE(main->getColor().aName(), main->getResetColor().aName());

    QVERIFY(DropData::sendDrop(main, data.get()));
    QCOMPARE(main->getColor().aName(), orange().aName());
    QCOMPARE(mainSelected.count(), 1);
}

void TestColorViewWidget::disabledSwatchPaintsAtFortyPercent()
{
    main->setColor(ZqColor::fromRgb8(0, 200, 0), QString());
    const QPoint centre(main->width() / 2, main->height() / 2);
    QCOMPARE(main->grab().toImage().pixelColor(centre), QColor(0, 200, 0));
    main->setEnabled(false);
    // The expected value is the colour at 40 percent over black: 200 * 0.4 = 80 for green, while
    // red and blue stay 0. The centre is probed to keep clear of the edges.
    QCOMPARE(main->grab().toImage().pixelColor(centre), QColor(0, 80, 0));
}

LP_TEST_MAIN(TestColorViewWidget)
#include "tst_colorviewwidget.moc"
