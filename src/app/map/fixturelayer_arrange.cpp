// The fixture layer's arranging of its selected fixtures: align, distribute,
// flip, and patching them to a supply port or off it.
#include "fixturelayer.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "project/fixture.h"
#include "shell/widgetutils.h"
#include "undo/macrocommand.h"
#include "undo/movefixturescommand.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

// Runs an arrangement: an empty one leaves no undo step.
void runArrangement(MacroCommand* macro, const QString& description)
{
    // The description is set before the macro runs. The function owns the macro until then: an
    // empty one is deleted without being executed, one whose execute answers false is deleted
    // afterwards, and after a true answer it is not touched here again.
    macro->setDescription(description);
    if (macro->commandCount() == 0 || !macro->execute())
        delete macro;
}

} // namespace

// Lines the selection up against the box that encloses all of it. The box is measured once, before
// any command runs, so every target comes from the same starting layout. Each fixture moves along
// one axis only and keeps its size. A single fixture is its own box, so fewer than two end here.
void FixtureLayer::handleAlignSelectedFixtures(ILayer::Alignment alignment)
{
    const QList<Fixture*> selected = selectedFixtures();
    if (selected.size() < 2)
        return;
    // The box starts from the first fixture rather than from zero, which would pull the map's
    // origin into it.
    double minX = selected.first()->x(), minY = selected.first()->y();
    double maxX = minX + selected.first()->width(), maxY = minY + selected.first()->height();
    for (const Fixture* f : selected) {
        minX = std::min(minX, f->x());
        minY = std::min(minY, f->y());
        maxX = std::max(maxX, f->x() + f->width());
        maxY = std::max(maxY, f->y() + f->height());
    }
    auto* macro = new MoveFixturesCommand(this, selected);
    for (Fixture* f : selected) {
        // A fixture already in place still gets its command: the step is the gesture.
        switch (int(alignment)) {
        case ILayer::AlignTop:
            macro->addCommand(f->createSetFixtureYCommand(this, minY));
            break;
        // Positions are top-left corners, so the far edges subtract the fixture's own size: with
        // maxY 50 and a height of 20, y becomes 30.
        case ILayer::AlignBottom:
            macro->addCommand(f->createSetFixtureYCommand(this, maxY - f->height()));
            break;
        case ILayer::AlignLeft:
            macro->addCommand(f->createSetFixtureXCommand(this, minX));
            break;
        case ILayer::AlignRight:
            macro->addCommand(f->createSetFixtureXCommand(this, maxX - f->width()));
            break;
        // Puts the centres on one horizontal line, so it is y that changes. A box from 10 to 50
        // has its middle at 30, and a fixture 20 high gets y 20. The vertical case does the same
        // with x.
        case ILayer::AlignHorizontalCenter:
            macro->addCommand(f->createSetFixtureYCommand(this, minY + (maxY - minY) / 2 - f->height() / 2));
            break;
        case ILayer::AlignVerticalCenter:
            macro->addCommand(f->createSetFixtureXCommand(this, minX + (maxX - minX) / 2 - f->width() / 2));
            break;
        // An unknown alignment adds no command, and the empty macro is then discarded by
        // runArrangement.
        default:
            break;
        }
    }
    runArrangement(macro, tr("Align Fixtures"));
}

void FixtureLayer::on_alignTopAction_triggered() { handleAlignSelectedFixtures(ILayer::AlignTop); }
void FixtureLayer::on_alignBottomAction_triggered() { handleAlignSelectedFixtures(ILayer::AlignBottom); }
void FixtureLayer::on_alignLeftAction_triggered() { handleAlignSelectedFixtures(ILayer::AlignLeft); }
void FixtureLayer::on_alignRightAction_triggered() { handleAlignSelectedFixtures(ILayer::AlignRight); }
void FixtureLayer::on_alignHorizontalCenterAction_triggered()
{
    handleAlignSelectedFixtures(ILayer::AlignHorizontalCenter);
}
void FixtureLayer::on_alignVerticalCenterAction_triggered()
{
    handleAlignSelectedFixtures(ILayer::AlignVerticalCenter);
}

// Spaces the centres evenly between the two outermost ones; with fixtures of different sizes the
// gaps between them can still differ. Centres at 10, 20 and 70 give a step of 30, so the middle
// one goes to 40.
void FixtureLayer::distributeSelectedFixtures(bool horizontal)
{
    QList<Fixture*> sorted = selectedFixtures();
    const qsizetype n = sorted.size();
    // Also keeps the division by n - 1 below from dividing by zero. Two fixtures pass, but the
    // loop then adds nothing and no undo step is left.
    if (n < 2)
        return;
    // The predicates take references to non-const pointers, so the lambda passes its own named
    // parameters on.
    std::sort(sorted.begin(), sorted.end(), [horizontal](Fixture* a, Fixture* b) {
        return horizontal ? FixtureLayer::fixtureCenterXLessThan(a, b) : FixtureLayer::fixtureCenterYLessThan(a, b);
    });
    auto centre = [horizontal](const Fixture* f) {
        return horizontal ? f->x() + f->width() / 2 : f->y() + f->height() / 2;
    };
    const double c0 = centre(sorted.first());
    const double step = (centre(sorted.last()) - c0) / double(n - 1);
    auto* macro = new MoveFixturesCommand(this, sorted);
    // The outermost two stay where they are.
    for (qsizetype i = 1; i + 1 < n; ++i) {
        Fixture* f = sorted.at(i);
        const double c = c0 + double(i) * step;
        macro->addCommand(horizontal ? f->createSetFixtureXCommand(this, c - f->width() / 2)
                                     : f->createSetFixtureYCommand(this, c - f->height() / 2));
    }
    runArrangement(macro, tr("Distribute Fixtures"));
}

// Horizontal here names the axis of movement, x, whereas AlignHorizontalCenter moves fixtures in
// y.
void FixtureLayer::on_distributeHorizontalCentersAction_triggered() { distributeSelectedFixtures(true); }
void FixtureLayer::on_distributeVerticalCentersAction_triggered() { distributeSelectedFixtures(false); }

// Mirrors positions about the midpoint between the smallest and largest leading edge. Widths and
// heights play no part, so the outer bounds of the selection can shift when sizes differ.
void FixtureLayer::flipSelectedFixtures(bool horizontal)
{
    const QList<Fixture*> selected = selectedFixtures();
    auto edge = [horizontal](const Fixture* f) { return horizontal ? f->x() : f->y(); };
    // The zeros remain only for an empty selection, where no command is built from them.
    double lo = 0, hi = 0;
    if (!selected.isEmpty()) {
        lo = hi = edge(selected.first());
        for (const Fixture* f : selected) {
            lo = std::min(lo, edge(f));
            hi = std::max(hi, edge(f));
        }
    }
    // Only the leading edges are mirrored; no fixture is mirrored in itself.
    const double mid = lo + (hi - lo) / 2;
    auto* macro = new MoveFixturesCommand(this, selected);
    for (Fixture* f : selected) {
        // Equals lo + hi - edge: leading edges at 10, 30 and 70 become 70, 50 and 10.
        const double v = 2 * mid - edge(f);
        macro->addCommand(horizontal ? f->createSetFixtureXCommand(this, v) : f->createSetFixtureYCommand(this, v));
    }
    runArrangement(macro, horizontal ? tr("Flip Fixtures Horizontally") : tr("Flip Fixtures Vertically"));
}

void FixtureLayer::on_flipHorizontalAction_triggered() { flipSelectedFixtures(true); }
void FixtureLayer::on_flipVerticalAction_triggered() { flipSelectedFixtures(false); }

// Goes from the chosen entry to a port uid, checks every selected fixture against that port, and
// only then builds commands, so the selection is patched as a whole or not at all.
void FixtureLayer::on_associateAction_triggered()
{
    if (!ControllerModel::Instance()->fakeController())
        return;
    // Every supply port is offered under a name of its own: a name that
    // repeats gets its count, so each entry patches its own port.
    QStringList names;
    QHash<QString, QString> uidByName;
    QHash<QString, int> seen;
    for (PowerSupplyPort* port : Fixture::projectSupplyPorts()) {
        const QString name = port->portName();
        QString entry = name;
        // Tries the plain name first, then numbered ones until one is free. Two ports named A
        // become "A" and "A (2)"; if "A (2)" is already listed as another port's real name, the
        // second becomes "A (3)". The numbers only keep entries apart and need not be consecutive.
        for (int n = ++seen[name]; uidByName.contains(entry); n = ++seen[name])
            entry = tr("%1 (%2)").arg(name).arg(n);
        names.append(entry);
        uidByName.insert(entry, port->uid());
    }
    QString choice;
    WidgetUtils::listChooser(names, tr("Choose a port to associate the selected fixtures"), choice);
    // An empty choice, or text that is not one of the entries, changes nothing.
    if (choice.isEmpty() || !uidByName.contains(choice))
        return;
    const QString uid = uidByName.value(choice);
    PowerSupplyPort* port = ControllerModel::Instance()->powerSupplyPort(uid);
    if (!port)
        return;
    const QList<Fixture*> selected = selectedFixtures();
    // Addresses stay as they are: they only have to lie inside the port.
    for (const Fixture* f : selected) {
        if (!port->tryFittingFixture(*f)) {
            WidgetUtils::errorMsg(tr("Fixture addresses don't fit on the specified port."));
            return;
        }
    }
    auto* macro = new MacroCommand(this, true);
    for (Fixture* f : selected)
        macro->addCommand(f->createSetFixturePortUidCommand(this, uid));
    runArrangement(macro, tr("Associate Fixtures"));
}

// Fixtures already off their ports get a command too, so any non-empty selection gives a macro to
// execute.
void FixtureLayer::on_unassociateAction_triggered()
{
    auto* macro = new MacroCommand(this, true);
    for (Fixture* f : selectedFixtures())
        macro->addCommand(f->createSetFixturePortUidCommand(this, QString()));
    runArrangement(macro, tr("Unassociate Fixtures"));
}
