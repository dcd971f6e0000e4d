/*
 * Measures a block of fixtures, derives the cell pitch from its extent, and fills a rectangle with
 * copies of it through one macro command. A drag and a plain row and column count share this path:
 * start or clone records the block, stop or clone hands fill a target in map units, and cancel
 * then forgets the fixtures. While a drag runs, paint lays out its preview with the same grid
 * calculation, but in widget pixels.
 */
#include "clonefixturewidget.h"

#include "fixturelayer.h"
#include "ipanandscale.h"
#include "project/fixture.h"
#include "shell/preferences.h"
#include "shell/widgetutils.h"
#include "undo/fixturemacrocommand.h"

#include <QFont>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Where the rows (or columns) of a grid start along one axis: the block's own
// first, then one step further each time, towards the far side of the span
// when it starts at or after the block, else backwards towards its near side.
QList<double> gridStarts(double origin, double step, double spanStart, double spanSize)
{
    QList<double> starts{origin};
    // Written as a negation so that a NaN step is caught too. With a step of zero neither loop
    // below would reach its far side.
    if (!(step > 0))
        return starts;
    // With origin 0, step 50 and a span from 0 to 120 the starts are 0, 50 and 100, since 150 lies
    // past the span. With origin 100, step 50 and a span starting at 20 they are 100 and 50, since
    // 0 lies before it.
    if (origin <= spanStart) {
        for (int i = 1;; ++i) {
            const double v = origin + i * step;
            if (v > spanStart + spanSize)
                break;
            starts.append(v);
        }
    } else {
        for (int i = 1;; ++i) {
            const double v = origin - i * step;
            if (v < spanStart)
                break;
            starts.append(v);
        }
    }
    return starts;
}

// The gap that rounds a block's size up to the grid: never 0, at most a grid.
int gridGap(double size, int grid)
{
    // With a grid of 10, a size of 25 gives a gap of 5 and a pitch of 30, while a size of 30 gives
    // a full gap of 10 and a pitch of 40. The grid must be at least 1 because of the modulo.
    const auto whole = qint64(std::ceil(size));
    return grid - int(whole % grid);
}

} // namespace

// The block being cloned and its measurements in map units. takeBlock has to run before fill,
// which reads the extent and the gaps it left here.
struct CloneFixtureWidget::Impl
{
    FixtureLayer* layer = nullptr;
    // Guarded: an undo during a drag may take a fixture away for good.
    QList<QPointer<Fixture>> fixtures;
    QRectF source;
    // Both gaps stay at 1 or more, so the pitch is positive even for a block without any extent.
    int gapX = 1;
    int gapY = 1;

    void takeBlock(const QList<Fixture*>& list)
    {
        fixtures.clear();
        for (Fixture* f : list)
            fixtures.append(f);
        source = QRectF();
        bool first = true;
        double left = 0, top = 0, right = 0, bottom = 0;
        for (const Fixture* f : list) {
            // The outline's size is laid around the centre of the unturned box. A fixture at (10,
            // 10), 40 wide and 20 high, has its centre at (30, 20); if its turned outline is 20 by
            // 40, it covers 20 to 40 across and 0 to 40 down.
            const QPointF c(f->x() + f->width() / 2, f->y() + f->height() / 2);
            const QSizeF b = f->actualPolygon().boundingRect().size();
            const double l = c.x() - b.width() / 2, t = c.y() - b.height() / 2;
            const double r = c.x() + b.width() / 2, btm = c.y() + b.height() / 2;
            // The first fixture seeds the bounds. Otherwise the initial zeros would stretch every
            // block to the map's origin.
            left = first ? l : std::min(left, l);
            top = first ? t : std::min(top, t);
            right = first ? r : std::max(right, r);
            bottom = first ? btm : std::max(bottom, btm);
            first = false;
        }
        source = QRectF(left, top, right - left, bottom - top);
        // The pitch follows the grid whether or not snapping is on.
        const int grid = std::max(1, Preferences::Instance()->gridSize());
        gapX = gridGap(source.width(), grid);
        gapY = gridGap(source.height(), grid);
    }
    double stepX() const { return source.width() + gapX; }
    double stepY() const { return source.height() + gapY; }

    void fill(CloneFixtureWidget* owner, const QRectF& target)
    {
        // The target must be normalised, as gridStarts takes its position as the near side and
        // expects a size that is not negative.
        if (fixtures.isEmpty() || !layer)
            return;
        const StWaitCursor wait;
        const double x0 = source.x(), y0 = source.y();
        const QList<double> rows = gridStarts(y0, stepY(), target.y(), target.height());
        const QList<double> cols = gridStarts(x0, stepX(), target.x(), target.width());
        const Preferences* prefs = Preferences::Instance();
        const double mapWidth = prefs->mapWidth();
        const double mapHeight = prefs->mapHeight();

        // Deleted below if it stays empty or fails; after a successful execute this method no
        // longer touches it.
        auto* macro = new FixtureMacroCommand(owner, layer, true);
        for (int r = 0; r < rows.size(); ++r) {
            const double y = rows.at(r);
            // Cells that start above or left of the map are skipped, but the indices keep
            // counting, so row 0, column 0 still means the block's own cell.
            if (y < 0)
                continue;
            for (int c = 0; c < cols.size(); ++c) {
                const double x = cols.at(c);
                // The first cell holds the block itself.
                if ((r == 0 && c == 0) || x < 0)
                    continue;
                for (Fixture* f : std::as_const(fixtures)) {
                    if (!f)
                        continue;
                    // Held inside the map's right and bottom edges only.
                    const double fx = std::min(f->x() - x0 + x, mapWidth - f->width());
                    // The offset inside the block is kept: a fixture 15 below the block's top
                    // lands 15 below the cell's top. On a map 1000 high, a copy 40 high that is
                    // due at 980 is held at 960.
                    const double fy = std::min(f->y() - y0 + y, mapHeight - f->height());
                    macro->addCommand(layer->createAddFixtureCommand(
                        owner, f->type(), f->width(), f->height(), fx, fy, f->nodeType(), f->curveType(),
                        f->rotation(), f->huelockProfileIDInt(), f->ioMode(), f->onBoardCurveType(),
                        f->huelockEnabled()));
                }
            }
        }
        macro->setDescription(tr("Clone Fixture"));
        // A failing copy takes the others back with it; there is nothing to tell.
        if (macro->commandCount() == 0 || !macro->execute())
            delete macro;
    }
};

CloneFixtureWidget::CloneFixtureWidget(FixtureLayer* layer, double x, double y)
    : DragPos(layer, x, y), d(std::make_unique<Impl>())
{
    // The layer is also the QObject parent, so it normally outlives this object.
    d->layer = layer;
}

CloneFixtureWidget::~CloneFixtureWidget() = default;

QList<Fixture*> CloneFixtureWidget::fixtures() const
{
    // Fixtures destroyed since the block was taken are left out, so the list can be shorter than
    // the one given to start.
    QList<Fixture*> list;
    for (Fixture* f : d->fixtures) {
        if (f)
            list.append(f);
    }
    return list;
}
QRectF CloneFixtureWidget::sourceRect() const { return d->source; }
QSizeF CloneFixtureWidget::pitch() const { return QSizeF(d->stepX(), d->stepY()); }

void CloneFixtureWidget::start(const QList<Fixture*>& fixtures, double x, double y)
{
    // The block is taken first because DragPos::start emits startDrag, and its listeners may
    // already ask for the fixtures or the pitch.
    d->takeBlock(fixtures);
    DragPos::start(x, y);
}

void CloneFixtureWidget::stop()
{
    if (dragging() && d->layer) {
        // The drag is measured in widget pixels, the block in map units, so the rectangle is
        // converted before filling.
        const QRectF target = d->layer->panAndScale()->toActualCoords(rect().normalized());
        d->fill(this, target);
    }
    cancel();
}

void CloneFixtureWidget::cancel()
{
    // Cleared before stopDrag goes out. The base class's stop is called by name, as the override
    // would fill the grid and come back here.
    d->fixtures.clear();
    if (dragging())
        DragPos::stop();
}

void CloneFixtureWidget::clone(const QList<Fixture*>& fixtures, int rows, int cols)
{
    if (fixtures.isEmpty())
        return;
    d->takeBlock(fixtures);
    // With a block top at 100, step 30 and gap 5, 3 rows span 100 to 185 and start at 100, 130 and
    // 160. For -3 the count becomes -2, the span 35 to 100, and the rows start at 100, 70 and 40.
    // Counts of 0 and -1 both span 95 to 100, which leaves only the block's row.
    const int r = rows < 0 ? rows + 1 : rows;
    const int c = cols < 0 ? cols + 1 : cols;
    const QRectF target(d->source.x(), d->source.y(), c * d->stepX() - d->gapX, r * d->stepY() - d->gapY);
    d->fill(this, target.normalized());
    cancel();
}

void CloneFixtureWidget::paint(QPainter& painter)
{
    if (!dragging() || d->fixtures.isEmpty() || !d->layer)
        return;
    IPanAndScale* ps = d->layer->panAndScale();
    painter.save();
    const QRectF drag = rect().normalized();
    const double ax = ps->toApparentX(d->source.x());
    const double ay = ps->toApparentY(d->source.y());
    const QList<double> rows = gridStarts(ay, ps->scale(d->stepY()), drag.y(), drag.height());
    const QList<double> cols = gridStarts(ax, ps->scale(d->stepX()), drag.x(), drag.width());
    int cells = 0;
    int countedRows = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const double y = rows.at(r);
        if (y < 0)
            continue;
        ++countedRows;
        for (int c = 0; c < cols.size(); ++c) {
            const double x = cols.at(c);
            if (x < 0)
                continue;
            // The block's own cell is counted although it is not painted again, so the label
            // includes it.
            ++cells;
            if (r == 0 && c == 0)
                continue;
            painter.save();
            // Each fixture paints itself at its own place, so the painter is shifted by the
            // distance between this cell and the block.
            painter.translate(x - ax, y - ay);
            for (Fixture* f : std::as_const(d->fixtures)) {
                if (f)
                    f->paint(painter, false);
            }
            painter.restore();
        }
    }
    // A block reaching above the map's top has no counted row while the drag
    // stays in its first one: no label then.
    if (countedRows > 0) {
        painter.setFont(QFont(QStringLiteral("Arial"), 36));
        painter.setPen(QColor(Qt::gray));
        const QRectF window = painter.window();
        const QRectF box(QPointF(ax, ay), window.bottomRight());
        // Each counted row adds the same number of cells, so the division is exact: 12 cells in 3
        // rows read "4 x 3".
        painter.drawText(box, Qt::AlignTop | Qt::AlignLeft,
                         QStringLiteral("%1 x %2").arg(cells / countedRows).arg(countedRows));
    }
    painter.restore();
}
