#pragma once

#include "layer.h"
#include "project/xmltree.h"

#include <QColor>
#include <QDomElement>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRectF>

#include <memory>

class Annotation;
class AnnotationModel;
class AnnotationSelection;
class Background;
class Command;
class DragPos;
class Marquee;
class MenuItem;
class QMimeData;
class QMouseEvent;

// The map's bottom page (layer 5): the background image, the dot grid and
// the text annotations over them. It paints beneath every other layer
// whichever is active; while it is the active layer it also takes the
// map's input for the annotations. The image's placement lives in its
// Background model, the annotations in the annotation model.
class BackgroundLayer : public Layer
{
    Q_OBJECT
    Q_PROPERTY(QString backgroundImage READ getBackgroundImage WRITE setBackgroundImage)
    Q_PROPERTY(double backgroundImageScale READ getBackgroundImageScale WRITE setBackgroundImageScale)
    Q_PROPERTY(int backgroundImageWidth READ getBackgroundImageWidth WRITE setBackgroundImageWidth)
public:
    BackgroundLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale);
    ~BackgroundLayer() override;

    void clear() override;
    QDomElement createElement(QDomDocument& doc, bool& ok);
    // mapElement is the map's element; a missing "BackgroundLayer" is no error.
    bool loadElement(const XmlElement& mapElement, QString& error);
    // The annotations' extent in map units; the image is not part of it.
    QRectF boundaryRect() const;

    Background* background() const { return m_background; }
    AnnotationSelection* selection() const { return m_selection; }

    // --- the image
    // Loads (or, for an empty path, removes) the image and places it at its
    // natural size with its top-left at (x, y).
    void setImage(const QString& path, double x, double y);
    bool hasImage() const { return !m_image.isNull(); }
    QString getBackgroundImage() const { return m_imagePath; }
    void setBackgroundImage(const QString& path);
    double getBackgroundImageScale() const { return m_imageScale; }
    void setBackgroundImageScale(double scale);
    int getBackgroundImageWidth() const;
    int getBackgroundImageHeight() const;
    void setBackgroundImageWidth(int width);
    void setBackgroundImageHeight(int height);
    double getBackgroundImageX() const;
    double getBackgroundImageY() const;
    void setBackgroundImageX(double x);
    void setBackgroundImageY(double y);
    double getBackgroundImageXScale() const;
    double getBackgroundImageYScale() const;
    void setBackgroundImageXScale(double scale);
    void setBackgroundImageYScale(double scale);
    int getBackgroundImageDefaultWidth() const;
    int getBackgroundImageDefaultHeight() const;
    void setBackgroundImageDefaultWidth(int width);
    void setBackgroundImageDefaultHeight(int height);

    // --- painting
    void setDrawGrid(bool draw);
    bool drawGrid() const { return m_drawGrid; }
    // A band of colour down from the top of the view; nothing asks for one yet.
    void setColor(const QColor& color);
    // The visible part of the map (widget pixels) and whether the
    // annotations are painted (not while a show plays).
    void paintLayer(QPainter& painter, int left, int top, int width, int height, bool paintAnnotations);
    void paintLayer(QPainter& painter) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    // A dropped annotation type becomes a new annotation centred there.
    void dropEvent(QDropEvent* event) override;
    // Delete and Select All arrive through the edit actions.
    void handleKeyPress(QKeyEvent* event) override;
    void handleKeyRelease(QKeyEvent* event) override;
    // A left click on an annotation selects it alone (it stays selected
    // when it already was, so a drag moves the whole selection); on empty map
    // it starts a marquee, which takes the annotations whose centres it covers.
    void handleMousePress(QMouseEvent* event) override;
    void handleMouseMove(QMouseEvent* event) override;
    void handleMouseRelease(QMouseEvent* event) override;
    // The entries of the context menu, in order.
    QList<QAction*> contextMenuActions() const;

    // --- activation
    void setActive(bool active) override;
    enum State { InactiveState, ActiveOnlyState, DragNDropState, MarqueeState };
    State state() const { return m_state; }

    // --- annotations and their selection
    QList<Annotation*> annotations() const;
    // Selects or deselects one annotation at once; records nothing.
    void setAnnotationSelected(Annotation* annotation, bool selected);
    bool clearAnnotationSelection();
    QList<Annotation*> selectedAnnotations() const { return m_selected.values(); }
    Annotation* setCurrentAnnotation(const QString& uid);
    // Without Shift or Control held (or while forced) the selection is cleared first.
    Annotation* prepare_SetCurrentAnnotation(const QString& uid);
    Annotation* currentAnnotation() const;
    QString currentAnnotationUid() const;
    void forceClearSelection(bool force) { m_forceClearSelection = force; }
    void addAnnotation(Annotation* annotation);
    void removeAnnotation(Annotation* annotation);
    // New annotations (not yet in the model) from the "Annotation" elements
    // from first on: fresh uids, moved one grid step per earlier paste of
    // the same copy. An element that does not read is skipped.
    QList<Annotation*> pasteAnnotations(const XmlElement& first);
    Command* createAddAnnotationCommand(QObject* parent, int type, double x, double y);
    virtual bool acceptDragNDropMimeType(const QMimeData& data);
    virtual void handleSelectAllAnnotations();

public slots:
    void handleDeleteSelectedAnnotations();
    void on_duplicateAction_triggered();
    void startMarquee(QMouseEvent* event);
    void stopMarquee(QMouseEvent* event);
    void handleLayerActivated();
    void handleInactiveStateEntered();
    void handleActiveOnlyStateEntered();
    void handledragNDropStateEntered();
    void handleMarqueeStateEntered();
    void handleAnnotationAdded(const QString& uid);
    void on_chooseBackgroundImage_triggered();
    void on_clearBackgroundImage_triggered();

signals:
    void needsUpdate();
    void activated();
    void deactivated();
    void startDraggingNewObject();
    void stopDraggingNewObject();
    void startMarqueeing();
    void stopMarqueeing();
    void mousePressReleaseCaught();
    void annotationActivated(QString uid);

private slots:
    void forgetSelection();

private:
    void enter(State state);
    void routePropertyTable();
    void paintImage(QPainter& painter);
    void paintGrid(QPainter& painter);

    QString m_imagePath;
    // Kept as 32 bits a pixel (RGB32 or premultiplied ARGB): painting copies
    // pixels from it without converting.
    QImage m_image;
    // The visible part of the image at its on-screen size, and what it was made for.
    QImage m_scaledImage;
    struct ScaledKey
    {
        qint64 image = 0;
        int width = 0;
        int height = 0;
        QRect crop;
        bool operator==(const ScaledKey& o) const
        {
            return image == o.image && width == o.width && height == o.height && crop == o.crop;
        }
    } m_scaledKey;
    double m_imageScale = 1.0;
    bool m_drawGrid = false;
    // One row of grid dots across the visible width, and what it was made for.
    QImage m_gridStrip;
    struct GridKey
    {
        double spacing = 0.0;
        int dot = 0;
        int left = 0;
        int width = 0;
        bool operator==(const GridKey& o) const
        {
            return spacing == o.spacing && dot == o.dot && left == o.left && width == o.width;
        }
    } m_gridKey;
    QColor m_bandColor = Qt::white;
    QPixmap m_bandStrip;
    QRect m_visibleArea;
    bool m_paintAnnotations = true;
    AnnotationModel* m_annotationModel;
    Background* m_background;
    AnnotationSelection* m_selection;
    QList<MenuItem*> m_menuItems;
    QAction* m_clearImageAction = nullptr;
    DragPos* m_dragPos;
    Marquee* m_marquee;
    // The press or release the marquee starts from.
    std::unique_ptr<QMouseEvent> m_lastPressEvent;
    // The picks a marquee without Shift or Ctrl replaced, in selection order,
    // and the annotations it took: its one undo step goes between them.
    QList<QPointer<Annotation>> m_replacedPicks;
    QList<Annotation*> m_marqueeSelected;
    QPointer<Annotation> m_currentAnnotation;
    QHash<QString, Annotation*> m_selected;
    bool m_forceClearSelection = false;
    State m_state = InactiveState;
};
