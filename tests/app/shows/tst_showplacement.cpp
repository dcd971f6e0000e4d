/*
 * Exercises how a Show judges and changes the positions of its effects, with test effects placed
 * directly on rows by ShowTestBed. A position is a start frame plus a duration, so start +
 * duration is the first frame free again, and most expected numbers here follow from that. The
 * validity check also records the overlapping pair that the report and the repair later work from,
 * so the order of these calls matters. Tests in which a message box is answered create
 * ScriptedPrompts and queue the button before the call that asks.
 */
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include <QTest>

// Where effects may stand in a show: the free start search, the overlap
// report and repair, lookups by frame, paste offsets and final destruction.
class TestShowPlacement : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each data row as well as each plain test, so effects
    // placed for one row are gone before the next.
    void init() { m_bed = new ShowTestBed; }
    void cleanup()
    {
        // The row source is static and outlives the bed; without this reset the lambda set by
        // pasteOffsets would still answer in later tests.
        Show::setClickedRowSource(nullptr);
        delete m_bed;
    }

    void nextValidStartFrame_data();
    void nextValidStartFrame();
    void validityRules_data();
    void validityRules();
    void overlapReportAndRepair();
    void repairMovesTheEarlierListedOfEqualStarts();
    void overlapReportSurvivesExpunge();
    void checkGrowsCanvas();
    void lookupsByFrame();
    void pasteOffsets_data();
    void pasteOffsets();
    void pasteSkipsUnknownTypes();
    void addRefusedWhileMisplaced();

private:
    // The returned element refers into the tree owned by doc, so the caller has to keep doc alive
    // while using it. Earlier content of doc is replaced.
    static QDomElement copied(QDomDocument& doc, int row, qint64 start, qint64 duration,
                              const QString& type = QStringLiteral("Fixed Color Effect"))
    {
        doc.setContent(QStringLiteral("<CopiedEffects><Effect effectType=\"%1\" row=\"%2\" startFrame=\"%3\" "
                                      "duration=\"%4\"/></CopiedEffects>")
                           .arg(type)
                           .arg(row)
                           .arg(start)
                           .arg(duration));
        return doc.documentElement();
    }
    ShowTestBed* m_bed = nullptr;
};

void TestShowPlacement::nextValidStartFrame_data()
{
    // A flat list of start, duration pairs: {0, 200, 300, 100} means effects on frames 0 to 199
    // and 300 to 399. The gap between them has 100 frames, too few for 200, so the answer is 400.
    QTest::addColumn<QList<qint64>>("spans");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty row") << QList<qint64>{} << qint64(200) << qint64(0);
    QTest::newRow("gap too short") << QList<qint64>{0, 200, 300, 100} << qint64(200) << qint64(400);
    QTest::newRow("room before") << QList<qint64>{250, 200} << qint64(200) << qint64(0);
    // The gap from 500 to 699 holds exactly 200 frames, so 200 fit at 500. One frame more has to
    // go behind the last effect, at 700 + 201 = 901.
    QTest::newRow("after 499") << QList<qint64>{0, 500, 700, 201} << qint64(200) << qint64(500);
    QTest::newRow("201 frames") << QList<qint64>{0, 500, 700, 201} << qint64(201) << qint64(901);
}

void TestShowPlacement::nextValidStartFrame()
{
    QFETCH(QList<qint64>, spans);
    Show* show = m_bed->show();
    // Steps by two because the list holds pairs; an odd number of entries would read past its end.
    for (int i = 0; i < spans.size(); i += 2)
        ShowTestBed::place(show, 0, spans.at(i), spans.at(i + 1));
    QFETCH(qint64, duration);
    QTEST(show->nextValidStartFrame(0, duration), "expected");
}

void TestShowPlacement::validityRules_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<bool>("valid");
    // Measured against an effect on frames 0 to 199 of row 0: frame 200 is the first free one,
    // while a start at 199 shares one frame.
    QTest::newRow("touching") << 0 << qint64(200) << qint64(10) << true;
    QTest::newRow("one frame over") << 0 << qint64(199) << qint64(10) << false;
    QTest::newRow("other row") << 1 << qint64(100) << qint64(10) << true;
    QTest::newRow("negative start") << 1 << qint64(-1) << qint64(10) << false;
    QTest::newRow("no frames") << 1 << qint64(0) << qint64(0) << false;
}

void TestShowPlacement::validityRules()
{
    QFETCH(int, row);
    QFETCH(qint64, start);
    QFETCH(qint64, duration);
    Show* show = m_bed->show();
    ShowTestBed::place(show, 0, 0, 200);
    Effect* e = ShowTestBed::place(show, row, start, 5);
    // The tested duration is set after placing, so the zero of "no frames" reaches the validity
    // check through setDuration and not through place.
    e->setDuration(duration);
    QTEST(show->effectsInValidLocations(), "valid");
}

void TestShowPlacement::overlapReportAndRepair()
{
    ScriptedPrompts prompts;
    Show* show = m_bed->show();
    Effect* a = ShowTestBed::place(show, 0, 0, 200);
    Effect* b = ShowTestBed::place(show, 0, 150, 200);
    QVERIFY(!show->effectsInValidLocations());
    // The pair comes from the failed check just above and lists the earlier start first.
    QCOMPARE(show->overlappingEffects(), QList<Effect*>({a, b}));
    prompts.answerButton(QMessageBox::Yes);
    QVERIFY(show->checkOverlappingEffects(true));
    // At 40 frames a second the last frame of a, 199, is 4.975 seconds and the start of b, 150, is
    // 3.75. The end named in the text is thus the last occupied frame, not the first free one.
    QVERIFY(prompts.lastCall().request.text.contains(
        "In row 0 one effect ends at 4.975 secs while another starts at 3.75 secs.\n"));
    QVERIFY(prompts.lastCall().request.text.startsWith("Overlapping effects detected in show: Show1"));
    // The repair shortens the earlier effect to 150 frames, up to the start of the later one, and
    // moves neither.
    QCOMPARE(a->startFrame(), qint64(0));
    QCOMPARE(a->endFrame(), qint64(149));
    QCOMPARE(b->startFrame(), qint64(150));
    QVERIFY(show->effectsInValidLocations());

    // No leaves the show alone.
    a->setDuration(200);
    QVERIFY(!show->effectsInValidLocations());
    prompts.answerButton(QMessageBox::No);
    // True here as well as after Yes: the result tells that an overlap was found, not that it was
    // repaired.
    QVERIFY(show->checkOverlappingEffects(true));
    QCOMPARE(a->endFrame(), qint64(199));
}

void TestShowPlacement::repairMovesTheEarlierListedOfEqualStarts()
{
    Show* show = m_bed->show();
    Effect* first = ShowTestBed::place(show, 0, 10, 20);
    Effect* second = ShowTestBed::place(show, 0, 10, 5);
    // Cutting the first effect at the start of the second would leave it no frames, so it is moved
    // instead: behind the second, to 10 + 5 = 15.
    show->repairEffectLocations();
    QCOMPARE(second->startFrame(), qint64(10));
    QCOMPARE(first->startFrame(), qint64(15));
}

void TestShowPlacement::overlapReportSurvivesExpunge()
{
    Show* show = m_bed->show();
    ShowTestBed::place(show, 0, 0, 200);
    Effect* b = ShowTestBed::place(show, 0, 150, 200);
    QVERIFY(!show->effectsInValidLocations());
    // A check that fails a per-effect rule keeps the old pair...
    Effect* broken = ShowTestBed::place(show, 1, 0, 5);
    broken->setDuration(0);
    QVERIFY(!show->effectsInValidLocations());
    // ...of which one member is now destroyed for good.
    show->expungeEffect(b->uid());
    // With one member gone the remembered pair is no longer reported as an overlap.
    QVERIFY(!show->checkOverlappingEffects(false));
    QCOMPARE(show->overlappingEffects().size(), 2);
    // The list keeps its two places; the one of the destroyed effect reads as null, so users of
    // the list must test each entry.
    QVERIFY(!show->overlappingEffects().at(1));
}

void TestShowPlacement::checkGrowsCanvas()
{
    Show* show = m_bed->show();
    QCOMPARE(show->canvasLengthInFrames(), qint64(12000));
    show->requestMoreCanvasLength(20000);
    // The result is 40 frames beyond the request, one second.
    QCOMPARE(show->canvasLengthInFrames(), qint64(20040));
    Show* other = ShowModel::Instance()->createNewShow();
    other->requestMoreCanvasLength(100);
    // A request far below the present length still lengthens the canvas, here to one and a half
    // times 12000.
    QCOMPARE(other->canvasLengthInFrames(), qint64(18000));
    // The free start search grows the canvas for what it hands out.
    ShowTestBed::place(show, 0, 0, 20100);
    const qint64 before = show->canvasLengthInFrames();
    QCOMPARE(show->nextValidStartFrame(0, 200), qint64(20100));
    // The handed out span ends at 20100 + 200 = 20300, and the canvas has to reach beyond it.
    QVERIFY(show->canvasLengthInFrames() > 20300 && show->canvasLengthInFrames() >= before);
}

void TestShowPlacement::lookupsByFrame()
{
    Show* show = m_bed->show();
    Effect* e = ShowTestBed::place(show, 1, 100, 50);
    Effect* f = ShowTestBed::place(show, 3, 400, 200);
    QCOMPARE(show->effectAtLocation(149, 1), e);
    QVERIFY(!show->effectAtLocation(150, 1));
    QVERIFY(!show->effectAtLocation(120, 0));
    QVERIFY(!show->effectAtLocation(120, 42));
    // The two corners may come in either order; the same effects are returned in the same order.
    QCOMPARE(show->effectsWithinLocation(500, 100, 3, 1), QList<Effect*>({e, f}));
    QCOMPARE(show->effectsWithinLocation(100, 500, 1, 3), QList<Effect*>({e, f}));
    // Frames 150 to 399 are exactly those between the two effects, so this fails if either end is
    // off by one.
    QCOMPARE(show->effectsWithinLocation(150, 399, 0, 4), QList<Effect*>());
    e->setDeleted(true);
    QVERIFY(!show->effectAtLocation(120, 1));
    // An effect marked deleted is hidden from lookups by place but still found by its uid, unlike
    // an expunged one.
    QCOMPARE(show->getEffectByUid(e->uid()), e);
    QCOMPARE(show->showLengthInFrames(false), qint64(600));
    QCOMPARE(show->showLengthInFrames(true), qint64(0)); // rows without group
}

void TestShowPlacement::pasteOffsets_data()
{
    QTest::addColumn<int>("clicked");
    QTest::addColumn<qint64>("lastEnd"); // end (start + duration) of an effect already on the landing row
    QTest::addColumn<int>("row");
    QTest::addColumn<qint64>("start");
    // The copied effect stands in row 2 at 100 for 100 frames, so its own end is 200. The paste
    // starts there, or at the end of the row's last effect if that is later: 500 in the second
    // case.
    QTest::newRow("empty clicked row") << 4 << qint64(0) << 4 << qint64(200);
    QTest::newRow("after the row's last effect") << 4 << qint64(500) << 4 << qint64(500);
    QTest::newRow("no click: own row, after itself") << -1 << qint64(0) << 2 << qint64(200);
}

void TestShowPlacement::pasteOffsets()
{
    QFETCH(int, clicked);
    QFETCH(qint64, lastEnd);
    Show* show = m_bed->show();
    Show::setClickedRowSource([clicked]() { return clicked; });
    if (lastEnd > 0)
        ShowTestBed::place(show, clicked, lastEnd - 100, 100);
    QDomDocument doc;
    // Starts at -1 so that the 0 expected below can only have been written by pasteEffects.
    int first = -1;
    const QList<Effect*> pasted = show->pasteEffects(XmlElement(copied(doc, 2, 100, 100)).elementsByTagName("Effect"), first);
    QCOMPARE(pasted.size(), 1);
    QCOMPARE(first, 0);
    QTEST(pasted.first()->row(), "row");
    QTEST(pasted.first()->startFrame(), "start");
    QCOMPARE(pasted.first()->duration(), qint64(100));
}

void TestShowPlacement::pasteSkipsUnknownTypes()
{
    Show* show = m_bed->show();
    QDomDocument doc;
    doc.setContent(QStringLiteral("<C><Effect effectType=\"Nonsense\" row=\"0\"/><Effect effectType=\"Fixed Color "
                                  "Effect\" row=\"1\" startFrame=\"30\" duration=\"5\"/><Effect row=\"0\"/></C>"));
    int first = -1;
    Show::setEffectCreator([](QObject* parent, IPanAndScale* map, int type, bool) -> Effect* {
        return type < 0 ? nullptr : new TestEffect(parent, map);
    });
    // Has to be announced before the paste, and the test fails if the message never comes.
    QTest::ignoreMessage(QtDebugMsg, "Show::pasteEffect: Unknown effect type: \"Nonsense\"");
    const QList<Effect*> pasted = show->pasteEffects(XmlElement(doc.documentElement()).elementsByTagName("Effect"), first);
    QCOMPARE(pasted.size(), 1);
    QCOMPARE(pasted.first()->row(), 1);
    QCOMPARE(pasted.first()->startFrame(), qint64(35)); // after itself
}

void TestShowPlacement::addRefusedWhileMisplaced()
{
    ScriptedPrompts prompts;
    Show* show = m_bed->show();
    ShowTestBed::place(show, 0, 0, 200);
    ShowTestBed::place(show, 0, 150, 200);
    prompts.answerButton(QMessageBox::Yes);
    // Frame 1000 itself is free; the refusal comes from the overlap at 150 to 199 elsewhere in the
    // row.
    QVERIFY(!show->addEffect(0, 1000, 10, 1, true, true));
    // Repaired, yet nothing added by that call.
    QVERIFY(show->effectsInValidLocations());
    QCOMPARE(show->listEffects().size(), 2);
    // The same call succeeds once the row is in order, so a caller has to repeat it after a
    // repair.
    QVERIFY(show->addEffect(0, 1000, 10, 1, true, true));
}

LP_TEST_MAIN(TestShowPlacement)
#include "tst_showplacement.moc"

