#pragma once

#include "igroup.h"
#include "map/resizeobjectwidget.h"
#include "project/xmltree.h"

#include <QDomElement>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QStaticText>
#include <QVariant>

class BackgroundLayer;
class Command;
class DragPos;
class MapWidget;
class QPainter;

// A free text box on the map: a rectangle in map units holding word-wrapped
// bold text. It lives on the background layer, belongs to the annotation
// model, moves by drag, resizes by the handles of its resize overlay and is
// edited through the property table; each gesture is one undo step.
class Annotation : public QObject, public IGroup
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(qreal x READ x WRITE setX)
    Q_PROPERTY(qreal y READ y WRITE setY)
    Q_PROPERTY(qreal height READ height WRITE setHeight)
    Q_PROPERTY(qreal width READ width WRITE setWidth)
    Q_PROPERTY(QString uid READ uid WRITE setUid)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily)
    Q_PROPERTY(int textSize READ textSize WRITE setTextSize)
public:
    static constexpr double kMinWidth = 30.0;
    static constexpr double kMinHeight = 20.0;
    // The largest width or height a property edit or a file can give.
    static constexpr double kMaxSize = 35000.0;
    static constexpr int kMinTextSize = 3;
    static constexpr int kMaxTextSize = 71;

    Annotation(QObject* parent, MapWidget& map);
    ~Annotation() override;

    // Copies text, position and size; uid, font, text size and selection stay.
    Annotation& operator=(const Annotation& other);

    QString uid() const { return m_uid; }
    void setUid(const QString& uid) { m_uid = uid; }

    QString text() const { return m_text.text(); }
    void setText(const QString& text);
    QString fontFamily() const { return m_fontFamily; }
    // An empty name is ignored.
    void setFontFamily(const QString& family);
    int textSize() const { return m_textSize; }
    // Sizes outside 3 to 71 are ignored.
    void setTextSize(int size);

    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double x);
    void setY(double y);
    double width() const { return m_width; }
    double height() const { return m_height; }
    // Below 30 wide or 20 high counts as the minimum.
    void setWidth(double width);
    void setHeight(double height);

    bool active() const { return m_active; }
    void setActive(bool active);
    void setDirty();
    void setDragged(bool dragged) { m_dragged = dragged; }
    bool dragged() const { return m_dragged; }
    // Where the box was when the current drag or resize began.
    QPointF gestureStartPos() const { return m_gestureStart; }
    void setDragPos(DragPos* tracker) { m_dragPos = tracker; }
    DragPos* getDragPos() const { return m_dragPos; }
    ResizeObjectWidget* resizeWidget() const { return m_resizeWidget; }

    QRectF rect() const { return QRectF(m_x, m_y, m_width, m_height); }
    QRectF apparentRect() const;
    double xApparent() const;
    double yApparent() const;
    double widthApparent() const;
    double heightApparent() const;

    // Display and edit: the text; tool tip: "Annotation "<text>"".
    QVariant data(int role) const;

    // IGroup: annotations have no points and no auto-number spot.
    bool ptClicked(QMouseEvent* e) override;
    Point* overPoint(QMouseEvent* e) override;
    // Handle number 1 to 8 under a map-widget point, 0 for none.
    int overResizeWidget(const QPointF& pt) const override;
    bool overAutoNumberNodeWidget(const QPointF& pt) const override;
    // A map point inside the box, border included.
    bool containsPoint(double x, double y) override;

    Command* createSetAnnotationXCommand(QObject* parent, double x);
    Command* createSetAnnotationYCommand(QObject* parent, double y);
    Command* createSetAnnotationWidthCommand(QObject* parent, double width);
    Command* createSetAnnotationHeightCommand(QObject* parent, double height);
    Command* createSetAnnotationTextCommand(QObject* parent, const QString& text);
    Command* createSetAnnotationTextSizeCommand(QObject* parent, int size);
    Command* createSetAnnotationFontFamilyCommand(QObject* parent, const QString& family);
    Command* createSetAnnotationActiveCommand(BackgroundLayer* layer, bool active, bool previous);

    virtual QDomElement createElement(QDomDocument& doc, bool& ok);
    // False only for an element that is not an "Annotation"; full keeps the
    // uid and the selection of the file.
    virtual bool loadElement(const XmlElement& element, QString& error, bool full);
    static XmlElement firstElement(const XmlElement& parent);
    // Reads the annotation at element (out stays null at the end of the list)
    // and moves element on to the next "Annotation" sibling.
    static bool annotationFromElement(XmlElement& element, QObject* parent, QString& error, MapWidget& map,
                                      Annotation*& out);
    // The same with a fresh uid and unselected: for paste and duplicate.
    static bool uniqueAnnotationFromElement(XmlElement& element, QObject* parent, QString& error, MapWidget& map,
                                            Annotation*& out);

    // layerActive: the background layer is the map's active layer.
    void paint(QPainter& painter, bool layerActive);

    enum State { InactiveState, ActiveOnlyState, DragState };
    State state() const { return m_state; }

public slots:
    void handleStartDrag(QPointF pt);
    void handleDrag(QPointF delta);
    void handleStopDrag(QPointF pt);
    void handleStartResize(const QRectF& rect);
    void handleResize(const QRectF& rect);
    void handleStopResize(const QRectF& rect);
    void handleScaleChanged();
    void handleNeedsRepaint();
    void handleInactiveStateEntered();
    void handleActiveOnlyStateEntered();
    void handleDragStateEntered();

signals:
    void activated();
    void deactivated();
    void dragging(qreal x, qreal y);
    void stopDragging(qreal x, qreal y);
    void startResizing();
    void stopResizing();
    void needsRepaint();
    void locationChanged(Annotation* annotation, qreal x, qreal y);
    void dimensionsChanged(Annotation* annotation, qreal width, qreal height);
    void textChanged(QString uid, QString text);

private:
    static bool readAnnotation(XmlElement& element, QObject* parent, QString& error, MapWidget& map,
                               Annotation*& out, bool full);
    void enter(State state);
    void placeResizeWidget();
    void moveBy(double dx, double dy);

    MapWidget& m_map;
    double m_width = 120.0;
    double m_height = 50.0;
    double m_widthAtResizeStart = 0.0;
    double m_heightAtResizeStart = 0.0;
    // The overlay's rectangle when the resize began: a release on it changes nothing.
    QRectF m_rectAtResizeStart;
    double m_x = 0.0;
    double m_y = 0.0;
    QStaticText m_text;
    QString m_uid;
    int m_textSize = 14;
    QString m_fontFamily;
    State m_state = InactiveState;
    // The drag points are unset between drags.
    bool m_hasDragStart = false;
    QPointF m_dragStart;
    bool m_hasCurrentDrag = false;
    QPointF m_currentDrag;
    QPointF m_lastDrag;
    QPointF m_gestureStart;
    bool m_dragged = false;
    QPointer<ResizeObjectWidget> m_resizeWidget;
    bool m_active = false;
    DragPos* m_dragPos = nullptr;
};
