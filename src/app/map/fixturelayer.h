#pragma once

#include "ifixturelayer.h"
#include "ilayer.h"
#include "layer.h"
#include "project/fixture.h"
#include "project/xmltree.h"
#include "zqcolor/zqcolor.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <memory>

class CloneFixtureWidget;
class Command;
class DomElementSink;
class DragPosWithSnap;
class Fixture;
class FixtureLayerSM;
class FixtureSelection;
class Marquee;
class MacroCommand;
class Node;
class NodeAddressEditWidget;
class PasteFixturesCommand;
class QDomDocument;
class QEvent;
class QIODevice;
class QTimer;
template <typename T>
class CircularList;

// The map layer that owns the project's fixtures: those on the map, and those
// that undoable commands took off it (kept alive for undo). It saves and loads
// them, places new and pasted fixtures, turns the fixtures' own selected flags
// into its selection in batches, tracks how far the fixtures extend, writes
// node colours to the output buffers and makes the fixture commands.
class FixtureLayer : public Layer, public IFixtureLayer
{
    Q_OBJECT
public:
    FixtureLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale);
    ~FixtureLayer() override;

    // Layer: input goes through the state machine.
    void clear() override;
    void paintLayer(QPainter& painter) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void handleKeyPress(QKeyEvent* event) override;
    void handleKeyRelease(QKeyEvent* event) override;
    void handleMousePress(QMouseEvent* event) override;
    void handleMouseMove(QMouseEvent* event) override;
    void handleMouseRelease(QMouseEvent* event) override;
    void handleFocusIn(QFocusEvent* event) override;
    void handleFocusOut(QFocusEvent* event) override;
    void setActive(bool active) override;
    void invalidateLayer() override;
    // The name of the first fixture in table order under the point.
    QString toolTipForPoint(const QPoint& point) override;
    // IFixtureLayer.
    bool acceptDragNDropMimeType(const QMimeData& data) override;

    // Project file.
    QDomElement createElement(QDomDocument& doc, bool& ok);
    // The same element, handed to the sink a fixture at a time.
    void writeElement(DomElementSink& sink, bool& ok);
    bool loadElement(const XmlElement& parent, QString& error);

    // The fixture table.
    const QHash<QString, Fixture*>& fixtures() const;
    // The same fixtures by uid: the table's own order is a hash's, seeded
    // anew in every process, so what is written lists them in this one and
    // the same project gives the same file.
    QList<Fixture*> fixturesInUidOrder() const;
    // Fixtures taken off the map and kept for undo.
    const QHash<QString, Fixture*>& removedFixtures() const;
    void addFixture(Fixture* fixture);
    void expungeFixture(const QString& uid);
    // Builds (does not add) the fixtures of a clipboard document, moved so
    // that their top-left lands on the next free position.
    QList<Fixture*> pasteFixtures(const XmlElement& first);
    void getNextAvailPosition(double& x, double& y);
    Node* uid2node(const QString& uid) const;
    QRectF boundaryRect() const;
    // The fixtures with a node the port they name did not take (its address
    // runs past the port's end), by name and then by that node's address:
    // those nodes send nothing.
    QList<Fixture*> fixturesWithNodesOffTheirPort() const;
    // The first such node of the fixture, or null.
    static Node* firstNodeOffItsPort(const Fixture& fixture);
    Fixture* lastFixtureAdded() const;
    QList<Fixture*> selectedFixtures() const;
    FixtureSelection* selection() const;
    QPointF deltaPos() const;
    // While a project file is opened, fixtures off the map on any side
    // stand where the file puts them, not at its edge: the groups read with
    // them take their nodes there, and the open then shifts the whole layout
    // onto the map and grows the map to hold it.
    void setKeepFilePositions(bool keep);
    bool keepsFilePositions() const;
    // The snapping drag tracker the layer moves its selected fixtures with.
    DragPosWithSnap* dragTracker() const;
    Marquee* marquee() const;
    // The clone tracker: the drag of the clone tool and hot key, and its preview.
    CloneFixtureWidget* cloneWidget() const;
    FixtureLayerSM* stateMachine() const;
    // The first fixture in table order under the press, or null.
    Fixture* fixtureAt(QMouseEvent* event) const;
    // The entries of the context menu, in order (a sub-menu by its menu's action).
    QList<QAction*> contextMenuActions() const;

    // Node addresses typed on the map: the node order (top to bottom, then
    // left to right) and the editor, null while none is shown.
    void buildNodeList();
    const CircularList<Node*>& nodeOrder() const;
    NodeAddressEditWidget* addressEditor() const;
    // Whether the map's active layer is this one.
    bool active() const;
    // The DMX address map page's current port: its name and its 1-based output number.
    QString activeAddressLayerPort() const;
    QString activeAddressLayerPortNumber() const;
    void aboutToAddOrDeleteMultipleFixtures();

    // Marquee gesture: undo stays off while it runs and always comes back on
    // when it ends or the layer is left.
    void beginMarquee(double x, double y);
    void endMarquee();

    // What an import did, for the one message after it.
    struct ImportNotes
    {
        // Rows left out are named up to this many; the rest are counted.
        static constexpr int kNamedRows = 100;
        QStringList skipped; // "Row n: why" (the columns and values it failed on)
        qint64 skippedRows = 0;
        int imported = 0;
        // Imported, but left unpatched: their rows name an output or supply
        // this project does not have, or one without a free run for them.
        int notInProject = 0;
        int noRoom = 0;
    };
    // Told how far an import has read; answering false cancels it.
    class ImportProgress
    {
    public:
        virtual ~ImportProgress() = default;
        virtual bool advance(qint64 done, qint64 total) = 0;
    };

    // The fixture list as comma-separated text, for spreadsheets; an import
    // also reads it as spreadsheets save it again (UTF-16 or UTF-32 by its
    // mark, semicolons or tabs between cells). The caller opens the device
    // (export: a QSaveFile it commits only on success). A false answer comes
    // with the reason in error; a refused import creates nothing. An import
    // adds the fixtures of every line it can take as written as one "Import
    // Fixtures" step; each other line is left out and noted.
    // An import cancelled through the progress answers false with no reason
    // and leaves the project as it was.
    bool exportFixtureInfo(QIODevice& device, QString* error = nullptr);
    bool importFixtureInfo(QIODevice& device, QString* error = nullptr, ImportNotes* notes = nullptr,
                           ImportProgress* progress = nullptr);

    // Output.
    void allNodesToBlack();
    // painter may be null (rendering to a file).
    void commitNodes(QPainter* painter);

    // What the frame walks and the groups' caches follow. A fixture's nodes
    // came or went, or fixtures joined or left the map:
    void nodesChanged();
    // A node joined a fixture (on the map or not yet): it is found by uid
    // while its fixture is on the map.
    void nodeAdded(Fixture* fixture, Node* node);
    // A fixture or node moved, turned or changed size, or the map's view of
    // them changed:
    void geometryChanged();
    // A fixture started or stopped following the drag (its position then
    // moves with every step of it):
    void fixtureDraggingChanged(bool dragging);
    // Changes whenever node positions may have: at every call while a drag runs.
    quint64 layoutVersion();
    // Shows one colour on every node, live on the active controller.
    void livePreviewColor(const ZqColor& color);

    // Commands; nothing happens until the caller executes them.
    Command* createAddFixtureCommand(QObject* parent, int type, double width, double height, double x, double y,
                                     int nodeType, int curveType, double rotation, int profile, int ioMode,
                                     int onBoardCurveType, int huelockEnabled);
    Command* createAddFixtureCommand(QObject* parent, int type, double x, double y, int nodeType, int curveType);
    Command* createAddFixtureCommand(QObject* parent, int type, int nodeType, int curveType);
    Command* createAddFixtureCommand(QObject* parent, int type, int address, const QString& name, int nodeType,
                                     int curveType);
    Command* createAddFixtureCommand(QObject* parent, int type, int address, const QString& name, int nodeType,
                                     const QString& supplyName, const QString& portNumber, int curveType);
    Command* createDeleteFixtureCommand(QObject* parent, Fixture* fixture);
    // These four answer null while a marquee drag runs.
    Command* createDeleteSelectedFixturesCommand(QObject* parent);
    Command* createSelectAllFixturesCommand(QObject* parent);
    Command* createDeselectAllFixturesCommand(QObject* parent);
    PasteFixturesCommand* createPasteFixturesCommand(QDomElement& copiedFixtures, QObject* parent);
    MacroCommand* createSelectFixturesCommand(QObject* parent, const QList<Fixture*>& list);

    // Sort predicates.
    static bool fixtureAddressLessThan(Fixture*& a, Fixture*& b);
    static bool fixtureCenterXLessThan(Fixture*& a, Fixture*& b);
    static bool fixtureCenterYLessThan(Fixture*& a, Fixture*& b);

public slots:
    void removeFixture(Fixture* fixture);
    void handleFixtureActivated(const QString& uid, bool active);
    void handleFixtureActivated_DPC();
    void handleFixtureLocationChanged(Fixture* fixture, qreal x, qreal y);
    void handleRemoveFixtureRequest(QList<Fixture*> fixtureList);
    void handleFixturesDragged(QMap<Fixture*, int> fixtures);
    void writeSelectionToController();
    // The property table shows the selection (its default model while the
    // selection is empty), and the Edit menu acts on it.
    void useFixtureLayerSelectionModel();

    // The tool bar's node-order and clone tools.
    void handleEditDMXAddressesToggled(bool on);
    void handleCloneFixturesToggled(bool on);
    // Arranging the selected fixtures: each is one undo step.
    void handleAlignSelectedFixtures(ILayer::Alignment alignment);
    void on_alignTopAction_triggered();
    void on_alignBottomAction_triggered();
    void on_alignLeftAction_triggered();
    void on_alignRightAction_triggered();
    void on_alignHorizontalCenterAction_triggered();
    void on_alignVerticalCenterAction_triggered();
    void on_distributeHorizontalCentersAction_triggered();
    void on_distributeVerticalCentersAction_triggered();
    void on_flipHorizontalAction_triggered();
    void on_flipVerticalAction_triggered();
    // Patching the selected fixtures to a chosen supply port, or off their ports.
    void on_associateAction_triggered();
    void on_unassociateAction_triggered();
    // Clones the selection into the rows and columns the clone dialog asks for.
    void on_cloneAction_triggered();
    // Stores a typed 1-based address for the editor's node.
    void handleGotAddress(const QString& addr);
    // Closes the editor without storing.
    void handleSetAddressCanceled();

    // Reactions to the state machine, joined by name.
    void on_sm_repaint();
    void on_sm_paintActive(QPainter& painter);
    void on_sm_paintInactive(QPainter& painter);
    void on_sm_paintDmxAddresses(QPainter& painter);
    void on_sm_paintDragNDrop(QPainter& painter);
    void on_sm_paintActiveOverlay(QPainter& painter);
    void on_sm_startDrag(QMouseEvent* e, Fixture* f);
    void on_sm_drag(QMouseEvent* e);
    // e is null when something other than the mouse release ends the drag.
    void on_sm_stopDrag(QMouseEvent* e);
    void on_sm_startMarquee(QMouseEvent* e);
    void on_sm_marquee(QMouseEvent* e);
    void on_sm_stopMarquee(QMouseEvent* e);
    void on_sm_gotFocus(QFocusEvent* e);
    void on_sm_activateLayer();
    void on_sm_deactivateLayer();
    void on_sm_dragEnterEvent(QDragEnterEvent* e);
    void on_sm_dragMoveEvent(QDragMoveEvent* e);
    void on_sm_dragLeaveEvent(QDragLeaveEvent* e);
    void on_sm_dropEvent(QDropEvent* e);
    void on_sm_startCloneFixtures();
    void on_sm_stopCloneFixtures();
    void on_sm_startClone(QMouseEvent* e, Fixture* f);
    void on_sm_clone(QMouseEvent* e);
    void on_sm_stopClone(QMouseEvent* e);
    void on_sm_editDmxAddress(Fixture* f);
    void on_sm_editNextDmxAddress();
    void on_sm_editPreviousDmxAddress();
    void on_sm_editNoDmxAddress();

signals:
    void needsUpdate();
    void sizeChanged(QPointF topLeft, QPointF bottomRight);
    void portListChanged(const QStringList& portList, bool onlyAppendedNewPorts);
    void fixtureAdded(Fixture* f);
    void fixtureDeleted(Fixture* f);
    void addressChanged(Fixture* f, int index, int address);
    void fixtureSelectionChanged(QList<Fixture*> fixtures);
    void aboutToAddOrDeleteMultipleFixturesSignal();
    void clearingLayer();
    void selectionChanged();

private:
    void connectSelection();
    void showSelectionInPropertyTable();
    void buildMenu();
    void runInput(int kind, QEvent* event, Fixture* fixture = nullptr, QPainter* painter = nullptr);
    void openAddressEditor();
    void forgetAddressEditor(bool destroyNow);
    void forgetNodeOrder();
    bool marqueeHits(Fixture& f, const QRectF& r) const;
    // A deselect command for every selected fixture, in table order.
    void addDeselectCommands(MacroCommand* macro);
    bool takesFixtureOnDmxPage(Fixture* fixture) const;
    // After every input: a clone drag or clone cursor that outlived the
    // machine's cloning states (a tool switched off, another mode, the layer
    // left mid-drag) ends here.
    void settleClone();
    void distributeSelectedFixtures(bool horizontal);
    void flipSelectedFixtures(bool horizontal);

    struct Impl;
    std::unique_ptr<Impl> d;
};
