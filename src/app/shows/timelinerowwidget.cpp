/*
 * Draws the header of each visible timeline row and turns mouse input on it into changes to the
 * show. A press records either one held button or a dragged row, moves update that state, and the
 * release acts on it and clears it. During a drag the list is reordered live without a command,
 * and the release issues one command from the first row to the last. Buttons and menu share the
 * clone, remove and toggle operations. Painting and hit testing use the same rectangle functions,
 * so what is drawn is what can be clicked.
 */
#include "shows/timelinerowwidget.h"

#include "effects/effect.h"
#include "groups/group.h"
#include "selection/effectselection.h"
#include "shell/prompts.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/timelinelocation.h"
#include "undo/clonerowcommand.h"
#include "undo/deleterowcommand.h"
#include "undo/macrocommand.h"
#include "undo/moverowcommand.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// Kept outside the unnamed namespace because Q_INIT_RESOURCE declares a symbol of its own and does
// not work inside a namespace.
static void initShowResources()
{
    Q_INIT_RESOURCE(shows);
}

namespace {
// The same 25 is written out in sizeHint(), so both have to change together.
const double kRowHeight = 25.0;
// The title strip above the rows, level with the time ruler.
const double kTitleHeight = 15.0;

// The values index the pressed and pressedRow arrays, so ButtonCount has to stay last.
enum Button { Simulate, Clone, Delete, ButtonCount };

// What every row header draws with, made by the first one.
struct SharedArt
{
    QBrush rowBrush;
    QBrush titleBrush;
    QPixmap clone;
    QPixmap remove;
    QPixmap rowOn;
    QPixmap rowOff;
};

SharedArt* sharedArt(bool withLocation)
{
    // Kept for the program's life, as the pixmaps outlive every header.
    static SharedArt* art = nullptr;
    // The resources are registered before the first pixmap is loaded, since a ":/" path finds
    // nothing until then.
    if (!art) {
        initShowResources();
        art = new SharedArt;
        art->rowBrush = QBrush(withLocation ? Qt::white : Qt::lightGray);
        QColor title;
        title.setRgbF(0.65f, 0.65f, 0.65f);
        art->titleBrush = QBrush(title);
        art->clone = QPixmap(QStringLiteral(":/showChooser/addGroup.png"));
        art->remove = QPixmap(QStringLiteral(":/showChooser/deleteGroup.png"));
        art->rowOn = QPixmap(QStringLiteral(":/showChooser/rowOn.png"));
        art->rowOff = QPixmap(QStringLiteral(":/showChooser/rowOff.png"));
    }
    return art;
}

// A guarded pointer, so it turns null by itself when the widget it names is destroyed, and the
// clicked-row source then answers -1.
QPointer<TimelineRowWidget>& instance()
{
    static QPointer<TimelineRowWidget> widget;
    return widget;
}

// Runs a row command; a failure only writes the debug line.
bool run(Command* command, const char* failure)
{
    // On failure the command is still owned here and is deleted; after a success this function
    // does not touch it again.
    if (command->execute())
        return true;
    qDebug("%s", failure);
    delete command;
    return false;
}

QRectF buttonRect(Button button, const QRectF& row)
{
    switch (button) {
    case Simulate:
        return TimelineRowWidget::simulateRect(row);
    case Clone:
        return TimelineRowWidget::cloneRect(row);
    default:
        return TimelineRowWidget::deleteRect(row);
    }
}
} // namespace

struct TimelineRowWidget::Impl
{
    // Guarded: loading a project destroys the shows while one is shown.
    QPointer<Show> show;
    QPointer<TimelineLocation> location;
    // Set from the press to the release of a header drag; the move and release handlers use it to
    // tell a drag from a held button.
    QPointer<ShowGroup> draggedRow;
    QPointer<ShowGroup> clickedShowGroup;
    // An index, whereas clickedShowGroup follows the row object itself, so the highlight stays
    // with a row that is moved.
    int clickedRow = -1;
    // The row under the last press. It is the origin of a drag: the release compares against it
    // and hands it to the move command.
    int pressRow = -1;
    // Whether a button is lit now, which changes as the pointer leaves and re-enters it.
    bool pressed[ButtonCount] = {false, false, false};
    // Where a button went down, or -1. It stays set while the pointer is elsewhere, so the button
    // can light again when the pointer comes back.
    int pressedRow[ButtonCount] = {-1, -1, -1};
    int menuRow = -1;
    QTimer* autoScrollTimer = nullptr;
    // How far one tick scrolls, in scroll bar units; it grows by one per tick.
    int autoScrollStep = 0;
    // Where the pointer was last seen; the autoscroll reads it.
    QPoint lastPos;
    SharedArt* art = nullptr;

    void clearButtons()
    {
        for (int b = 0; b < ButtonCount; ++b) {
            pressed[b] = false;
            pressedRow[b] = -1;
        }
    }
    bool anyPressed() const { return pressed[Simulate] || pressed[Clone] || pressed[Delete]; }
    void stopAutoScroll()
    {
        autoScrollTimer->stop();
        autoScrollStep = 0;
    }
};

TimelineRowWidget::TimelineRowWidget(TimelineLocation* location, QWidget* parent) : QWidget(parent), d(new Impl)
{
    d->location = location;
    if (location) {
        connect(location, &TimelineLocation::valuesUpdated, this, &TimelineRowWidget::handleLocationChanged);
        connect(location, &TimelineLocation::newShowSet, this, &TimelineRowWidget::handleSetShow);
        connect(location, &TimelineLocation::showNeedsRepaint, this, qOverload<>(&QWidget::update));
    }
    d->art = sharedArt(location != nullptr);
    // The timer is a child of the widget and goes with it. At 50 ms it ticks about twenty times a
    // second while a drag is held near an edge.
    d->autoScrollTimer = new QTimer(this);
    d->autoScrollTimer->setInterval(50);
    connect(d->autoScrollTimer, &QTimer::timeout, this, &TimelineRowWidget::doAutoScroll);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    instance() = this;
    // Pasted effects land on the row clicked last.
    Show::setClickedRowSource([]() { return instance() ? instance()->clickedRow() : -1; });
}

// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
TimelineRowWidget::~TimelineRowWidget() = default;

TimelineRowWidget* TimelineRowWidget::Instance() { return instance(); }

int TimelineRowWidget::clickedRow() const { return d->clickedRow; }

QSize TimelineRowWidget::sizeHint() const
{
    return d->show ? QSize(75, d->show->canvasHeightInRows() * 25) : minimumSizeHint();
}

QSize TimelineRowWidget::minimumSizeHint() const { return QSize(25, 300); }

// ---------------------------------------------------------------- geometry

QRectF TimelineRowWidget::rowRect(int row) const
{
    // Rows are placed relative to the first visible one. With firstRow 2 and firstRowY -10, row 4
    // starts at -10 + 2 * 25 + 15 = 55.
    const ActiveLocation l = d->location ? d->location->activeLocation() : ActiveLocation();
    return QRectF(0, l.firstRowY + (row - l.firstRow) * kRowHeight + kTitleHeight, width(), kRowHeight);
}

// A 16-pixel square centred in the row's height, 4.5 pixels from top and bottom in a row of 25.
// Its left edge is fixed at 4, whatever the row's x.
QRectF TimelineRowWidget::simulateRect(const QRectF& row)
{
    return QRectF(4, row.y() + (row.height() - 16) * 0.5, 16, 16);
}

// Leaves room on the right for the delete button and its gaps. In a row 75 wide this one spans x
// 35 to 51 and the delete button 55 to 71, with 4 pixels between them and 4 at the edge.
QRectF TimelineRowWidget::cloneRect(const QRectF& row)
{
    return QRectF(row.x() + row.width() - 16 - 16 - 8, row.y() + (row.height() - 16) * 0.5, 16, 16);
}

QRectF TimelineRowWidget::deleteRect(const QRectF& row)
{
    return cloneRect(row).translated(16 + 4, 0);
}

// The title strip is taken off first, the reverse of what rowRect() adds. Without a location the
// answer is -1.
int TimelineRowWidget::rowAt(double y) const
{
    return d->location ? d->location->convertPointToRow(y - kTitleHeight) : -1;
}

// Filters out rows that exist but have no group as well as missing ones, so the row operations
// need a single null test.
ShowGroup* TimelineRowWidget::groupRow(int row) const
{
    ShowGroup* showGroup = d->show ? d->show->showGroupAtRow(row) : nullptr;
    return showGroup && showGroup->group() ? showGroup : nullptr;
}

// ---------------------------------------------------------------- slots

void TimelineRowWidget::handleSetShow(Show* show)
{
    d->show = show;
    // The pointers and held buttons belong to the previous show, so a drag or press begun there
    // must not carry over into the new one.
    d->clickedShowGroup = nullptr;
    d->draggedRow = nullptr;
    d->clearButtons();
    // The preferred height depends on the show's row count, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void TimelineRowWidget::handleLocationChanged() { update(); }

// Sets the same clicked state as a mouse press does, for a click made elsewhere, but starts no
// drag and holds no button.
void TimelineRowWidget::handleRowClicked(int row)
{
    d->clickedRow = row;
    d->clickedShowGroup = d->show ? d->show->showGroupAtRow(row) : nullptr;
    update();
}

void TimelineRowWidget::handleGroupActivated(const QString&) {}

void TimelineRowWidget::hideAllUnusedGroups() { removeAllUnusedGroups(); }

// The menu slots act on menuRow, which contextMenuEvent() fills in before the menu opens; -1 means
// there is no row to act on.
void TimelineRowWidget::contextMenu_cloneGroup()
{
    if (d->menuRow != -1)
        cloneGroup(d->menuRow);
}

void TimelineRowWidget::contextMenu_hideGroup()
{
    if (d->menuRow != -1)
        removeGroup(d->menuRow);
}

void TimelineRowWidget::contextMenu_toggleSimulateRow()
{
    // toggleSimulateRow() does not repaint, so this slot does; on the button path the release
    // handler's final update covers it.
    if (d->menuRow != -1 && toggleSimulateRow(d->menuRow))
        update();
}

void TimelineRowWidget::contextMenu_removeGaps()
{
    if (d->menuRow == -1)
        return;
    if (ShowGroup* showGroup = groupRow(d->menuRow))
        showGroup->removeGaps();
}

// ---------------------------------------------------------------- row operations

bool TimelineRowWidget::cloneGroup(int row)
{
    ShowGroup* showGroup = groupRow(row);
    if (!showGroup)
        return false;
    // The command is given uids and the row index, not the row or group objects. The result is
    // false if it fails, just as for a row without a group.
    return run(new CloneRowCommand(d->show->uid(), showGroup->group()->uid(), row, this),
               "TimelineRowWidget::cloneGroup cloneCommand failed");
}

bool TimelineRowWidget::removeGroup(int row)
{
    ShowGroup* showGroup = groupRow(row);
    if (!showGroup)
        return false;
    // Deselecting the row's effects and deleting the row share one macro, so they run as a single
    // command.
    auto* macro = new MacroCommand(this, true);
    QList<Effect*> selected;
    for (Effect* effect : showGroup->listEffects()) {
        // Only live, selected effects need deselecting; with none of them, or without a selection
        // object, the macro holds the deletion alone.
        if (!effect->deleted() && effect->active())
            selected.append(effect);
    }
    EffectSelection* selection = d->location ? d->location->effectSelection() : nullptr;
    if (!selected.isEmpty() && selection)
        selection->removeEffects(selected, tr("deselect effects"), macro);
    auto* command = new DeleteRowCommand(d->show->uid(), showGroup->uid(), this);
    macro->addCommand(command);
    // The macro takes the deletion's text, so the step is named after the deletion and not after
    // the deselection that precedes it.
    macro->setDescription(command->description());
    return run(macro, "TimelineRowWidget::mousePressEvent deleteCommand failed");
}

bool TimelineRowWidget::toggleSimulateRow(int row)
{
    ShowGroup* showGroup = groupRow(row);
    if (!showGroup)
        return false;
    showGroup->toggleSimulate();
    return true;
}

bool TimelineRowWidget::removeAllUnusedGroups()
{
    if (!d->show)
        return false;
    auto* macro = new MacroCommand(this, true);
    for (int row = 0; row < d->show->canvasHeightInRows(); ++row) {
        ShowGroup* showGroup = groupRow(row);
        // Rows without a group are left alone even though they are empty. Each deletion names its
        // row by uid, so it does not depend on indices that shift as other rows go.
        if (showGroup && showGroup->effectCount() == 0)
            macro->addCommand(new DeleteRowCommand(d->show->uid(), showGroup->uid(), this));
    }
    const int count = macro->commandCount();
    // With nothing to delete the macro is dropped unrun, so no empty step is executed and the
    // caller gets false.
    if (count == 0) {
        delete macro;
        return false;
    }
    macro->setDescription(count == 1 ? tr("Delete Unused Timeline Row") : tr("Delete %1 Unused Timeline Rows").arg(count));
    return run(macro, "TimelineRowWidget::removeAllUnusedGroups failed");
}

// ---------------------------------------------------------------- painting

void TimelineRowWidget::paintEvent(QPaintEvent*)
{
    if (!d->show || !d->location)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const ActiveLocation l = d->location->activeLocation();
    // The first row may start above the strip's lower edge when the view is scrolled by part of a
    // row: a firstRowY of -10 puts it at 5.
    double y = l.firstRowY + kTitleHeight;
    const int rows = d->show->canvasHeightInRows();
    // Stops at the widget's bottom or after the last row, whichever comes first, so the cost
    // follows the visible rows and not the whole show.
    for (int row = l.firstRow; y < height() && row < rows; ++row, y += kRowHeight) {
        painter.save();
        painter.translate(0, y);
        paintHeader(painter, row);
        painter.restore();
    }
    // Painted after the rows so that it covers a header scrolled partly beneath it.
    const QRect title(QPoint(0, -2), QPoint(width() - 1, 12));
    painter.fillRect(title, d->art->titleBrush);
    QFont font = painter.font();
    // Qt reports a point size of -1 for a font set in pixels and rejects sizes of zero or less,
    // hence the lower bound of 1.
    font.setPointSizeF(std::max(1.0, font.pointSizeF() - 2));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(title, Qt::AlignCenter, tr("Groups"));
}

// Expects a painter already moved to the row's top, so the row's rectangle starts at 0 here. The
// button functions work from whatever rectangle they get, and so give the same places as in widget
// coordinates.
void TimelineRowWidget::paintHeader(QPainter& painter, int row)
{
    ShowGroup* showGroup = d->show->showGroupAtRow(row);
    if (!showGroup)
        return;
    const QRectF r(0, 0, width(), kRowHeight);
    painter.setPen(Qt::black);
    painter.setBrush(d->art->rowBrush);
    painter.drawRect(r);
    Group* group = showGroup->group();
    // A row without a group stays an empty box: no name, no buttons and no tint.
    if (!group)
        return;
    painter.drawText(QRectF(24, 0, r.width() - 24, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     group->name());
    // Rounds to whole pixels, since the centred buttons sit at y 4.5 and a pixmap drawn there
    // would blur; it lands at 5.
    auto whole = [](const QRectF& rect) { return rect.topLeft().toPoint(); };
    painter.drawPixmap(whole(cloneRect(r)), d->art->clone);
    painter.drawPixmap(whole(deleteRect(r)), d->art->remove);
    painter.drawPixmap(whole(simulateRect(r)), showGroup->canSimulate() ? d->art->rowOn : d->art->rowOff);
    // A press holds one button at most, so the loop stops at the first lit one. The row test keeps
    // the other headers from lighting theirs.
    for (Button b : {Clone, Delete, Simulate}) {
        if (d->pressed[b] && d->pressRow == row) {
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 75));
            painter.drawRoundedRect(buttonRect(b, r), 99, 99, Qt::RelativeSize);
            painter.restore();
            break;
        }
    }
    // The strongest state wins: the dragged row, then the clicked row, then, faintly, other rows
    // that play on the clicked row's group. The tint is translucent, so the name beneath stays
    // readable.
    QColor tint;
    if (showGroup->dragging())
        tint = QColor(0, 0, 255, 130);
    else if (d->clickedShowGroup == showGroup)
        tint = QColor(0, 0, 255, 100);
    else if (d->clickedShowGroup && d->clickedShowGroup->group() == group)
        tint = QColor(0, 0, 255, 40);
    if (tint.isValid())
        painter.fillRect(r, tint);
}

// ---------------------------------------------------------------- mouse

void TimelineRowWidget::mousePressEvent(QMouseEvent* event)
{
    d->lastPos = event->position().toPoint();
    const int row = rowAt(event->position().y());
    ShowGroup* showGroup = d->show ? d->show->showGroupAtRow(row) : nullptr;
    // Below the last row, or without a show, the press is left to the parent and the earlier
    // clicked row is kept.
    if (!showGroup) {
        event->ignore();
        return;
    }
    d->clickedRow = row;
    d->clickedShowGroup = showGroup;
    // A right click still marks the row as clicked but neither holds a button nor starts a drag,
    // as it leads to the context menu.
    if (showGroup->group() && event->button() != Qt::RightButton) {
        d->pressRow = showGroup->row();
        const QRectF r = rowRect(d->pressRow);
        bool onButton = false;
        for (Button b : {Simulate, Clone, Delete}) {
            if (buttonRect(b, r).contains(event->position())) {
                d->pressed[b] = true;
                d->pressedRow[b] = d->pressRow;
                onButton = true;
                break;
            }
        }
        // Any place beside the buttons starts a drag at once, with no minimum distance. A plain
        // click therefore passes through the drag path and ends without a command, because the row
        // has not changed.
        if (!onButton) {
            d->draggedRow = showGroup;
            showGroup->setDragging(true);
        }
    }
    update();
    event->accept();
}

void TimelineRowWidget::mouseMoveEvent(QMouseEvent* event)
{
    d->lastPos = event->position().toPoint();
    const int row = rowAt(event->position().y());
    if (!d->draggedRow) {
        bool changed = false;
        for (int b = 0; b < ButtonCount; ++b) {
            // A pressed button lights while the pointer is on it, on its row.
            const bool on = d->pressedRow[b] != -1 && row == d->pressedRow[b]
                && buttonRect(Button(b), rowRect(row)).contains(event->position());
            changed |= d->pressed[b] != on;
            d->pressed[b] = on;
        }
        if (changed)
            update();
    } else if (d->show) {
        ShowGroupList* list = d->show->showGroupList();
        // Moves the row in the list right away as a preview. The comparison with its present row
        // avoids a move for each mouse event within the same row.
        if (list && row >= 0 && row < list->rows() && row != d->draggedRow->row())
            list->moveGroupToRow(d->draggedRow->uid(), row);
        const QPoint p = d->lastPos;
        // True within 16 pixels of any edge. In a header 75 wide the middle is x 16 to 58. A side
        // edge also starts the timer, but doAutoScroll() looks only at y and stops on its first
        // tick if nothing scrolls.
        if ((p.x() < 16 || p.y() < 16 || (width() - 1) - p.x() <= 15 || (height() - 1) - p.y() < 16)
            && !d->autoScrollTimer->isActive()) {
            d->autoScrollStep = 0;
            d->autoScrollTimer->start();
        }
        update();
    }
    event->accept();
}

void TimelineRowWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Stopped before anything else, so that no later tick moves a row once the drag has ended.
    d->stopAutoScroll();
    d->lastPos = event->position().toPoint();
    int row = rowAt(event->position().y());
    ShowGroupList* list = d->show ? d->show->showGroupList() : nullptr;
    if (d->draggedRow) {
        if (list && list->rows() > 0) {
            // A release outside the rows counts as the nearest one: with five rows, -1 becomes 0
            // and 9 becomes 4.
            row = std::clamp(row, 0, list->rows() - 1);
            const QString uid = d->draggedRow->uid();
            if (row != d->pressRow) {
                // The origin is the row of the press and not the present one, since the live moves
                // have already shifted the row.
                run(new MoveRowCommand(d->show->uid(), uid, d->pressRow, row, this),
                    "TimelineRowWidget::mouseReleaseEvent moveRowCommand failed");
            } else if (d->draggedRow->row() != d->pressRow) {
                // Released where it started: the live moves are taken back.
                list->moveGroupToRow(uid, d->pressRow);
            }
        }
        // Tested again because the guarded pointer turns null should the row be destroyed while
        // the command runs.
        if (d->draggedRow)
            d->draggedRow->setDragging(false);
        d->draggedRow = nullptr;
    } else if (d->anyPressed()) {
        const QRectF r = rowRect(row);
        // A button fires only if it is let go on itself and on the row where it was pressed, so
        // sliding off before the release cancels it.
        auto releasedOn = [&](Button b) {
            return d->pressed[b] && d->pressedRow[b] == row && buttonRect(b, r).contains(event->position());
        };
        if (releasedOn(Simulate))
            toggleSimulateRow(row);
        else if (releasedOn(Clone))
            cloneGroup(row);
        else if (releasedOn(Delete))
            removeGroup(row);
    }
    d->clearButtons();
    update();
    event->accept();
}

void TimelineRowWidget::doAutoScroll()
{
    QScrollBar* bar = d->location ? d->location->verticalScrollBar() : nullptr;
    if (!bar) {
        d->stopAutoScroll();
        return;
    }
    // Speeds up by one unit per tick, up to a page: the first ten ticks scroll 1 + 2 + ... + 10 =
    // 55 units in half a second.
    if (d->autoScrollStep < bar->pageStep())
        ++d->autoScrollStep;
    // The last position the widget saw, not the cursor's.
    const int y = d->lastPos.y();
    const int old = bar->value();
    const bool up = y <= 15;
    if (up)
        bar->setValue(old - d->autoScrollStep);
    else if ((height() - 1) - y <= 15)
        bar->setValue(old + d->autoScrollStep);
    // An unchanged value means that the bar is at its end or the pointer is away from the top and
    // bottom, so there is nothing left to scroll for.
    if (bar->value() == old) {
        d->stopAutoScroll();
        return;
    }
    if (!d->draggedRow || !d->show || !d->show->showGroupList())
        return;
    // The pointer may be still while the view scrolls, so no move event comes. The dragged row is
    // carried along here to the row at the edge being scrolled towards.
    const int target = d->location->convertPointToRow(up ? 0 : height());
    ShowGroupList* list = d->show->showGroupList();
    if (target >= 0 && target < list->rows() && target != d->draggedRow->row())
        list->moveGroupToRow(d->draggedRow->uid(), target);
}

// ---------------------------------------------------------------- menu and tool tips

void TimelineRowWidget::contextMenuEvent(QContextMenuEvent* event)
{
    d->menuRow = rowAt(event->pos().y());
    ShowGroup* showGroup = groupRow(d->menuRow);
    // Without a group no menu opens, and menuRow is reset so that the slots find no leftover row
    // from an earlier menu.
    if (!showGroup) {
        d->menuRow = -1;
        return;
    }
    QMenu menu(this);
    connect(menu.addAction(tr("Clone Timeline Row")), &QAction::triggered, this,
            &TimelineRowWidget::contextMenu_cloneGroup);
    connect(menu.addAction(tr("Delete Timeline Row")), &QAction::triggered, this,
            &TimelineRowWidget::contextMenu_hideGroup);
    connect(menu.addAction(tr("Toggle Timeline Row Simulation")), &QAction::triggered, this,
            &TimelineRowWidget::contextMenu_toggleSimulateRow);
    QAction* gaps = menu.addAction(tr("Remove Gaps in Timeline Row"));
    gaps->setEnabled(showGroup->hasGaps());
    connect(gaps, &QAction::triggered, this, &TimelineRowWidget::contextMenu_removeGaps);
    menu.addSeparator();
    connect(menu.addAction(tr("Delete Unused Timeline Rows")), &QAction::triggered, this,
            &TimelineRowWidget::hideAllUnusedGroups);
    // The menu lives on the stack, so its actions have to fire before this call returns.
    Prompts::instance()->execMenu(&menu, event->globalPos());
    event->accept();
}

bool TimelineRowWidget::event(QEvent* event)
{
    // All other events must reach QWidget, which hands them on to the paint and mouse handlers
    // above.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = rowAt(help->pos().y());
    ShowGroup* showGroup = groupRow(row);
    QString tip;
    if (showGroup) {
        const QRectF r = rowRect(row);
        if (cloneRect(r).contains(help->pos()))
            tip = QStringLiteral("Clone Timeline Row");
        else if (deleteRect(r).contains(help->pos()))
            tip = QStringLiteral("Delete Timeline Row");
        else if (simulateRect(r).contains(help->pos()))
            tip = showGroup->canSimulate() ? QStringLiteral("Turn OFF simulation for this row.")
                                           : QStringLiteral("Turn ON simulation for this row.");
    }
    // Away from the buttons a tip still on screen is hidden. The event counts as handled either
    // way, hence the single return of true.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
}
