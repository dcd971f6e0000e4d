#pragma once

#include "dragpos.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <memory>

class Fixture;
class FixtureLayer;
class QPainter;

// Clones a block of fixtures into a grid of rows and columns: the block is
// the cell in one corner, and every other cell gets a copy of each fixture at
// the same place relative to the cell. Spanned by a mouse drag (its preview
// is painted while the drag runs) or given as a number of rows and columns;
// either way the copies are made in one "Clone Fixture" step.
class CloneFixtureWidget : public DragPos
{
    Q_OBJECT
public:
    CloneFixtureWidget(FixtureLayer* layer, double x, double y);
    ~CloneFixtureWidget() override;

    using DragPos::start;
    // Starts a drag at (x, y), widget pixels, cloning the fixtures in their order.
    void start(const QList<Fixture*>& fixtures, double x, double y);
    // Fills the spanned rectangle with copies and ends the drag.
    void stop() override;
    // Ends a drag without cloning.
    void cancel();
    // |rows| by |cols| cells (0 counts as 1), down and right from the block
    // for positive counts, up and left for negative ones.
    void clone(const QList<Fixture*>& fixtures, int rows, int cols);
    // The preview of the copies and their "columns x rows" label, while a drag runs.
    void paint(QPainter& painter);

    QList<Fixture*> fixtures() const;
    // The block in map units: the union of the fixtures' turned outlines.
    QRectF sourceRect() const;
    // The distance between neighbouring cells, in map units.
    QSizeF pitch() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
