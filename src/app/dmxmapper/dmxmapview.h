#pragma once

#include <QGraphicsView>
#include <QList>
#include <QPair>
#include <QRegion>
#include <QString>

class DmxMapScene;
class DmxMapWidget;
class QMimeData;
class QTimer;

// The view of the DMX address map. It takes fixture types dragged from the
// element picker (highlighting the cells they would fill) and project files,
// zooms while the map's zoom cursor is up, scrolls the map while a drag nears
// an edge, and hands every key press to the scene.
class DmxMapView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit DmxMapView(QWidget* parent = nullptr);
    ~DmxMapView() override;

    void setDmxMapWidget(DmxMapWidget* widget) { m_page = widget; }
    void checkForAutoScroll(const QPoint& pos);
    QRegion calculateHighlightRegion(const QPoint& pos) const;
    QRegion highlightRegion() const { return m_highlight; }
    int draggedChannelTotal() const { return m_draggedChannels; }
    QTimer* autoScrollTimer() const { return m_autoScrollTimer; }
    int horizontalScrollStep() const { return m_hStep; }
    int verticalScrollStep() const { return m_vStep; }

    // One dropped fixture: its serial number, channel count and model.
    struct DroppedFixture
    {
        quint64 serial = 0;
        int channels = 0;
        int model = 0;
    };
    // Both fixture payloads, read whole and matched entry for entry; false
    // (and nothing read) for a truncated, negative or mismatched pair.
    static bool readFixturePayloads(const QMimeData& data, QList<DroppedFixture>& fixtures);

    // Drags and drops in viewport coordinates; public so that the map's
    // address layer can hand on what reaches the map around the page.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public slots:
    void autoScroll();

signals:
    void rightMouseButtonPressed();
    void mapViewResized();
    void fixtureDropped(quint64 serialNum, int dmxAddress, int fixtureType);
    // A project file was dropped: the main window offers to save and opens it.
    void projectFileDropped(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DmxMapScene* mapScene() const;
    // The first URL's local file, empty when there is none.
    static QString firstLocalFile(const QMimeData& data, bool& hasUrls);
    static bool isProjectFile(const QString& path);
    // Accepts a dragged project file, refuses other files; true when the
    // first URL is no local file and the base view should judge the drag.
    static bool judgeFileDrag(QDragMoveEvent* event);

    DmxMapWidget* m_page = nullptr;
    QTimer* m_autoScrollTimer = nullptr;
    int m_autoScrollCount = 0;
    int m_hStep = 0;
    int m_vStep = 0;
    bool m_leftButton = false;
    bool m_rightButton = false;
    QRegion m_highlight;
    int m_draggedChannels = 0;
};
