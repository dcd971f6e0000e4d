/*
 * Drives the tab bar of the map page selector and reads back its signals, sizes and pixels. Each
 * test gets a newly built selector, so it starts with tab 0 current and no tab pressed. Painting
 * tests grab the bar as an image: text and backgrounds are checked by ranges of brightness, the
 * thin frame lines by exact colour. Those grabs need a window that is laid out, which init() waits
 * for.
 */
#include "support/testmain.h"

#include "map/mapwidgetselector.h"
#include "map/mapwidgettabbar.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

int grey(QRgb rgb)
{
    return qGray(rgb);
}

// The lightest and darkest grey inside r, its frame left out.
std::pair<int, int> greyRange(const QImage& image, const QRect& r)
{
    // Both start at the opposite extreme, so the first pixel replaces them. A rectangle of 6
    // pixels or less in either direction has no inside and returns {0, 255}.
    int lightest = 0;
    int darkest = 255;
    const QRect inner = r.adjusted(3, 3, -3, -3);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const int g = grey(image.pixel(x, y));
            lightest = std::max(lightest, g);
            darkest = std::min(darkest, g);
        }
    }
    return {lightest, darkest};
}

} // namespace

// The map page tabs: what they report, the size each tab asks for and how
// the current, other and pressed tabs are painted.
class TestMapWidgetSelector : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tabsInPageOrder();
    void activateTabReportsOnlyAChange();
    void clickingATabReportsIt();
    void tabSizeIsTextTimesOneAndAHalf_data();
    void tabSizeIsTextTimesOneAndAHalf();
    void currentTabIsDarkWithLightText();
    void pressedShadingFollowsTheMouse();

private:
    // The conversion gives each grab the same opaque pixel format, so whole images can be compared
    // and single pixels match QColor::rgb().
    QImage grabBar() const { return m_selector->tabBar()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::unique_ptr<MapWidgetSelector> m_selector;
};

void TestMapWidgetSelector::init()
{
    m_selector = std::make_unique<MapWidgetSelector>();
    m_selector->resize(900, 40);
    m_selector->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_selector.get()));
}

void TestMapWidgetSelector::cleanup()
{
    m_selector.reset();
}

// The order matters because activateTab(), activeTab() and currentChanged all speak of a tab by
// its index in this row.
void TestMapWidgetSelector::tabsInPageOrder()
{
    MapWidgetTabBar* bar = m_selector->tabBar();
    QStringList texts;
    for (int i = 0; i < bar->count(); ++i)
        texts << bar->tabText(i);
    QCOMPARE(texts, QStringList({"Fixtures", "Patch", "Groups", "Effects", "Background", "Configuration"}));
    QCOMPARE(bar->objectName(), QString("tabBar"));
    QCOMPARE(m_selector->activeTab(), 0);
    // The padding fills the row behind the tabs.
    QCOMPARE(bar->width(), bar->sizeHint().width());
}

// Asking for the tab that is already current emits nothing, both at the start and after a real
// change.
void TestMapWidgetSelector::activateTabReportsOnlyAChange()
{
    QSignalSpy changed(m_selector.get(), &MapWidgetSelector::currentChanged);
    m_selector->activateTab(0);
    QCOMPARE(changed.count(), 0);
    m_selector->activateTab(3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 3);
    QCOMPARE(m_selector->activeTab(), 3);
    m_selector->activateTab(3);
    QCOMPARE(changed.count(), 1);
}

// A click takes the same path as activateTab(): the first click on tab 5 reports it, and a second
// one on the same tab stays silent.
void TestMapWidgetSelector::clickingATabReportsIt()
{
    QSignalSpy changed(m_selector.get(), &MapWidgetSelector::currentChanged);
    MapWidgetTabBar* bar = m_selector->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(5).center());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 5);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(5).center());
    QCOMPARE(changed.count(), 1);
}

void TestMapWidgetSelector::tabSizeIsTextTimesOneAndAHalf_data()
{
    QTest::addColumn<QSize>("text");
    QTest::addColumn<QSize>("tab");
    QTest::newRow("40 x 14") << QSize(40, 14) << QSize(60, 21);
    QTest::newRow("halves round up") << QSize(41, 15) << QSize(62, 23);
    QTest::newRow("empty") << QSize(0, 0) << QSize(0, 0);
}

void TestMapWidgetSelector::tabSizeIsTextTimesOneAndAHalf()
{
    QFETCH(QSize, text);
    QFETCH(QSize, tab);
    QCOMPARE(MapWidgetTabBar::tabSizeForText(text), tab);
    // Every tab measures its text in the bar's font at 14 pixels.
    MapWidgetTabBar* bar = m_selector->tabBar();
    // Works on a copy, so the bar keeps its own font.
    QFont font = bar->font();
    font.setPixelSize(14);
    const QSize effects = QFontMetrics(font).boundingRect(bar->tabText(3)).size();
    QCOMPARE(bar->tabRect(3).size(), MapWidgetTabBar::tabSizeForText(effects));
}

void TestMapWidgetSelector::currentTabIsDarkWithLightText()
{
    m_selector->activateTab(2);
    MapWidgetTabBar* bar = m_selector->tabBar();
    const QImage image = grabBar();
    const QRect current = bar->tabRect(2);
    const QRect other = bar->tabRect(1);

    // In the current tab the darkest grey is the background and the lightest is the text; in the
    // other tabs it is the reverse. The margin of 3 pixels in greyRange() keeps the bright line at
    // top + 1 out of both ranges.
    const auto [currentLightest, currentDarkest] = greyRange(image, current);
    QVERIFY2(currentDarkest >= 45 && currentDarkest <= 75, qPrintable(QString::number(currentDarkest)));
    // Light grey text: brighter than the background, never white.
    QVERIFY2(currentLightest > 150 && currentLightest <= qGray(QColor(Qt::lightGray).rgb()),
             qPrintable(QString::number(currentLightest)));

    const auto [otherLightest, otherDarkest] = greyRange(image, other);
    QVERIFY2(otherDarkest < 60, qPrintable(QString::number(otherDarkest)));
    QVERIFY(otherLightest >= 209);
    // The frame, and the white line under a light tab's top edge only.
    QCOMPARE(image.pixel(other.left(), other.center().y()), QColor(92, 92, 92).rgb());
    QCOMPARE(image.pixel(other.left() + 4, other.top() + 1), QColor(254, 254, 254).rgb());
    QVERIFY(grey(image.pixel(current.left() + 4, current.top() + 1)) < 80);
}

// The shading is painted only while the mouse is over the tab where the press began. Moving to tab
// 1 must bring back the idle image although the button is still down, and moving back must shade
// tab 0 again.
void TestMapWidgetSelector::pressedShadingFollowsTheMouse()
{
    MapWidgetTabBar* bar = m_selector->tabBar();
    const QPoint onTab = bar->tabRect(0).center();
    const QPoint offTab = bar->tabRect(1).center();
    const QImage idle = grabBar();

    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, onTab);
    QCOMPARE(bar->pressedTab(), 0);
    const QImage pressed = grabBar();
    QVERIFY(pressed != idle);
    // Two pixels from the left edge lies beside the text, so this compares background with
    // background.
    QVERIFY(grey(pressed.pixel(bar->tabRect(0).left() + 2, onTab.y()))
            < grey(idle.pixel(bar->tabRect(0).left() + 2, onTab.y())));

    QTest::mouseMove(bar, offTab);
    QCOMPARE(bar->hoverTab(), 1);
    QCOMPARE(grabBar(), idle);
    QTest::mouseMove(bar, onTab);
    QCOMPARE(grabBar(), pressed);

    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, onTab);
    // Releasing resets both indexes to -1, meaning no tab. Tab 0 was current before the press, so
    // the image ends up the same as the idle one.
    QCOMPARE(bar->pressedTab(), -1);
    QCOMPARE(bar->hoverTab(), -1);
    QCOMPARE(grabBar(), idle);
}

LP_TEST_MAIN(TestMapWidgetSelector)
#include "tst_mapwidgetselector.moc"
