#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

class DmxMapFixture;
class DmxMapScene;

// One cell of the DMX address map: one DMX slot of one output port. Base
// cells are the grid of a port (one per address, numbered, with a red
// triangle where two or more fixture slots share the address); fixture cells
// are the slots of a fixture and sit on the base cell of their address. A
// cell's position always follows from its channel number; the cell turns
// drags into channel numbers and reports them, the page commits them.
class DmxMapChannel : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    // Every part of the map finds cells among the scene's items by this type.
    enum { Type = QGraphicsItem::UserType + 1 };

    // parent must be the cell's DmxMapFixture.
    DmxMapChannel(QObject* parent, int channel, int index);
    ~DmxMapChannel() override;

    static QColor defaultChannelPenColor();
    static QColor defaultChannelNormalBrushColor();

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    bool collidesWithItem(const QGraphicsItem* other, Qt::ItemSelectionMode mode = Qt::IntersectsItemShape) const override;

    int channel() const { return m_channel; }
    // Clamped to 0..511; placed on the grid when the cell is in a map scene.
    void setChannel(int channel);
    // The cell's own scale (hides the item transform's setScale on purpose:
    // cells are drawn at their size, never transformed).
    void setScale(double scale);
    double cellScale() const { return m_scale; }
    int index() const { return m_index; }
    DmxMapFixture* fixture() const { return m_fixture; }
    // The item the cell now belongs to (DmxMapFixture::addChannel).
    void setFixture(DmxMapFixture* fixture) { m_fixture = fixture; }

    bool isBase() const { return m_base; }
    void setBase(bool base);
    bool isLast() const { return m_last; }
    void setLast(bool last) { m_last = last; }
    // Set while the program itself re-addresses or re-selects the cell, so
    // the cell does not take the change for the user's drag or click.
    bool moving() const { return m_moving; }
    void setMoving(bool moving) { m_moving = moving; }
    bool selectionNotify() const { return m_selectionNotify; }
    void setSelectionNotify(bool notify) { m_selectionNotify = notify; }
    bool hovered() const { return m_hovered; }
    bool moved() const { return m_moved; }
    bool overlapShown() const { return m_overlapShown; }
    QPolygonF overlapTriangle() const;
    QRectF nameSourceRect() const { return m_nameSourceRect; }
    QRectF nameTargetRect() const { return m_nameTargetRect; }
    QRectF textRect() const { return m_textRect; }

    QColor borderColor() const { return m_borderColor; }
    // With recalc, a fixture cell also refreshes its slice of the name strip.
    void setBorderColor(const QColor& color, bool recalc);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color) { m_fillColor = color; }

    void recalcNamePixmap();
    void fixtureChangedSize();
    void calcNameSegmentRect();
    void createNamePixmap();
    // The strip a fixture name is drawn into, shared by every cell of every
    // fixture of that name at the current scale; null when none is built.
    static const QPixmap* namePixmap(const QString& name);

    // Opens the chooser of the fixtures stacked on this base cell.
    void handleOverlapWidgetPress(const QPoint& screenPos);

    // The tool tip names the fixture and node; made when first hovered.
    void calcToolTip();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    DmxMapScene* mapScene() const;
    int slotsPerNode() const;
    QVariant positionChange(const QPointF& proposed);
    void selectionChange(bool selected);

    DmxMapFixture* m_fixture = nullptr;
    QRectF m_cellRect{0, 0, 50, 50};
    QRectF m_textRect;
    QList<QPointF> m_overlapWidgetPoints;
    double m_scale = 0;
    QFont m_font;
    int m_channel = -1;
    bool m_base = false;
    bool m_moving = false;
    int m_index = 0;
    bool m_last = false;
    QRectF m_nameSourceRect;
    QRectF m_nameTargetRect;
    bool m_overlapShown = false;
    QColor m_borderColor;
    QColor m_fillColor;
    bool m_hovered = false;
    bool m_moved = false;
    bool m_selectionNotify = true;
};
