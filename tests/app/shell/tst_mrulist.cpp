/*
 * Checks a list of recent paths on two sides: the items it returns, newest first, and the settings
 * keys it writes, made of the list's name and an index counted from 0. Settings are cleared before
 * each test, so the stored keys come from that test alone.
 */
#include "support/testmain.h"

#include "shell/mrulist.h"

#include <QSettings>
#include <QSignalSpy>

class TestMRUList : public QObject
{
    Q_OBJECT
private slots:
    void init() { QSettings().clear(); }
    void appendMovesToFrontOnce();
    void eleventhEntryDropsTheOldest();
    void removeRewritesConsecutiveKeys();
    void removingAnUnknownPathStillSignals();
    void gapsCloseOnTheNextWrite();
    void depthZeroKeepsNothing();
    void pathsCompareExactly();

private:
    // Sorted as text, which matches the index order only while indexes have one digit.
    static QStringList storedKeys()
    {
        QStringList keys = QSettings().allKeys();
        keys.sort();
        return keys;
    }
};

void TestMRUList::appendMovesToFrontOnce()
{
    MRUList list(nullptr, "RecentProjects", 10);
    list.append("/a.proj");
    list.append("/b.proj");
    list.append("/a.proj");
    QCOMPARE(list.getItems(), QStringList({"/a.proj", "/b.proj"}));
    QCOMPARE(QSettings().value("RecentProjects0").toString(), QString("/a.proj"));
}

void TestMRUList::eleventhEntryDropsTheOldest()
{
    MRUList list(nullptr, "RecentProjects", 10);
    // Appends /p0 to /p10; with a depth of 10, /p0 is the one that falls out.
    for (int i = 0; i < 11; ++i)
        list.append(QString("/p%1.proj").arg(i));
    QCOMPARE(list.getItems().size(), 10);
    QCOMPARE(list.getItems().first(), QString("/p10.proj"));
    QCOMPARE(list.getItems().last(), QString("/p1.proj"));
    QSettings s;
    for (int i = 0; i < 10; ++i)
        QVERIFY(s.contains(QString("RecentProjects%1").arg(i)));
    QVERIFY(!s.contains("RecentProjects10"));
}

void TestMRUList::removeRewritesConsecutiveKeys()
{
    MRUList list(nullptr, "RecentProjects", 10);
    for (int i = 0; i < 5; ++i)
        list.append(QString("/p%1").arg(i));
    list.remove("/p2"); // the third most recent
    QCOMPARE(list.getItems(), QStringList({"/p4", "/p3", "/p1", "/p0"}));
    // Five keys were stored before. The later entries move up by one and RecentProjects4 has to be
    // deleted, or the last path would come back on the next load.
    QCOMPARE(storedKeys(), QStringList({"RecentProjects0", "RecentProjects1", "RecentProjects2", "RecentProjects3"}));
}

void TestMRUList::removingAnUnknownPathStillSignals()
{
    MRUList list(nullptr, "RecentProjects", 10);
    list.append("/a");
    QSignalSpy updated(&list, &MRUList::updated);
    list.remove("/nowhere");
    // The signal comes even though the items stay the same.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(list.getItems(), QStringList({"/a"}));
}

void TestMRUList::gapsCloseOnTheNextWrite()
{
    {
        QSettings s;
        // Index 1 is left out on purpose: loading must skip the gap, not stop at it.
        s.setValue("RecentProjects0", "/zero");
        s.setValue("RecentProjects2", "/two");
    }
    MRUList list(nullptr, "RecentProjects", 10);
    QCOMPARE(list.getItems(), QStringList({"/zero", "/two"}));
    // Removes nothing, but makes the list write itself back, which moves /two from index 2 to 1.
    list.remove("/none");
    QSettings s;
    QCOMPARE(s.value("RecentProjects0").toString(), QString("/zero"));
    QCOMPARE(s.value("RecentProjects1").toString(), QString("/two"));
    QVERIFY(!s.contains("RecentProjects2"));
}

void TestMRUList::depthZeroKeepsNothing()
{
    {
        QSettings s;
        s.setValue("L0", "/a");
        s.setValue("L1", "/b");
    }
    MRUList list(nullptr, "L", 0);
    QVERIFY(list.getItems().isEmpty());
    // Besides dropping the new path, this write clears the two keys stored earlier.
    list.append("/c");
    QVERIFY(list.getItems().isEmpty());
    QVERIFY(storedKeys().isEmpty());
}

void TestMRUList::pathsCompareExactly()
{
    MRUList list(nullptr, QString(), 10);
    // Neither letter case nor a trailing slash is evened out, so these four stay separate entries.
    list.append("/Show/a.proj");
    list.append("/show/a.proj");
    list.append("/show/");
    list.append("/show");
    QCOMPARE(list.getItems().size(), 4);
    QVERIFY(QSettings().contains("MRUList0")); // an empty name becomes "MRUList"
}

LP_TEST_MAIN(TestMRUList)
#include "tst_mrulist.moc"
