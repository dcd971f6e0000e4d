/*
 * Drives a ZqColorPicker in a real window and checks three things together: the page it shows, the
 * colours in its main and comparison swatches, and the order of the signals it sends. showPicker()
 * builds the window and attaches a SignalLog, which turns signals into short strings that tests
 * compare as lists. Tests set up a state, clear the log, act once and then read it. The swatch
 * sets and their defaults are shared by the whole process, so the first test has to see them
 * untouched and the last one checks that saved sets reach the next picker.
 */
#include "support/dropdata.h"
#include "support/pickerwindow.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/colorviewwidget.h"
#include "zqcolorpicker/nchannelpickerwidget.h"
#include "zqcolorpicker/opacitysliderwidget.h"
#include "zqcolorpicker/rgbpickerwidget.h"
#include "zqcolorpicker/whitepickerwidget.h"
#include "zqcolorpicker/zqcolorpicker.h"
#include "zqcolorpicker/zqcolorpickerwidget.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>

using ZqColorPickerLib::ColorScreenRepresentation;
using ZqColorPickerLib::ColorViewWidget;
using ZqColorPickerLib::NChannelPickerWidget;
using ZqColorPickerLib::ZqColorPicker;
using ZqColorPickerLib::ZqColorPickerWidget;

namespace {
ZqColor orange()
{
    return ZqColor::fromRgb8(255, 127, 0);
}

ZqColor warmWhite()
{
    return yxyWhite(3000, 0, 1.0);
}

// Takes the same route as a user's drop: the colour travels as its aName() text under the
// library's own MIME type, and the swatch parses it back. The mime data is held in a local so that
// it lives until the event has been handled.
void drop(ColorViewWidget* swatch, const ZqColor& colour)
{
    const auto data = DropData::mimeData({{ZQCOLOR_MIME_TYPE, colour.aName().toLatin1()}});
    QVERIFY(DropData::sendDrop(swatch, data.get()));
}

// The picker's signals in the order they came, as "name(index)" for page choices.
struct SignalLog
{
    QStringList names;
    // Grows together with mainUids, one entry for each "main" in names, so last() on either
    // belongs to the latest report.
    QList<ZqColor> mainColours;
    QStringList mainUids;

    // The lambdas hold this, so the object must stay at one address; showPicker() keeps it on the
    // heap for that reason.
    explicit SignalLog(ZqColorPicker* picker)
    {
        QObject::connect(picker, &ZqColorPicker::mainColorChanged, picker, [this](ZqColor c, QString uid) {
            names << QStringLiteral("main");
            mainColours << c;
            mainUids << uid;
        });
        QObject::connect(picker, &ZqColorPicker::comparisonColorChanged, picker,
                         [this](ZqColor, QString) { names << QStringLiteral("comparison"); });
        QObject::connect(picker, &ZqColorPicker::pickerSetOnSetColor, picker, [this](int index, bool n) {
            // The flag tells whether the n-channel panels go with the page: "page(1,n)" is the
            // white page with panels, "page(0,-)" the RGB page without.
            names << QStringLiteral("page(%1,%2)").arg(index).arg(n ? "n" : "-");
        });
        QObject::connect(picker, &ZqColorPicker::clearPreviousSelection, picker,
                         [this] { names << QStringLiteral("clear"); });
        QObject::connect(picker, &ZqColorPicker::colorAddedToFavorites, picker,
                         [this](ZqColor) { names << QStringLiteral("favourite"); });
    }
    // Empties all three lists at once, which keeps colours and uids in step with the names.
    void clear()
    {
        names.clear();
        mainColours.clear();
        mainUids.clear();
    }
};
} // namespace

class TestZqColorPickerWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Runs first: the process-wide swatch store starts empty only once.
    void firstPickerStartsWithTheDefaultSwatches();
    void rgbColourWhileTheWhitePageShows();
    void colourChoosesThePage_data();
    void colourChoosesThePage();
    void clearingThePreviousSelection();
    void pageButtonsKeepTheColour_data();
    void pageButtonsKeepTheColour();
    void comparisonSwatchLoadsIntoTheMainSwatch_data();
    void comparisonSwatchLoadsIntoTheMainSwatch();
    void opacityMoveChangesOnlyThePreview();
    void pageEditKeepsTheSlidersOpacity();
    void swatchFavouritesAreReported();
    void nextPickerStartsWithTheSavedSwatchSets();

private:
    ColorViewWidget* swatch(const char* name) const
    {
        return picker->findChild<ColorViewWidget*>(QLatin1String(name));
    }
    int page() const
    {
        return picker->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentIndex();
    }
    ZqColorPickerLib::RgbPickerWidget* rgbPage() const
    {
        return picker->findChild<ZqColorPickerLib::RgbPickerWidget*>(QStringLiteral("rgbPickerWidget"));
    }
    void showPicker();

    std::unique_ptr<PickerWindow> window;
    // Points into window, like picker. Key sequences are sent here, as the comparison shortcuts
    // belong to the window and not to one swatch.
    QWidget* top = nullptr;
    ZqColorPicker* picker = nullptr;
    std::unique_ptr<SignalLog> log;
};

// Kept apart from init() so that the last test can open a second picker within the same test.
void TestZqColorPickerWidget::showPicker()
{
    window = std::make_unique<PickerWindow>();
    top = &window->window;
    picker = window->picker;
    QVERIFY(window->waitUntilActive());
    // Attached last, so signals sent while the picker was being built and shown are not in the
    // log.
    log = std::make_unique<SignalLog>(picker);
}

void TestZqColorPickerWidget::init()
{
    showPicker();
}

void TestZqColorPickerWidget::cleanup()
{
    // The last test also calls this halfway through, to close its first picker before the second
    // opens.
    log.reset();
    window.reset();
    top = nullptr;
    picker = nullptr;
}

void TestZqColorPickerWidget::firstPickerStartsWithTheDefaultSwatches()
{
    QCOMPARE(page(), int(ZqColorPickerWidget::RGB_PICKER));
    // The main swatch mirrors the colour held by the page, while the comparison swatches start
    // from a fixed default.
    QCOMPARE(swatch("mainColorView")->getColor().aName(), rgbPage()->getColor().aName());
    const QString white = ColorScreenRepresentation::getDefaultRGBSwatchColor().aName();
    for (const char* name : {"colorComparison1", "colorComparison2", "colorComparison3"})
        QCOMPARE(swatch(name)->getColor().aName(), white);

    picker->activateWhitePicker();
    QCOMPARE(page(), int(ZqColorPickerWidget::WHITE_PICKER));
    // The main swatch keeps the colour being edited, as its nearest white.
    QCOMPARE(swatch("mainColorView")->getColor().aName(),
             ColorScreenRepresentation::instance()->getClosestValidxyColor(rgbPage()->getColor()).aName());
    // Each page has a comparison set of its own, so the same three swatches now show the xy
    // default in place of the RGB one.
    const QString xy = ColorScreenRepresentation::getDefaultxySwatchColor().aName();
    for (const char* name : {"colorComparison1", "colorComparison2", "colorComparison3"})
        QCOMPARE(swatch(name)->getColor().aName(), xy);
}

void TestZqColorPickerWidget::rgbColourWhileTheWhitePageShows()
{
    picker->activateWhitePicker();
    // Marks the white page's set, so that the switch to RGB below can be seen to put it away and
    // the later return to bring it back.
    drop(swatch("colorComparison1"), warmWhite());
    log->clear();

    picker->setColor(orange(), QString());

    QCOMPARE(page(), int(ZqColorPickerWidget::RGB_PICKER));
    QCOMPARE(rgbPage()->getColor().aName(), orange().aName());
    QCOMPARE(swatch("mainColorView")->getColor().aName(), orange().aName());
    QCOMPARE(swatch("mainColorView")->displayedColorSpec(), ZqColor::Rgb);
    // The RGB page's own swatches came back.
    QCOMPARE(swatch("colorComparison1")->getColor().aName(),
             ColorScreenRepresentation::getDefaultRGBSwatchColor().aName());
    // The page must be reported before the colour. The pattern has to match the whole entry, and
    // its ".*" accepts either panel flag, since this test does not set the panels.
    QCOMPARE(log->names.indexOf(QRegularExpression(QStringLiteral("page\\(0,.*"))), 0);
    QCOMPARE(log->names.last(), QStringLiteral("main"));
    QCOMPARE(log->mainColours.last().aName(), orange().aName());

    // The white page's swatches were kept for it.
    picker->activateWhitePicker();
    QCOMPARE(swatch("colorComparison1")->getColor().aName(), warmWhite().aName());
}

void TestZqColorPickerWidget::colourChoosesThePage_data()
{
    QTest::addColumn<ZqColor>("colour");
    QTest::addColumn<QStringList>("expected");
    // -1 means that the colour chooses no page and the current one stays.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("panelsShown");
    QTest::newRow("Yxy: white page") << warmWhite() << QStringList{"page(1,-)", "main"} << 1 << false;
    QTest::newRow("xy chromaticity: white page") << ZqColor(0.38177, 0.37959) << QStringList{"page(1,-)", "main"}
                                                 << 1 << false;
    // The source of an n-channel colour decides the page, and the panels open on top of that
    // choice.
    QTest::newRow("n-channel from xy: white page, panels")
        << nChannelColour(ZqColor::FromXy) << QStringList{"page(1,n)", "main"} << 1 << true;
    QTest::newRow("n-channel from RGB: RGB page, panels")
        << nChannelColour(ZqColor::FromRgb) << QStringList{"page(0,n)", "main"} << 0 << true;
    QTest::newRow("Hsv: RGB page") << ZqColor::fromHsv8(120, 200, 200) << QStringList{"page(0,-)", "main"} << 0
                                   << false;
    // An invalid colour still gives one "main", so listeners must be ready to receive one.
    QTest::newRow("Invalid: no page, still reported") << ZqColor() << QStringList{"main"} << -1 << false;
}

void TestZqColorPickerWidget::colourChoosesThePage()
{
    QFETCH(ZqColor, colour);
    QFETCH(int, page);
    QFETCH(bool, panelsShown);
    // Hidden first, so that shown panels and an "n" flag can only come from the colour given
    // below.
    picker->setNChannnelPickerDisplayed(false);
    // Start from the other page, so that a chosen page is a switch.
    if (page == 0)
        picker->activateWhitePicker();
    // Needed for the -1 row, which expects this page to remain. The local "page" hides the method,
    // hence this->page().
    const int before = this->page();
    log->clear();

    picker->setColor(colour, QString());

    // The n-channel panel may report its own recomputed colour afterwards.
    QFETCH(QStringList, expected);
    // Only the leading entries are compared, which leaves room for that later report.
    QCOMPARE(log->names.mid(0, expected.size()), expected);
    QCOMPARE(this->page(), page < 0 ? before : page);
    auto* rgbPanel = picker->findChild<NChannelPickerWidget*>(QStringLiteral("rgbNChannelPickerWidget"));
    auto* whitePanel = picker->findChild<NChannelPickerWidget*>(QStringLiteral("whiteNChannelPickerWidget"));
    // The panels of both pages follow the flag together, not just the one on the current page.
    QCOMPARE(!rgbPanel->isHidden(), panelsShown);
    QCOMPARE(!whitePanel->isHidden(), panelsShown);

    if (page < 0) {
        // Nor does the white page switch for it.
        picker->activateWhitePicker();
        log->clear();
        picker->setColor(colour, QString());
        QCOMPARE(this->page(), 1);
        QCOMPARE(log->names, QStringList{"main"});
    }
}

void TestZqColorPickerWidget::clearingThePreviousSelection()
{
    picker->setNChannnelPickerDisplayed(false);
    picker->setColor(orange(), QString());
    // A plain setColor() leaves the selection alone; the variant below is the one that reports a
    // clear, and does so before the page and the colour.
    QVERIFY(!log->names.contains(QStringLiteral("clear")));
    log->clear();
    picker->setColorAndSelectMainPreview(warmWhite(), QString());
    QCOMPARE(log->names, (QStringList{"clear", "page(1,-)", "main"}));
    QCOMPARE(swatch("mainColorView")->isSelected(), true);
}

void TestZqColorPickerWidget::pageButtonsKeepTheColour_data()
{
    QTest::addColumn<ZqColor>("given");
    QTest::newRow("white") << warmWhite();
    QTest::newRow("RGB") << orange();
    QTest::newRow("n-channel from xy") << nChannelColour(ZqColor::FromXy);
    QTest::newRow("n-channel from RGB") << nChannelColour(ZqColor::FromRgb);
    QTest::newRow("Invalid") << ZqColor();
}

// The page buttons change how the colour is picked, not the colour: the
// other page and the main swatch show it as they can, nothing is reported,
// and coming back shows it exactly as it was given.
void TestZqColorPickerWidget::pageButtonsKeepTheColour()
{
    QFETCH(ZqColor, given);
    picker->setColor(given, QString());
    // An n-channel colour comes back from its panel in 8-bit levels.
    const ZqColor colour = picker->getColor();
    const int first = page();
    const QString shown = swatch("mainColorView")->getColor().aName();
    auto activate = [this](int which) {
        if (which == ZqColorPickerWidget::RGB_PICKER)
            picker->activateRgbPicker();
        else
            picker->activateWhitePicker();
    };
    log->clear();

    // Asking for the page that already shows must be silent too.
    activate(first);
    QCOMPARE(log->names, QStringList());

    // Pages are numbered 0 and 1, so 1 - first is the other one.
    activate(1 - first);
    QCOMPARE(page(), 1 - first);
    QCOMPARE(log->names, QStringList());
    QCOMPARE(picker->getColor().aName(), colour.aName());
    if (colour.isValid()) {
        const bool rgb = page() == ZqColorPickerWidget::RGB_PICKER;
        // What the main swatch can show depends on the page: n-channel colours appear unchanged,
        // the RGB page shows others converted to RGB, and the white page shows the nearest valid
        // xy colour. An invalid colour has no such form and is skipped.
        const ZqColor expected = colour.spec() == ZqColor::NChannel ? colour
                               : rgb ? colour.toRgb16(true)
                                     : ColorScreenRepresentation::instance()->getClosestValidxyColor(colour);
        QCOMPARE(swatch("mainColorView")->getColor().aName(), expected.aName());
        // The RGB page itself holds the unconverted colour; only the swatch shows the converted
        // one. That is what makes an exact return possible.
        if (rgb)
            QCOMPARE(rgbPage()->getColor().aName(), colour.aName());
    }

    // Coming back must restore the first display exactly. Converting the converted colour once
    // more would drift, for instance for an orange moved to its nearest white.
    activate(first);
    QCOMPARE(log->names, QStringList());
    QCOMPARE(swatch("mainColorView")->getColor().aName(), shown);

    // An opacity moved on one page goes with the colour to the other.
    if (!colour.isValid())
        return;
    // Home takes the slider to its minimum, 0. The move reports a colour of its own, so the log is
    // cleared after it.
    QTest::keyClick(picker->findChild<QSlider*>(QStringLiteral("opacitySlider")), Qt::Key_Home);
    log->clear();
    activate(1 - first);
    QCOMPARE(log->names, QStringList());
    QCOMPARE(swatch("mainColorView")->getColor().alpha8(), 0);
    QCOMPARE(picker->findChild<QSlider*>(QStringLiteral("opacitySlider"))->value(), 0);
}

void TestZqColorPickerWidget::comparisonSwatchLoadsIntoTheMainSwatch_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("comparison");
    // The first column doubles as the key sequence to send, except for the "click" row.
    QTest::newRow("Ctrl+1") << "Ctrl+1" << "colorComparison1";
    QTest::newRow("Ctrl+2") << "Ctrl+2" << "colorComparison2";
    QTest::newRow("Ctrl+3") << "Ctrl+3" << "colorComparison3";
    QTest::newRow("click") << "click" << "colorComparison2";
}

void TestZqColorPickerWidget::comparisonSwatchLoadsIntoTheMainSwatch()
{
    QFETCH(QString, how);
    QFETCH(QString, comparison);
    // With the panels hidden, the flag is "-" and no n-channel report can add a second "main", so
    // the full list can be compared.
    picker->setNChannnelPickerDisplayed(false);
    ColorViewWidget* source = swatch(comparison.toLatin1().constData());
    // Changing a comparison swatch is only preparation; the log is cleared afterwards so that it
    // holds the load alone.
    drop(source, orange());
    log->clear();

    if (how == QLatin1String("click"))
        QTest::mouseClick(source, Qt::LeftButton, {}, QPoint(5, 5));
    else
        QTest::keySequence(top, QKeySequence(how));

    // The page is reported even though the RGB page was already showing, and no "clear" comes with
    // it.
    QCOMPARE(log->names, (QStringList{"page(0,-)", "main"}));
    QCOMPARE(log->mainColours.last().aName(), orange().aName());
    QCOMPARE(swatch("mainColorView")->getColor().aName(), orange().aName());
    QCOMPARE(rgbPage()->getColor().aName(), orange().aName());
    // Loading copies the colour: the comparison swatch keeps its own.
    QCOMPARE(source->getColor().aName(), orange().aName());
}

void TestZqColorPickerWidget::opacityMoveChangesOnlyThePreview()
{
    picker->setColor(orange(), QString());
    auto* slider = picker->findChild<QSlider*>(QStringLiteral("opacitySlider"));
    // The slider works in 8-bit alpha levels, so an opaque colour sits at 255.
    QCOMPARE(slider->value(), 255);
    log->clear();

    QTest::keyClick(slider, Qt::Key_Home);

    QCOMPARE(log->names, QStringList{"main"});
    QCOMPARE(log->mainColours.last().alpha8(), 0);
    // An opacity move sends the new colour's own name as the uid.
    QCOMPARE(log->mainUids.last(), log->mainColours.last().aName());
    // The reported colour has alpha 0, yet getColor() still gives 255: the slider alone does not
    // alter the picked colour. pageEditKeepsTheSlidersOpacity() shows what does.
    QCOMPARE(picker->getColor().alpha8(), 255);

    // An outside colour brings its own opacity to the slider.
    ZqColor seeThrough = orange();
    seeThrough.setAlpha8(100);
    picker->setColor(seeThrough, QString());
    QCOMPARE(slider->value(), 100);
    // 100 / 255 = 0.3922, shown with one decimal.
    QCOMPARE(picker->findChild<QLabel*>(QStringLiteral("opacityPercentLabel"))->text(), QStringLiteral("39.2%"));
}

void TestZqColorPickerWidget::pageEditKeepsTheSlidersOpacity()
{
    picker->setNChannnelPickerDisplayed(false);
    picker->setColor(orange(), QString());
    auto* opacity = picker->findChild<QSpinBox*>(QStringLiteral("opacitySpinBox"));
    opacity->setFocus();
    // Selecting the old value makes the typed digits replace it instead of being inserted into it.
    opacity->selectAll();
    QTest::keyClicks(opacity, QStringLiteral("64"));
    log->clear();

    auto* blue = rgbPage()->findChild<QSpinBox*>(QStringLiteral("blueSpinBox"));
    QVERIFY(blue && blue->isEnabled());
    // Orange has blue at 0, so one step up is a real change; at the top of the range the key would
    // do nothing and no signal would come.
    QTest::keyClick(blue, Qt::Key_Up);

    QVERIFY(log->names.contains(QStringLiteral("main")));
    // For an edit made on the page, the clear comes after the colour, the reverse of
    // setColorAndSelectMainPreview().
    QCOMPARE(log->names.last(), QStringLiteral("clear"));
    // The edit has taken up the slider's 64, so now the picked colour has it as well as the
    // reported one.
    QCOMPARE(picker->getColor().alpha8(), 64);
    QCOMPARE(log->mainColours.last().alpha8(), 64);
    QCOMPARE(log->mainUids.last(), QString());
    QCOMPARE(opacity->value(), 64);
}

void TestZqColorPickerWidget::swatchFavouritesAreReported()
{
    picker->setColor(orange(), QString());
    QSignalSpy favourites(picker, &ZqColorPicker::colorAddedToFavorites);
    // The picker announces the current colour through the signal, once per call.
    picker->addCurrentColorToFavorites();
    QCOMPARE(favourites.count(), 1);
    QCOMPARE(favourites.at(0).at(0).value<ZqColor>().aName(), orange().aName());
}

void TestZqColorPickerWidget::nextPickerStartsWithTheSavedSwatchSets()
{
    // A different slot is changed on each page, so a mix-up of the two saved sets would show.
    drop(swatch("colorComparison1"), orange());
    picker->activateWhitePicker();
    drop(swatch("colorComparison3"), warmWhite());
    // Has to come before cleanup(), which destroys the picker whose swatches are being saved.
    picker->saveSettings();
    cleanup();

    showPicker();
    // The new picker opens on the RGB page although the old one was closed on the white page: the
    // swatch sets carry over, the page does not.
    QCOMPARE(page(), 0);
    QCOMPARE(swatch("colorComparison1")->getColor().aName(), orange().aName());
    picker->activateWhitePicker();
    QCOMPARE(swatch("colorComparison3")->getColor().aName(), warmWhite().aName());
}

LP_TEST_MAIN(TestZqColorPickerWidget)
#include "tst_zqcolorpickerwidget.moc"
