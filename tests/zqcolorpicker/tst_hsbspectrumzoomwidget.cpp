/*
 * Exercises a magnified grid of hue and saturation cells, and the slider with two buttons that
 * sets its zoom level. The grid shows the colours around a centre colour, and a click, key or drag
 * acts on a cell given by its column and row from the centre. init() joins grid and control and
 * sets level 1, where neighbours differ by 13 in hue and 9 in saturation; the expected colours are
 * worked out from those steps. A hook set once for the whole run replaces the drag loop and
 * records what each drag carries.
 */
#include "support/colourpicking.h"
#include "support/surfacetesting.h"
#include "support/testmain.h"

#include "zqcolorpicker/colordrag.h"
#include "zqcolorpicker/hsbspectrumzoomwidget.h"
#include "zqcolorpicker/zoomcontrolwidget.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include <limits>
#include <memory>

using ZqColorPickerLib::ColorDrag;
using ZqColorPickerLib::HsbSpectrumZoomWidget;
using ZqColorPickerLib::ZoomControlWidget;

namespace {
// Hue runs from 0 to 359, saturation and value from 0 to 255. Whole numbers let the tests compare
// cell colours exactly.
ZqColor hsv8(int h, int s, int v)
{
    return ZqColor::fromHsv8(h, s, v, 255, ColorUtils::GENERIC_RGB);
}
} // namespace

class TestHsbSpectrumZoomWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gridSize_data();
    void gridSize();
    void pointsToCells_data();
    void pointsToCells();
    void cellsShowTheirColours();
    void endsOfTheRanges_data();
    void endsOfTheRanges();
    void greyCentre();
    void clicksPickCells();
    void commandClickOnlyGivesFocus();
    void arrowKeysWalkAndScroll();
    void dragsCarryTheCellColour();
    void zoomLevels_data();
    void zoomLevels();
    void zoomKeepsTheSelectedCell();
    void zoomArea();
    void zoomControl();

private:
    // Columns count to the right and rows downwards, with cells 14 pixels apart. Row -1 is
    // therefore above the centre, and saturation is higher there.
    QPoint cell(int column, int row) const { return grid->zoomCenter() + QPoint(14 * column, 14 * row); }

    std::unique_ptr<SurfaceWindow> window;
    HsbSpectrumZoomWidget* grid = nullptr;
    ZoomControlWidget* control = nullptr;
    // Filled by the drag hook, one entry for each drag. It outlives the window, so init() clears
    // it.
    QStringList dragged;
};

void TestHsbSpectrumZoomWidget::initTestCase()
{
    // A real drag would wait in its own event loop for a drop. The hook notes the colour text and
    // reports a copy, as if a target had taken it.
    ColorDrag::setExecHook([this](QDrag* drag) {
        dragged << QString::fromLatin1(drag->mimeData()->data(ZQCOLOR_MIME_TYPE));
        return Qt::CopyAction;
    });
}

void TestHsbSpectrumZoomWidget::init()
{
    window = std::make_unique<SurfaceWindow>();
    window->resize(260, 180);
    control = new ZoomControlWidget(window.get());
    control->setGeometry(215, 10, 30, 150);
    grid = new HsbSpectrumZoomWidget(window.get());
    grid->setGeometry(10, 10, 200, 150);
    grid->setFocusPolicy(Qt::StrongFocus);
    // Joined before the level and the window's display, since the grid fixes the control's height
    // to match its rows.
    grid->setZoomControlWidget(control);
    // The grid is at level 0 until told otherwise; the tests start from level 1.
    grid->setZoomLevel(1);
    QVERIFY(window->showActive());
    dragged.clear();
}

void TestHsbSpectrumZoomWidget::cleanup()
{
    window.reset();
}

void TestHsbSpectrumZoomWidget::gridSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    // n cells take 14 * n + 1 pixels, because neighbours share a line and one closes the row: 13
    // columns are 183 wide and 9 rows are 127 high.
    QTest::addColumn<QRect>("gridRect");

    // 188 / 14 = 13 columns from x = 9; 138 / 14 = 9 rows.
    QTest::newRow("200 x 150") << QSize(200, 150) << 13 << 9 << QRect(9, 12, 183, 127);
    // 13 / 14 = 0, made odd: -1, so one row.
    QTest::newRow("25 high") << QSize(200, 25) << 13 << 1 << QRect(9, 5, 183, 15);
    // 40 - 12 = 28 holds two cells, and the odd count below that is one, which leaves a single
    // centre cell.
    QTest::newRow("even count made odd") << QSize(40, 40) << 1 << 1 << QRect(13, 13, 15, 15);
    // The smallest grid is one cell even when it is larger than the widget, so the rectangle
    // begins at -5.
    QTest::newRow("no room at all") << QSize(5, 5) << 1 << 1 << QRect(-5, -5, 15, 15);
    // 1002 columns: made 1001, held to 999.
    QTest::newRow("more than 999") << QSize(14040, 40) << 999 << 1 << QRect(27, 13, 13987, 15);
}

void TestHsbSpectrumZoomWidget::gridSize()
{
    QFETCH(QSize, size);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QRect, gridRect);

    // init() already made the grid 200 x 150, and resizing to the same size would do nothing.
    // Going through 1 x 1 makes the next resize a real one in each row.
    grid->resize(1, 1);
    QSignalSpy areas(grid, &HsbSpectrumZoomWidget::zoomAreaChanged);
    grid->resize(size);
    QCOMPARE(grid->zoomWidthInSquares(), columns);
    QCOMPARE(grid->zoomHeightInSquares(), rows);
    // The count is odd, so halving it drops the centre cell: 13 / 2 = 6 columns on each side.
    QCOMPARE(grid->maxGridXOffset(), columns / 2);
    QCOMPARE(grid->maxGridYOffset(), rows / 2);
    QCOMPARE(grid->getBackgroundGridRect(), gridRect);
    // The control is as high as the grid plus 4.
    QCOMPARE(control->minimumHeight(), 14 * rows + 5);
    QCOMPARE(control->maximumHeight(), 14 * rows + 5);
    // One resize gives one signal, and it carries the area the getter reports afterwards.
    QCOMPARE(areas.size(), 1);
    QCOMPARE(areas.last().at(0).toRectF(), grid->getZoomArea());
}

void TestHsbSpectrumZoomWidget::pointsToCells_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("column");

    // The centre cell runs from -6 to 6, 13 points. The line at 7 belongs to the cell on the right
    // and the line at -7 to the one on the left, so other cells have 14 points, such as 7 to 20.
    QTest::newRow("centre") << 0 << 0;
    QTest::newRow("centre cell, left end") << -6 << 0;
    QTest::newRow("centre cell, right end") << 6 << 0;
    QTest::newRow("first right") << 7 << 1;
    QTest::newRow("first right, far end") << 20 << 1;
    QTest::newRow("first left") << -7 << -1;
    QTest::newRow("first left, far end") << -20 << -1;
    QTest::newRow("second left") << -21 << -2;
}

void TestHsbSpectrumZoomWidget::pointsToCells()
{
    QFETCH(int, dx);
    QFETCH(int, column);

    // 99 is no offset this grid can have, so an output left unwritten would fail.
    int c = 99, r = 99;
    // The same distance is used on both axes, so one row checks columns and rows together.
    grid->calculateSelectedColorGridOffsets(grid->zoomCenter() + QPoint(dx, dx), c, r);
    QCOMPARE(c, column);
    QCOMPARE(r, column);
}

void TestHsbSpectrumZoomWidget::cellsShowTheirColours()
{
    // Far enough from both ends to keep the whole grid in range: hue runs from 22 to 178 and
    // saturation from 92 to 164.
    grid->setCenterColor(hsv8(100, 128, 200));
    QCOMPARE(grid->getColorInGrid(-6, 0).hue8(), 100 - 78);
    const QImage picture = grid->grab().toImage();
    for (int c = -grid->maxGridXOffset(); c <= grid->maxGridXOffset(); ++c) {
        for (int r = -grid->maxGridYOffset(); r <= grid->maxGridYOffset(); ++r) {
            // Saturation falls as the row number grows: row 4 gives 128 - 36 = 92 and row -4 gives
            // 164.
            const QColor expected = QColor::fromHsv(100 + 13 * c, 128 - 9 * r, 200);
            LP_COMPARE_COLOUR(picture.pixelColor(cell(c, r)), expected, 1);
        }
    }
    // The grid lines between cells.
    QCOMPARE(picture.pixelColor(cell(2, 1) + QPoint(7, 0)), HsbSpectrumZoomWidget::GRID_NORMAL_BORDER_COLOR);
    QCOMPARE(picture.pixelColor(cell(2, 1) + QPoint(0, -7)), HsbSpectrumZoomWidget::GRID_NORMAL_BORDER_COLOR);
}

void TestHsbSpectrumZoomWidget::endsOfTheRanges_data()
{
    QTest::addColumn<ZqColor>("centre");
    QTest::addColumn<QPoint>("endCell");      // the first cell that reaches an end: valid, shows it
    QTest::addColumn<ZqColor>("endColour");
    QTest::addColumn<QPoint>("beyondCell");   // dark grey, not clickable
    QTest::addColumn<int>("towardsTheEnd");  // the key that would go past

    // Hue 10 - 13 = -3 shows hue 0; 10 - 26 is beyond.
    QTest::newRow("hue below 0") << hsv8(10, 200, 220) << QPoint(-1, 0) << hsv8(0, 200, 220) << QPoint(-2, 0)
                                 << int(Qt::Key_Left);
    // 350 + 13 = 363 shows 359 and does not wrap round to 3; a second step would start past the
    // end.
    QTest::newRow("hue above 359") << hsv8(350, 200, 220) << QPoint(1, 0) << hsv8(359, 200, 220) << QPoint(2, 0)
                                   << int(Qt::Key_Right);
    // Rows above the centre are more saturated: at 255 there are none.
    QTest::newRow("saturation at 255") << hsv8(100, 255, 220) << QPoint(0, 0) << hsv8(100, 255, 220)
                                       << QPoint(0, -1) << int(Qt::Key_Up);
    // 5 - 9 = -4 shows 0 in the first row below, so the second row has nothing left to show.
    QTest::newRow("saturation below 0") << hsv8(100, 5, 220) << QPoint(0, 1) << hsv8(100, 0, 220) << QPoint(0, 2)
                                        << int(Qt::Key_Down);
}

void TestHsbSpectrumZoomWidget::endsOfTheRanges()
{
    QFETCH(ZqColor, centre);
    QFETCH(QPoint, endCell);
    QFETCH(ZqColor, endColour);
    QFETCH(QPoint, beyondCell);
    QFETCH(int, towardsTheEnd);

    grid->setCenterColor(centre);
    const QPoint endPoint = cell(endCell.x(), endCell.y());
    const QPoint beyondPoint = cell(beyondCell.x(), beyondCell.y());
    QVERIFY(grid->isValidSquareAt(endPoint));
    QVERIFY(!grid->isValidSquareAt(beyondPoint));
    // A cell past the end gives black although it is painted dark grey. isValidSquareAt() tells
    // the two cases apart, as black can also be a real colour.
    QCOMPARE(grid->getColorAtPoint(beyondPoint), ZqColor(Qt::black));
    const QImage picture = grid->grab().toImage();
    LP_COMPARE_COLOUR(picture.pixelColor(endPoint), endColour.getQColor(true), 1);
    QCOMPARE(picture.pixelColor(beyondPoint), QColor(Qt::darkGray));

    QSignalSpy changes(grid, &HsbSpectrumZoomWidget::colorChanged);
    // This click still gives the grid focus, but it must not pick or move the selection.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, beyondPoint);
    QCOMPARE(changes.size(), 0);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, endPoint);
    QCOMPARE(changes.size(), 1);
    // The pick gives the colour as shown: hue 0 in the first row, not -3.
    QCOMPARE(emitted(changes), endColour);
    // Already at the end: the key does nothing.
    QTest::keyClick(grid, Qt::Key(towardsTheEnd));
    QCOMPARE(changes.size(), 1);
    // The key must neither move the selection nor scroll the grid past the end.
    QCOMPARE(grid->getSelectedSquareXOffset(), endCell.x());
    QCOMPARE(grid->getSelectedSquareYOffset(), endCell.y());
}

void TestHsbSpectrumZoomWidget::greyCentre()
{
    grid->setCenterColor(ZqColor::fromRgb8(100, 100, 100));
    // A grey has hue -1, and the steps are added to that: column 0 shows -1 held to 0, while
    // column 3 shows 39 - 1 = 38.
    QCOMPARE(grid->getColorInGrid(0, 0).hue8(), 0);
    QCOMPARE(grid->getColorInGrid(3, 0).hue8(), 3 * 13 - 1);
    const QImage picture = grid->grab().toImage();
    // Two rows up add 18 to a saturation of 0, so cells around a grey centre can still have
    // colour.
    LP_COMPARE_COLOUR(picture.pixelColor(cell(2, -2)), QColor::fromHsv(2 * 13 - 1, 18, 100), 1);
    // Saturation is at its lower end in the centre row, so the row below is past the end.
    QCOMPARE(picture.pixelColor(cell(2, 1)), QColor(Qt::darkGray));
}

void TestHsbSpectrumZoomWidget::clicksPickCells()
{
    grid->setCenterColor(hsv8(100, 128, 200));
    QSignalSpy changes(grid, &HsbSpectrumZoomWidget::colorChanged);
    // A plain click on a grid without focus picks at once.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell(2, -1) + QPoint(5, -5));
    QVERIFY(grid->hasFocus());
    QCOMPARE(changes.size(), 1);
    // Two columns right add 26 to the hue and one row up adds 9 to the saturation. The click 5
    // pixels off the middle is still in that cell.
    QCOMPARE(emitted(changes), hsv8(126, 137, 200));
    QCOMPARE(grid->getSelectedColor(), hsv8(126, 137, 200));
    // Picking moves the selection and leaves the centre, so the cells do not shift under the
    // mouse.
    QCOMPARE(grid->getCenterColor(), hsv8(100, 128, 200));

    // Pressed on one cell, released on another: the one under the release.
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, cell(-1, 0));
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, cell(-1, 1) + QPoint(0, 1));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(emitted(changes), hsv8(87, 119, 200));
    // Released in the margin: nothing.
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, cell(0, 0));
    // x = 3 is left of the grid, which begins at 9, so the release has no cell to pick.
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, QPoint(3, 75));
    QCOMPARE(changes.size(), 2);

    // The selected cell is drawn raised, in its colour, with a white outline.
    const QImage picture = grid->grab().toImage();
    const QPoint selected = cell(-1, 1);
    LP_COMPARE_COLOUR(picture.pixelColor(selected), hsv8(87, 119, 200).getQColor(true), 1);
    // Seven pixels from the middle is where the grid line would be; the selected cell covers it
    // with white.
    QCOMPARE(picture.pixelColor(selected + QPoint(-7, 0)), QColor(Qt::white));

    // Disabled: no picks, and a veil over the grid.
    grid->setEnabled(false);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell(1, 1));
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(changes.size(), 2);
}

void TestHsbSpectrumZoomWidget::commandClickOnlyGivesFocus()
{
    QSignalSpy changes(grid, &HsbSpectrumZoomWidget::colorChanged);
    // The ControlModifier click on an unfocused grid is used up by taking focus, so the plain
    // click after it is the first to pick.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ControlModifier, cell(1, 1));
    QVERIFY(grid->hasFocus());
    QCOMPARE(changes.size(), 0);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell(1, 1));
    QCOMPARE(changes.size(), 1);

    // Without highlighting the first click picks.
    window->anchor->setFocus();
    // The line above took the focus away, so the next click is again a first one and tests the
    // rule without highlighting.
    grid->setHighlightEnabled(false);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ControlModifier, cell(2, 1));
    QCOMPARE(changes.size(), 2);
}

void TestHsbSpectrumZoomWidget::arrowKeysWalkAndScroll()
{
    grid->setCenterColor(hsv8(100, 128, 200));
    // One column short of the edge at 6, so the next key still moves the selection and the one
    // after it must scroll.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell(5, 0));
    QSignalSpy changes(grid, &HsbSpectrumZoomWidget::colorChanged);
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->getSelectedSquareXOffset(), 6);
    QCOMPARE(emitted(changes), hsv8(178, 128, 200));
    // At the edge the grid scrolls under the selection.
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->getSelectedSquareXOffset(), 6);
    // The centre moves one step, from 100 to 113, and column 6 now shows 113 + 78 = 191.
    QCOMPARE(grid->getCenterColor(), hsv8(113, 128, 200));
    QCOMPARE(emitted(changes), hsv8(191, 128, 200));
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(grid->getSelectedSquareYOffset(), -1);
    QCOMPARE(emitted(changes), hsv8(191, 137, 200));
    // Down returns saturation to 128. Left then goes to column 5 of the scrolled grid, 113 + 65 =
    // 178, and the centre stays where it is.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(emitted(changes), hsv8(178, 128, 200));
    QCOMPARE(changes.size(), 5);
    // Other keys go to the parent.
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(window->keysReceived, QList<int>{Qt::Key_Space});
}

void TestHsbSpectrumZoomWidget::dragsCarryTheCellColour()
{
    // A hue of 10 puts column -2 at 10 - 26, past the end, which gives the table its dark grey
    // cell.
    grid->setCenterColor(hsv8(10, 200, 220));
    // Read from the application, so the cases fit whatever threshold is set. A move of exactly
    // this length already starts a drag.
    const int distance = QApplication::startDragDistance();
    const struct
    {
        QPoint press;
        int move;
        bool drags;
    } cases[] = {
        {cell(1, -1), distance, true},           // a valid cell
        {cell(1, -1), distance - 1, false},      // not far enough
        {cell(-2, 0), distance + 3, false},      // a dark grey cell
        {QPoint(4, 75), distance + 3, false},    // the margin left of the grid
    };
    for (const auto& c : cases) {
        dragged.clear();
        QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, c.press);
        QTest::mouseMove(grid, c.press + QPoint(c.move, 0));
        // Released in the margin, so the case picks no colour and the cells stay as they are for
        // the next one.
        QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QCOMPARE(dragged.size(), c.drags ? 1 : 0);
    }
    // The same distance straight down must start a drag too. The last case above recorded nothing,
    // so the list is empty here.
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, cell(1, -1));
    QTest::mouseMove(grid, cell(1, -1) + QPoint(0, distance));
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    // The drag carries the cell under the press, 10 + 13 = 23 and 200 + 9 = 209, and not the
    // selected or the centre colour.
    QCOMPARE(dragged, QStringList{hsv8(23, 209, 220).aName()});
}

void TestHsbSpectrumZoomWidget::zoomLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("hueStep");
    QTest::addColumn<int>("saturationStep");

    // Levels below 1 use the steps of level 1 and levels above 9 those of level 9.
    QTest::newRow("0, before the page sets one") << 0 << 13 << 9;
    QTest::newRow("1") << 1 << 13 << 9;
    QTest::newRow("2") << 2 << 11 << 8;
    QTest::newRow("5") << 5 << 7 << 5;
    QTest::newRow("8") << 8 << 3 << 2;
    QTest::newRow("9") << 9 << 2 << 1;
    QTest::newRow("12, kept as stored") << 12 << 2 << 1;
    QTest::newRow("-5") << -5 << 13 << 9;
    // The two limits of int show that working out the steps does not overflow.
    QTest::newRow("largest int") << std::numeric_limits<int>::max() << 2 << 1;
    QTest::newRow("smallest int") << std::numeric_limits<int>::min() << 13 << 9;
}

void TestHsbSpectrumZoomWidget::zoomLevels()
{
    QFETCH(int, level);
    QFETCH(int, hueStep);
    QFETCH(int, saturationStep);

    QSignalSpy changes(grid, &HsbSpectrumZoomWidget::colorChanged);
    grid->setZoomLevel(level);
    // The level is given back as it was set; the limits apply to the steps alone.
    QCOMPARE(grid->getZoomLevel(), level);
    QCOMPARE(grid->getHueStep(), hueStep);
    QCOMPARE(grid->getSaturationStep(), saturationStep);
    // Zooming changes the cells around the selection but not the selected colour, so nothing is
    // reported.
    QCOMPARE(changes.size(), 0);
}

void TestHsbSpectrumZoomWidget::zoomKeepsTheSelectedCell()
{
    grid->setCenterColor(hsv8(100, 128, 200));
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell(2, -1));
    const ZqColor selected = grid->getSelectedColor();
    QCOMPARE(selected, hsv8(126, 137, 200));
    grid->setZoomLevel(9);
    QCOMPARE(grid->getSelectedSquareXOffset(), 2);
    QCOMPARE(grid->getSelectedSquareYOffset(), -1);
    QCOMPARE(grid->getColorInGrid(2, -1), selected);
    // The centre is worked back from the selected cell with the new steps of 2 and 1: 126 - 2 * 2
    // = 122 and 137 - 1 = 136.
    QCOMPARE(grid->getCenterColor(), hsv8(122, 136, 200));
    QCOMPARE(grid->getColorInGrid(3, -1).hue8(), 128);
    const QImage picture = grid->grab().toImage();
    LP_COMPARE_COLOUR(picture.pixelColor(cell(2, -1)), selected.getQColor(true), 1);
}

void TestHsbSpectrumZoomWidget::zoomArea()
{
    grid->setCenterColor(hsv8(100, 128, 200));
    // Offsets 6 and 4 at level 1.
    const QRectF area = grid->getZoomArea();
    // Edges are the outermost cells as fractions of the full range: 6 columns of 13 make 78,
    // divided by 359.
    QCOMPARE(area.left(), (100 - 78) / 359.0);
    QCOMPARE(area.right(), (100 + 78) / 359.0);
    // Saturation is turned over because it is highest at the top: 4 rows of 9 make 36, so the top
    // is 255 - (128 + 36) over 255.
    QCOMPARE(area.top(), (255 - 128 - 36) / 255.0);
    QCOMPARE(area.bottom(), (255 - 128 + 36) / 255.0);
    // Near an end it reaches past 0.
    grid->setCenterColor(hsv8(10, 250, 200));
    // 10 - 78 and 255 - 250 - 36 are both below 0, so whoever uses the area must expect parts
    // outside 0 to 1.
    QVERIFY(grid->getZoomArea().left() < 0);
    QVERIFY(grid->getZoomArea().top() < 0);
}

void TestHsbSpectrumZoomWidget::zoomControl()
{
    auto* slider = control->findChild<QSlider*>(QStringLiteral("zoomSlider"));
    auto* plus = control->findChild<QToolButton*>(QStringLiteral("zoomInButton"));
    auto* minus = control->findChild<QToolButton*>(QStringLiteral("zoomOutButton"));
    QVERIFY(slider && plus && minus);
    // The range before any boundaries are given; the test sets 1 to 9 below.
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 4);
    QVERIFY(!plus->icon().isNull());
    QVERIFY(!minus->icon().isNull());

    QSignalSpy levels(control, &ZoomControlWidget::zoomLevelChanged);
    control->setZoomBoundaries(1, 9);
    control->setZoomLevel(9);
    QCOMPARE(slider->value(), 9);
    // Already at the upper boundary, so the call does nothing. The zero count also shows that
    // setting the level is silent.
    control->zoomIn();
    QCOMPARE(levels.size(), 0);
    control->zoomOut();
    QCOMPARE(levels.size(), 1);
    QCOMPARE(levels.last().at(0).toInt(), 8);
    control->setZoomLevel(1);
    // The same at the lower boundary: the count stays at 1.
    control->zoomOut();
    QCOMPARE(levels.size(), 1);

    // The buttons act on press; the slider reports each step.
    QTest::mousePress(plus, Qt::LeftButton);
    // Counted before the release, which proves that the press alone changes the level.
    QCOMPARE(levels.size(), 2);
    QCOMPARE(control->getZoomLevel(), 2);
    QTest::mouseRelease(plus, Qt::LeftButton);
    QTest::mouseClick(minus, Qt::LeftButton);
    QCOMPARE(control->getZoomLevel(), 1);
    slider->setFocus();
    // Up goes from 1 to 2 and End from 2 to 9, one signal each, which brings the three so far to
    // five.
    QTest::keyClick(slider, Qt::Key_Up);
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(levels.size(), 5);
    QCOMPARE(levels.last().at(0).toInt(), 9);
    QCOMPARE(control->getZoomLevel(), 9);

    // A level outside the boundaries is kept; the slider shows the end.
    control->setZoomLevel(12);
    QCOMPARE(control->getZoomLevel(), 12);
    QCOMPARE(slider->value(), 9);
    // Zooming in from 12 must not pull the level back to 9 or send a signal.
    control->zoomIn();
    QCOMPARE(control->getZoomLevel(), 12);
    QCOMPARE(levels.size(), 5);
}

LP_TEST_MAIN(TestHsbSpectrumZoomWidget)
#include "tst_hsbspectrumzoomwidget.moc"
