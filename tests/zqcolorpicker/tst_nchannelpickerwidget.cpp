/*
 * Drives an NChannelPickerWidget in a real, active window with keys, clicks and drag events, and
 * compares what it reports through colorChanged with what its profile box, Huelock box and sliders
 * show. Tests that need the widget build their own Page, wait until its window is active, bring it
 * to a starting profile, clear the spy and then act, so the number of reports belongs to that one
 * action. Expected names, configurations and readings come from the colour library itself, not
 * from tables here. Two library colours created once at the start are shared by the drop tests,
 * which refer to them by uid.
 */
#include "support/channelinput.h"
#include "support/dropdata.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "zqcolorpicker/dmxsliderswidget.h"
#include "zqcolorpicker/dmxsliderwidget.h"
#include "zqcolorpicker/nchannelpickerwidget.h"
#include "zqcolorpicker/profileselector.h"

#include "zqcolor/tristimulus.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QCheckBox>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using ZqColorPickerLib::DmxSlidersWidget;
using ZqColorPickerLib::DmxSliderWidget;
using ZqColorPickerLib::NChannelPickerWidget;
using ZqColorPickerLib::ProfileSelector;
using Profile = ColorUtils::HuelockProfileID;

namespace {

using DropData::Formats;

// Profiles travel as plain ints through the data tables, so the cast to the enum is made here and
// in the other helpers.
ColorUtils::ChannelConfiguration configOf(int profile)
{
    return ColorUtils::nChannelConfigurationForHuelockProfileID(Profile(profile));
}

QStringList channelNames(int profile, ColorUtils::ChannelConfiguration config)
{
    // Index 0 is the data set used when Huelock is on. The names are read from it whatever the
    // state of the box.
    return TristimulusFactory::getInstance()->getTristimulus(Profile(profile), config, 0)->getChannelNames();
}

// An n-channel colour of a profile's own configuration.
ZqColor nChannel(int profile, const QVector<int>& levels, bool huelock,
                 ZqColor::NChannelRenderType render = ZqColor::FromRgb, int alpha = 255)
{
    ZqColor c;
    // Alpha goes in front of the levels: profile 5 with {10, 20, 30, 40} is stored as {255, 10,
    // 20, 30, 40}. The number of levels has to fit the profile's configuration, which is looked up
    // here and not passed in.
    c.setNChannel8(QVector<int>{alpha} + levels, configOf(profile), Profile(profile), huelock);
    c.setNChannelRenderType(render);
    return c;
}

// Undoes the layout used by nChannel: the list comes back with alpha first, and dropping it leaves
// levels that can be compared directly with shownLevels(). Meant for n-channel colours, since
// removeFirst() needs a list that is not empty.
QVector<int> levelsOf(const ZqColor& c)
{
    QVector<int> levels;
    c.getNChannel8(&levels);
    levels.removeFirst();
    return levels;
}

// The signal's first argument is the colour. The second, read directly where a test needs it, is
// the uid, which is empty for a colour that did not come from the library.
ZqColor colourAt(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<ZqColor>();
}

// A colour the page made is well formed: it reads back from its own text.
bool roundTrips(const ZqColor& c)
{
    // The text alone could agree with itself and still carry the wrong number of levels, so the
    // count is also held against the configuration: an RGBW colour must have four.
    return ZqColor(c.aName()).aName() == c.aName()
           && c.levelCount() == ColorUtils::configChannelCount(c.getChannelConfiguration());
}

// The reference may be a colour's own text or a library uid. Both travel under the same type, and
// the receiver has to tell them apart.
std::unique_ptr<QMimeData> colourMime(const QString& reference)
{
    return DropData::mimeData({{ZQCOLOR_MIME_TYPE, reference.toLatin1()}});
}

// One page in an active window, told which kind it shows as the picker does.
struct Page
{
    explicit Page(ZqColor::Spec kind = ZqColor::Rgb)
    {
        auto* layout = new QVBoxLayout(&top);
        page = new NChannelPickerWidget(&top);
        // The kind decides which colours the page takes in a drop and the render type it gives to
        // colours it makes: Rgb gives FromRgb, Yxy gives FromXy.
        page->setDisplayedColorSpec(kind);
        layout->addWidget(page);
        top.show();
        top.activateWindow();
        // Created last, so nothing the page may emit while it is being set up and shown is
        // counted.
        spy = std::make_unique<QSignalSpy>(page, &NChannelPickerWidget::colorChanged);
    }
    // To be checked before any key or click is sent, because focus and keyboard handling depend on
    // the window being active.
    bool ready() { return QTest::qWaitForWindowActive(&top); }

    // The controls are reached by object name. Renaming one in the widget makes findChild() return
    // null, and the tests use these pointers without checking them.
    ProfileSelector* box() const { return page->findChild<ProfileSelector*>(QStringLiteral("huelockProfileComboBox")); }
    QCheckBox* huelock() const { return page->findChild<QCheckBox*>(QStringLiteral("huelockCheckBox")); }
    DmxSlidersWidget* sliders() const { return page->findChild<DmxSlidersWidget*>(QStringLiteral("dmxSlidersWidget")); }
    QToolButton* info() const { return page->findChild<QToolButton*>(QStringLiteral("infoButton")); }
    DmxSliderWidget* column(int i) const { return sliders()->slider(i); }
    QSlider* slider(int i) const { return column(i)->findChild<QSlider*>(QStringLiteral("dmxSlider")); }
    QSpinBox* spinBox(int i) const { return column(i)->findChild<QSpinBox*>(QStringLiteral("dmxSpinBox")); }

    // Columns the fixture has no channel for are hidden, so visibility stands for the channel
    // count. This works only while the window is shown, as isVisible() is false for every child of
    // a hidden one.
    QStringList shownNames() const
    {
        QStringList names;
        for (int i = 0; i < DmxSlidersWidget::SLIDER_COUNT; ++i)
            if (column(i)->isVisible())
                names << column(i)->findChild<QLabel*>(QStringLiteral("dmxSliderLabel"))->text();
        return names;
    }
    // Uses the same visibility rule as shownNames(), so entry i of both lists belongs to the same
    // channel.
    QVector<int> shownLevels() const
    {
        QVector<int> levels;
        for (int i = 0; i < DmxSlidersWidget::SLIDER_COUNT; ++i)
            if (column(i)->isVisible())
                levels << column(i)->getValue();
        return levels;
    }

    // The profile id is turned into a row first, since ids and rows need not match. Going through
    // the keyboard makes the box react as it does to a user, which setting the row in code might
    // not.
    bool choose(int profile) { return ChannelInput::chooseListEntryByKeys(box(), box()->findData(profile)); }
    void clickHuelock() { QTest::mouseClick(huelock(), Qt::LeftButton); }
    // End on a slider that is already at 255 changes nothing and so brings no report. Use this
    // when the starting level is known, and moveSlider() when it is not.
    void sliderToTop(int i)
    {
        ChannelInput::clickSliderHandle(slider(i));
        QTest::keyClick(slider(i), Qt::Key_End);
    }
    // To the top, or to the bottom when it is there already: always a change.
    void moveSlider(int i)
    {
        ChannelInput::clickSliderHandle(slider(i));
        // A level of 40 goes to 255, and a level of 255 goes to 0. Tests rely on this to expect
        // exactly one more report whatever came before.
        QTest::keyClick(slider(i), slider(i)->value() == 255 ? Qt::Key_Home : Qt::Key_End);
    }

    // Both return whether the page accepted the event, so a test can require that enter and drop
    // give the same answer.
    bool enter(QMimeData* data) { return DropData::sendDragEnter(page, data); }
    bool drop(QMimeData* data) { return DropData::sendDrop(page, data); }

    // Whatever arrived, the page shows a profile its box lists and levels a fixture takes.
    QString sane() const
    {
        // The result is the first broken rule in words, or an empty string when all hold.
        // Comparing it with QString() therefore prints the reason when a test fails.
        if (!ColorUtils::huelockProfileIDList(false).contains(box()->currentProfile()))
            return QStringLiteral("box on unlisted profile %1").arg(box()->currentProfileInt());
        // The profile may be a listed one while the box stands on no row or on another, so the row
        // is checked as well as the value.
        if (box()->findData(box()->currentProfileInt()) != box()->currentIndex())
            return QStringLiteral("box has no current item");
        // Hidden columns are included, because a bad level left in one would appear as soon as a
        // fixture with more channels is chosen.
        for (int i = 0; i < DmxSlidersWidget::SLIDER_COUNT; ++i)
            if (column(i)->getValue() < 0 || column(i)->getValue() > 255 || slider(i)->value() != column(i)->getValue())
                return QStringLiteral("column %1 out of step").arg(i);
        // Looks at the reports since the spy was last cleared, so clearing it also narrows what
        // this check covers.
        for (int i = 0; i < spy->count(); ++i)
            if (colourAt(*spy, i).spec() == ZqColor::NChannel && colourAt(*spy, i).levelCount() > ColorUtils::MaxChannels)
                return QStringLiteral("a colour with too many levels");
        return QString();
    }

    // Holds the page as a child and deletes it. Members are destroyed in reverse order, so the spy
    // goes before the widget it listens to.
    QWidget top;
    NChannelPickerWidget* page = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

// Profile ids for which the Huelock box must be disabled. Any other id in the profile box is
// expected to allow Huelock, so a new profile without it has to be added here.
const QList<int> kWithoutHuelock = {0, 1, 3, 21, 22, 23, 24};

} // namespace

// Qt Test runs the slots in the order declared, after initTestCase(). A slot ending in _data fills
// the table for the slot of the same name, which then runs once per row.
class TestNChannelPickerWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startsOnGenericRgb();
    void huelockFollowsTheProfile_data();
    void huelockFollowsTheProfile();
    void sliderMoveMakesAColourOfTheBox_data();
    void sliderMoveMakesAColourOfTheBox();
    void matchedLevelsAreTruncated_data();
    void matchedLevelsAreTruncated();
    void otherColoursShowAsLevelsSilently();
    void nChannelColourOfProfileOne_data();
    void nChannelColourOfProfileOne();
    void colourOfAProfileTheBoxLacks_data();
    void colourOfAProfileTheBoxLacks();
    void dropsOfEachKind_data();
    void dropsOfEachKind();
    void dropTakesTheColoursFlag();
    void dropsFromOutside_data();
    void dropsFromOutside();
    void infoButtonOnlyInforms();
};

void TestNChannelPickerWidget::initTestCase()
{
    // Library colours dropped by uid; an HSV colour travels only so.
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    // Its flag is off and its render type is the default FromRgb. The RGB page must therefore take
    // this uid with a single report, and the white page must refuse it.
    library->createColorWithName(nChannel(13, {1, 2, 3, 4}, false), QStringLiteral("Spectrane mix"),
                                 QStringLiteral("{00000000-0000-0000-0000-0000000000c3}"), QStringLiteral("Tests"),
                                 QString());
    // Matches neither kind of page, so both must refuse it.
    library->createColorWithName(ZqColor::fromHsv8(200, 100, 50), QStringLiteral("Dusk"),
                                 QStringLiteral("{00000000-0000-0000-0000-0000000000c4}"), QStringLiteral("Tests"),
                                 QString());
    // Makes sure the library kept the colour as HSV. Had it been converted, the rows that expect a
    // refusal would be testing something else.
    QCOMPARE(library->get(QStringLiteral("{00000000-0000-0000-0000-0000000000c4}")).spec(), ZqColor::Hsv);
}

void TestNChannelPickerWidget::startsOnGenericRgb()
{
    Page p;
    QVERIFY(p.ready());
    QCOMPARE(p.box()->currentProfile(), ColorUtils::GENERIC_RGB);
    // Changes whenever a profile is added to or removed from the list.
    QCOMPARE(p.box()->count(), 31);
    QVERIFY(!p.huelock()->isChecked());
    QVERIFY(!p.huelock()->isEnabled());
    QCOMPARE(p.shownNames(), (QStringList{QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}));
    QCOMPARE(p.shownLevels(), (QVector<int>{0, 0, 0}));
    QCOMPARE(p.info()->toolTip(), QStringLiteral("Channel Control Help"));
    QVERIFY(!p.info()->icon().isNull());
    QVERIFY(p.page->acceptDrops());
    QCOMPARE(p.page->getRenderType(), int(ZqColor::FromRgb));
    // The kind can be changed on a living page, and the render type has to follow at once.
    p.page->setDisplayedColorSpec(ZqColor::Yxy);
    QCOMPARE(p.page->getRenderType(), int(ZqColor::FromXy));

    // The profile box, then the channels (the Huelock box is off for Generic RGB).
    p.box()->setFocus();
    // Tab skips disabled widgets, so the focus passes over the Huelock box and lands on the first
    // channel.
    QTest::keyClick(p.box(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), p.spinBox(0));
}

void TestNChannelPickerWidget::huelockFollowsTheProfile_data()
{
    QTest::addColumn<int>("profile");
    const ProfileSelector listed;
    // The rows are read from a real selector, so a newly listed profile is tested without touching
    // this table.
    for (int i = 0; i < listed.count(); ++i)
        QTest::addRow("%d %s", listed.itemData(i).toInt(), qPrintable(listed.itemText(i))) << listed.itemData(i).toInt();
}

void TestNChannelPickerWidget::huelockFollowsTheProfile()
{
    QFETCH(int, profile);
    const bool allowed = !kWithoutHuelock.contains(profile);
    Page p;
    QVERIFY(p.ready());
    // Starts from a profile that allows Huelock, with the box checked, as only then can the next
    // choice be seen to uncheck it. In the row for this same profile the entry is chosen again,
    // and one report is still expected.
    QVERIFY(p.choose(ColorUtils::SPECTRANE_CIRREL));
    QVERIFY(p.huelock()->isEnabled());
    p.clickHuelock();
    QVERIFY(p.huelock()->isChecked());
    p.spy->clear();

    QVERIFY(p.choose(profile));
    QCOMPARE(p.box()->currentProfileInt(), profile);
    QCOMPARE(p.huelock()->isEnabled(), allowed);
    QCOMPARE(p.huelock()->isChecked(), allowed);
    // Unchecking a box the profile does not allow recomputes and reports the
    // colour before the profile change reports it again.
    QCOMPARE(p.spy->count(), allowed ? 1 : 2);
    // With two reports the first is only the step caused by the unchecking. The last one describes
    // the final state.
    const ZqColor made = colourAt(*p.spy, p.spy->count() - 1);
    QCOMPARE(made.spec(), ZqColor::NChannel);
    QCOMPARE(int(made.getHuelockProfileID()), profile);
    QCOMPARE(made.getChannelConfiguration(), configOf(profile));
    QCOMPARE(made.getNChannelHuelockEnabled(), allowed);
    QCOMPARE(made.getNChannelRenderType(), ZqColor::FromRgb);
    QVERIFY(roundTrips(made));
    // Names and number of columns must both switch to the new fixture, which the list comparison
    // covers in one go.
    QCOMPARE(p.shownNames(), channelNames(profile, configOf(profile)));
    QCOMPARE(p.shownLevels(), levelsOf(made));
    QCOMPARE(p.spy->last().at(1).toString(), QString());

    // An unchecked box stays unchecked.
    if (allowed) {
        // The other direction: going through another profile that allows Huelock must not check
        // the box again by itself.
        p.clickHuelock();
        QVERIFY(!p.huelock()->isChecked());
        QVERIFY(p.choose(ColorUtils::SPECTRANE_CIRREL));
        QVERIFY(p.choose(profile));
        QVERIFY(p.huelock()->isEnabled());
        QVERIFY(!p.huelock()->isChecked());
    }
}

void TestNChannelPickerWidget::sliderMoveMakesAColourOfTheBox_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("huelock");
    QTest::newRow("RGB page, Huelock") << int(ZqColor::Rgb) << true;
    QTest::newRow("RGB page, no Huelock") << int(ZqColor::Rgb) << false;
    QTest::newRow("white page, Huelock") << int(ZqColor::Yxy) << true;
    QTest::newRow("white page, no Huelock") << int(ZqColor::Yxy) << false;
}

void TestNChannelPickerWidget::sliderMoveMakesAColourOfTheBox()
{
    QFETCH(int, kind);
    QFETCH(bool, huelock);
    Page p{ZqColor::Spec(kind)};
    QVERIFY(p.ready());
    QVERIFY(p.choose(ColorUtils::TESMOR_MV4_RGBA));
    // The flag of the colour set below is made equal to the box, so setting it triggers no
    // recomputation and its levels appear unchanged.
    if (huelock)
        p.clickHuelock();
    QCOMPARE(p.huelock()->isChecked(), huelock);
    // A transparent colour in: the colour made from the sliders is opaque all the same.
    p.page->setColor(nChannel(5, {10, 20, 30, 40}, huelock, ZqColor::FromRgb, 0), QString(), true);
    QCOMPARE(p.shownLevels(), (QVector<int>{10, 20, 30, 40}));
    p.spy->clear();

    // Raises the third channel from 30 to 255. The others must keep their values, which gives {10,
    // 20, 255, 40}.
    p.sliderToTop(2);
    QCOMPARE(p.spy->count(), 1);
    const ZqColor made = colourAt(*p.spy, 0);
    QCOMPARE(p.spy->first().at(1).toString(), QString());
    QCOMPARE(made.spec(), ZqColor::NChannel);
    QCOMPARE(made.alpha8(), 255);
    // The colour that went in was FromRgb in every row, so on the white page this shows that the
    // render type comes from the page and not from the previous colour.
    QCOMPARE(made.getNChannelRenderType(), kind == ZqColor::Rgb ? ZqColor::FromRgb : ZqColor::FromXy);
    QCOMPARE(made.getHuelockProfileID(), ColorUtils::TESMOR_MV4_RGBA);
    QCOMPARE(made.getChannelConfiguration(), ColorUtils::RGBA);
    QCOMPARE(levelsOf(made), (QVector<int>{10, 20, 255, 40}));
    QCOMPARE(made.getNChannelHuelockEnabled(), huelock);

    // The flag decides which measured data the colour is read back with.
    double expected[3] = {};
    double other[3] = {};
    TristimulusFactory* data = TristimulusFactory::getInstance();
    const int curve = ColorUtils::defaultCurveTypeForHuelockProfileID(ColorUtils::TESMOR_MV4_RGBA);
    // Data set 0 belongs to Huelock on and 1 to Huelock off. The same colour is converted with
    // both, the second time with the choice reversed, to have a wrong answer to compare with.
    ColorUtils::convertZqColorToYxy(made, data->getTristimulus(ColorUtils::TESMOR_MV4_RGBA, ColorUtils::RGBA, huelock ? 0 : 1),
                                    expected, curve);
    ColorUtils::convertZqColorToYxy(made, data->getTristimulus(ColorUtils::TESMOR_MV4_RGBA, ColorUtils::RGBA, huelock ? 1 : 0),
                                    other, curve);
    // No configuration, profile or curve is named, so the result has to come from what the colour
    // itself carries, including its Huelock flag.
    const ZqColor yxy = made.toYxy(ColorUtils::NoConfiguration, Profile(-1), -1);
    // The arrays hold Y, x and y in that order, so x is at index 1 and y at index 2.
    QCOMPARE(yxy.getx(), expected[1]);
    QCOMPARE(yxy.gety(), expected[2]);
    // Without this the comparison above would prove nothing: if both data sets gave the same x, it
    // would pass whichever one had been used.
    QVERIFY(qAbs(yxy.getx() - other[1]) > 1e-4);
}

void TestNChannelPickerWidget::matchedLevelsAreTruncated_data()
{
    QTest::addColumn<int>("level16");
    QTest::addColumn<int>("level8");
    QTest::newRow("full") << 65535 << 255;
    // One 8-bit step is 257 in 16 bits, and the fraction is dropped: 32768 / 257 is about 127.5
    // and gives 127. Rounding, or taking the upper byte, would give 128. In the same way 65534
    // gives 254 and 256 gives 0.
    QTest::newRow("half") << 32768 << 127;
    QTest::newRow("one step") << 257 << 1;
    QTest::newRow("just below full") << 65534 << 254;
    QTest::newRow("just below one step") << 256 << 0;
    QTest::newRow("off") << 0 << 0;
}

void TestNChannelPickerWidget::matchedLevelsAreTruncated()
{
    QFETCH(int, level16);
    QFETCH(int, level8);
    QCOMPARE(NChannelPickerWidget::level8FromLevel16((unsigned short)(level16)), level8);
}

void TestNChannelPickerWidget::otherColoursShowAsLevelsSilently()
{
    Page p;
    QVERIFY(p.ready());
    p.spy->clear();
    p.page->setColor(ZqColor(Qt::red), QString(), false);
    QCOMPARE(p.shownLevels(), (QVector<int>{255, 0, 0}));
    p.page->setColor(ZqColor(Qt::blue), QString(), false);
    QCOMPARE(p.shownLevels(), (QVector<int>{0, 0, 255}));
    // A default-constructed colour still gives one level per channel, all zero, and not an empty
    // list.
    QCOMPARE(p.page->getDmxFromColor(ZqColor()), (QVector<int>{0, 0, 0}));
    // Setting a colour from code only updates what is shown. Reporting it back would make the
    // caller hear its own change.
    QCOMPARE(p.spy->count(), 0);

    // On a five-channel fixture a warm white lights every channel; a Huelock
    // change then reports the white as that fixture's levels, at the white's alpha.
    QVERIFY(p.choose(ColorUtils::SPECTRANE_CIRREL));
    p.spy->clear();
    p.page->setColor(yxyWhite(3000, 0, 0.8, 0.5), QString(), false);
    QCOMPARE(p.spy->count(), 0);
    QCOMPARE(p.shownLevels().size(), 5);
    QVERIFY(p.shownLevels() != QVector<int>(5, 0));
    // The page still holds the white itself, so the click recomputes from that colour and keeps
    // its alpha. A slider move differs here: it makes a new, opaque colour.
    p.clickHuelock();
    QCOMPARE(p.spy->count(), 1);
    const ZqColor made = colourAt(*p.spy, 0);
    QCOMPARE(made.getHuelockProfileID(), ColorUtils::SPECTRANE_CIRREL);
    QCOMPARE(made.alpha8(), yxyWhite(3000, 0, 0.8, 0.5).alpha8());
    QVERIFY(made.getNChannelHuelockEnabled());
    QVERIFY(roundTrips(made));
    QCOMPARE(p.shownLevels(), levelsOf(made));
}

void TestNChannelPickerWidget::nChannelColourOfProfileOne_data()
{
    QTest::addColumn<bool>("boxWasChecked");
    QTest::addColumn<int>("reports");
    // The rule unchecks a checked box first (one report), then the colour's
    // flag checks it again (another).
    QTest::newRow("from an unchecked box") << false << 1;
    QTest::newRow("from a checked box") << true << 2;
}

void TestNChannelPickerWidget::nChannelColourOfProfileOne()
{
    QFETCH(bool, boxWasChecked);
    QFETCH(int, reports);
    Page p;
    QVERIFY(p.ready());
    if (boxWasChecked) {
        QVERIFY(p.choose(ColorUtils::SPECTRANE_CIRREL));
        p.clickHuelock();
    }
    p.spy->clear();

    // Profile 1 does not allow Huelock, yet the colour carries the flag. The colour wins: the box
    // ends up checked although it is disabled, a state that choosing the profile by hand does not
    // lead to.
    p.page->setColor(nChannel(1, {10, 20, 30, 40, 50}, true), QString(), true);
    QCOMPARE(p.box()->currentProfile(), ColorUtils::FENROW_FLARE_ZRT);
    QVERIFY(!p.huelock()->isEnabled());
    QVERIFY(p.huelock()->isChecked());
    QCOMPARE(p.spy->count(), reports);
    const ZqColor made = colourAt(*p.spy, reports - 1);
    QCOMPARE(made.getHuelockProfileID(), ColorUtils::FENROW_FLARE_ZRT);
    QCOMPARE(made.getChannelConfiguration(), ColorUtils::RGBAW);
    QVERIFY(made.getNChannelHuelockEnabled());
    QCOMPARE(p.shownNames(), channelNames(1, ColorUtils::RGBAW));
    // Compared with the report and not with 10 to 50, because checking the box recomputes the
    // levels from the colour.
    QCOMPARE(p.shownLevels(), levelsOf(made));

    // On to a profile that allows Huelock: the box stays checked, one report.
    p.spy->clear();
    // The box is already checked when it becomes enabled, so there is no change of the flag to
    // report and only the profile change counts.
    QVERIFY(p.choose(ColorUtils::AMBREL_RGBW_GEN4));
    QVERIFY(p.huelock()->isEnabled());
    QVERIFY(p.huelock()->isChecked());
    QCOMPARE(p.spy->count(), 1);
    QCOMPARE(colourAt(*p.spy, 0).getHuelockProfileID(), ColorUtils::AMBREL_RGBW_GEN4);
    QVERIFY(colourAt(*p.spy, 0).getNChannelHuelockEnabled());
    QVERIFY(roundTrips(colourAt(*p.spy, 0)));
}

void TestNChannelPickerWidget::colourOfAProfileTheBoxLacks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    // The second number in each text is the profile, and none of these ids is in the box. Each
    // text ends in 0, the Huelock flag being off, so arriving at an unchecked box causes no
    // report.
    const QStringList texts = {
        QStringLiteral("aNchannel;4;4;65535;65535;0;0"),
        QStringLiteral("aNchannel;1;25;65535;100;200;300;0;0"),
        QStringLiteral("aNchannel;1;26;65535;100;200;300;1;0"),
        QStringLiteral("aNchannel;1;27;65535;100;200;300;0;0"),
        QStringLiteral("aNchannel;2;28;65535;1;2;3;4;5;0;0"),
        QStringLiteral("aNchannel;3;29;65535;1;2;3;4;0;0"),
        QStringLiteral("aNchannel;6;30;65535;1;2;3;4;1;0"),
        QStringLiteral("aNchannel;2;99;65535;65535;65535;65535;65535;65535;0;0"),
        QStringLiteral("aNchannel;3;-3;65535;9;9;9;9;0;0"),
    };
    for (const QString& text : texts) {
        QTest::addRow("%s on the RGB page", qPrintable(text)) << text << int(ZqColor::Rgb);
        QTest::addRow("%s on the white page", qPrintable(text)) << text << int(ZqColor::Yxy);
    }
}

void TestNChannelPickerWidget::colourOfAProfileTheBoxLacks()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    const ZqColor colour(text);
    // The text must still be read as an n-channel colour despite its profile, or the rest of the
    // test would exercise the wrong path.
    QCOMPARE(colour.spec(), ZqColor::NChannel);
    Page p{ZqColor::Spec(kind)};
    QVERIFY(p.ready());
    // From a profile without Huelock, so the box is disabled before.
    QVERIFY(p.choose(ColorUtils::GENERIC_RGBW));
    QVERIFY(!p.huelock()->isEnabled());
    p.spy->clear();

    p.page->setColor(colour, QString(), true);
    QCOMPARE(p.box()->currentProfile(), ColorUtils::GENERIC_RGBW);
    // Whether Huelock is allowed goes by the profile of the colour, while the profile box stays on
    // its old row. That is why the box is enabled here although GENERIC_RGBW disabled it a moment
    // ago.
    QVERIFY(p.huelock()->isEnabled());
    QCOMPARE(p.spy->count(), 0); // the colour's flag is off, as the box was
    QCOMPARE(p.sane(), QString());
    p.page->setColor(ZqColor(Qt::yellow), QString(), false);
    QCOMPARE(p.sane(), QString());

    // What the user does next makes a colour of the profile shown in the box.
    p.moveSlider(0);
    QCOMPARE(p.spy->count(), 1);
    ZqColor made = colourAt(*p.spy, 0);
    QCOMPARE(made.getHuelockProfileID(), ColorUtils::GENERIC_RGBW);
    QCOMPARE(made.getChannelConfiguration(), ColorUtils::RGBW);
    QVERIFY2(roundTrips(made), qPrintable(made.aName()));
    QCOMPARE(levelsOf(made).first(), p.column(0)->getValue());

    // Puts the unlisted colour back as the current one, since the slider move replaced it. The
    // Huelock click then has to convert that colour to the profile in the box, not pass its
    // profile on.
    p.page->setColor(colour, QString(), true);
    p.clickHuelock();
    made = colourAt(*p.spy, p.spy->count() - 1);
    QCOMPARE(made.getHuelockProfileID(), ColorUtils::GENERIC_RGBW);
    QVERIFY2(roundTrips(made), qPrintable(made.aName()));
    QCOMPARE(p.sane(), QString());
}

void TestNChannelPickerWidget::dropsOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("uid");

    // A page takes colours of its own kind, and n-channel colours whose render type matches that
    // kind. The references below give each page both sorts, and the other page's sorts to refuse.
    const QString rgb = ZqColor(Qt::darkCyan).aName();
    const QString hsv = QStringLiteral("{00000000-0000-0000-0000-0000000000c4}");
    const QString yxy = yxyWhite(4000, 0, 0.7).aName();
    const QString fromRgb = nChannel(2, {1, 2, 3, 4, 5}, false, ZqColor::FromRgb).aName();
    const QString fromXy = nChannel(2, {5, 4, 3, 2, 1}, false, ZqColor::FromXy).aName();
    const QString libraryUid = QStringLiteral("{00000000-0000-0000-0000-0000000000c3}");

    const int R = ZqColor::Rgb;
    const int W = ZqColor::Yxy;
    QTest::newRow("RGB page takes RGB") << R << rgb << true << QString();
    QTest::newRow("RGB page takes n-channel from RGB") << R << fromRgb << true << QString();
    QTest::newRow("RGB page takes a library colour from RGB") << R << libraryUid << true << libraryUid;
    QTest::newRow("RGB page refuses an HSV library colour") << R << hsv << false << QString();
    QTest::newRow("RGB page refuses Yxy") << R << yxy << false << QString();
    QTest::newRow("RGB page refuses n-channel from xy") << R << fromXy << false << QString();
    QTest::newRow("white page takes Yxy") << W << yxy << true << QString();
    QTest::newRow("white page takes n-channel from xy") << W << fromXy << true << QString();
    QTest::newRow("white page refuses RGB") << W << rgb << false << QString();
    QTest::newRow("white page refuses an HSV library colour") << W << hsv << false << QString();
    QTest::newRow("white page refuses n-channel from RGB") << W << fromRgb << false << QString();
    QTest::newRow("white page refuses a library colour from RGB") << W << libraryUid << false << QString();
}

void TestNChannelPickerWidget::dropsOfEachKind()
{
    QFETCH(int, kind);
    QFETCH(QString, reference);
    QFETCH(bool, accepted);
    QFETCH(QString, uid);
    Page p{ZqColor::Spec(kind)};
    QVERIFY(p.ready());
    // None of the accepted colours uses this profile, so a drop that sets the box is visible, as
    // is a refused drop that changes it.
    QVERIFY(p.choose(ColorUtils::GENERIC_RGBW));
    const QVector<int> before = p.shownLevels();
    p.spy->clear();

    // The library resolves uids as well as colour texts, so one lookup gives the expected colour
    // for all rows.
    const ZqColor expected = ZqColorLibrary::Instance()->get(reference);
    auto data = colourMime(reference);
    QCOMPARE(p.enter(data.get()), accepted);
    QCOMPARE(p.drop(data.get()), accepted);
    if (!accepted) {
        // A refusal must leave no trace: no report, the same levels and the same profile.
        QCOMPARE(p.spy->count(), 0);
        QCOMPARE(p.shownLevels(), before);
        QCOMPARE(p.box()->currentProfile(), ColorUtils::GENERIC_RGBW);
        return;
    }
    // Reported as it arrived, with its uid; a colour whose flag checks the
    // box is first reported as the box's handler recomputes it.
    QCOMPARE(p.spy->count(), expected.getNChannelHuelockEnabled() ? 2 : 1);
    QCOMPARE(colourAt(*p.spy, p.spy->count() - 1).aName(), expected.aName());
    QCOMPARE(p.spy->last().at(1).toString(), uid);
    // For an RGB or Yxy colour the levels are a conversion, not values given by the row, so only
    // n-channel colours are compared exactly.
    if (expected.spec() == ZqColor::NChannel) {
        QCOMPARE(int(p.box()->currentProfile()), int(expected.getHuelockProfileID()));
        QCOMPARE(p.shownLevels(), levelsOf(expected));
    }
    QCOMPARE(p.sane(), QString());
}

void TestNChannelPickerWidget::dropTakesTheColoursFlag()
{
    Page p;
    QVERIFY(p.ready());
    p.spy->clear();
    // The colours in dropsOfEachKind have the flag off; this one has it on, for a profile that
    // disables the box. The alpha of 200 shows whether the recomputed colour keeps it.
    const ZqColor dropped = nChannel(1, {9, 8, 7, 6, 5}, true, ZqColor::FromRgb, 200);
    auto data = colourMime(dropped.aName());
    QVERIFY(p.enter(data.get()));
    QVERIFY(p.drop(data.get()));
    QCOMPARE(p.box()->currentProfile(), ColorUtils::FENROW_FLARE_ZRT);
    QVERIFY(!p.huelock()->isEnabled());
    QVERIFY(p.huelock()->isChecked());
    // The box's handler reports the recomputed colour, then the drop reports
    // the colour as it arrived.
    QCOMPARE(p.spy->count(), 2);
    QCOMPARE(colourAt(*p.spy, 0).getHuelockProfileID(), ColorUtils::FENROW_FLARE_ZRT);
    QCOMPARE(colourAt(*p.spy, 0).alpha8(), 200);
    QCOMPARE(p.spy->at(0).at(1).toString(), QString());
    QCOMPARE(colourAt(*p.spy, 1).aName(), dropped.aName());
    // The sliders follow the recomputed first report, not the colour as it arrived, which is what
    // the second report carries.
    QCOMPARE(p.shownLevels(), levelsOf(colourAt(*p.spy, 0)));
}

void TestNChannelPickerWidget::dropsFromOutside_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Formats>("formats");
    QTest::addColumn<bool>("qtColour");

    // Covers an empty reference, texts cut short, profiles the box lacks, numbers out of range or
    // not finite, and uids that are unknown or followed by other text. The entry starting with a
    // zero byte needs its length given, as the string would otherwise end there.
    const QList<QByteArray> references = {
        QByteArray(),
        QByteArray("junk"),
        QByteArray(",,,"),
        QByteArray("\0\xff\xfe", 3),
        QByteArray("aNchannel;2"),
        QByteArray("aNchannel;2;1;65535;1"),
        QByteArray("aNchannel;2;99;65535;1;2;3;4;5;0;1"),
        QByteArray("aNchannel;2;99;65535;1;2;3;4;5;1;1"),
        QByteArray("aNchannel;4;4;65535;300;0;1"),
        QByteArray("aNchannel;1;25;65535;1;2;3;0;1"),
        QByteArray("aNchannel;1;26;65535;1;2;3;1;0"),
        QByteArray("aNchannel;6;27;65535;1;2;3;4;0;1"),
        QByteArray("aNchannel;3;28;65535;1;2;3;4;1;1"),
        QByteArray("aNchannel;2;29;65535;1;2;3;4;5;0;0"),
        QByteArray("aNchannel;1;30;0;65535;65535;65535;1;1"),
        QByteArray("aNchannel;7;0;65535;0;0;0"),
        QByteArray("aNchannel;0;1;65535;1;0;1"),
        QByteArray("aNchannel;-1;2;65535;1;0;1"),
        QByteArray("aNchannel;1;-3;65535;1;2;3;0;1"),
        QByteArray("aNchannel;1;2147483647;65535;1;2;3;1;1"),
        QByteArray("aNchannel;2;1;99999999;9999999;1;2;3;4;0;1"),
        QByteArray("aNchannel;1;0;65535;1;2;3;77;1"),
        QByteArray("aYxy;1;0;65535;nan;nan;nan"),
        QByteArray("aYxy;1;0;65535;inf;0.3;0.3"),
        QByteArray("aYxy;1;0;65535;1;2;-3"),
        QByteArray("aYxy;1;99;65535;0.5;0.3;0.3"),
        QByteArray("aYxy;2;1;65535;0.5;0;0"),
        QByteArray("aRgb;1;27;#ffff00000000ffff"),
        QByteArray("aRgb;9;-8;#ffff00000000ffff"),
        QByteArray("{00000000-0000-0000-0000-0000000000ff}"),
        QByteArray("{00000000-0000-0000-0000-0000000000c3},junk"),
    };
    for (int kind : {int(ZqColor::Rgb), int(ZqColor::Yxy)}) {
        const char* page = kind == ZqColor::Rgb ? "RGB" : "white";
        // Percent-encoding keeps unprintable bytes out of the row names, while the separators are
        // left as they are so that the references stay readable.
        for (const QByteArray& reference : references)
            QTest::addRow("%s page: \"%s\"", page, reference.toPercentEncoding(" ;,{}-#").constData())
                << kind << Formats{{ZQCOLOR_MIME_TYPE, reference}} << false;
        QTest::addRow("%s page: unknown uid", page)
            << kind << Formats{{QStringLiteral("x-lumaplot3/color"), QByteArray("{nothing}")}} << false;
        // No named format at all, only the colour that Qt's own mime data can carry.
        QTest::addRow("%s page: Qt colour only", page) << kind << Formats{} << true;
        QTest::addRow("%s page: no colour", page) << kind << Formats{{QStringLiteral("text/plain"), "red"}} << false;
    }
}

void TestNChannelPickerWidget::dropsFromOutside()
{
    QFETCH(int, kind);
    QFETCH(Formats, formats);
    QFETCH(bool, qtColour);
    Page p{ZqColor::Spec(kind)};
    QVERIFY(p.ready());
    QVERIFY(p.choose(ColorUtils::FLARE_SPECTRANE_GEN4));
    p.spy->clear();

    auto data = DropData::mimeData(formats, qtColour);
    const bool entered = p.enter(data.get());
    // Sent whatever the enter said: the drop checks for itself.
    const bool dropped = p.drop(data.get());
    // No row says whether it should be accepted. What is required is that enter and drop agree and
    // that the page is in order afterwards.
    QCOMPARE(dropped, entered);
    QCOMPARE(p.sane(), QString());
    if (!dropped)
        QCOMPARE(p.spy->count(), 0);

    // The page goes on working on the profile its box shows.
    const int reports = p.spy->count();
    // An accepted drop may have left any level in this column, so moveSlider() is needed to be
    // sure of exactly one more report.
    p.moveSlider(1);
    QCOMPARE(p.spy->count(), reports + 1);
    const ZqColor made = colourAt(*p.spy, p.spy->count() - 1);
    // Compared with the box and not with the profile chosen above, because an accepted drop may
    // have changed it.
    QCOMPARE(made.getHuelockProfileID(), p.box()->currentProfile());
    QVERIFY2(roundTrips(made), qPrintable(made.aName()));
    QCOMPARE(p.sane(), QString());
}

void TestNChannelPickerWidget::infoButtonOnlyInforms()
{
    // Takes the place of the real message box and records the request. It has to exist before the
    // click, which would otherwise wait on a modal dialog.
    ScriptedPrompts prompts;
    Page p;
    QVERIFY(p.ready());
    QVERIFY(p.choose(ColorUtils::SPECTRANE_CIRREL));
    p.clickHuelock();
    // Taken together with the checked box and the cleared spy, so that reading the help can be
    // shown to change nothing.
    const QVector<int> levels = p.shownLevels();
    p.spy->clear();

    QTest::mouseClick(p.info(), Qt::LeftButton);
    QCOMPARE(prompts.calls.size(), 1);
    const ScriptedPrompts::Call call = prompts.lastCall();
    QCOMPARE(call.kind, QStringLiteral("message"));
    QCOMPARE(call.request.title, QStringLiteral("About Advanced Channel Control"));
    QCOMPARE(call.request.icon, QMessageBox::Information);
    QCOMPARE(call.request.buttons, QMessageBox::StandardButtons(QMessageBox::Close));
    QVERIFY(call.request.customButtons.isEmpty());
    QVERIFY(!call.request.parent);
    QVERIFY(call.request.text.startsWith(
        QStringLiteral("<p>Select a fixture in the group from the <b>Target Fixture</b> list.  If Huelock")));
    // Only the beginning and the end of the text are fixed here, so wording in between can change
    // without touching the test.
    QVERIFY(call.request.text.endsWith(QStringLiteral("according to their configuration.</p>")));

    QCOMPARE(p.spy->count(), 0);
    QCOMPARE(p.box()->currentProfile(), ColorUtils::SPECTRANE_CIRREL);
    QVERIFY(p.huelock()->isChecked());
    QCOMPARE(p.shownLevels(), levels);
}

// The include that follows is needed because a class with Q_OBJECT is declared in this source file
// and not in a header, so its generated code has to be compiled in here.
LP_TEST_MAIN(TestNChannelPickerWidget)
#include "tst_nchannelpickerwidget.moc"
