/*
 * Plays mouse events and clipboard commands against a real map widget, then reads the outcome back
 * from the annotation model, the layer's selection and the undo manager. These managers and the
 * preferences are singletons that outlive a test, so init() and cleanup() reset what the tests
 * depend on. Annotations are placed and preselected through direct calls that leave no undo step,
 * so the step counts belong to the action being tested. Step names are compared as literal text,
 * so renaming a command means changing them here too.
 */
#include "support/mapevents.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "map/backgroundlayer.h"
#include "map/mapwidget.h"
#include "selection/annotationselection.h"
#include "selection/selectionmanager.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcommon/keyboardstate.h"

#include <QDataStream>
#include <QDomDocument>
#include <QMimeData>
#include <QScrollArea>

// Annotations edited on a shown map with the background page active: clicks,
// drags and marquees with their undo steps, drops from the picker, and copy,
// paste, duplicate, delete and select all through the clipboard document.
class TestAnnotationEditing : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this pair around every test function, and around every row of the data-driven
    // ones, so each row starts with a new map.
    void init();
    void cleanup();

    void clickOnAnUnselectedAnnotationSelectsItAlone();
    void clickOnASelectedAnnotationThenDragMovesAllSelected();
    void emptyClickAndEmptyMarqueeRecordOneDeselect();
    void marqueeTakesAnnotationsByTheirCentre();
    void marqueeUndoBringsBackThePicksItReplaced();
    void shiftMarqueeKeepsEarlierSelection();
    void otherButtonsDoNothing();
    void dropCentresANewAnnotation();
    void pastesStepFurtherEachTime();
    void duplicateKeepsTheClipboard_data();
    void duplicateKeepsTheClipboard();
    void deleteNamesOneOrMany_data();
    void deleteNamesOneOrMany();
    void selectAllWithoutAnnotationsRecordsNothing();
    void copiedDocument();
    void pasteVersions_data();
    void pasteVersions();
    void badElementIsSkipped();
    void textThatIsNoXmlPastesNothing();
    void copyWithNothingSelected();

private:
    // An unselected annotation of 120 × 50 with its top-left at (x, y).
    Annotation* place(double x, double y, const QString& text = QStringLiteral("note"));
    void press(QPointF p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void moveTo(QPointF p, Qt::MouseButtons buttons = Qt::LeftButton);
    void release(QPointF p, Qt::MouseButton button = Qt::LeftButton);
    void setClipboardText(const QByteArray& text);
    QString lastStep() const;
    QList<Annotation*> selected() const { return layer()->selection()->listAnnotations(); }

    // Reads m_map, so it works only between the map's creation in init() and the delete in
    // cleanup().
    BackgroundLayer* layer() const { return m_map->backgroundLayer(); }
    AnnotationModel* model() const { return AnnotationModel::Instance(); }
    UndoManager* undo() const { return UndoManager::Instance(); }

    QScrollArea* m_area = nullptr;
    MapWidget* m_map = nullptr;
};

void TestAnnotationEditing::init()
{
    Preferences* prefs = Preferences::Instance();
    prefs->setMapWidth(2000);
    prefs->setMapHeight(1500);
    // The paste and duplicate tests expect offsets of 30, the same number as this grid size.
    // Change them together.
    prefs->setGridSize(30);
    undo()->clear();
    undo()->enable(true);
    // A copy left by an earlier test would otherwise still be on the clipboard that the paste and
    // duplicate tests read.
    SelectionManager::Instance()->clearClipboardData();
    m_map = new MapWidget;
    m_area = MapEvents::show(m_map);
    QVERIFY(QTest::qWaitForWindowExposed(m_area));
    m_map->setActiveLayer(BackgroundLayerType);
    // At scale 1 a mouse position in the widget is also the map coordinate, which lets the tests
    // use one set of numbers for both. Only the drop test changes the scale.
    QCOMPARE(m_map->currentScale(), 1.0);
    // Cleared a second time so that nothing recorded while the map was set up counts in a test.
    undo()->clear();
}

void TestAnnotationEditing::cleanup()
{
    // The override is static and would otherwise carry over into the next test.
    ZqCommonUtils::KeyboardState::setOverride(false);
    undo()->clear();
    // Has to come before the delete, because layer() goes through m_map.
    layer()->clear();
    // The map is not deleted separately: it goes with the scroll area that shows it, so its
    // pointer is only reset.
    delete m_area;
    m_area = nullptr;
    m_map = nullptr;
}

Annotation* TestAnnotationEditing::place(double x, double y, const QString& text)
{
    // Goes straight to the model and records no undo step. Width and height are not set here, so
    // the 120 × 50 that the tests calculate with is the default size of a new annotation.
    Annotation* a = model()->addNewAnnotation(*m_map);
    a->setX(x);
    a->setY(y);
    a->setText(text);
    return a;
}

void TestAnnotationEditing::press(QPointF p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    MapEvents::press(m_map, p.toPoint(), button, modifiers);
}

void TestAnnotationEditing::moveTo(QPointF p, Qt::MouseButtons buttons)
{
    MapEvents::moveTo(m_map, p.toPoint(), buttons);
}

void TestAnnotationEditing::release(QPointF p, Qt::MouseButton button)
{
    MapEvents::release(m_map, p.toPoint(), button);
}

void TestAnnotationEditing::setClipboardText(const QByteArray& text)
{
    auto* data = new QMimeData;
    // Writes the clipboard format directly, without handleCopy(), so a test can paste versions and
    // broken documents that a copy would not produce.
    data->setData("data/x-copied-annotations-type", text);
    SelectionManager::Instance()->setClipboardData(data);
}

QString TestAnnotationEditing::lastStep() const
{
    const Command* last = undo()->lastCommand();
    // Empty when there is nothing to undo. After an undo it names the step that would be undone
    // next.
    return last ? last->description() : QString();
}

// --- the mouse

void TestAnnotationEditing::clickOnAnUnselectedAnnotationSelectsItAlone()
{
    Annotation* a = place(100, 100);
    Annotation* b = place(300, 100);
    Annotation* c = place(500, 100);
    layer()->setAnnotationSelected(a, true);
    layer()->setAnnotationSelected(b, true);

    // The centre of c, which spans 500 to 620 across and 100 to 150 down.
    press(QPointF(560, 125));
    release(QPointF(560, 125));
    QCOMPARE(selected(), QList<Annotation*>{c});
    QVERIFY(!a->active() && !b->active() && c->active());
    QCOMPARE(layer()->currentAnnotation(), c);
    // Selecting c is one step and deselecting the others is a second, recorded on top of it as a
    // macro. That is why the first undo below leaves all three active, and only the second one
    // releases c.
    QCOMPARE(undo()->undoCount(), 2);
    QCOMPARE(lastStep(), QString("Macro command"));

    undo()->undo();
    QVERIFY(a->active() && b->active() && c->active());
    QCOMPARE(lastStep(), QString("Select Annotation"));
    undo()->undo();
    QVERIFY(a->active() && b->active() && !c->active());
}

void TestAnnotationEditing::clickOnASelectedAnnotationThenDragMovesAllSelected()
{
    Annotation* a = place(100, 100);
    Annotation* b = place(300, 100);
    Annotation* c = place(500, 100);
    layer()->setAnnotationSelected(a, true);
    layer()->setAnnotationSelected(b, true);
    DragPos* tracker = a->getDragPos();

    // Inside a, which is already selected: the press must neither record a step nor reduce the
    // selection to a, or b would stay behind in the drag.
    press(QPointF(150, 120));
    QCOMPARE(undo()->undoCount(), 0);
    QCOMPARE(layer()->state(), BackgroundLayer::ActiveOnlyState); // no marquee
    // The first move only sets the starting point. From (160, 125) to (190, 140) is 30 across and
    // 15 down, which takes a from (100, 100) to (130, 115). Measured from the press it would have
    // been 40 and 20.
    moveTo(QPointF(160, 125));
    moveTo(QPointF(190, 140));
    release(QPointF(190, 140));
    // The drag runs from the first move on.
    QCOMPARE(a->rect().topLeft(), QPointF(130, 115));
    QCOMPARE(b->rect().topLeft(), QPointF(330, 115));
    QCOMPARE(c->rect().topLeft(), QPointF(500, 100));
    QVERIFY(undo()->undoCount() > 0);
    QCOMPARE(lastStep(), QString("Move Annotation"));

    // Selecting it again keeps its one tracker.
    layer()->setAnnotationSelected(a, false);
    layer()->setAnnotationSelected(a, true);
    QCOMPARE(a->getDragPos(), tracker);
}

void TestAnnotationEditing::emptyClickAndEmptyMarqueeRecordOneDeselect()
{
    Annotation* a = place(100, 100);
    Annotation* b = place(300, 100);
    layer()->setAnnotationSelected(a, true);
    layer()->setAnnotationSelected(b, true);

    press(QPointF(700, 500));
    QCOMPARE(layer()->state(), BackgroundLayer::MarqueeState);
    QVERIFY(selected().isEmpty()); // cleared at once, recorded at the end
    // The rectangle from (700, 500) to (760, 560) contains no annotation, so the step is named
    // after the deselection and not after the marquee.
    moveTo(QPointF(760, 560));
    release(QPointF(760, 560));
    QCOMPARE(layer()->state(), BackgroundLayer::ActiveOnlyState);
    QCOMPARE(undo()->undoCount(), 1);
    QCOMPARE(lastStep(), QString("Deselect annotations"));

    // The selection was already empty before the step was recorded, so this shows that the step
    // remembers what was selected at the press.
    undo()->undo();
    QVERIFY(a->active() && b->active());
    QCOMPARE(selected().size(), 2);
    undo()->redo();
    QVERIFY(selected().isEmpty());

    // With nothing selected before, an empty marquee records nothing.
    press(QPointF(700, 500));
    release(QPointF(700, 500));
    QCOMPARE(undo()->undoCount(), 1);
}

void TestAnnotationEditing::marqueeTakesAnnotationsByTheirCentre()
{
    Annotation* a = place(100, 100); // centre (160, 125)
    Annotation* b = place(300, 100); // centre (360, 125)
    // The selection follows the rectangle during the drag, on every move and not just at the
    // release. Both centres lie at y = 125, inside the rectangle's height, so only its right edge
    // decides: 350 and 355 stop short of b's centre at 360, while 370 passes it.
    press(QPointF(90, 90));
    // Over a's whole box and b's left part, short of b's centre.
    moveTo(QPointF(350, 200));
    QVERIFY(a->active());
    QVERIFY(!b->active());
    moveTo(QPointF(370, 200));
    QVERIFY(b->active());
    // Back off b: this marquee took it, so it lets it go.
    moveTo(QPointF(355, 200));
    QVERIFY(!b->active());
    release(QPointF(355, 200));
    QCOMPARE(selected(), QList<Annotation*>{a});
    // b entering and leaving the rectangle adds nothing: the whole drag is one step.
    QCOMPARE(undo()->undoCount(), 1);
    QCOMPARE(lastStep(), QString("Marquee Selection"));
    undo()->undo();
    QVERIFY(!a->active());
}

void TestAnnotationEditing::marqueeUndoBringsBackThePicksItReplaced()
{
    Annotation* a = place(100, 100);
    Annotation* b = place(300, 100);
    Annotation* c = place(100, 300); // centre (160, 325)
    layer()->setAnnotationSelected(a, true);
    layer()->setAnnotationSelected(b, true);
    undo()->clear();
    // The rectangle from here to (250, 380) holds c's centre at (160, 325). The centres of a and b
    // are at y = 125, well above it.
    press(QPointF(60, 280));
    QVERIFY(!a->active() && !b->active());
    moveTo(QPointF(250, 380));
    release(QPointF(250, 380));
    QCOMPARE(selected(), QList<Annotation*>{c});
    // The deselection of a and b and the selection of c have to share one step. As two steps, the
    // single undo below would not bring the old selection back.
    QCOMPARE(undo()->undoCount(), 1);
    QCOMPARE(lastStep(), QString("Marquee Selection"));
    // One undo: the two it replaced, and only them.
    undo()->undo();
    QVERIFY(a->active() && b->active());
    QVERIFY(!c->active());
    QCOMPARE(selected().size(), 2);
    undo()->redo();
    QCOMPARE(selected(), QList<Annotation*>{c});
}

void TestAnnotationEditing::shiftMarqueeKeepsEarlierSelection()
{
    Annotation* a = place(100, 100);
    Annotation* b = place(300, 100);
    layer()->setAnnotationSelected(a, true);

    // Started with Shift from below and right of b, run back over a and off it again.
    press(QPointF(450, 180), Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(a->active());
    // Spans 120 to 450 and takes both centres, at x = 160 and x = 360. The next move leaves 400 to
    // 450 with neither, and the last one, 340 to 450, takes b again.
    moveTo(QPointF(120, 90));
    QVERIFY(a->active() && b->active());
    moveTo(QPointF(400, 90));
    QVERIFY(a->active()); // selected before: never taken back by the marquee
    QVERIFY(!b->active());
    moveTo(QPointF(340, 90));
    release(QPointF(340, 90));
    QCOMPARE(selected().size(), 2);
    QCOMPARE(lastStep(), QString("Marquee Selection"));
    // Only b was added by the marquee, so a stays selected after the undo.
    undo()->undo();
    QVERIFY(a->active());
    QVERIFY(!b->active());
}

void TestAnnotationEditing::otherButtonsDoNothing()
{
    Annotation* a = place(100, 100);
    press(QPointF(150, 120), Qt::RightButton);
    release(QPointF(150, 120), Qt::RightButton);
    // This drag crosses a's centre, so with the left button it would have been a marquee that
    // selects a.
    press(QPointF(700, 500), Qt::MiddleButton);
    moveTo(QPointF(40, 40), Qt::MiddleButton);
    release(QPointF(40, 40), Qt::MiddleButton);
    QVERIFY(!a->active());
    QCOMPARE(a->rect().topLeft(), QPointF(100, 100));
    QCOMPARE(undo()->undoCount(), 0);
}

// --- drops

void TestAnnotationEditing::dropCentresANewAnnotation()
{
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << qint32(0);
    QMimeData data;
    data.setData("data/x-annotation-type", bytes);
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Clears the accepted flag first, so that the check below can only pass if the map itself
    // accepts the event.
    enter.ignore();
    QApplication::sendEvent(m_map, &enter);
    QVERIFY(enter.isAccepted());

    // At scale 2 the drop at (400, 300) in the widget is (200, 150) on the map. The new annotation
    // must have its centre there, not its top-left corner.
    m_map->setScale(2.0);
    QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_map, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QCOMPARE(model()->rowCount(), 1);
    Annotation* a = model()->annotationList().first();
    QCOMPARE(a->rect().center(), QPointF(200, 150));
    QCOMPARE(selected(), QList<Annotation*>{a});
    // Adding the annotation and selecting it together leave a single step.
    QCOMPARE(undo()->undoCount(), 1);

    // Other data is no annotation.
    QMimeData other;
    // The same bytes under another format name: the format decides whether the drop is taken, not
    // the content.
    other.setData("data/x-group-type", bytes);
    QDropEvent refused(QPointF(100, 100), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_map, &refused);
    QVERIFY(!refused.isAccepted());
    QCOMPARE(model()->rowCount(), 1);
}

// --- clipboard, duplicate, delete, select all

void TestAnnotationEditing::pastesStepFurtherEachTime()
{
    Annotation* a = place(100, 200);
    layer()->setAnnotationSelected(a, true);
    AnnotationSelection* selection = layer()->selection();
    selection->handleCopy();
    for (int i = 1; i <= 3; ++i) {
        selection->handlePaste();
        Annotation* pasted = model()->annotationList().last();
        // The offset counts from the copied original: (130, 230), (160, 260), then (190, 290).
        // Each paste also replaces the selection and gets a uid of its own.
        QCOMPARE(pasted->rect().topLeft(), QPointF(100 + 30 * i, 200 + 30 * i));
        QCOMPARE(selected(), QList<Annotation*>{pasted});
        QVERIFY(pasted->uid() != a->uid());
    }
    QCOMPARE(lastStep(), QString("Paste Annotation"));
    // A new copy starts again one step away.
    selection->handleCopy();
    selection->handlePaste();
    QCOMPARE(model()->annotationList().last()->x(), 100 + 90 + 30.0);
}

void TestAnnotationEditing::duplicateKeepsTheClipboard_data()
{
    QTest::addColumn<bool>("earlierCopy");
    QTest::newRow("an earlier annotation copy stays") << true;
    QTest::newRow("no earlier copy: nothing stays") << false;
}

void TestAnnotationEditing::duplicateKeepsTheClipboard()
{
    QFETCH(bool, earlierCopy);
    Annotation* a = place(100, 100, "first");
    Annotation* b = place(300, 100, "second");
    SelectionManager* sm = SelectionManager::Instance();
    QByteArray before;
    if (earlierCopy) {
        layer()->setAnnotationSelected(a, true);
        layer()->selection()->handleCopy();
        before = sm->getClipboardData()->data("data/x-copied-annotations-type");
        // Without this, a would still be selected and would be duplicated along with b.
        layer()->clearAnnotationSelection();
    } else {
        // Data of another kind is not kept: after the duplicate the clipboard is expected to be
        // empty, not to hold the fixtures again.
        auto* fixtures = new QMimeData;
        fixtures->setData("data/x-copied-fixtures-type", "<CopiedFixtures/>");
        sm->setClipboardData(fixtures);
    }
    layer()->setAnnotationSelected(b, true);
    layer()->on_duplicateAction_triggered();
    QCOMPARE(lastStep(), QString("Duplicate annotation"));
    QCOMPARE(model()->rowCount(), 3);
    QCOMPARE(model()->annotationList().last()->text(), QString("second"));
    QCOMPARE(model()->annotationList().last()->rect().topLeft(), QPointF(330, 130));
    const QMimeData* after = sm->getClipboardData();
    if (earlierCopy) {
        QVERIFY(after);
        // Compared byte for byte, so the next paste still gives the first annotation and not the
        // duplicated one.
        QCOMPARE(after->data("data/x-copied-annotations-type"), before);
    } else {
        // No data object and an object without formats both count as an empty clipboard.
        QVERIFY(!after || after->formats().isEmpty());
    }
}

void TestAnnotationEditing::deleteNamesOneOrMany_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("step");
    QTest::newRow("one") << 1 << "Delete Annotation";
    QTest::newRow("three") << 3 << "Delete Annotations";
}

void TestAnnotationEditing::deleteNamesOneOrMany()
{
    QFETCH(int, count);
    QFETCH(QString, step);
    // Never selected, so it must survive the delete. It is the one row left afterwards, and the
    // reason the undo gives count + 1 rows: 2 or 4.
    place(700, 400);
    for (int i = 0; i < count; ++i)
        layer()->setAnnotationSelected(place(100 + 150 * i, 100), true);
    // Goes through the selection manager and not the layer, so the test also covers the way from
    // the general delete command to the annotations.
    SelectionManager::Instance()->handleDelete();
    QCOMPARE(lastStep(), step);
    QCOMPARE(undo()->undoCount(), 1);
    QCOMPARE(model()->rowCount(), 1);
    undo()->undo();
    QCOMPARE(model()->rowCount(), count + 1);
}

void TestAnnotationEditing::selectAllWithoutAnnotationsRecordsNothing()
{
    // With an empty model each of these three calls has nothing to act on, and none may leave an
    // empty step behind.
    layer()->handleSelectAllAnnotations();
    layer()->handleDeleteSelectedAnnotations();
    layer()->on_duplicateAction_triggered();
    QCOMPARE(undo()->undoCount(), 0);
}

void TestAnnotationEditing::copiedDocument()
{
    Annotation* a = place(100, 100, "first");
    Annotation* b = place(300, 100, "second");
    Annotation* c = place(500, 100, "third");
    // Selection order, not model order.
    layer()->setAnnotationSelected(c, true);
    layer()->setAnnotationSelected(a, true);
    layer()->selection()->handleCopy();
    QDomDocument doc;
    QVERIFY(doc.setContent(SelectionManager::Instance()->getClipboardData()->data("data/x-copied-annotations-type")));
    QCOMPARE(doc.doctype().name(), QString("CopiedAnnotations"));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), QString("CopiedAnnotations"));
    // pasteVersions_data() relies on the same number: 0.96 is the highest version there that still
    // pastes.
    QCOMPARE(root.attribute("fileVersion"), QString("0.96"));
    QStringList texts;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QCOMPARE(e.tagName(), QString("Annotation"));
        texts << e.attribute("text");
    }
    QCOMPARE(texts, QStringList({"third", "first"}));
    Q_UNUSED(b)
}

void TestAnnotationEditing::pasteVersions_data()
{
    QTest::addColumn<QString>("versionAttribute");
    QTest::addColumn<bool>("pasted");
    // A version above 0.96 is refused. The same version, an older one or none at all is accepted.
    QTest::newRow("0.97 is newer") << " fileVersion=\"0.97\"" << false;
    QTest::newRow("1.0 is newer") << " fileVersion=\"1.0\"" << false;
    QTest::newRow("0.96") << " fileVersion=\"0.96\"" << true;
    QTest::newRow("0.95") << " fileVersion=\"0.95\"" << true;
    QTest::newRow("no attribute") << "" << true;
}

void TestAnnotationEditing::pasteVersions()
{
    QFETCH(QString, versionAttribute);
    QFETCH(bool, pasted);
    setClipboardText(QString("<!DOCTYPE CopiedAnnotations><CopiedAnnotations%1>"
                             "<Annotation uid=\"{x}\" text=\"hello\" x=\"10\" y=\"20\" width=\"100\" height=\"40\"/>"
                             "</CopiedAnnotations>")
                         .arg(versionAttribute)
                         .toUtf8());
    layer()->selection()->handlePaste();
    // A refused document must leave no trace: no annotation and no undo step either.
    QCOMPARE(model()->rowCount(), pasted ? 1 : 0);
    QCOMPARE(undo()->undoCount(), pasted ? 1 : 0);
    if (pasted)
        QCOMPARE(model()->annotationList().first()->text(), QString("hello"));
}

void TestAnnotationEditing::badElementIsSkipped()
{
    // The element in the middle is no annotation. It is passed over without giving up the paste,
    // and the two around it share one step with the plural name.
    setClipboardText("<CopiedAnnotations fileVersion=\"0.96\">"
                     "<Annotation uid=\"{1}\" text=\"one\" x=\"0\" y=\"0\" width=\"100\" height=\"40\"/>"
                     "<Fixture uid=\"{2}\"/>"
                     "<Annotation uid=\"{3}\" text=\"three\" x=\"200\" y=\"0\" width=\"100\" height=\"40\"/>"
                     "</CopiedAnnotations>");
    layer()->selection()->handlePaste();
    QStringList texts;
    for (Annotation* a : model()->annotationList())
        texts << a->text();
    QCOMPARE(texts, QStringList({"one", "three"}));
    QCOMPARE(undo()->undoCount(), 1);
    QCOMPARE(lastStep(), QString("Paste Annotations"));

    // An element the reader refuses does not stop the walk (it used to
    // repeat it for ever): the annotations after it are read.
    QDomDocument doc;
    QVERIFY(doc.setContent(QByteArray("<R><Note/><Annotation text=\"after\"/></R>")));
    // Takes the first child and not the root, and walks on through its siblings from there.
    const QList<Annotation*> read = layer()->pasteAnnotations(doc.documentElement().firstChildElement());
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first()->text(), QString("after"));
    // These annotations came straight from the reader and not from a paste, so the test frees them
    // itself.
    qDeleteAll(read);
}

void TestAnnotationEditing::textThatIsNoXmlPastesNothing()
{
    setClipboardText("this is <not xml");
    layer()->selection()->handlePaste();
    // Well-formed this time, but with another root element. The annotation inside must not be
    // pasted, because the root decides.
    setClipboardText("<CopiedFixtures fileVersion=\"0.96\"><Annotation/></CopiedFixtures>");
    layer()->selection()->handlePaste();
    QCOMPARE(model()->rowCount(), 0);
    QCOMPARE(undo()->undoCount(), 0);
}

void TestAnnotationEditing::copyWithNothingSelected()
{
    Annotation* a = place(100, 100);
    layer()->setAnnotationSelected(a, true);
    AnnotationSelection* selection = layer()->selection();
    selection->handleCopy();
    selection->handlePaste();
    QCOMPARE(selection->pasteCount(), 1);
    const QByteArray copied =
        SelectionManager::Instance()->getClipboardData()->data("data/x-copied-annotations-type");

    // With nothing selected, the copy has nothing to put on the clipboard. It keeps the earlier
    // content but still sets the paste count back to 0.
    layer()->clearAnnotationSelection();
    selection->handleCopy();
    QCOMPARE(selection->pasteCount(), 0);
    QCOMPARE(SelectionManager::Instance()->getClipboardData()->data("data/x-copied-annotations-type"), copied);
    // So the next paste lands one step away again.
    selection->handlePaste();
    // One step from the original at x = 100. Had the count stayed at 1, this paste would have
    // landed two steps away, at 160.
    QCOMPARE(model()->annotationList().last()->x(), 130.0);
}

LP_TEST_MAIN(TestAnnotationEditing)
#include "tst_annotationediting.moc"
