#pragma once

#include <QWidget>

#include <memory>

class Show;
class ShowGroup;
class TimelineLocation;

// The row headers left of the timeline canvas: each names the group its row
// plays on and carries a simulation switch, a clone button and a delete
// button. Headers are dragged to reorder the rows (one undo step per drag),
// and a context menu adds removing gaps and deleting every empty row. A
// 15-pixel title strip lines it up with the time ruler. It remembers the row
// last clicked, where pasted effects land.
class TimelineRowWidget : public QWidget
{
    Q_OBJECT
public:
    TimelineRowWidget(TimelineLocation* location, QWidget* parent);
    ~TimelineRowWidget() override;

    // The most recently constructed row headers, or none.
    static TimelineRowWidget* Instance();

    // -1 until a row was clicked.
    int clickedRow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Each does nothing and answers false when the row has no group.
    bool cloneGroup(int row);
    bool removeGroup(int row);
    bool toggleSimulateRow(int row);
    // Deletes every row bound to a group that holds no effects, as one step.
    bool removeAllUnusedGroups();

    // The header's parts of a row, in widget coordinates.
    QRectF rowRect(int row) const;
    static QRectF simulateRect(const QRectF& row);
    static QRectF cloneRect(const QRectF& row);
    static QRectF deleteRect(const QRectF& row);

signals:
    // For the show chooser's relay; nothing here emits it.
    void rowClicked(const QString& groupUid);

public slots:
    void handleSetShow(Show* show);
    void handleLocationChanged();
    void handleRowClicked(int row);
    void handleGroupActivated(const QString& uid);
    void hideAllUnusedGroups();
    void doAutoScroll();
    void contextMenu_cloneGroup();
    void contextMenu_hideGroup();
    void contextMenu_toggleSimulateRow();
    void contextMenu_removeGaps();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The row bound to a group at that index, or none.
    ShowGroup* groupRow(int row) const;
    int rowAt(double y) const;
    void paintHeader(QPainter& painter, int row);

    struct Impl;
    std::unique_ptr<Impl> d;
};
