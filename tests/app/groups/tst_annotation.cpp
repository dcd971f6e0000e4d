/*
 * Drives annotations from a single object up to the model, the undo commands, the resize overlay
 * and the picker entry. The model and the undo manager are shared instances, so each test starts
 * with a cleared undo history and a new MapWidget. Edits mostly run as commands: execute() applies
 * one and records it, and undo() and redo() then move the same annotation objects between the
 * model and its deleted list. Setters called directly on an annotation leave no undo step.
 * Positions are in map units; the zoom turns them into pixels for dragging and painting.
 */
#include "support/recordingpaintdevice.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "groups/annotation.h"
#include "groups/annotationfactory.h"
#include "groups/annotationmodel.h"
#include "groups/annotationtype.h"
#include "groups/fontfamilypropertyeditor.h"
#include "groups/path.h"
#include "map/backgroundlayer.h"
#include "map/dragpos.h"
#include "map/mapwidget.h"
#include "map/resizeobjectwidget.h"
#include "project/project.h"
#include "undo/command.h"
#include "undo/macrocommand.h"
#include "undo/pasteannotationscommand.h"
#include "undo/undomanager.h"
#include "zqcommon/keyboardstate.h"

#include <QDataStream>
#include <QLineEdit>
#include <QMimeData>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

// Annotations: their values and limits, the file element, painting, the
// drag and resize gestures as single undo steps, the model with its element
// and commands, and the picker entry.
class TestAnnotation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newAnnotation();
    void limits();
    void element_data();
    void element();
    void elementRoundTripKeepsOrderUidsAndSelection();
    void pasteGivesFreshUidAndIgnoresSelection();
    void modelWithoutElement();
    void paintSizesAndLooks_data();
    void paintSizesAndLooks();
    void textLongerThanTheBoxIsNotCut();
    void dragIsOneUndoStep();
    void resizeKeepsMinimumAndUndoRestoresPosition();
    void resizeThroughTheOverlay();
    void resizeHandles_data();
    void resizeHandles();
    void propertyCommands();
    void addDeleteAndDuplicateCommands();
    void pickerEntry();
    void fontEditorKeepsAKnownFamily();

private:
    Annotation* add(double x = 0, double y = 0);

    MapWidget* m_map = nullptr;
    AnnotationModel* model() const { return AnnotationModel::Instance(); }
    UndoManager* undo() const { return UndoManager::Instance(); }
};

// QtTest calls init() and cleanup() around every data row too, so a zoom set by one row does not
// reach the next.
void TestAnnotation::init()
{
    undo()->clear();
    m_map = new MapWidget;
    m_map->resize(800, 600);
}

// The order matters: the recorded commands were made with a reference to this map, and the layer
// is reached through it, so both are cleared while the map still exists. The keyboard override is
// lifted here as well because a failed check returns early from a test and could leave Shift held
// for the next one.
void TestAnnotation::cleanup()
{
    ZqCommonUtils::KeyboardState::setOverride(false);
    undo()->clear();
    m_map->backgroundLayer()->clear();
    delete m_map;
}

// x and y are the centre of the new box, not its corner: (100, 100) gives a 120 x 50 box at (40,
// 75). The command is not deleted, since one that has run stays with the undo manager. The new
// annotation is appended to the list, which is why last() finds it.
Annotation* TestAnnotation::add(double x, double y)
{
    Command* command = model()->createAddNewAnnotationCommand(nullptr, *m_map, x, y);
    command->execute();
    return model()->annotationList().last();
}

void TestAnnotation::newAnnotation()
{
    // Built directly, the annotation is in no model and nothing has selected it, yet it already
    // carries a uid.
    Annotation a(nullptr, *m_map);
    QCOMPARE(a.rect(), QRectF(0, 0, 120, 50));
    QCOMPARE(a.text(), QString("edit text"));
    QCOMPARE(a.fontFamily(), QString("Arial"));
    QCOMPARE(a.textSize(), 14);
    QVERIFY(!a.active());
    QVERIFY(!a.uid().isEmpty());
    QCOMPARE(a.state(), Annotation::InactiveState);
    QCOMPARE(a.data(Qt::ToolTipRole).toString(), QString("Annotation \"edit text\""));
    QCOMPARE(a.data(Qt::EditRole).toString(), QString("edit text"));
    QVERIFY(!a.data(Qt::DecorationRole).isValid());
}

void TestAnnotation::limits()
{
    Annotation a(nullptr, *m_map);
    // Sizes that are too small are raised to the minimum of 30 x 20. Text sizes outside 3 to 71
    // and an empty family are treated differently: they are refused and the old value stays.
    a.setWidth(10);
    a.setHeight(5);
    QCOMPARE(a.width(), 30.0);
    QCOMPARE(a.height(), 20.0);

    // The spies start after the size changes, so they count the text setters alone. A refused
    // value must emit nothing.
    QSignalSpy text(&a, &Annotation::textChanged);
    QSignalSpy repaint(&a, &Annotation::needsRepaint);
    a.setTextSize(2);
    a.setTextSize(72);
    a.setFontFamily(QString());
    QCOMPARE(a.textSize(), 14);
    QCOMPARE(a.fontFamily(), QString("Arial"));
    QCOMPARE(text.count(), 0);
    QCOMPARE(repaint.count(), 0);
    a.setTextSize(3);
    QCOMPARE(a.textSize(), 3);
    a.setTextSize(71);
    QCOMPARE(a.textSize(), 71);
    QCOMPARE(text.count(), 2);

    // The property factories cap sizes at 35000.
    Command* wide = a.createSetAnnotationWidthCommand(nullptr, 40000);
    QVERIFY(wide->execute());
    QCOMPARE(a.width(), 35000.0);
}

void TestAnnotation::element_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("family");

    QTest::newRow("all") << R"(text="Stage" x="10.5" y="-4" width="200" height="80" size="20" fontFamily="Courier")"
                         << QRectF(10.5, -4, 200, 80) << "Stage" << 20 << "Courier";
    // Missing sizes end at the 30 x 20 minimum, not at the 120 x 50 of a new annotation, and the
    // text differs from a new annotation's as well.
    QTest::newRow("missing") << QString() << QRectF(0, 0, 30, 20) << "empty attribute" << 14 << "Arial";
    QTest::newRow("narrow") << R"(width="12.5" height="3")" << QRectF(0, 0, 30, 20) << "empty attribute" << 14
                            << "Arial";
    QTest::newRow("not numbers") << R"(x="left" y="" width="wide" height="x" size="big")" << QRectF(0, 0, 30, 20)
                                 << "empty attribute" << 14 << "Arial";
    QTest::newRow("not finite") << R"(x="inf" y="nan" width="inf" height="-inf")" << QRectF(0, 0, 30, 20)
                                << "empty attribute" << 14 << "Arial";
    // Finite but extreme values are clamped: positions to a million either way, sizes to 35000.
    // The text size does not fit an int and falls back to 14 instead of being clamped.
    QTest::newRow("huge") << R"(x="1e300" y="-1e300" width="1e300" height="99999" size="99999999999")"
                          << QRectF(1e6, -1e6, 35000, 35000) << "empty attribute" << 14 << "Arial";
    QTest::newRow("size out of range") << R"(size="72" fontFamily="")" << QRectF(0, 0, 30, 20)
                                       << "empty attribute" << 14 << "Arial";
}

void TestAnnotation::element()
{
    QFETCH(QString, attributes);
    QFETCH(QRectF, rect);
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QString, family);

    QDomDocument doc;
    // Every row shares the uid and the active flag, so the checks on them hold whatever else the
    // element contains.
    QDomElement e = parseTestXml(doc, QString("<Annotation uid=\"{u}\" active=\"1\" %1/>").arg(attributes));
    Annotation a(nullptr, *m_map);
    QString error;
    QVERIFY(a.loadElement(e, error, true));
    QCOMPARE(a.rect(), rect);
    QCOMPARE(a.text(), text);
    QCOMPARE(a.textSize(), size);
    QCOMPARE(a.fontFamily(), family);
    QCOMPARE(a.uid(), QString("{u}"));
    QVERIFY(a.active());
    QCOMPARE(a.state(), Annotation::ActiveOnlyState);
    // Painting such an annotation is safe at any zoom.
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    a.paint(painter, true);

    QDomElement other = parseTestXml(doc, "<Group/>");
    // Another tag is refused without an error text, unlike the model, which reports a missing
    // element of its own.
    QVERIFY(!a.loadElement(other, error, true));
    QVERIFY(error.isEmpty());
}

void TestAnnotation::elementRoundTripKeepsOrderUidsAndSelection()
{
    Annotation* a = add(100, 100);
    Annotation* b = add(300, 100);
    Annotation* c = add(500, 100);
    b->setText("second");
    // Each add selected its own annotation, so the selection is emptied first. Marking the first
    // and third then leaves a gap in the middle that has to survive the round trip.
    m_map->backgroundLayer()->clearAnnotationSelection();
    a->setActive(true);
    c->setActive(true);
    // The uids are copied now because the model is cleared before they are compared, and the three
    // pointers are not used after that.
    const QStringList uids{a->uid(), b->uid(), c->uid()};

    QDomDocument doc;
    QDomElement holder = doc.createElement("BackgroundLayer");
    bool ok = false;
    // The model's element goes into a holder because loadElement() looks for it among the children
    // of the element it is given.
    holder.appendChild(model()->createElement(doc, ok));
    QVERIFY(ok);
    model()->clear();
    QCOMPARE(model()->rowCount(), 0);

    QString error;
    QVERIFY(model()->loadElement(holder, error, *m_map));
    const QList<Annotation*> read = model()->annotationList();
    QCOMPARE(read.size(), 3);
    QStringList readUids;
    for (Annotation* r : read)
        readUids << r->uid();
    QCOMPARE(readUids, uids);
    QCOMPARE(read.at(1)->text(), QString("second"));
    QCOMPARE(read.at(0)->active(), true);
    QCOMPARE(read.at(1)->active(), false);
    QCOMPARE(read.at(2)->active(), true);
    QCOMPARE(model()->uid2index(uids.at(2)).row(), 2);

    // An empty model writes an empty element and reads back as nothing.
    model()->clear();
    QDomElement emptyHolder = doc.createElement("BackgroundLayer");
    emptyHolder.appendChild(model()->createElement(doc, ok));
    QCOMPARE(emptyHolder.firstChildElement().childNodes().count(), 0);
    QVERIFY(model()->loadElement(emptyHolder, error, *m_map));
    QCOMPARE(model()->rowCount(), 0);
}

void TestAnnotation::pasteGivesFreshUidAndIgnoresSelection()
{
    QDomDocument doc;
    XmlElement e = parseTestXml(doc, R"(<Annotation uid="{kept}" active="1" text="Bar" x="5" y="6"/>)");
    Annotation* pasted = nullptr;
    QString error;
    // One call reads one annotation, hands it out through the last argument for the caller to
    // delete, and moves the element on to its next sibling, so repeated calls can walk a list. The
    // stored uid is replaced, because the copied annotation may still be in the model under it.
    QVERIFY(Annotation::uniqueAnnotationFromElement(e, model(), error, *m_map, pasted));
    QVERIFY(pasted);
    QVERIFY(pasted->uid() != QString("{kept}"));
    QVERIFY(!pasted->uid().isEmpty());
    QVERIFY(!pasted->active());
    QCOMPARE(pasted->text(), QString("Bar"));
    QVERIFY(e.isNull()); // moved on past the last element
    delete pasted;

    // A paste of two, the first made current, the second last.
    QDomElement root =
        parseTestXml(doc, R"(<CopiedAnnotations><Annotation x="0"/><Annotation x="100"/></CopiedAnnotations>)");
    BackgroundLayer* layer = m_map->backgroundLayer();
    // The command builds its annotations on construction, each shifted by one grid step, but adds
    // them to the model only in execute(). That is why they can be inspected here while the model
    // is still empty.
    auto* paste = new PasteAnnotationsCommand(root, nullptr, *layer, *model());
    QCOMPARE(paste->description(), QString("Paste Annotations"));
    const int grid = m_map->gridSize();
    QCOMPARE(paste->annotations().at(1)->x(), 100.0 + grid);
    QCOMPARE(model()->rowCount(), 0);
    QVERIFY(paste->execute());
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(layer->currentAnnotation(), paste->annotations().at(1));
    // Two were pasted but one is selected: the second becomes current after the first and replaces
    // it in the selection.
    QCOMPARE(layer->selectedAnnotations().size(), 1);
    undo()->undo();
    QCOMPARE(model()->rowCount(), 0);
    // Undo keeps the annotations on the deleted list, so that a redo can put the same objects
    // back.
    QCOMPARE(model()->deletedAnnotations().size(), 2);
    // A new edit drops the undone paste, which destroys its annotations.
    add();
    QCOMPARE(model()->deletedAnnotations().size(), 0);
}

void TestAnnotation::modelWithoutElement()
{
    QDomDocument doc;
    QDomElement parent = parseTestXml(doc, "<BackgroundLayer><Other/></BackgroundLayer>");
    QString error;
    // A parent without the model's element is an error with a text. A parent holding an empty one
    // loads well and gives no annotations.
    QVERIFY(!model()->loadElement(parent, error, *m_map));
    QCOMPARE(error, QString("Found NULL AnnotationModel element"));
}

void TestAnnotation::paintSizesAndLooks_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("textSize");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("layerActive");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<QColor>("color");

    const QColor black(0, 0, 0, 150);
    const QColor grey = [] {
        QColor c(Qt::darkGray);
        c.setAlpha(150);
        return c;
    }();
    QTest::newRow("zoom 2") << 2.0 << 14 << false << true << 28 << true << black;
    // 15 * 1.5 is 22.5, and the fraction is cut off: the font gets 22 pixels, not 23.
    QTest::newRow("truncated") << 1.5 << 15 << false << true << 22 << true << black;
    // The dashed outline appears only on an unselected box of the active layer. Selecting the box
    // removes the outline but keeps the text black; an inactive layer removes it and turns the
    // text grey.
    QTest::newRow("selected") << 1.0 << 14 << true << true << 14 << false << black;
    QTest::newRow("other layer") << 1.0 << 14 << false << false << 14 << false << grey;
}

void TestAnnotation::paintSizesAndLooks()
{
    QFETCH(double, zoom);
    QFETCH(int, textSize);
    QFETCH(bool, selected);
    QFETCH(bool, layerActive);
    QFETCH(int, pixelSize);
    QFETCH(bool, outline);
    QFETCH(QColor, color);

    m_map->setScale(zoom);
    Annotation a(nullptr, *m_map);
    a.setTextSize(textSize);
    a.setX(10);
    if (selected)
        a.setActive(true);
    RecordingPaintDevice device;
    {
        // The painter's scope ends before the records are read, so painting on the device is
        // finished by then.
        QPainter painter(&device);
        a.paint(painter, layerActive);
    }
    QCOMPARE(device.texts.size(), 1);
    QCOMPARE(device.texts.first().font.pixelSize(), pixelSize);
    QCOMPARE(device.texts.first().font.family(), QString("Arial"));
    QVERIFY(device.texts.first().font.bold());
    QCOMPARE(device.texts.first().color, color);
    QCOMPARE(device.rects.size(), outline ? 1 : 0);
    if (outline) {
        // Position and size both scale: at zoom 2 the outline is at (20, 0) and 240 x 100 pixels.
        QCOMPARE(device.rects.first().rect, QRectF(10 * zoom, 0, 120 * zoom, 50 * zoom));
        QCOMPARE(device.rects.first().pen.style(), Qt::DashLine);
    }
}

// The box wraps the text; what needs more lines than the box is high is
// still drawn, below it, rather than cut off.
void TestAnnotation::textLongerThanTheBoxIsNotCut()
{
    Annotation a(nullptr, *m_map);
    a.setText(QStringLiteral("North stage truss, left wing, eight fixtures behind the scrim"));
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        a.paint(painter, true);
    }
    int inked = 0;
    // The box ends at y = 50, and starting at 55 keeps its outline out of the count. Black at
    // alpha 150 over white gives a grey of 105, so the threshold of 200 catches the strokes and
    // skips the faintest edges.
    for (int y = 55; y < 200; ++y) {
        for (int x = 0; x < 120; ++x)
            inked += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    }
    QVERIFY(inked > 20);
    // Still wrapped inside the box's width.
    for (int y = 0; y < 300; ++y) {
        // The box's right edge is at 120; the 5 pixels up to 125 leave room for the outline.
        for (int x = 125; x < 300; ++x)
            QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
    }
}

// The tracker moves the annotation with each setPos() but records a command only in stop(). A drag
// of several moves therefore leaves one entry, and a single undo takes all of it back.
void TestAnnotation::dragIsOneUndoStep()
{
    m_map->setScale(2.0);
    Annotation* a = add(100, 100); // top-left (40, 75)
    QCOMPARE(a->active(), true);
    QCOMPARE(m_map->backgroundLayer()->currentAnnotation(), a);
    const int before = undo()->undoCount();
    DragPos* tracker = a->getDragPos();
    QVERIFY(tracker);

    // Pixels at zoom 2: 20 pixels are 10 map units, in three steps.
    tracker->start(100, 200);
    tracker->setPos(106, 200);
    tracker->setPos(112, 204);
    // The end point is 20 pixels right of the start and 10 below it, which at zoom 2 is 10 and 5
    // map units: (40, 75) becomes (50, 80).
    tracker->setPos(120, 210);
    QCOMPARE(a->x(), 50.0); // follows live
    QCOMPARE(a->y(), 80.0);
    tracker->stop();
    QCOMPARE(undo()->undoCount(), before + 1);
    QCOMPARE(undo()->lastCommand()->description(), QString("Move Annotation"));
    QCOMPARE(a->x(), 50.0);
    undo()->undo();
    QCOMPARE(a->rect().topLeft(), QPointF(40, 75));
    undo()->redo();
    QCOMPARE(a->rect().topLeft(), QPointF(50, 80));

    // A drag that ends where it began records nothing.
    tracker->start(10, 10);
    tracker->stop();
    QCOMPARE(undo()->undoCount(), before + 1);
    QCOMPARE(a->rect().topLeft(), QPointF(50, 80));
}

void TestAnnotation::resizeKeepsMinimumAndUndoRestoresPosition()
{
    Annotation* a = add(100, 100); // (40, 75) 120 x 50
    const QRectF start = m_map->toApparentCoords(a->rect());
    // Pulling the left edge 100 pixels right and the bottom up past the minimum.
    a->handleStartResize(start);
    // The pulled box is 20 x 10 at x = 140. The minimum raises it to 30 x 20 while its top-left
    // corner stays where the pull put it, so the right edge ends at 170, beyond its former place
    // at 160.
    const QRectF pulled(start.x() + 100, start.y(), start.width() - 100, 10);
    // The annotation already changes during the gesture. The undo step therefore needs the
    // rectangle from before handleStartResize(), not the one found when the gesture stops.
    a->handleResize(pulled);
    QCOMPARE(a->rect(), QRectF(140, 75, 30, 20));
    a->handleStopResize(pulled);
    QCOMPARE(a->rect(), QRectF(140, 75, 30, 20));
    QCOMPARE(undo()->lastCommand()->description(), QString("Resize annotation"));
    // One undo has to bring back position and size together, since pulling the left edge changed
    // both.
    undo()->undo();
    QCOMPARE(a->rect(), QRectF(40, 75, 120, 50));
    undo()->redo();
    QCOMPARE(a->rect(), QRectF(140, 75, 30, 20));
}

void TestAnnotation::resizeThroughTheOverlay()
{
    // The map has to be on screen first: a child widget does not count as visible while its parent
    // is hidden.
    m_map->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_map));
    Annotation* a = add(200, 200); // (140, 175) 120 x 50
    ResizeObjectWidget* overlay = a->resizeWidget();
    QVERIFY(overlay && overlay->isVisible());
    QCOMPARE(overlay->geometry(), QRect(140, 175, 120, 50));
    const int before = undo()->undoCount();
    // The left edge band, dragged 20 pixels left.
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(2, 25));
    // Mouse points are relative to the overlay, so x = -18 is 20 pixels left of the press at 2.
    // The right edge stays at 260, which makes the new width 260 - 120 = 140.
    QTest::mouseMove(overlay, QPoint(-18, 25));
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(-18, 25));
    QCOMPARE(a->rect(), QRectF(120, 175, 140, 50));
    QCOMPARE(undo()->undoCount(), before + 1);
    undo()->undo();
    QCOMPARE(a->rect(), QRectF(140, 175, 120, 50));
    // The overlay must follow the undo too, or its handles would sit away from the box.
    QCOMPARE(overlay->geometry(), QRect(140, 175, 120, 50));
}

// Handles are numbered clockwise from the top-left corner, 1 to 8, so corners are odd and edges
// even; 0 means that no handle is hit.
void TestAnnotation::resizeHandles_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("handle");
    // The box is (40, 75) 120 x 50 at zoom 1.
    QTest::newRow("top-left corner") << QPointF(40, 75) << 1;
    // Handles reach past the box: this point is 9 units outside in both directions and still takes
    // the corner.
    QTest::newRow("outside top-left") << QPointF(31, 66) << 1;
    QTest::newRow("top middle") << QPointF(100, 70) << 2;
    QTest::newRow("top right") << QPointF(162, 72) << 3;
    QTest::newRow("right middle") << QPointF(160, 100) << 4;
    QTest::newRow("bottom right") << QPointF(168, 133) << 5;
    QTest::newRow("bottom middle") << QPointF(100, 130) << 6;
    QTest::newRow("bottom left") << QPointF(36, 128) << 7;
    QTest::newRow("left middle") << QPointF(35, 100) << 8;
    QTest::newRow("centre") << QPointF(100, 100) << 0;
    QTest::newRow("far away") << QPointF(0, 0) << 0;
}

void TestAnnotation::resizeHandles()
{
    QFETCH(QPointF, point);
    QFETCH(int, handle);
    Annotation* a = add(100, 100);
    QCOMPARE(a->overResizeWidget(point), handle);
    // The box itself has no such margin: x = 39.9 is already outside, while its corner at (40,
    // 125) is inside.
    QVERIFY(!a->containsPoint(39.9, 100));
    QVERIFY(a->containsPoint(40, 125)); // border included
}

void TestAnnotation::propertyCommands()
{
    Annotation* a = add(100, 100);
    const int steps = undo()->undoCount();
    // An empty or blank text makes execute() return false. Such a command is not recorded, so the
    // caller has to delete it; one that succeeded must be left alone, because the undo manager
    // holds it.
    for (const QString& refused : {QString(), QString(" "), QString(" \t ")}) {
        Command* retext = a->createSetAnnotationTextCommand(nullptr, refused);
        QVERIFY(!retext->execute());
        delete retext;
    }
    QCOMPARE(a->text(), QString("edit text"));
    QCOMPARE(undo()->undoCount(), steps);

    // Each property change is a step of its own and none are merged, so five undos lead back to
    // the start. Setting x carries the same description as a drag.
    QVERIFY(a->createSetAnnotationTextCommand(nullptr, "Foyer")->execute());
    QCOMPARE(undo()->lastCommand()->description(), QString("Retext Annotation"));
    QVERIFY(a->createSetAnnotationFontFamilyCommand(nullptr, "Courier")->execute());
    QVERIFY(a->createSetAnnotationTextSizeCommand(nullptr, 30)->execute());
    QVERIFY(a->createSetAnnotationHeightCommand(nullptr, 60)->execute());
    QVERIFY(a->createSetAnnotationXCommand(nullptr, 5)->execute());
    QCOMPARE(undo()->lastCommand()->description(), QString("Move Annotation"));
    QCOMPARE(undo()->undoCount(), steps + 5);
    for (int i = 0; i < 5; ++i)
        undo()->undo();
    QCOMPARE(a->text(), QString("edit text"));
    QCOMPARE(a->fontFamily(), QString("Arial"));
    QCOMPARE(a->textSize(), 14);
    QCOMPARE(a->rect(), QRectF(40, 75, 120, 50));
}

void TestAnnotation::addDeleteAndDuplicateCommands()
{
    BackgroundLayer* layer = m_map->backgroundLayer();
    Annotation* a = add(100, 100);
    QCOMPARE(a->rect(), QRectF(40, 75, 120, 50));
    QCOMPARE(undo()->lastCommand()->description(), QString("Create New Annotation"));
    QVERIFY(Project::Instance()->modified());

    // With Shift held an add keeps the selection.
    ZqCommonUtils::KeyboardState::setOverride(true, Qt::ShiftModifier);
    Annotation* b = add(300, 300);
    QCOMPARE(layer->selectedAnnotations().size(), 2);
    ZqCommonUtils::KeyboardState::setOverride(false);

    // Both annotations are selected at this point. Deleting b empties the whole selection, though
    // a stays in the model. The object b can still be read afterwards, because the delete takes it
    // out of the model without destroying it, and undo puts the same pointer back.
    MacroCommand* del = model()->createDeleteAnnotationCommand(nullptr, *m_map, b->uid());
    QVERIFY(del->execute());
    QCOMPARE(undo()->lastCommand()->description(), QString("Delete Annotation"));
    QVERIFY(!model()->getAnnotation(b->uid()));
    QVERIFY(!model()->uid2index(b->uid()).isValid());
    QVERIFY(layer->selectedAnnotations().isEmpty());
    QVERIFY(!layer->currentAnnotation());
    undo()->undo();
    QCOMPARE(model()->annotationList().last(), b); // back at the end
    QCOMPARE(layer->currentAnnotation(), b);
    QVERIFY(b->active());
    // Redo with the shortcut's modifiers held still clears the selection.
    ZqCommonUtils::KeyboardState::setOverride(true, Qt::ShiftModifier | Qt::ControlModifier);
    undo()->redo();
    ZqCommonUtils::KeyboardState::setOverride(false);
    QVERIFY(layer->selectedAnnotations().isEmpty());
    undo()->undo();

    Command* copy = model()->createDuplicateAnnotationCommand(nullptr, *m_map, a->uid());
    QVERIFY(copy->execute());
    Annotation* c = model()->annotationList().last();
    // The copy is shifted by 50 in both directions: (40, 75) becomes (90, 125).
    QCOMPARE(c->rect(), QRectF(90, 125, 120, 50));
    QVERIFY(c->uid() != a->uid());
    QCOMPARE(layer->currentAnnotation(), c);
    undo()->undo();
    QCOMPARE(layer->currentAnnotation(), b); // the one current before
    QVERIFY(model()->deletedAnnotations().contains(c));
}

void TestAnnotation::pickerEntry()
{
    // Type names are matched with their case, and a name that does not match gives -1.
    QCOMPARE(AnnotationFactory::translateAnnotationTypeNameToInt("Rectangular Annotation"), 0);
    QCOMPARE(AnnotationFactory::translateAnnotationTypeNameToInt("rectangular annotation"), -1);
    // An unknown type gives no annotation at all. createPathFromAnnotationType() answers it
    // differently, with a real path that has no points, so its callers need no null check for this
    // case.
    QVERIFY(!AnnotationFactory::CreateAnnotation(nullptr, *m_map, 1));

    QObject owner;
    // The factory is a temporary and gone after this line, so the tree has to live on without it.
    MapItem* category = AnnotationFactory().createItemTree(&owner);
    QCOMPARE(category->childCount(), 1);
    auto* textBox = static_cast<AnnotationType*>(category->child(0));
    QCOMPARE(textBox->type(), 0);
    QCOMPARE(textBox->data(Qt::DisplayRole).toString(), QString("Text Box Annotation"));
    QVERIFY(!textBox->data(Qt::DecorationRole).value<QPixmap>().isNull());

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A format that is not the item's own is refused before anything is written, which keeps the
    // stream usable for the accepted one. There the item writes its type, 0, as a 32-bit integer,
    // hence four zero bytes.
    QVERIFY(!textBox->mimeData("data/x-group-type", out));
    QVERIFY(bytes.isEmpty());
    QVERIFY(textBox->mimeData("data/x-annotation-type", out));
    QCOMPARE(bytes, QByteArray::fromHex("00000000"));

    Path* rectangle = AnnotationFactory::createPathFromAnnotationType(&owner, 0);
    QCOMPARE(rectangle->numPoints(), 4);
    QCOMPARE(AnnotationFactory::createPathFromAnnotationType(&owner, 1)->numPoints(), 0);
}

void TestAnnotation::fontEditorKeepsAKnownFamily()
{
    FontFamilyPropertyEditor editor(nullptr);
    if (editor.count() < 2)
        QSKIP("needs two installed font families");
    // The second entry is taken so that an editor stuck on its first one cannot pass.
    const QString family = editor.itemText(1);
    editor.setValue(family);
    QCOMPARE(editor.getValue(), family);
    QCOMPARE(editor.property("currentValue").toString(), family);
    // A typed name that is no family falls back to the current one on Return.
    editor.lineEdit()->setText("No Such Family Anywhere");
    QTest::keyClick(&editor, Qt::Key_Return);
    QCOMPARE(editor.lineEdit()->text(), family);
    QCOMPARE(editor.getValue(), family);
}

LP_TEST_MAIN(TestAnnotation)
#include "tst_annotation.moc"
