/*
 * Checks the show model and single shows without any panel: naming and deletion rules, activation,
 * the conversion of frames to time text, and saving to and loading from DOM elements. Each test
 * runs on a fresh ShowTestBed made in init() and deleted in cleanup(), and reaches the model
 * through its singleton. The loading tests write a document or parse a short literal one, feed it
 * back, and then compare the resulting shows, the error text or the question asked. A successful
 * load of the whole model destroys the previous shows, so uids and not pointers carry over it.
 */
#include "support/domdescribe.h"
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTest>

// The show model and the show's own state: names, deletion, activation, time
// texts and the project file elements.
class TestShowModel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this pair around each test function and each data row, also when the test
    // fails, so no show survives into the next one.
    void init() { m_bed = new ShowTestBed; }
    void cleanup() { delete m_bed; }

    void namesAndDeletion();
    void activation();
    void playheadAndSimulating();
    void framesToTime_data();
    void framesToTime();
    void saveLoadSaveIsStable();
    void loadedShowTellsItsDurationOnce();
    void unusableFrameRateKeepsDefault_data();
    void unusableFrameRateKeepsDefault();
    void loadErrors_data();
    void loadErrors();
    void unknownEffectTypeAsksToContinue();
    void addEffectCommandsNeedAShowWithRows();
    void modificationTimes();

private:
    ShowTestBed* m_bed = nullptr;
};

void TestShowModel::namesAndDeletion()
{
    ShowModel* model = ShowModel::Instance();
    // The word "none", not an empty string, stands for no active show.
    QCOMPARE(model->activeShowUid(), QString("none"));
    Show* first = m_bed->show();
    QCOMPARE(first->name(), QString("Show1"));
    Show* second = model->createNewShow();
    QCOMPARE(second->name(), QString("Show2"));
    second->setShowName("show2");
    // Names are compared without regard to case: "show2" already takes Show2, so the next free one
    // is Show3.
    QCOMPARE(model->nextShowName(), QString("Show3"));
    // An empty name is refused, and so is the name the show already has, as it would change
    // nothing.
    QVERIFY(!second->setShowName(""));
    QVERIFY(!second->setShowName("show2"));
    // Taken as it will be saved: without the characters a project file
    // cannot hold, it is the same name, or none.
    QVERIFY(!second->setShowName(QStringLiteral("show") + QChar(0xFFFF) + QStringLiteral("2")));
    // A control character and half of a surrogate pair are both dropped, which leaves an empty
    // name.
    QVERIFY(!second->setShowName(QString(QChar(0x1)) + QChar(0xD800)));
    // The stray surrogate half is dropped and the rest is a new name, so the call succeeds and
    // stores "show3".
    QVERIFY(second->setShowName(QStringLiteral("show") + QChar(0xDC00) + QStringLiteral("3")));
    QCOMPARE(second->name(), QString("show3"));
    QVERIFY(second->setShowName("show2"));
    QVERIFY(model->setShowDeleted(first->uid(), true));
    // A show flagged as deleted gives its name free, so Show1 is proposed again.
    QCOMPARE(model->nextShowName(), QString("Show1"));
    QVERIFY(!model->setShowDeleted(second->uid(), true)); // the last one
    QVERIFY(!model->setShowDeleted(first->uid(), true));  // already flagged
    // Deletion only sets a flag, so the same show can be brought back by its uid.
    QVERIFY(model->setShowDeleted(first->uid(), false));
    QCOMPARE(model->listShows().size(), 2);
}

void TestShowModel::activation()
{
    ShowModel* model = ShowModel::Instance();
    Show* a = m_bed->show();
    Show* b = model->createNewShow();
    QSignalSpy activated(model, &ShowModel::showActivated);
    model->setShowActive(a->uid());
    model->setShowActive(a->uid());
    // Activating the show that is already active sends no second signal.
    QCOMPARE(activated.count(), 1);
    model->setShowActive(b->uid());
    QCOMPARE(activated.count(), 2);
    QVERIFY(model->setShowDeleted(b->uid(), true));
    // The model does not choose a successor when the active show is deleted. In the panel's tests
    // a neighbour becomes active instead.
    QVERIFY(!model->activeShow());
    model->setShowActive("{nobody}");
    QCOMPARE(model->activeShowUid(), QString("none"));
}

void TestShowModel::playheadAndSimulating()
{
    Show* show = m_bed->show();
    QSignalSpy moved(show, &Show::playheadMoved);
    QSignalSpy repaint(show, &Show::needsRepaint);
    show->setPlayheadLocation(3, 7);
    // A negative place is held at 0. Coming from frame 3 that is still a move, so it signals,
    // while the next call finds the playhead at 0 and does not.
    show->setPlayheadLocation(-5, 7);
    QCOMPARE(show->playheadLocation(), qint64(0));
    show->setPlayheadLocation(0, 7);
    QCOMPARE(moved.count(), 2);
    show->setSimulating(true);
    show->setSimulating(true);
    // Each setSimulating() call sends playheadMoved, even the second, which changes nothing, so
    // the count goes from 2 to 4. These signals carry -1 as their first argument.
    QCOMPARE(moved.count(), 4);
    QCOMPARE(moved.last().first().toInt(), -1);
    QCOMPARE(repaint.count(), 2);
    QCOMPARE(show->markInFrame(), quint64(-1));
    QCOMPARE(show->markOutFrame(), quint64(-1));
    // With no mark set the answer is no, and null pointers are accepted.
    QVERIFY(!show->intersectsMarkIn(nullptr, nullptr));
}

void TestShowModel::framesToTime_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("text");
    // 130 / 40 = 3.25 s.
    QTest::newRow("3.25 s") << 40.0 << 130 << "00:00:03.25";
    QTest::newRow("zero") << 40.0 << 0 << "00:00:00.00";
    // The 12 frames left over after the hour are 12 / 40 = 0.30 s.
    QTest::newRow("an hour and 12 frames") << 40.0 << 3600 * 40 + 12 << "01:00:00.30";
    // The part for days appears only once 24 hours are reached; the row below, one frame earlier,
    // has none.
    QTest::newRow("a day") << 40.0 << 86400 * 40 << "1:00:00:00.00";
    // The last frame starts at 39 / 40 = 0.975 s of its second. The text is cut to .97 and not
    // rounded up.
    QTest::newRow("a frame before a day") << 40.0 << 86400 * 40 - 1 << "23:59:59.97";
    QTest::newRow("truncated rate") << 29.97 << 29 << "00:00:00.00";
    // Frames on a whole hundredth show it, not the one before.
    QTest::newRow("frame 29 at 50") << 50.0 << 29 << "00:00:00.58";
    // Counting hundredths as 0.57 * 100 in floating point gives slightly less than 57, and cutting
    // that off would show .56.
    QTest::newRow("frame 57 at 100") << 100.0 << 57 << "00:00:00.57";
    QTest::newRow("frame 29 at 100") << 100.0 << 29 << "00:00:00.29";
}

void TestShowModel::framesToTime()
{
    QFETCH(double, rate);
    QFETCH(int, frames);
    Show* show = m_bed->show();
    show->setFrameRate(rate);
    QTEST(show->framesToTime(frames), "text");
}

void TestShowModel::saveLoadSaveIsStable()
{
    m_bed->group("A");
    m_bed->group("B");
    ShowModel* model = ShowModel::Instance();
    Show* show = m_bed->show();
    Show* other = model->createNewShow();
    // The show left active is the one without effects, so the check after loading cannot pass just
    // because the first show is picked.
    model->setShowActive(other->uid());
    ShowTestBed::place(show, 0, 0, 100)->setLevel(9);
    // Four effects are placed and one is flagged as deleted. It must not be written, so the file
    // holds three.
    ShowTestBed::place(show, 0, 100, 50)->setDeleted(true);
    ShowTestBed::place(show, 1, 30, 20);
    ShowTestBed::place(show, 6, 10, 10);
    // An empty string list property reads back as one empty entry (a matter
    // of the effect's property element); these effects carry one name each.
    for (Effect* e : show->listEffects())
        static_cast<TestEffect*>(e)->setNames({"n"});
    ShowGroupList* rows = show->showGroupList();
    rows->setShowGroupPresent(rows->showGroupAtRow(2)->uid(), false); // a row without group taken out

    QDomDocument first;
    bool ok = false;
    first.appendChild(model->createElement(first, ok, "/tmp/p.lp3"));
    QVERIFY(ok);
    const QDomElement written = first.documentElement().firstChildElement("Show");
    QCOMPARE(written.attribute("frameRate"), QString("40"));
    // Two rows for the groups and five without one make seven; the row taken out is not written,
    // which leaves six.
    QCOMPARE(written.firstChildElement("ShowGroupList").elementsByTagName("ShowGroup").count(), 6);
    QCOMPARE(written.elementsByTagName("Effect").count(), 3);

    // Copied before the load, because both shows are destroyed by it and their pointers must not
    // be used afterwards.
    const QString showUid = show->uid(), otherUid = other->uid();
    QString error;
    QVERIFY2(model->loadDocument(first, error), qPrintable(error)); // destroys the shows read from
    QCOMPARE(model->listShows().size(), 2);
    QCOMPARE(model->activeShowUid(), otherUid);
    QDomDocument second;
    second.appendChild(model->createElement(second, ok, "/tmp/p.lp3"));
    // The second save uses the same path as the first, so a difference can only come from loading.
    // Both trees are compared as descriptions.
    QCOMPARE(describeDomElement(second.documentElement()), describeDomElement(first.documentElement()));
    Show* loaded = model->getShowByUid(showUid);
    QVERIFY(loaded);
    // Row 0 belongs to B, the group made last, so the order of the rows survived as well.
    QCOMPARE(loaded->showGroupAtRow(0)->name(), QString("B"));
    QCOMPARE(loaded->effectAtLocation(50, 0)->property("level").toInt(), 9);
}

void TestShowModel::loadedShowTellsItsDurationOnce()
{
    m_bed->group("A");
    Show* show = m_bed->show();
    // Thirty effects of 10 frames laid end to end make a show of 300 frames, with every other one
    // inactive.
    for (int k = 0; k < 30; ++k)
        ShowTestBed::place(show, 0, k * 10, 10)->setActive(k % 2 == 0); // each read repaints the show
    QDomDocument doc;
    bool ok = false;
    doc.appendChild(show->createElement(doc, ok, QString()));
    QVERIFY(ok);

    // The property table's duration changes once, at the end of the load.
    Show* fresh = ShowModel::Instance()->createNewShow();
    // Finds the row by its label in column 0 and returns the value cell beside it, so the test
    // does not depend on where the row stands. Without such a row the index is invalid.
    auto durationCell = [](const Show& s) {
        for (int row = 0; row < s.rowCount(); ++row) {
            if (s.index(row, 0).data().toString() == QLatin1String("Duration"))
                return s.index(row, 1);
        }
        return QModelIndex();
    };
    // Two invalid indexes compare equal, so a missing row could let the later comparisons pass.
    QVERIFY(durationCell(*fresh).isValid());
    QSignalSpy changes(fresh, &QAbstractItemModel::dataChanged);
    QString error;
    QVERIFY2(fresh->loadElement(doc.documentElement(), error), qPrintable(error));
    QCOMPARE(fresh->getShowLengthInFrames(), qint64(300));
    QCOMPARE(durationCell(*fresh).data(), durationCell(*show).data());
    // Counts only the changes whose first cell is the duration. Updates to other rows during the
    // load are allowed.
    int durationChanges = 0;
    for (const QList<QVariant>& change : std::as_const(changes))
        durationChanges += change.at(0).toModelIndex() == durationCell(*fresh) ? 1 : 0;
    QCOMPARE(durationChanges, 1);
}

void TestShowModel::unusableFrameRateKeepsDefault_data()
{
    QTest::addColumn<QString>("rate");
    QTest::newRow("text") << "fast";
    QTest::newRow("zero") << "0";
    QTest::newRow("below one") << "0.5";
}

void TestShowModel::unusableFrameRateKeepsDefault()
{
    QFETCH(QString, rate);
    Show* show = m_bed->show();
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Show uid=\"{s}\" showName=\"X\" frameRate=\"%1\"><ShowGroupList/></Show>").arg(rate));
    QString error;
    // Besides silencing the warning, this makes the test fail if the warning does not come. The
    // quotes around the rate are optional in the pattern.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("unusable frame rate \"?%1\"? - using 40").arg(rate)));
    QVERIFY(show->loadElement(doc.documentElement(), error));
    // The load succeeds with a bad rate, and the show keeps the default of 40, which the time text
    // below uses too: 130 / 40 = 3.25 s.
    QCOMPARE(show->frameRate(), 40.0);
    QCOMPARE(show->framesToTime(130), QString("00:00:03.25"));
}

void TestShowModel::loadErrors_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");
    // The document must contain exactly one ShowModel element, so none and two are both refused
    // with the count in the message.
    QTest::newRow("no model") << "<Project/>" << "Found 0 ShowModel elements";
    QTest::newRow("two models") << "<P><ShowModel/><ShowModel/></P>" << "Found 2 ShowModel elements";
    QTest::newRow("no rows") << "<ShowModel><Show uid=\"{s}\"/></ShowModel>" << "Show group list is NULL";
    // The effect names a show uid other than that of the show it stands in, and the message
    // repeats it.
    QTest::newRow("foreign show uid")
        << "<ShowModel><Show uid=\"{s}\"><ShowGroupList><ShowGroup uid=\"{r}\"><Effect effectType=\"Fixed Color "
           "Effect\" showUid=\"{t}\"/></ShowGroup></ShowGroupList></Show></ShowModel>"
        << "Unknown show uid: {t}";
}

void TestShowModel::loadErrors()
{
    QFETCH(QString, xml);
    QDomDocument doc;
    doc.setContent(xml);
    QString error;
    QVERIFY(!ShowModel::Instance()->loadDocument(doc, error));
    QTEST(error, "error");
    // A load that fails must not leave a show active.
    QVERIFY(!ShowModel::Instance()->activeShow());
}

void TestShowModel::unknownEffectTypeAsksToContinue()
{
    ScriptedPrompts prompts;
    QDomDocument doc;
    // The first effect has a type that cannot be created, the second is valid. This shows whether
    // loading goes on past the bad one.
    doc.setContent(QStringLiteral(
        "<ShowModel activeShow=\"{s}\"><Show uid=\"{s}\" showName=\"One\"><ShowGroupList><ShowGroup uid=\"{r}\" "
        "rowNumber=\"0\"><Effect effectType=\"Nonsense\" showUid=\"{s}\"/><Effect effectType=\"Fixed Color Effect\" "
        "showUid=\"{s}\" uid=\"{e}\" startFrame=\"5\" duration=\"10\"/></ShowGroup></ShowGroupList></Show></ShowModel>"));
    // The question comes up in the middle of the load, so its answer is queued beforehand.
    prompts.answerButton(QMessageBox::Yes);
    QString error;
    QVERIFY(ShowModel::Instance()->loadDocument(doc, error));
    QCOMPARE(prompts.calls.first().request.text, QString("Error loading show: Failed to create effect of type: Nonsense."));
    QCOMPARE(prompts.calls.first().request.informativeText, QString("Continue loading show?"));
    Show* show = ShowModel::Instance()->activeShow();
    QVERIFY(show);
    // After Yes only the bad effect is skipped. The one that starts at frame 5 is there.
    QCOMPARE(show->listEffects().size(), 1);
    QCOMPARE(show->listEffects().first()->startFrame(), qint64(5));

    // With No the same document is refused as a whole.
    prompts.answerButton(QMessageBox::No);
    QVERIFY(!ShowModel::Instance()->loadDocument(doc, error));
}

void TestShowModel::addEffectCommandsNeedAShowWithRows()
{
    ShowModel* model = ShowModel::Instance();
    QString error;
    // With no active show the call returns no command and explains itself through the error text,
    // so a null effect does no harm here.
    QVERIFY(!model->createAddEffectCommand(nullptr, 0, &error));
    QCOMPARE(error, QString("There is no active show to add the effect to."));
    QVERIFY(!model->createAddEffectToGroupCommand(nullptr, "{g}", 0, &error));
    Show* show = m_bed->show();
    model->setShowActive(show->uid());
    ShowGroupList* rows = show->showGroupList();
    // The rows below move up when one is taken out, so removing row 0 again and again empties the
    // show.
    while (rows->rows() > 0)
        rows->setShowGroupPresent(rows->showGroupAtRow(0)->uid(), false);
    QVERIFY(!model->createAddEffectCommand(nullptr, 0, &error));
    QCOMPARE(error, QString("The active show has no row to add the effect to."));
}

void TestShowModel::modificationTimes()
{
    Show* show = m_bed->show();
    // The modification times form a stack, and a new show starts with one entry on it.
    QCOMPARE(show->modificationTimeDepth(), 1);
    show->pushModificationTime(77);
    QCOMPARE(show->modificationTime(), quint32(77));
    QCOMPARE(show->popModificationTime(), quint32(77));
    // Takes off the entry the show started with, which leaves the stack empty for the case below.
    show->popModificationTime();
    QCOMPARE(show->modificationTimeDepth(), 0);
    QVERIFY(show->popModificationTime() > 0); // now, and nothing popped
    QCOMPARE(show->modificationTimeDepth(), 0);
}

LP_TEST_MAIN(TestShowModel)
#include "tst_showmodel.moc"
