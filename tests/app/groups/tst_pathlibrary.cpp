#include "support/messagecatcher.h"
#include "support/testmain.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "groups/path.h"
#include "groups/pathlibrary.h"
#include "map/mapwidget.h"
#include "undo/undomanager.h"

#include <QDomDocument>
#include <QPointer>

// Who frees the outline paths. This program runs with leak detection on in the
// sanitizer build: a path nobody frees fails it at exit.
class TestPathLibrary : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void groupsSharingAPathUidFreeTheirPaths();
    void groupsSharingAPathUidEachDrawTheirOwn();
    void reloadingAProjectKeepsOnlyTheLastLoadsPaths();
    void aReplacedPathInUseTakesBackItsUid();

private:
    // A group list element of n groups; every fifth has no stored outline and
    // gets a default one (with a fresh uid) each time it is read.
    static QDomDocument project(int n, const QString& sharedPathUid = QString());
    bool load(const QDomDocument& doc);
    static QSet<Path*> livePaths();

    MapWidget* m_map = nullptr;
};

void TestPathLibrary::init()
{
    m_map = new MapWidget;
}

void TestPathLibrary::cleanup()
{
    UndoManager::Instance()->clear();
    GroupListModel::Instance()->clear();
    delete m_map;
    m_map = nullptr;
}

QDomDocument TestPathLibrary::project(int n, const QString& sharedPathUid)
{
    MapWidget map;
    GroupListModel* model = GroupListModel::Instance();
    for (int i = 0; i < n; ++i) {
        Group* g = model->addNewGroup(map, QStringLiteral("Group %1").arg(i));
        g->setX(10.0 * i);
    }
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("GroupLayer"));
    doc.appendChild(root);
    bool ok = false;
    root.appendChild(model->createElement(doc, ok));
    model->clear();
    int i = 0;
    for (QDomElement g = root.firstChildElement().firstChildElement(QStringLiteral("Group")); !g.isNull();
         g = g.nextSiblingElement(QStringLiteral("Group")), ++i) {
        QDomElement path = g.firstChildElement(QStringLiteral("Path"));
        if (!sharedPathUid.isEmpty())
            path.setAttribute(QStringLiteral("uid"), sharedPathUid);
        else if (i % 5 == 4)
            g.removeChild(path);
    }
    return doc;
}

bool TestPathLibrary::load(const QDomDocument& doc)
{
    QDomElement root = doc.documentElement();
    QString error;
    return GroupListModel::Instance()->loadElement(root, error, *m_map);
}

QSet<Path*> TestPathLibrary::livePaths()
{
    QSet<Path*> paths;
    for (Group* g : GroupListModel::Instance()->groupList())
        paths.insert(g->path());
    return paths;
}

void TestPathLibrary::groupsSharingAPathUidFreeTheirPaths()
{
    const QDomDocument doc = project(3, QStringLiteral("{shared}"));
    QVERIFY(load(doc));
    const QList<Group*> groups = GroupListModel::Instance()->groupList();
    QCOMPARE(groups.size(), 3);
    QList<QPointer<Path>> paths;
    for (Group* g : groups)
        paths.append(g->path());
    // The first one read keeps the uid; the others got uids of their own.
    QCOMPARE(PathLibrary::Instance()->getPath(QStringLiteral("{shared}")), paths.first().data());
    for (const QPointer<Path>& p : paths) {
        QVERIFY(p);
        QCOMPARE(p->numPoints(), 4);
        QCOMPARE(PathLibrary::Instance()->getPath(p->uid()), p.data());
    }

    // Deleted for good: its path is one of the registered ones again, freed
    // with the document.
    GroupListModel::Instance()->removeGroup(groups.at(0));
    GroupListModel::Instance()->expungeGroup(groups.at(0));
    QVERIFY(paths.at(0));
    QVERIFY(paths.at(1));
    // Deleted, still undoable: kept.
    GroupListModel::Instance()->removeGroup(groups.at(1));
    QVERIFY(paths.at(1));

    GroupListModel::Instance()->clear();
    for (const QPointer<Path>& p : paths)
        QVERIFY(!p);
    QVERIFY(PathLibrary::Instance()->paths().isEmpty());
}

void TestPathLibrary::groupsSharingAPathUidEachDrawTheirOwn()
{
    // Three groups of one file under one outline uid, each outline of its own width.
    QDomDocument doc = project(3, QStringLiteral("{shared}"));
    QList<double> widths;
    int i = 0;
    for (QDomElement g = doc.documentElement().firstChildElement().firstChildElement(QStringLiteral("Group"));
         !g.isNull(); g = g.nextSiblingElement(QStringLiteral("Group")), ++i) {
        QDomElement points = g.firstChildElement(QStringLiteral("Path")).firstChildElement(QStringLiteral("Points"));
        for (QDomElement p = points.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
            if (p.attribute(QStringLiteral("ptx")).toDouble() > 0)
                p.setAttribute(QStringLiteral("ptx"), QString::number(40 + 20 * i));
        }
        widths << 40 + 20 * i;
    }
    MessageCatcher catcher;
    QVERIFY(load(doc));
    const QList<Group*> groups = GroupListModel::Instance()->groupList();
    QCOMPARE(groups.size(), 3);
    // One warning for each group whose uid was taken, naming it.
    QCOMPARE(catcher.warnings().size(), 2);
    QVERIFY2(catcher.warnings().at(0).contains(QStringLiteral("\"Group 1\"")), qPrintable(catcher.warnings().at(0)));
    QVERIFY(catcher.warnings().at(1).contains(QStringLiteral("\"Group 2\"")));
    QSet<QString> uids;
    for (int g = 0; g < 3; ++g) {
        uids.insert(groups.at(g)->path()->uid());
        // What is drawn is the group's own outline, found by its uid.
        QCOMPARE(groups.at(g)->getPainterPath().boundingRect().width(), widths.at(g));
    }
    QCOMPARE(uids.size(), 3);
    QVERIFY(uids.contains(QStringLiteral("{shared}")));

    // Saved again, the file keeps the uids it was given: it loads without a word.
    QDomDocument saved;
    QDomElement root = saved.createElement(QStringLiteral("GroupLayer"));
    saved.appendChild(root);
    bool ok = false;
    root.appendChild(GroupListModel::Instance()->createElement(saved, ok));
    QVERIFY(ok);
    GroupListModel::Instance()->clear();
    catcher.clear();
    QVERIFY(load(saved));
    QVERIFY(catcher.warnings().isEmpty());
    QSet<QString> reloaded;
    for (Group* g : GroupListModel::Instance()->groupList())
        reloaded.insert(g->path()->uid());
    QCOMPARE(reloaded, uids);
}

void TestPathLibrary::reloadingAProjectKeepsOnlyTheLastLoadsPaths()
{
    const QDomDocument doc = project(50);
    QList<QPointer<Path>> earlier;
    for (int round = 0; round < 20; ++round) {
        // Opening a project clears the document first.
        GroupListModel::Instance()->clear();
        QVERIFY(load(doc));
        QCOMPARE(GroupListModel::Instance()->groupList().size(), 50);
        const QList<Path*> registered = PathLibrary::Instance()->paths();
        QCOMPARE(registered.size(), 50);
        QCOMPARE(QSet<Path*>(registered.cbegin(), registered.cend()), livePaths());
        for (const QPointer<Path>& p : std::as_const(earlier))
            QVERIFY(!p);
        earlier.clear();
        for (Path* p : registered)
            earlier.append(p);
    }
}

void TestPathLibrary::aReplacedPathInUseTakesBackItsUid()
{
    // Two groups living outside the model, as a map's own groups do.
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<Path uid=\"{p}\"><Points><Point/><Point ptx=\"5\"/></Points></Path>")));
    QString error;
    Path* first = nullptr;
    Path* second = nullptr;
    XmlElement e = doc.documentElement();
    QVERIFY(Path::pathFromElement(e, nullptr, error, first));
    e = doc.documentElement();
    QVERIFY(Path::pathFromElement(e, nullptr, error, second));
    PathLibrary* library = PathLibrary::Instance();
    auto* a = new Group(m_map, *m_map);
    library->addPath(*first);
    a->addPath(first);
    auto* b = new Group(m_map, *m_map);
    library->addPath(*second);
    b->addPath(second);
    QCOMPARE(library->getPath(QStringLiteral("{p}")), second);

    QPointer<Path> gone(second);
    delete b;
    GroupListModel::Instance()->clear(); // the document is cleared; a lives on
    QVERIFY(!gone);
    QCOMPARE(library->getPath(QStringLiteral("{p}")), first);
    QCOMPARE(a->width(), 5.0); // its outline is found by uid
    delete a;
    GroupListModel::Instance()->clear();
    QVERIFY(library->paths().isEmpty());
}

LP_TEST_MAIN(TestPathLibrary)
#include "tst_pathlibrary.moc"
