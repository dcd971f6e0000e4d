/*
 * Drives Project::save and Project::open with the program's real models, which are singletons that
 * outlive a single test. One map widget and one window are attached to them at the start, init
 * empties them before each test, and a builder fills them again. A test then saves to bytes, often
 * edits these as XML through withRoot, and opens the result. It judges the outcome by fingerprint
 * for the state in memory, by canonical for the XML content, or by the raw bytes where a file must
 * come out identical.
 */
#include "project/project.h"

#include "colorlib/palettelibrary.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "effects/effect.h"
#include "effects/effectfactory.h"
#include "groups/annotationmodel.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/node.h"
#include "project/orderednode.h"
#include "project/svglibrary.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcommon/domtext.h"

#include "support/fakeclock.h"
#include "support/orientedphotos.h"
#include "support/scriptedprompts.h"
#include "support/testeffect.h"
#include "support/shortdevice.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

// The whole project as one file: every model written and read back, old
// files upgraded and repaired, images carried inside, colours kept.
class TestProject : public QObject
{
    Q_OBJECT
private slots:
    // Qt runs initTestCase once before the first test, init before every test and every data row,
    // and cleanupTestCase once at the end. A slot ending in _data only fills the table for the
    // test of the same name.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void saveWritesTheTopLevelInOrder();
    void saveOpenSaveGivesTheSameFile();
    void saveWritesTheWholeDocumentsText();
    void modifiedMarkFollowsSaveAndUndo();
    void failedWritesKeepTheMark_data();
    void failedWritesKeepTheMark();
    void oldFilesOpenUpgraded();
    void newProjectKeepsOnlyTheVersion();
    void refusedFilesLeaveTheProjectAlone_data();
    void refusedFilesLeaveTheProjectAlone();
    void refusedFileBringsBackAnUnchangedProject_data();
    void refusedFileBringsBackAnUnchangedProject();
    void cancelledOpenLeavesTheProjectAlone_data();
    void cancelledOpenLeavesTheProjectAlone();
    void negativePositionsShiftInOneStep_data();
    void negativePositionsShiftInOneStep();
    void imagePathsOncePerPath();
    void cachedImagesAreEncodedBySuffix_data();
    void cachedImagesAreEncodedBySuffix();
    void uncachedImagesCarryTheirFileOnlyWhenImages();
    void embeddedPhotosComeBackUprightOnce_data();
    void embeddedPhotosComeBackUprightOnce();
    void openingFillsTheImageCache();
    void usedColoursReachTheUserList();
    void oldPresetsGoWhenUnused_data();
    void oldPresetsGoWhenUnused();
    void hostileFilesNeverCrash_data();
    void hostileFilesNeverCrash();
    void fuzzedFilesNeverCrash();

    // An unchanged project saved in another start of the program (another
    // hash seed) gives the same bytes.
    void unchangedProjectSavesTheSameInEveryProcess();
    // A group's order, chosen or moved by hand, is saved with the numbers the
    // group uses.
    void automaticOrderIsSavedAsUsed_data();
    void automaticOrderIsSavedAsUsed();
    // Undoing a resize gives the nodes back their very sizes and places.
    void undoneResizeGivesBackTheExactSizes_data();
    void undoneResizeGivesBackTheExactSizes();
    // A rotation that is no number of degrees is refused as a position is.
    void rotationsFromFilesAreChecked_data();
    void rotationsFromFilesAreChecked();

private:
    Project* project() const { return Project::Instance(); }
    // Fixtures, groups, an annotation, a background, palettes, swatches,
    // two shows with real effects and the project's own controller.
    void buildFullProject();
    // Forty fixtures of many models in a grid, one of them on a port and one
    // cloned onto another, a group numbered by a layout (over the clone),
    // one with a node excluded, an annotation, a background, colours,
    // palettes and a show of every effect type.
    void buildRig();
    // The project saved to a file of the temporary folder.
    QString saveToFile(const QString& name);
    // With copy set, the save leaves the change count and the modified mark as they are. The bytes
    // are returned even when the save fails, so a test that cares has to pass ok.
    QByteArray save(bool copy = false, bool* ok = nullptr);
    // Gives the result of Project::open. The error text holds the reason for a refusal, or is
    // empty when the user was told by a prompt or cancelled.
    bool open(const QByteArray& bytes, QString& error);
    // Writes a picture of one colour to the temporary folder and returns its full path. It is PNG
    // data whatever suffix the name has, and a second call with the same name overwrites the first
    // file.
    QString pngFile(const QString& name, const QColor& color, QSize size = QSize(4, 3));
    // What a test can tell apart of the open project; without the undo
    // history, as if it were gone.
    QString fingerprint(bool withUndoHistory = true) const;

    // The map, the window and the prompts are plain owning pointers: initTestCase creates them and
    // cleanupTestCase deletes them, after the models have let go of the map.
    MapWidget* m_map = nullptr;
    QWidget* m_window = nullptr;
    ScriptedPrompts* m_prompts = nullptr;
    QTemporaryDir m_dir;
};

namespace {
// The document as text with every element's attributes sorted and the
// root's save date and program version left out.
QString canonical(const QByteArray& bytes)
{
    QDomDocument doc;
    if (!doc.setContent(bytes))
        return QStringLiteral("<unparsable>");
    QString out;
    // This is a std::function and not auto because the lambda calls itself and so needs a variable
    // of a named type to capture.
    std::function<void(const QDomElement&, int)> walk = [&](const QDomElement& e, int depth) {
        QStringList attributes;
        const QDomNamedNodeMap map = e.attributes();
        for (int i = 0; i < map.count(); ++i) {
            const QDomAttr a = map.item(i).toAttr();
            // The two attributes are skipped on the root alone. An attribute of the same name
            // deeper in the tree would still be compared.
            if (depth == 0 && (a.name() == "saveDate" || a.name() == "appVersion"))
                continue;
            attributes << a.name() + "=" + a.value();
        }
        // QDomNamedNodeMap promises no order, so two parses of the same text could list the
        // attributes differently.
        attributes.sort();
        out += QString(depth * 2, ' ') + e.tagName() + " " + attributes.join(' ') + "\n";
        // Children keep their order in the file, so two swapped elements count as a difference.
        // Nodes that are neither elements nor text are dropped.
        for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (n.isElement())
                walk(n.toElement(), depth + 1);
            else if (n.isText())
                out += QString(depth * 2 + 2, ' ') + "\"" + n.nodeValue() + "\"\n";
        }
    };
    walk(doc.documentElement(), 0);
    return out;
}

// The result of setContent is ignored: unreadable bytes give a document whose root element is
// null, so this is for bytes known to be good.
QDomDocument parse(const QByteArray& bytes)
{
    QDomDocument doc;
    doc.setContent(bytes);
    return doc;
}

// QDomElement is a handle to a shared node, so what edit does through root changes doc itself. The
// text is written anew by QDomDocument, so even without an edit the bytes need not equal the
// input; only the content does.
QByteArray withRoot(const QByteArray& bytes, const std::function<void(QDomDocument&, QDomElement&)>& edit)
{
    QDomDocument doc = parse(bytes);
    QDomElement root = doc.documentElement();
    edit(doc, root);
    return doc.toByteArray(2);
}

// A device that takes no bytes.
class RefusingDevice : public QIODevice
{
public:
    // The device is opened here because save gets it as it is. Opening succeeds, so the failure
    // shows only when the first bytes are written.
    RefusingDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};


// The uids come in the order of the model, so comparing two of these lists also catches shows that
// changed places.
QStringList showUids()
{
    QStringList uids;
    for (const Show* show : ShowModel::Instance()->listShows())
        uids << show->uid();
    return uids;
}
} // namespace

void TestProject::initTestCase()
{
    // Every file the tests write goes into this folder, so nothing else could work without it.
    QVERIFY(m_dir.isValid());
    m_prompts = new ScriptedPrompts;
    m_window = new QWidget;
    m_map = new MapWidget;
    m_map->resize(800, 600);
    // Both the show model and the project keep a pointer to the map, so both have to be given it
    // here and freed of it in cleanupTestCase.
    ShowModel::setMapWidget(m_map);
    project()->setMapWidget(m_map);
    project()->setMainWindow(m_window);
}

// The models live on after this object, so the order matters: the project is cleared while the map
// still exists, then the pointers to the map are set to null, and only then is the map deleted.
// Deleting it first would leave the singletons with dangling pointers.
void TestProject::cleanupTestCase()
{
    Show::setEffectCreator(nullptr);
    project()->clear(false);
    ShowModel::Instance()->deleteUnusedShows();
    ShowModel::setMapWidget(nullptr);
    project()->setMapWidget(nullptr);
    delete m_map;
    delete m_window;
    delete m_prompts;
}

// Brings the singletons to the same start before every row: an empty project with one empty show
// and the project's own controller. The change count is reset after that, so that the setup itself
// does not count as an edit.
void TestProject::init()
{
    // A failed check leaves a test at once, so anything a test installs is taken back here and not
    // at the end of that test. Otherwise one failure could hand TestEffect objects to the tests
    // that follow.
    Show::setEffectCreator(nullptr);
    m_prompts->calls.clear();
    project()->clear(true);
    project()->createDefaultConfiguration(false);
    ShowModel::Instance()->deleteUnusedShows();
    project()->resetChangeCount();
    // Without a list of that name, a file's unnamed list keeps its empty name.
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    const QModelIndex favorites = library->getIndexOfListId(QString());
    if (favorites.isValid())
        library->removeRows(favorites.row(), 1, library->rootIndex());
    // Relative paths such as "end.png" are then looked up in the temporary folder and not wherever
    // the program was started.
    QDir::setCurrent(m_dir.path());
}

QString TestProject::pngFile(const QString& name, const QColor& color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = m_dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// The tests count on these numbers: three fixtures at x 100, 180 and 260, one group, one
// annotation, one picture, two shows and three effects. The group spans x from 100 to 400 and y
// from 150 to 270, so the places of all three fixtures lie inside it.
void TestProject::buildFullProject()
{
    m_map->setActiveLayer(FixtureLayerType);
    FixtureLayer* layer = m_map->fixtureLayer();
    for (int i = 0; i < 3; ++i) {
        Fixture* fixture = FixtureFactory::CreateFixture(layer, *layer, 1, 0);
        fixture->setLocation(100 + 80 * i, 200);
        layer->addFixture(fixture);
    }
    Group* group = GroupListModel::Instance()->addNewGroup(*m_map, "Row");
    group->setX(100);
    group->setY(150);
    group->setWidth(300);
    group->setHeight(120);
    Command* note = AnnotationModel::Instance()->createAddNewAnnotationCommand(nullptr, *m_map, 40, 50);
    // A check that fails in this helper returns from the helper only. The calling test carries on
    // with a half-built project, though it is already marked as failed.
    QVERIFY(note->execute());
    m_map->backgroundLayer()->clearAnnotationSelection(); // a selection does not survive opening
    m_map->backgroundLayer()->setImage(pngFile("background.png", Qt::darkBlue, QSize(40, 30)), 0, 0);

    ZqColorLibrary* library = ZqColorLibrary::Instance();
    // The uid is fixed so that the palette below can name the colour by it, next to two colours
    // given by value.
    library->createColor(ZqColor(QColor(10, 20, 30)), "{00000000-0000-4000-8000-000000000001}",
                         ZqColorLibrary::kProjectSwatches, QString(), QString());
    PaletteLibrary::Instance()->createPalette({"#ff0000", "#00ff00", "{00000000-0000-4000-8000-000000000001}"});

    ShowModel::Instance()->createNewShow(*m_map);
    const QList<Show*> shows = ShowModel::Instance()->listShows();
    // One show comes from the default configuration made in init, the other from the line above.
    QCOMPARE(shows.size(), 2);
    QVERIFY(shows.at(0)->addEffect(0, 0, 40, 0, true, false)); // fixed colour
    QVERIFY(shows.at(0)->addEffect(4, 50, 40, 0, true, false)); // colour wash with a palette
    QVERIFY(shows.at(1)->addEffect(12, 10, 20, 0, true, false)); // strobe
}

void TestProject::buildRig()
{
    m_map->setActiveLayer(FixtureLayerType);
    FixtureLayer* layer = m_map->fixtureLayer();
    for (int i = 0; i < 40; ++i) {
        // Seven is the step through the models: fixture 0 gets model 0, fixture 1 model 7, and the
        // count wraps round at ModelCount.
        Fixture* fixture = FixtureFactory::CreateFixture(layer, *layer, (i * 7) % FixtureFactory::ModelCount, -1);
        // Eight fixtures to a row: fixture 19 stands in column 3 of row 2, at x 20 + 510 = 530 and
        // y 20 + 260 = 280.
        fixture->setLocation(20 + 170 * (i % 8), 20 + 130 * (i / 8));
        // The name holds characters that XML has to escape, so every save of the rig tests the
        // escaping too.
        fixture->setName(QStringLiteral("Fixture %1 <\"&\">").arg(i));
        // This turns fixtures 4, 13, 22 and 31.
        if (i % 9 == 4)
            fixture->setRotation(30);
        layer->addFixture(fixture);
    }
    // A clone lying on fixture 19, each of its nodes on one of the other's.
    const Fixture* under = nullptr;
    // The layer keeps its fixtures in a keyed container, so the fixture is found by its name and
    // not by the number it was made with.
    for (const Fixture* f : layer->fixtures())
        under = f->name() == QStringLiteral("Fixture 19 <\"&\">") ? f : under;
    QVERIFY(under && under->nodeCount() > 0);
    Fixture* clone = FixtureFactory::CreateFixture(layer, *layer, under->type(), -1);
    clone->setLocation(under->x(), under->y());
    layer->addFixture(clone);
    const QList<PowerSupplyPort*> ports = ControllerModel::Instance()->supplyPorts();
    QVERIFY(!ports.isEmpty());
    // Which fixture comes first depends on the container and not on the order they were added in.
    // The rig only needs one of them to be on a port.
    layer->fixtures().begin().value()->setPortUid(ports.first()->uid());

    GroupListModel* groups = GroupListModel::Instance();
    QVERIFY(groups->createAddNewGroupCommand(nullptr, *m_map, 0, "Numbered", 400, 200)->execute());
    // The new group is taken to be the last of the list, since the command itself does not hand it
    // out.
    Group* numbered = groups->groupList().last();
    numbered->setWidth(700);
    numbered->setHeight(300);
    QVERIFY(numbered->createOrderNodesCommand(nullptr, 3, true, 0)->execute());
    // Proves that the group covers both fixtures lying on each other. It spans x from 400 to 1100
    // and y from 200 to 500, and fixture 19 with its clone is placed at 530, 280. Without this the
    // numbering of overlapping nodes would go untested unnoticed.
    QVERIFY(numbered->orderOfNode(clone->node(0)) >= 0 && numbered->orderOfNode(under->node(0)) >= 0);
    QVERIFY(groups->createAddNewGroupCommand(nullptr, *m_map, 1, "Excluding", 900, 450)->execute());
    Group* excluding = groups->groupList().last();
    excluding->setWidth(500);
    excluding->setHeight(260);
    // The next line calls first(), which must not be used on an empty list.
    QVERIFY(!excluding->coveredNodes().isEmpty());
    QVERIFY(excluding->createExcludeNodesCommand(nullptr, {excluding->coveredNodes().first()})->execute());

    Command* note = AnnotationModel::Instance()->createAddNewAnnotationCommand(nullptr, *m_map, 40, 50);
    QVERIFY(note->execute());
    m_map->backgroundLayer()->clearAnnotationSelection();
    m_map->backgroundLayer()->setImage(pngFile("rig.png", Qt::darkGreen, QSize(6, 5)), 0, 0);
    ZqColorLibrary::Instance()->createColor(ZqColor(QColor(10, 20, 30)), "{00000000-0000-4000-8000-000000000001}",
                                            ZqColorLibrary::kProjectSwatches, "Deep \"sea\"", QString());
    PaletteLibrary::Instance()->createPalette({"#ff0000", "{00000000-0000-4000-8000-000000000001}"});

    Show* show = ShowModel::Instance()->listShows().first();
    qint64 start = 0;
    // Each effect is added 50 after the one before, in the order of typeIds, so the show gets one
    // of every type the factory knows.
    for (int type : EffectFactory::typeIds()) {
        QVERIFY2(show->addEffect(type, start, 40, 0, true, false), qPrintable(QString::number(type)));
        start += 50;
    }
    // The single-colour effects save their colours in palettes of their
    // own: here two alike, and like a palette of the user's.
    Effect* fixed = show->addEffect(0, start, 40, 0, true, false);
    QVERIFY(fixed);
    QCOMPARE(fixed->effectTypeName(), QString("Fixed Color Effect"));
    PaletteLibrary::Instance()->createPalette({fixed->property("baseColor").toString()});
}

// Returns the full path, or an empty string if the file could not be opened or the save failed.
// The file object closes on return, so the caller finds all the bytes on disk.
QString TestProject::saveToFile(const QString& name)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !project()->save(&file, "Test Project.proj", false))
        return QString();
    return path;
}

QByteArray TestProject::save(bool copy, bool* ok)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool saved = project()->save(&buffer, "Test Project.proj", copy);
    if (ok)
        *ok = saved;
    return buffer.data();
}

bool TestProject::open(const QByteArray& bytes, QString& error)
{
    // QBuffer works on a byte array it can modify, so the constant input is copied first.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return project()->open(&buffer, error);
}

// Boils the open project down to one line of text: uids, positions of fixtures and groups,
// palettes, swatches, the background path, the file version and the two counters. Two equal
// fingerprints mean that a test sees the same project, not that every property is the same.
QString TestProject::fingerprint(bool withUndoHistory) const
{
    QStringList fixtures;
    for (const Fixture* f : m_map->fixtureLayer()->fixtures())
        fixtures << f->uid() + QString::number(f->x());
    // Only the fixtures are sorted, because their container gives no meaningful order. The other
    // lists keep theirs, so a changed order there is a difference.
    fixtures.sort();
    QStringList groups;
    for (const Group* g : GroupListModel::Instance()->groupList())
        groups << g->uid() + QString::number(g->x());
    // The undo count has to stay the second part from the end:
    // refusedFileBringsBackAnUnchangedProject replaces it by its position.
    return QStringList{fixtures.join(','), groups.join(','), showUids().join(','),
                       PaletteLibrary::Instance()->list().join(','),
                       ZqColorLibrary::Instance()->getColorUids(ZqColorLibrary::kProjectSwatches).join(','),
                       QString::number(AnnotationModel::Instance()->annotationList().size()),
                       m_map->backgroundLayer()->getBackgroundImage(),
                       ControllerModel::Instance()->fakeController()->uid(),
                       QString::number(project()->loadedFileVersion()),
                       QString::number(withUndoHistory ? UndoManager::Instance()->undoCount() : 0),
                       QString::number(project()->changeCount())}
        .join('|');
}

void TestProject::saveWritesTheTopLevelInOrder()
{
    buildFullProject();
    // Saving adds temporary palettes for single-colour effects, so the list is noted before and
    // compared again at the end.
    const QStringList palettes = PaletteLibrary::Instance()->list();
    bool ok = false;
    const QByteArray bytes = save(false, &ok);
    QVERIFY(ok);
    // The file begins with its document type directly, without an XML declaration before it.
    QVERIFY2(bytes.startsWith("<!DOCTYPE Lumaplot2ProjectFile>\n<Lumaplot2 "), bytes.left(80).constData());
    QVERIFY(bytes.contains("\n  <")); // two spaces per level

    const QDomDocument doc = parse(bytes);
    QCOMPARE(doc.doctype().name(), QString("Lumaplot2ProjectFile"));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), QString("Lumaplot2"));
    QCOMPARE(root.attribute("fileVersion"), QString("0.96"));
    QCOMPARE(root.attribute("appVersion"), QString("2.6.2b20190326-196"));
    QCOMPARE(root.attribute("projectName"), QString("Test Project.proj"));
    // The text form of a date has whole seconds only, and time passes between saving and checking.
    // The test therefore allows a minute either way and does not ask for equality.
    const QDateTime saved = QDateTime::fromString(root.attribute("saveDate"), Qt::TextDate);
    QVERIFY2(saved.isValid(), qPrintable(root.attribute("saveDate")));
    QVERIFY(qAbs(saved.secsTo(QDateTime::currentDateTime())) < 60);

    QDomDocument names;
    bool written = false;
    // The tag names of the colour library and the controllers are asked from the models
    // themselves. The document used for that is thrown away, and only the order and the names
    // count.
    const QStringList expected = {
        ZqColorLibrary::Instance()->createElement(names, written, "LP3").tagName(),
        "PaletteLibrary",
        "MapWidget",
        ControllerModel::Instance()->createElement(names, written).tagName(),
        "ShowModel",
        "ImageList"};
    QStringList children;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e.tagName();
    QCOMPARE(children, expected);
    // The map carries fixtures, groups, annotations and the background.
    const QDomElement map = root.firstChildElement("MapWidget");
    QCOMPARE(map.elementsByTagName("Fixture").count(), 3);
    QCOMPARE(root.firstChildElement("ShowModel").elementsByTagName("Show").count(), 2);
    // Two effects lie on the first show and one on the second. elementsByTagName searches all
    // levels, so the count covers both shows.
    QCOMPARE(root.firstChildElement("ShowModel").elementsByTagName("Effect").count(), 3);
    QCOMPARE(root.firstChildElement("ImageList").elementsByTagName("Image").count(), 1);
    QCOMPARE(root.firstChildElement("ImageList").firstChildElement().attribute("path"),
             m_dir.filePath("background.png"));
    // Temporary palettes of single colours are gone after the save.
    QCOMPARE(PaletteLibrary::Instance()->list(), palettes);
}

// Compares by canonical text and not by bytes, because the save date may differ by a second
// between the two saves. The byte for byte check is made in
// unchangedProjectSavesTheSameInEveryProcess, with a fixed clock.
void TestProject::saveOpenSaveGivesTheSameFile()
{
    buildFullProject();
    const QStringList palettes = PaletteLibrary::Instance()->list();
    const QByteArray first = save();
    // The uids are noted before opening. The shows read from the file must keep them and their
    // order.
    const QStringList shows = showUids();
    const int fixtures = m_map->fixtureLayer()->fixtures().size();

    QString error;
    QVERIFY2(open(first, error), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(project()->loadedFileVersion(), 0.96);
    QCOMPARE(showUids(), shows);
    QCOMPARE(m_map->fixtureLayer()->fixtures().size(), fixtures);
    QCOMPARE(GroupListModel::Instance()->groupList().size(), 1);
    QCOMPARE(AnnotationModel::Instance()->annotationList().size(), 1);
    QCOMPARE(m_map->backgroundLayer()->getBackgroundImage(), m_dir.filePath("background.png"));
    // Opening is not an edit: it leaves nothing to undo and no modified mark.
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QVERIFY(!project()->modified());
    // The single colours came in palettes of their own, gone again once read.
    QCOMPARE(PaletteLibrary::Instance()->list(), palettes);
    for (Show* show : ShowModel::Instance()->listShows()) {
        // Colour washes are left out because they keep their palette for good. For the other
        // effects the palette only carried the colour through the file, so the property must be
        // empty again.
        for (Effect* effect : show->listEffects()) {
            if (effect->effectTypeName() != QLatin1String("Color Wash Effect"))
                QVERIFY2(effect->property("palette").toString().isEmpty(), qPrintable(effect->effectTypeName()));
        }
    }

    const QByteArray second = save();
    QCOMPARE(canonical(second).split('\n'), canonical(first).split('\n'));
}

// The file is written a piece at a time, never held as one document: its
// bytes are still those of the whole document written at once, from the
// models' own elements in file order.
void TestProject::saveWritesTheWholeDocumentsText()
{
    buildFullProject();
    // The name mixes a letter outside ASCII with an ampersand, angle brackets, quotes and a line
    // break, each of which can go wrong in an attribute.
    const QString name = QStringLiteral("Tëst & <Show> \"1\"\n.proj");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Saved as a copy, so that the project is in the same state when its parts are built by hand
    // below.
    QVERIFY(project()->save(&buffer, name, true));
    const QByteArray saved = buffer.data();
    const QDomElement savedRoot = parse(saved).documentElement();

    QDomDocument doc("Lumaplot2ProjectFile");
    // The root takes over the attributes of the saved file, the date among them. Only the way of
    // writing can then make a difference.
    QDomElement root = doc.createElement("Lumaplot2");
    for (const char* attribute : {"fileVersion", "appVersion", "projectName", "saveDate"})
        root.setAttribute(attribute, savedRoot.attribute(attribute));
    // A raw line break in an attribute is turned into a space by an XML parser. The name comes
    // back whole only if the break was written as a character reference.
    QCOMPARE(root.attribute("projectName"), name);
    doc.appendChild(root);
    bool ok = false;
    // The temporary palettes must exist while the palette and show elements are made, and be
    // pruned afterwards. Without them the single colours would be missing from this text and the
    // comparison would fail.
    ShowModel::Instance()->addTempSingleColorEffectPalettes();
    root.appendChild(ZqColorLibrary::Instance()->createElement(doc, ok, "LP3"));
    root.appendChild(PaletteLibrary::Instance()->createElement(doc, ok));
    root.appendChild(m_map->createElement(doc, ok));
    root.appendChild(ControllerModel::Instance()->createElement(doc, ok));
    root.appendChild(ShowModel::Instance()->createElement(doc, ok, name));
    root.appendChild(project()->createImageElement(doc, ok));
    ShowModel::Instance()->pruneUnneededPalettes();
    const QByteArray whole = ZqCommonUtils::DomText::toByteArray(doc, 2);
    // Makes sure there is something to compare: two texts that lacked fixtures, groups or effects
    // alike would also be equal.
    QVERIFY(whole.contains("<Fixture ") && whole.contains("<Group") && whole.contains("<Effect "));
    // The comparison by lines comes first because its failure names the line. The one by bytes
    // below is the real requirement.
    QCOMPARE(QString::fromUtf8(saved).split('\n'), QString::fromUtf8(whole).split('\n'));
    QCOMPARE(saved, whole);
}

// The change count is signed and measures the distance from the last real save. Saving sets it to
// 0, undoing the move then gives -1, which counts as modified because the file holds the moved
// group, and redoing it gives 0 again.
void TestProject::modifiedMarkFollowsSaveAndUndo()
{
    buildFullProject();
    Group* group = GroupListModel::Instance()->groupList().first();
    Command* move = group->createSetGroupXCommand(nullptr, 120);
    QVERIFY(move->execute());
    QVERIFY(project()->modified());
    QVERIFY(m_window->isWindowModified());

    // Saving a copy does not clear the mark, since the project's own file still lacks the edit.
    save(true);
    QVERIFY(project()->modified());
    QVERIFY(m_window->isWindowModified());
    save(false);
    QCOMPARE(project()->changeCount(), 0);
    QVERIFY(!m_window->isWindowModified());

    UndoManager::Instance()->undo();
    QCOMPARE(project()->changeCount(), -1);
    QVERIFY(project()->modified());
    QVERIFY(m_window->isWindowModified());
    UndoManager::Instance()->redo();
    QCOMPARE(project()->changeCount(), 0);
    QVERIFY(!m_window->isWindowModified());
}

void TestProject::failedWritesKeepTheMark_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("no device") << 0;
    QTest::newRow("device refuses writes") << 1;
    QTest::newRow("device fills up") << 2;
    QTest::newRow("a model fails to write") << 3;
}

// A save that did not write the whole project says so and keeps the mark,
// so the caller does not commit and the user is still asked to save.
void TestProject::failedWritesKeepTheMark()
{
    QFETCH(int, kind);
    buildFullProject();
    // Resetting and then adding one gives a count of exactly 1, whatever building the project had
    // added. The check after the failed save can then ask for that number.
    project()->resetChangeCount();
    project()->incrementChangeCount();
    RefusingDevice refusing;
    ShortDevice shortDevice;
    // For kind 0 this stays null, which save has to report as a failure and not dereference.
    QIODevice* device = nullptr;
    if (kind == 1)
        device = &refusing;
    else if (kind == 2)
        device = &shortDevice;
    QBuffer buffer;
    if (kind == 3) {
        buffer.open(QIODevice::WriteOnly);
        device = &buffer;
        // Here the device is fine and the failure comes from an effect that refuses to write
        // itself. The test effect is added to the first show next to real ones.
        Show::setEffectCreator([](QObject* parent, IPanAndScale* pan, int, bool) -> Effect* {
            auto* e = new TestEffect(parent, pan);
            e->failWriting = true;
            return e;
        });
        QVERIFY(ShowModel::Instance()->listShows().first()->addEffect(0, 200, 20, 0, false, false));
    }
    // Taken after the effects are in place. A save that fails must still remove the temporary
    // palettes it added.
    const QStringList palettes = PaletteLibrary::Instance()->list();
    QVERIFY(!project()->save(device, "x.proj", false));
    QCOMPARE(project()->changeCount(), 1);
    QVERIFY(m_window->isWindowModified());
    QCOMPARE(PaletteLibrary::Instance()->list(), palettes);
    // When a model fails, not a single byte may have reached the device.
    if (kind == 3)
        QCOMPARE(buffer.size(), 0);
}

void TestProject::oldFilesOpenUpgraded()
{
    buildFullProject();
    // Adds a second colour wash, on the other show, so that the upgrade has to number palettes
    // across shows.
    QVERIFY(ShowModel::Instance()->listShows().at(1)->addEffect(4, 40, 20, 0, true, false));
    const QByteArray current = save();
    // The colour washes of a 0.4 file listed their colours.
    const QByteArray old = withRoot(current, [](QDomDocument& doc, QDomElement& root) {
        // Turns the current file into an old one: a lower version, no palette library, and the
        // colours listed inside each wash in place of a palette.
        root.setAttribute("fileVersion", "0.4");
        root.removeChild(root.firstChildElement("PaletteLibrary"));
        // The washes are gathered in the order they stand in the file. The first gets red and the
        // second blue, which is what Palette 1 and Palette 2 are checked for below.
        QList<QDomElement> washes;
        const QDomNodeList effects = root.elementsByTagName("Effect");
        for (int i = 0; i < effects.count(); ++i) {
            if (effects.at(i).toElement().attribute("effectType") == "Color Wash Effect")
                washes << effects.at(i).toElement();
        }
        QCOMPARE(washes.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QDomElement effect = washes.at(i);
            effect.removeChild(effect.firstChildElement("palette"));
            QDomElement colors = doc.createElement("colors");
            QDomElement val = doc.createElement("val");
            val.appendChild(doc.createTextNode(i == 0 ? "#ff0000" : "#0000ff"));
            colors.appendChild(val);
            effect.appendChild(colors);
        }
    });
    QString error;
    QVERIFY2(open(old, error), qPrintable(error));
    // This is the version the upgrade brought the file to, not the 0.4 written in it.
    QCOMPARE(project()->loadedFileVersion(), 0.92);
    // Named in the order the washes stand in the file.
    QMap<QString, QString> named;
    for (const QString& uid : PaletteLibrary::Instance()->list())
        named.insert(PaletteLibrary::Instance()->getName(uid), PaletteLibrary::Instance()->get(uid).join('|'));
    QCOMPARE(named.value("Palette 1"), QString("#ff0000"));
    QCOMPARE(named.value("Palette 2"), QString("#0000ff"));
    // The shows are read as rewritten: each wash holds the palette made of its colours.
    QStringList washColors;
    for (Show* show : ShowModel::Instance()->listShows()) {
        for (Effect* effect : show->listEffects()) {
            if (effect->effectTypeName() == QLatin1String("Color Wash Effect"))
                washColors << PaletteLibrary::Instance()->get(effect->property("palette").toString()).join('|');
        }
    }
    // Sorted so that the result does not depend on which show comes first. The names above have
    // already settled the order.
    washColors.sort();
    QCOMPARE(washColors, QStringList({"#0000ff", "#ff0000"}));
    // Saving always writes the newest version.
    QCOMPARE(parse(save()).documentElement().attribute("fileVersion"), QString("0.96"));
}

// What "New project" does: every model and the image cache emptied, one
// empty show and the project's own controller; the loaded version stays.
void TestProject::newProjectKeepsOnlyTheVersion()
{
    buildFullProject();
    // An older version than the one save writes, so the last check can tell a version that was
    // kept from one that was set anew.
    const QByteArray bytes =
        withRoot(save(), [](QDomDocument&, QDomElement& root) { root.setAttribute("fileVersion", "0.95"); });
    QString error;
    QVERIFY2(open(bytes, error), qPrintable(error));
    const QString background = m_dir.filePath("background.png");
    // The cache has to hold the background now, or its absence at the end would prove nothing.
    QVERIFY(project()->image(background));
    const QString controller = ControllerModel::Instance()->fakeController()->uid();
    // Gives the project a modified mark, which clear has to take away.
    project()->incrementChangeCount();
    // What the old project leaves in the libraries that outlive it.
    QStringList oldModes;
    // Drawing modes are registered in the SVG library, which outlives the project. Those of the
    // old controller have to go with it, and those of the new one have to be there.
    for (const PowerSupplyPort* port : ControllerModel::Instance()->supplyPorts())
        oldModes += port->drawingModes();
    QVERIFY(!oldModes.isEmpty());
    const QString deletedPalette = PaletteLibrary::Instance()->list().value(0);
    QVERIFY(!deletedPalette.isEmpty());
    // Marks a palette as deleted without removing it, as an undoable deletion would. clear has to
    // drop such palettes too, which taking the mark back further down shows.
    PaletteLibrary::Instance()->setDeleted(deletedPalette, true);

    project()->clear(false);
    project()->createDefaultConfiguration(false);
    for (const QString& mode : std::as_const(oldModes))
        QVERIFY2(!SvgLibrary::Instance()->hasMode(mode), qPrintable(mode));
    for (const PowerSupplyPort* port : ControllerModel::Instance()->supplyPorts()) {
        for (const QString& mode : port->drawingModes())
            QVERIFY2(SvgLibrary::Instance()->hasMode(mode), qPrintable(mode));
    }
    PaletteLibrary::Instance()->setDeleted(deletedPalette, false);
    QVERIFY(!PaletteLibrary::Instance()->contains(deletedPalette));
    QVERIFY(m_map->fixtureLayer()->fixtures().isEmpty());
    QVERIFY(GroupListModel::Instance()->groupList().isEmpty());
    QVERIFY(m_map->backgroundLayer()->getBackgroundImage().isEmpty());
    QVERIFY(PaletteLibrary::Instance()->list().isEmpty());
    QVERIFY(ZqColorLibrary::Instance()->getColorUids(ZqColorLibrary::kProjectSwatches).isEmpty());
    QCOMPARE(ShowModel::Instance()->listShows().size(), 1);
    QVERIFY(ShowModel::Instance()->listShows().first()->listEffects().isEmpty());
    QVERIFY(ControllerModel::Instance()->fakeController());
    // A fresh controller is made, not the old one emptied, so the uid must differ.
    QVERIFY(ControllerModel::Instance()->fakeController()->uid() != controller);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    QVERIFY(!project()->modified());
    QCOMPARE(project()->loadedFileVersion(), 0.95);
    QCOMPARE(project()->image(background), nullptr);
}

void TestProject::refusedFilesLeaveTheProjectAlone_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("prompted");
    // Refused while loading, after the open project was cleared: it comes
    // back from the copy taken before, without its undo history.
    QTest::addColumn<bool>("restored");
    // A file of this age has to be upgraded first, and that step fails. The user hears of it
    // through a prompt, so the error text stays empty.
    QTest::newRow("0.5 without shows") << 0 << QString() << true << false;
    QTest::newRow("too new") << 1 << "Invalid file version: 0.97" << false << false;
    QTest::newRow("not XML") << 2 << "XML error: " << false << false;
    QTest::newRow("two image lists") << 3 << "Found 2 ImageList elements" << false << false;
    QTest::newRow("another root") << 4 << "Invalid file root: Foo" << false << false;
    QTest::newRow("no map") << 5 << "Found 0 MapWidget elements" << false << true;
    QTest::newRow("no shows, after the map loaded") << 6 << "Found 0 ShowModel elements" << false << true;
}

// Each kind breaks a good file in one way, and the open project must come out the same whichever
// stage refuses it. Kinds 0 to 4 are refused before the project is let go. Kinds 5 and 6 are
// refused after that, so the project has to be rebuilt.
void TestProject::refusedFilesLeaveTheProjectAlone()
{
    QFETCH(int, kind);
    QFETCH(QString, error);
    QFETCH(bool, prompted);
    QFETCH(bool, restored);
    buildFullProject();
    const QByteArray good = save();
    QByteArray bad;
    switch (kind) {
    case 0:
        bad = withRoot(good, [](QDomDocument&, QDomElement& root) {
            root.setAttribute("fileVersion", "0.5");
            root.removeChild(root.firstChildElement("ShowModel"));
        });
        break;
    case 1:
        bad = withRoot(good, [](QDomDocument&, QDomElement& root) { root.setAttribute("fileVersion", "0.97"); });
        break;
    case 2:
        // Cutting off the last 40 bytes loses the closing tag of the root, so the parser reports
        // an error.
        bad = good.left(good.size() - 40);
        break;
    case 3:
        bad = withRoot(good, [](QDomDocument& doc, QDomElement& root) {
            // The good file already has an image list, so adding one makes two.
            root.appendChild(doc.createElement("ImageList"));
        });
        break;
    case 4:
        bad = withRoot(good, [](QDomDocument&, QDomElement& root) { root.setTagName("Foo"); });
        break;
    case 5:
        bad = withRoot(good, [](QDomDocument&, QDomElement& root) {
            root.removeChild(root.firstChildElement("MapWidget"));
        });
        break;
    case 6:
        bad = withRoot(good, [](QDomDocument&, QDomElement& root) {
            root.removeChild(root.firstChildElement("ShowModel"));
        });
        break;
    }
    // An edit, so the undo history and the mark are part of what stays.
    QVERIFY(GroupListModel::Instance()->groupList().first()->createSetGroupXCommand(nullptr, 110)->execute());
    // A restored project has no undo history, so for those rows the expected count is 0. The
    // change count is compared in either case, because the unsaved edit must still be known as
    // unsaved.
    const QString before = fingerprint(!restored);
    const QImage* cached = project()->image(m_dir.filePath("background.png"));
    QVERIFY(cached && !cached->isNull());
    // A copy of the picture, since the cached one may be gone once the project has been cleared.
    // The pointer cached is still compared for the rows that never let the project go.
    const QImage cachedImage = *cached;
    QVERIFY(project()->modified());
    // Both folders are listed before and after, which shows that a refused open leaves no stray
    // file behind.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
    const QStringList appData =
        QDir(ZqColorLibrary::applicationSupportDir()).entryList(QDir::Files | QDir::NoDotAndDotDot);

    // Starts with some text so that the check also proves open writes the argument when it has
    // nothing to say.
    QString text = "stale";
    QVERIFY(!open(bad, text));
    // The expected error is only the start of the message, as the XML parser adds its own details.
    // An empty expectation means the text must really be empty.
    QVERIFY2(error.isEmpty() ? text.isEmpty() : text.startsWith(error), qPrintable(text));
    QCOMPARE(fingerprint(), before);
    // A rebuilt project holds an equal picture in a new object. An untouched one must still hold
    // the same object at the same address.
    if (restored)
        QCOMPARE(*project()->image(m_dir.filePath("background.png")), cachedImage);
    else
        QCOMPARE(project()->image(m_dir.filePath("background.png")), cached);
    QVERIFY(project()->modified());
    QCOMPARE(m_prompts->calls.size(), prompted ? 1 : 0);
    if (prompted)
        QCOMPARE(m_prompts->lastCall().request.text, QString("Can't preprocess file"));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), files);
    QCOMPARE(QDir(ZqColorLibrary::applicationSupportDir()).entryList(QDir::Files | QDir::NoDotAndDotDot), appData);
}

void TestProject::refusedFileBringsBackAnUnchangedProject_data()
{
    // The two columns give the ways a project can come to be unchanged: saved, opened, or edited
    // and brought back to where it was.
    QTest::addColumn<bool>("opened"); // else just saved
    QTest::addColumn<int>("edits"); // made and undone before the refused open
    QTest::newRow("just saved") << false << 0;
    QTest::newRow("just opened") << true << 0;
    QTest::newRow("opened, edited and undone") << true << 1;
}

void TestProject::refusedFileBringsBackAnUnchangedProject()
{
    // An unchanged project comes back from the file it was read from or
    // saved to, whole and unmodified, with an empty undo history.
    QFETCH(bool, opened);
    QFETCH(int, edits);
    buildFullProject();
    const QByteArray good = save();
    QString text;
    if (opened)
        QVERIFY(open(good, text));
    // The row with one edit moves the group to 110 and undoes it, which brings the change count
    // back to 0.
    for (int i = 0; i < edits; ++i)
        QVERIFY(GroupListModel::Instance()->groupList().first()->createSetGroupXCommand(nullptr, 110 + i)->execute());
    for (int i = 0; i < edits; ++i)
        UndoManager::Instance()->undo();
    QVERIFY(!project()->modified());
    // The fingerprint is taken with its undo count replaced by 0, because the history is the one
    // thing that does not come back. In the saved row, what was executed while building is still
    // in that history.
    QStringList parts = fingerprint().split('|');
    parts[parts.size() - 2] = "0"; // the undo history
    const QString before = parts.join('|');
    // Without shows the file is refused only after its map has been loaded, so the project before
    // it is already gone by then.
    const QByteArray bad = withRoot(good, [](QDomDocument&, QDomElement& root) {
        root.removeChild(root.firstChildElement("ShowModel"));
    });
    QVERIFY(!open(bad, text));
    QVERIFY(text.startsWith("Found 0 ShowModel elements"));
    QCOMPARE(fingerprint(), before);
    QVERIFY(!project()->modified());

    // And again: the bytes it came back from are kept for the next refusal.
    QVERIFY(!open(bad, text));
    QCOMPARE(fingerprint(), before);
}

void TestProject::cancelledOpenLeavesTheProjectAlone_data()
{
    // The step whose report is answered with a cancel, counted from 1; 0 for none.
    QTest::addColumn<int>("cancelAt");
    // Cancelled after the open project was let go: it comes back from the
    // copy taken before, without its undo history.
    QTest::addColumn<bool>("restored");
    QTest::newRow("not cancelled") << 0 << false;
    QTest::newRow("while reading") << 1 << false;
    QTest::newRow("before letting the open project go") << 2 << false;
    // From the third step on the open project has been let go. The rows follow kOpenSteps, so a
    // step added to opening gets its own row by itself.
    for (int step = 3; step <= Project::kOpenSteps; ++step)
        QTest::addRow("at step %d", step) << step << true;
}

void TestProject::cancelledOpenLeavesTheProjectAlone()
{
    QFETCH(int, cancelAt);
    QFETCH(bool, restored);
    // Notes every stage and answers false at the one chosen. The list already holds the new stage
    // when it is counted, so cancelAt 1 stops at the first report. With 0 the sizes never match
    // and nothing is cancelled.
    struct Progress : Project::OpenProgress
    {
        int cancelAt = 0;
        QStringList stages;
        bool step(const QString& stage) override
        {
            stages << stage;
            return stages.size() != cancelAt;
        }
    } progress;
    progress.cancelAt = cancelAt;

    buildFullProject();
    // Saved before the edit, so the file differs from the open project. That is how the row
    // without a cancel can see that the file was really opened.
    QByteArray good = save();
    QVERIFY(GroupListModel::Instance()->groupList().first()->createSetGroupXCommand(nullptr, 110)->execute());
    const QString before = fingerprint(!restored);

    QBuffer buffer(&good);
    buffer.open(QIODevice::ReadOnly);
    QString error = "stale";
    QCOMPARE(project()->open(&buffer, error, &progress), cancelAt == 0);
    // A cancel is not an error: the text is emptied, and no prompt is shown.
    QVERIFY(error.isEmpty());
    QCOMPARE(m_prompts->calls.size(), 0);
    if (cancelAt == 0) {
        QCOMPARE(progress.stages.size(), Project::kOpenSteps);
        // removeDuplicates returns how many entries it dropped, so 0 means that every stage has a
        // text of its own.
        QCOMPARE(progress.stages.removeDuplicates(), 0);
        QVERIFY(fingerprint() != before);
        QVERIFY(!project()->modified());
        return;
    }
    // No stage is reported after the cancel, so bringing the old project back stays silent too.
    QCOMPARE(progress.stages.size(), cancelAt);
    QCOMPARE(fingerprint(), before);
    QVERIFY(project()->modified());
}

// The expected shift is 10 more than the whole part of the negative coordinate: -3.7 moves by 13
// to 9.3, and -20 moves by 30 to 10. Each axis is shifted on its own, and zero does not count as
// negative.
void TestProject::negativePositionsShiftInOneStep_data()
{
    QTest::addColumn<QString>("groupX");
    QTest::addColumn<QString>("groupY");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::newRow("-3.7, 5") << "-3.7" << "5" << 13.0 << 0.0;
    QTest::newRow("0, -20") << "0" << "-20" << 0.0 << 30.0;
    QTest::newRow("nothing negative") << "0" << "0" << 0.0 << 0.0;
    // The shift of 30000000010 does not fit a 32-bit int, so it has to be computed in floating
    // point throughout.
    QTest::newRow("beyond the int range") << "-3e10" << "1" << 3e10 + 10 << 0.0;
}

void TestProject::negativePositionsShiftInOneStep()
{
    QFETCH(QString, groupX);
    QFETCH(QString, groupY);
    QFETCH(double, dx);
    QFETCH(double, dy);
    buildFullProject();
    const QByteArray bytes = withRoot(save(), [&](QDomDocument&, QDomElement& root) {
        // Only the group is moved out of the map. The fixtures, which had valid places, must shift
        // with it so that they keep their distance.
        QDomElement group = root.elementsByTagName("Group").at(0).toElement();
        group.setAttribute("x", groupX);
        group.setAttribute("y", groupY);
    });
    QString error;
    QVERIFY2(open(bytes, error), qPrintable(error));
    Group* group = GroupListModel::Instance()->groupList().first();
    QCOMPARE(group->x(), groupX.toDouble() + dx);
    QCOMPARE(group->y(), groupY.toDouble() + dy);
    // Fixtures stay on the map: far shifts end at its edge.
    QList<double> xs;
    // Taking the shift off again should give the places the fixtures were built at.
    for (const Fixture* f : m_map->fixtureLayer()->fixtures())
        xs << f->x() - dx;
    // The container gives the fixtures in no useful order, so the values are sorted before they
    // are compared.
    std::sort(xs.begin(), xs.end());
    if (dx < 1000)
        QCOMPARE(xs, QList<double>({100, 180, 260}));

    if (dx == 0.0 && dy == 0.0) {
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
        QVERIFY(!project()->modified());
        return;
    }
    // Groups and fixtures move in a single command, so one undo takes the whole shift back. The
    // project counts as modified because it no longer matches the file.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(),
             QString("Shift Negative Fixture, Group Positions"));
    QVERIFY(project()->modified());
    QVERIFY(m_window->isWindowModified());
    UndoManager::Instance()->undo();
    QCOMPARE(group->x(), groupX.toDouble());
    QCOMPARE(group->y(), groupY.toDouble());
}

void TestProject::imagePathsOncePerPath()
{
    // Real effects are replaced by test ones whose images can be set freely. They carry the type
    // name of an image effect, since that name decides whether their images are collected.
    Show::setEffectCreator([](QObject* parent, IPanAndScale* pan, int, bool) -> Effect* {
        auto* e = new TestEffect(parent, pan);
        e->setEffectTypeName("Image Fade Effect");
        return e;
    });
    GroupListModel::Instance()->addNewGroup(*m_map, "G");
    Show* show = ShowModel::Instance()->listShows().first();
    auto* a = static_cast<TestEffect*>(show->addEffect(10, 0, 20, 0, false, false));
    auto* b = static_cast<TestEffect*>(show->addEffect(10, 30, 20, 0, false, false));
    auto* other = static_cast<TestEffect*>(show->addEffect(10, 60, 20, 0, false, false));
    a->images = QStringList{"start.png", "end.png"};
    b->images = QStringList{"start.png", ""};
    // Named as an effect without pictures, so its image must not appear in the list.
    other->setEffectTypeName("Fixed Color Effect");
    other->images = QStringList{"ignored.png"};
    m_map->backgroundLayer()->setImage(pngFile("end.png", Qt::red), 0, 0);
    // Effects come first and the background last. The second start.png and the empty path are left
    // out. The relative end.png and the full path lead to the same file here but are kept apart,
    // because paths are compared as text.
    QCOMPARE(project()->createImagePathList(), QStringList({"start.png", "end.png", m_dir.filePath("end.png")}));

    QDomDocument doc;
    bool ok = false;
    const QDomElement list = project()->createImageElement(doc, ok);
    QVERIFY(ok);
    QCOMPARE(list.tagName(), QString("ImageList"));
    // start.png was never written to disk, yet it still gets its element.
    QCOMPARE(list.elementsByTagName("Image").count(), 3);

    // Without any image the list is written empty.
    m_map->backgroundLayer()->clear();
    // A show marked as deleted stays in memory but no longer contributes its images. With the
    // background cleared too, none are left.
    show->setDeleted(true);
    QCOMPARE(project()->createImageElement(doc, ok).childNodes().count(), 0);
    show->setDeleted(false);
}

void TestProject::cachedImagesAreEncodedBySuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // The expected bytes are the signatures of the two formats: a PNG file begins with 0x89 and
    // the letters PNG, a JPEG file with ff d8 ff. Names without a known suffix fall back to JPEG.
    QTest::newRow(".PNG") << "shot.PNG" << QByteArray("\x89PNG");
    QTest::newRow(".png") << "shot.png" << QByteArray("\x89PNG");
    QTest::newRow("unknown suffix") << "shot.xyz" << QByteArray("\xff\xd8\xff");
    QTest::newRow("no suffix") << "shot" << QByteArray("\xff\xd8\xff");
}

void TestProject::cachedImagesAreEncodedBySuffix()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    const QString path = m_dir.filePath(name);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    // The file is always PNG, whatever it is called. JPEG data for shot.xyz therefore shows that
    // the cached picture was encoded anew and not copied from the file.
    QVERIFY(image.save(path, "PNG"));
    m_map->backgroundLayer()->setImage(path, 0, 0);
    QVERIFY(project()->image(path));

    QDomDocument doc;
    bool ok = false;
    const QDomElement element = project()->createImageElement(doc, ok).firstChildElement("Image");
    QCOMPARE(element.attribute("path"), path);
    const QByteArray data = QByteArray::fromBase64(element.attribute("data").toLatin1());
    QVERIFY2(data.startsWith(magic), data.left(8).toHex().constData());
    // Reading the text back gives the size only, since JPEG does not keep the pixels exactly.
    QCOMPARE(Project::createImageFromText(element.attribute("data")).size(), QSize(8, 8));
}

void TestProject::uncachedImagesCarryTheirFileOnlyWhenImages()
{
    const QString png = pngFile("never-loaded.png", Qt::yellow);
    QFile file(png);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The project has not loaded this picture, so its file goes in byte for byte, without being
    // encoded again.
    QCOMPARE(Project::createImageDataAsText(png), QString::fromLatin1(file.readAll().toBase64()));

    // What an effect names is embedded only when it is an image.
    const QString secret = m_dir.filePath("secret.txt");
    QFile text(secret);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("user:password\n");
    // Closing flushes the text to disk. Otherwise the call below could see an empty file and
    // return nothing for the wrong reason.
    text.close();
    QCOMPARE(Project::createImageDataAsText(secret), QString());
    QCOMPARE(Project::createImageDataAsText(m_dir.filePath("missing.png")), QString());
    // A PNG cut short does not decode.
    QFile cut(m_dir.filePath("cut.png"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    QFile whole(png);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // The signature takes 8 bytes and the header chunk 25, so 40 bytes keep a complete header and
    // lose the pixels. Looking at the header alone would accept this file; only decoding it finds
    // the fault.
    cut.write(whole.readAll().left(40));
    cut.close();
    QCOMPARE(Project::createImageDataAsText(cut.fileName()), QString());
}

void TestProject::embeddedPhotosComeBackUprightOnce_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("shown"); // read by the project before it is saved
    // These are Exif orientations: 1 is upright, 3 is turned by half, and 6 and 8 are the two
    // quarter turns, for which width and height change places.
    for (int orientation : {1, 3, 6, 8}) {
        QTest::addRow("orientation %d, the picture shown", orientation) << orientation << true;
        QTest::addRow("orientation %d, the file's own bytes", orientation) << orientation << false;
    }
}

// A photo stored on its side with a note to turn it goes into the project
// as shown, or as the file's bytes, note and all: either way it comes back
// upright, turned once.
void TestProject::embeddedPhotosComeBackUprightOnce()
{
    QFETCH(int, orientation);
    QFETCH(bool, shown);
    // Every row gets a file of its own, so no row can meet a picture left by another.
    const QString path = m_dir.filePath(QStringLiteral("photo-%1-%2.jpg").arg(orientation).arg(shown));
    QVERIFY(OrientedPhotos::writePhoto(path, orientation));
    const QSize upright = OrientedPhotos::upright().size();
    QString why;
    QString data;
    if (shown) {
        m_map->backgroundLayer()->setImage(path, 0, 0);
        QVERIFY(project()->image(path));
        // The cache already holds the picture turned upright. What is written from it must not
        // carry the note any more, or reading would turn it a second time.
        QVERIFY2(OrientedPhotos::showsUpright(*project()->image(path), upright, &why), qPrintable(why));
        QDomDocument doc;
        bool ok = false;
        const QDomElement image = project()->createImageElement(doc, ok).firstChildElement("Image");
        QCOMPARE(image.attribute("path"), path);
        data = image.attribute("data");
    } else {
        // Here the bytes go in unchanged with their note, so turning the picture is left to
        // createImageFromText.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        data = Project::createImageDataAsText(path);
        QCOMPARE(data, QString::fromLatin1(file.readAll().toBase64()));
    }
    QVERIFY2(OrientedPhotos::showsUpright(Project::createImageFromText(data), upright, &why), qPrintable(why));
}

void TestProject::openingFillsTheImageCache()
{
    QFile redFile(pngFile("red.png", Qt::red));
    QVERIFY(redFile.open(QIODevice::ReadOnly));
    const QString redData = QString::fromLatin1(redFile.readAll().toBase64());
    QFile blueFile(pngFile("blue.png", Qt::blue, QSize(5, 5)));
    QVERIFY(blueFile.open(QIODevice::ReadOnly));
    const QString blueData = QString::fromLatin1(blueFile.readAll().toBase64());

    const QByteArray base = save();
    // Builds a project file whose image list is replaced by the given pairs of path and data. With
    // list false the file has no such element at all, which is a different case from an empty one.
    const auto withImages = [&](const QList<QPair<QString, QString>>& images, bool list) {
        return withRoot(base, [&](QDomDocument& doc, QDomElement& root) {
            root.removeChild(root.firstChildElement("ImageList"));
            if (!list)
                return;
            QDomElement element = doc.createElement("ImageList");
            for (const auto& image : images) {
                QDomElement e = doc.createElement("Image");
                e.setAttribute("path", image.first);
                e.setAttribute("data", image.second);
                element.appendChild(e);
            }
            root.appendChild(element);
        });
    };

    QString error;
    // Of two equal paths the later wins; undecodable data caches a null image.
    QVERIFY2(open(withImages({{"a.png", redData}, {"a.png", blueData}, {"bad.png", "!!not base64!!"},
                              {"junk.png", QString::fromLatin1(QByteArray("not an image").toBase64())}},
                             true),
                  error),
             qPrintable(error));
    QVERIFY(project()->image("a.png"));
    // The blue picture is 5 x 5 and the red one 4 x 3, so the size tells which of the two was
    // kept.
    QCOMPARE(project()->image("a.png")->size(), QSize(5, 5));
    // Two kinds of nothing: a null pointer means the path is not in the cache, while a pointer to
    // a null image means it was listed but could not be decoded.
    QVERIFY(project()->image("bad.png") && project()->image("bad.png")->isNull());
    QVERIFY(project()->image("junk.png") && project()->image("junk.png")->isNull());
    QVERIFY(!project()->image(m_dir.filePath("a.png"))); // paths match exactly

    // Only the opened file's pictures: without a list, or with an empty
    // one, none of the project before stays.
    QVERIFY(open(withImages({}, false), error));
    QVERIFY(!project()->image("a.png"));
    QVERIFY(open(withImages({{"a.png", redData}}, true), error));
    QVERIFY(project()->image("a.png"));
    QVERIFY(open(withImages({}, true), error));
    QVERIFY(!project()->image("a.png"));

    // A background whose file is gone comes from the cache.
    QVERIFY(open(withImages({{"gone/background.png", blueData}}, true), error));
    m_map->backgroundLayer()->setImage("gone/background.png", 0, 0);
    QCOMPARE(m_map->backgroundLayer()->getBackgroundImage(), QString("gone/background.png"));
    QVERIFY(m_prompts->calls.isEmpty());
}

// Colours that palettes refer to by uid are copied from the user's other lists to the unnamed one
// when the project is saved. Swatches belong to the project and stay where they are, and a uid the
// library does not know adds nothing.
void TestProject::usedColoursReachTheUserList()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    const QString inSwatches = "{00000000-0000-4000-8000-0000000000a1}";
    const QString inUserList = "{00000000-0000-4000-8000-0000000000b2}";
    const QString unknown = "{00000000-0000-4000-8000-0000000000c3}";
    library->createColor(ZqColor(QColor(1, 2, 3)), inSwatches, ZqColorLibrary::kProjectSwatches, QString(), QString());
    // This colour lives in a list of its own and has a name, which must survive the copy.
    library->createColorWithName(ZqColor(QColor(4, 5, 6)), "Sea", inUserList, "My colours", QString());
    // Each used twice, once with its value behind the uid.
    PaletteLibrary::Instance()->createPalette({inSwatches, inUserList, inUserList + "#040506", unknown, "#ffffff"});
    PaletteLibrary::Instance()->createPalette({inUserList, inSwatches + "#010203"});
    const QStringList used = project()->getAllColorsUsedInProject();
    // A reference can carry the value behind its uid. Such an entry is reported as written, so
    // what copies the colours has to recognise the uid inside it.
    QVERIFY(used.contains(inUserList + "#040506"));

    // Before anything is written, even when there is nowhere to write.
    QVERIFY(!project()->save(nullptr, "x", false));
    // Of the five different entries used, only one belongs in this list. It appears once although
    // three references name it.
    QCOMPARE(library->getColorUids(QString()), QStringList{inUserList});
    QCOMPARE(library->getName(inUserList, ZqColorLibrary::NameOnly), QString("Sea"));
    QCOMPARE(library->getColorUids(ZqColorLibrary::kProjectSwatches), QStringList{inSwatches});

    // Once only, save after save.
    save();
    save();
    QCOMPARE(library->getColorUids(QString()), QStringList{inUserList});
}

void TestProject::oldPresetsGoWhenUnused_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("withShow");
    QTest::addColumn<int>("remaining");
    // Twelve of the fifteen colours count as old presets, so three always stay. Number 5 is the
    // one a palette uses.
    QTest::newRow("0.95 with a show") << "0.95" << true << 4; // 15 - 12 + the used one
    QTest::newRow("0.95 without a show") << "0.95" << false << 15;
    QTest::newRow("0.96 with a show") << "0.96" << true << 15;
}

void TestProject::oldPresetsGoWhenUnused()
{
    QFETCH(QString, version);
    QFETCH(bool, withShow);
    QFETCH(int, remaining);
    const QString used = "{00000000-0000-4000-8000-000000000005}";
    PaletteLibrary::Instance()->createPalette({used});
    const QByteArray bytes = withRoot(save(), [&](QDomDocument& doc, QDomElement& root) {
        root.setAttribute("fileVersion", version);
        // The colour library is the first child of the root, as saveWritesTheTopLevelInOrder
        // checks. It is emptied and refilled with fifteen colours.
        QDomElement library = root.firstChildElement();
        while (library.hasChildNodes())
            library.removeChild(library.firstChild());
        library.setAttribute("name", "");
        for (int i = 1; i <= 15; ++i) {
            QDomElement color = doc.createElement("Color");
            color.setAttribute("name", QStringLiteral("Preset %1").arg(i));
            // The number is padded with zeros to twelve digits, so colour 5 gets exactly the uid
            // held in used.
            color.setAttribute("uid", QStringLiteral("{00000000-0000-4000-8000-%1}").arg(i, 12, 10, QChar('0')));
            color.setAttribute("value", ZqColor(QColor(i, i, i)).aName());
            library.appendChild(color);
        }
        // The element for the shows stays in the file and only its children go, because a file
        // without that element would be refused.
        if (!withShow) {
            QDomElement shows = root.firstChildElement("ShowModel");
            while (shows.hasChildNodes())
                shows.removeChild(shows.firstChild());
        }
    });
    QString error;
    QVERIFY2(open(bytes, error), qPrintable(error));
    // An opened file gets no show of its own accord, so the project can really be without one
    // here. In that case no preset is removed.
    QCOMPARE(ShowModel::Instance()->listShows().isEmpty(), !withShow);
    const QStringList swatches = ZqColorLibrary::Instance()->getColorUids(ZqColorLibrary::kProjectSwatches);
    QCOMPARE(swatches.size(), remaining);
    QVERIFY(swatches.contains(used));
    QVERIFY(ZqColorLibrary::Instance()->oldPresets().isEmpty() || !withShow);
}

void TestProject::hostileFilesNeverCrash_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::newRow("fixture x not a number") << "Fixture" << "x" << "abc";
    QTest::newRow("fixture x infinite") << "Fixture" << "x" << "inf";
    QTest::newRow("group x not a number") << "Group" << "x" << "nan";
    QTest::newRow("group y infinite") << "Group" << "y" << "-inf";
    // The value is a valid double but close to the largest one, about 1.8e308, so merely doubling
    // it gives infinity.
    QTest::newRow("group width huge") << "Group" << "width" << "1e308";
    QTest::newRow("show frame rate zero") << "Show" << "frameRate" << "0";
    QTest::newRow("effect start not a number") << "Effect" << "startFrame" << "x";
    QTest::newRow("image data not base64") << "Image" << "data" << "%%%";
    QTest::newRow("image path empty") << "Image" << "path" << "";
    QTest::newRow("active layer") << "MapWidget" << "activeLayer" << "99";
}

// Nonsense in any attribute gives a clear refusal or the default, never a crash.
void TestProject::hostileFilesNeverCrash()
{
    QFETCH(QString, element);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    buildFullProject();
    const QByteArray bytes = withRoot(save(), [&](QDomDocument&, QDomElement& root) {
        // Every element of that name gets the value, not just the first.
        const QDomNodeList found = root.elementsByTagName(element);
        for (int i = 0; i < found.count(); ++i)
            found.at(i).toElement().setAttribute(attribute, value);
    });
    QString error;
    // A refusal has to be explained, either in the error text or by a prompt. Opening with a
    // default in place of the value is just as good, and this test does not ask which of the two
    // happens.
    if (!open(bytes, error))
        QVERIFY(!error.isEmpty() || !m_prompts->calls.isEmpty());
    // Whatever opened can be written again.
    bool ok = false;
    // This applies after a refusal as well, when the project from before is open again.
    save(false, &ok);
    QVERIFY(ok);
}

// Damages a good file at random in sixty ways and opens each. Most of the test is that the program
// survives; beyond that, a refusal must give a reason.
void TestProject::fuzzedFilesNeverCrash()
{
    buildFullProject();
    const QByteArray good = save();
    // The seed is fixed, so every run makes the same sixty files. The round shown on a failure is
    // enough to find the file again.
    QRandomGenerator random(2027);
    for (int round = 0; round < 60; ++round) {
        QByteArray bytes = good;
        // One to eight edits. A removal takes at most 39 bytes, as the upper bound is exclusive,
        // so a round loses no more than 312 bytes and the array stays far from empty. bounded
        // needs that to choose a position.
        const int edits = 1 + random.bounded(8);
        for (int i = 0; i < edits; ++i) {
            const int at = random.bounded(bytes.size());
            // An edit overwrites one byte, cuts out a piece, or copies a piece of the file to
            // another place. The copies repeat valid XML and so reach further than noise does.
            switch (random.bounded(3)) {
            case 0:
                bytes[at] = char(random.bounded(256));
                break;
            case 1:
                bytes.remove(at, random.bounded(1, 40));
                break;
            default:
                bytes.insert(at, bytes.mid(random.bounded(bytes.size()), random.bounded(1, 40)));
                break;
            }
        }
        QString error;
        // Cleared in every round, or a prompt from an earlier round would excuse a refusal without
        // a reason.
        m_prompts->calls.clear();
        if (!open(bytes, error))
            QVERIFY2(!error.isEmpty() || !m_prompts->calls.isEmpty(), qPrintable(QString::number(round)));
    }
}

namespace {
// An unreadable file gives an empty array, which then fails the comparison it is used in.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first line where two texts part, for a failure to show.
QString firstDifference(const QByteArray& a, const QByteArray& b)
{
    const QList<QByteArray> left = a.split('\n');
    const QList<QByteArray> right = b.split('\n');
    for (qsizetype i = 0; i < qMin(left.size(), right.size()); ++i) {
        // The two lines are put in with one call of arg on purpose: chained calls would also
        // replace a %3 that happens to stand in the first line.
        if (left.at(i) != right.at(i))
            return QStringLiteral("line %1:\n%2\n%3").arg(i + 1).arg(QString::fromUtf8(left.at(i)),
                                                                     QString::fromUtf8(right.at(i)));
    }
    // Reached when one text is the beginning of the other, so only the number of lines tells them
    // apart.
    return QStringLiteral("%1 lines against %2").arg(left.size()).arg(right.size());
}

// Set in the test's own program started again: open this file, save to that.
const char* const kResaveVariable = "LP_TEST_RESAVE";
} // namespace

// Plays two parts. Started normally, it builds the rig, saves it and starts its own program again
// twice. Started with the variable set, it opens one file, saves another and stops. Hash order can
// differ between processes, so a model that writes in the order of a hash would give different
// bytes in one of them.
void TestProject::unchangedProjectSavesTheSameInEveryProcess()
{
    // The same moment for every save: the date is the one thing of the root
    // that changes by design, with the project's name (the same here).
    FakeClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0)));
    clock.install();
    // The variable holds the file to open and the file to write, divided by a bar.
    const QString resave = qEnvironmentVariable(kResaveVariable);
    if (!resave.isEmpty()) {
        // The started program: one open and one save, in its own process.
        QFile in(resave.section('|', 0, 0));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QString error;
        QVERIFY2(project()->open(&in, error), qPrintable(error));
        QFile out(resave.section('|', 1, 1));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(project()->save(&out, "Test Project.proj", false));
        return;
    }

    buildRig();
    const QString first = saveToFile("first.proj");
    QVERIFY(!first.isEmpty());
    // Saved again at once, and opened and saved, in this process.
    const QByteArray firstBytes = fileBytes(first);
    // A save must not change the project in a way that shows in the next one.
    const QByteArray again = save();
    QVERIFY2(again == firstBytes, qPrintable(firstDifference(firstBytes, again)));
    QString error;
    QVERIFY2(open(firstBytes, error), qPrintable(error));
    const QByteArray reopened = save();
    QVERIFY2(reopened == firstBytes, qPrintable(firstDifference(firstBytes, reopened)));
    // Opened and saved in two more starts of the program: the first with the
    // hash seed 0, the second with a random one (the toolkit takes no other).
    const auto resaveElsewhere = [&](const QString& from, const QString& to, bool seedZero) {
        QProcess child;
        // Starts from the current environment, so the child finds its libraries and settings as
        // this process did.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kResaveVariable), from + '|' + m_dir.filePath(to));
        if (seedZero)
            environment.insert("QT_HASH_SEED", "0");
        else
            environment.remove("QT_HASH_SEED");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Naming the test on the command line makes the child run only this one. Its own
        // initTestCase and init still run before it.
        child.start(QCoreApplication::applicationFilePath(), {"unchangedProjectSavesTheSameInEveryProcess"});
        // Only a guard against a hung child, far beyond a normal run.
        const bool finished = child.waitForFinished(120000);
        const QByteArray told = child.readAll();
        // Returns the path of the new file, or the word failed and the end of the child's output.
        // The callers tell the two apart by that prefix.
        return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
            ? m_dir.filePath(to)
            : QString::fromUtf8(told.right(2000)).prepend("failed: ");
    };
    const QString second = resaveElsewhere(first, "second.proj", true);
    QVERIFY2(!second.startsWith("failed: "), qPrintable(second));
    // Goes on from the second file and not the first, so anything that depended on the seed would
    // show between these two.
    const QString third = resaveElsewhere(second, "third.proj", false);
    QVERIFY2(!third.startsWith("failed: "), qPrintable(third));
    const QByteArray secondBytes = fileBytes(second);
    const QByteArray thirdBytes = fileBytes(third);
    // Makes sure the file holds the parts that are stored in containers or made from defaults.
    // Without them the equality below would say little.
    QVERIFY(secondBytes.contains("<Fixture ") && secondBytes.contains("<AlarmItem ")
            && secondBytes.contains("\"Strobe Effect\"") && secondBytes.contains("\"Random Color Effect\"")
            && secondBytes.contains("<ExcludedNodes>\n") && secondBytes.contains("offset=\""));
    QVERIFY2(secondBytes == thirdBytes, qPrintable(firstDifference(secondBytes, thirdBytes)));
    // Every attribute of an element whose order is declared has its place in
    // it: one added without a place would go by name, behind the others.
    const std::function<void(const QDomElement&)> placed = [&](const QDomElement& e) {
        // The list is empty for elements that declare no order, and the loop condition then skips
        // their attributes.
        const QStringList order = ZqCommonUtils::DomText::attributeOrder(e);
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; !order.isEmpty() && i < attributes.count(); ++i)
            QVERIFY2(order.contains(attributes.item(i).nodeName()),
                     qPrintable(e.tagName() + ' ' + attributes.item(i).nodeName()));
        for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            placed(child);
    };
    placed(parse(secondBytes).documentElement());

    // And here, with this process's own seed.
    QVERIFY2(open(thirdBytes, error), qPrintable(error));
    const QByteArray here = save();
    QVERIFY2(here == thirdBytes, qPrintable(firstDifference(thirdBytes, here)));
}

// Layouts 1 to 7 are run in turn: the even ones with raster set and mode 2, the odd ones without
// raster and with mode 0. A layout of -1 marks the row that moves a node by hand.
void TestProject::automaticOrderIsSavedAsUsed_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("raster");
    QTest::addColumn<int>("mode");
    for (int layout = 1; layout <= 7; ++layout)
        QTest::addRow("layout %d", layout) << layout << (layout % 2 == 0) << (layout % 2 == 0 ? 2 : 0);
    QTest::newRow("rows from the bottom") << 4 << false << 4;
    QTest::newRow("columns from the right") << 2 << false << 5;
    // The last node moved to the front by hand.
    QTest::newRow("by hand") << -1 << false << 0;
}

void TestProject::automaticOrderIsSavedAsUsed()
{
    // The clock stands still so that both saves carry the same date and can be compared by bytes.
    FakeClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0)));
    clock.install();
    QFETCH(int, layout);
    QFETCH(bool, raster);
    QFETCH(int, mode);
    m_map->setActiveLayer(FixtureLayerType);
    FixtureLayer* layer = m_map->fixtureLayer();
    // Nine single-node fixtures in a square, numbered 1 to 9 as made.
    for (int i = 0; i < 9; ++i) {
        Fixture* fixture = FixtureFactory::CreateFixture(layer, *layer, 0, -1);
        QCOMPARE(fixture->nodeCount(), 1);
        // Three to a row, 60 apart: fixture 5 stands in column 2 of row 1, at 220, 160. The group
        // spans 60 to 320 both ways and so covers all nine.
        fixture->setLocation(100 + 60 * (i % 3), 100 + 60 * (i / 3));
        layer->addFixture(fixture);
    }
    Group* group = GroupListModel::Instance()->addNewGroup(*m_map, "Square");
    group->setX(60);
    group->setY(60);
    group->setWidth(260);
    group->setHeight(260);
    QCOMPARE(group->coveredNodes().size(), 9);
    // Moves the entry at index 8, the last of nine, to index 0.
    if (layout < 0)
        group->setNodeOrder(8, 0, false);
    else
        QVERIFY(group->createOrderNodesCommand(nullptr, layout, raster, mode)->execute());

    // Saved at once, before anything asks the group for its nodes; then the
    // numbers the program plays along, node by node.
    const QByteArray first = save();
    // Both maps are keyed by the node's uid, so they compare the numbers themselves and not the
    // order in which either side lists the nodes.
    QMap<QString, int> used;
    for (const OrderedNode* entry : group->coveredNodes())
        used.insert(entry->getNode()->uid(), entry->getOrderNumber());
    QMap<QString, int> saved;
    // The project has one group, so the first such element is the right one. Were it missing, the
    // loop would find nothing and the comparison with nine numbers would fail.
    const QDomElement order = parse(first).documentElement().elementsByTagName("NodeOrder").at(0).toElement();
    for (QDomElement n = order.firstChildElement("node"); !n.isNull(); n = n.nextSiblingElement("node"))
        saved.insert(n.attribute("uid"), n.attribute("nodeOrderOrderNumber").toInt());
    QCOMPARE(saved, used);

    QString error;
    QVERIFY2(open(first, error), qPrintable(error));
    const QByteArray second = save();
    QVERIFY2(first == second, qPrintable(firstDifference(first, second)));
}

void TestProject::undoneResizeGivesBackTheExactSizes_data()
{
    QTest::addColumn<bool>("width");
    // One size is set on all four fixtures, whatever size each had before.
    QTest::addColumn<double>("size");
    QTest::newRow("taller") << false << 110.0;
    QTest::newRow("shorter") << false << 11.0;
    QTest::newRow("wider") << true << 77.0;
    QTest::newRow("narrower") << true << 7.0;
}

void TestProject::undoneResizeGivesBackTheExactSizes()
{
    FakeClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0)));
    clock.install();
    QFETCH(bool, width);
    QFETCH(double, size);
    m_map->setActiveLayer(FixtureLayerType);
    FixtureLayer* layer = m_map->fixtureLayer();
    // Models of several nodes, at places whose sums do not come out even.
    for (int type : {3, 10, 21, 33}) {
        Fixture* fixture = FixtureFactory::CreateFixture(layer, *layer, type, -1);
        fixture->setLocation(100.3 + 7 * type, 100.7 + 3 * type);
        layer->addFixture(fixture);
    }
    QString error;
    // The project is read back from its own file before anything is measured. The sizes compared
    // later are then the ones a file gives, and the undo history starts empty.
    const QByteArray before = save();
    QVERIFY2(open(before, error), qPrintable(error));
    QCOMPARE(save(), before);
    const auto sizes = [this] {
        QStringList all;
        for (const Fixture* f : m_map->fixtureLayer()->fixtures()) {
            // Seventeen significant digits tell any two doubles apart. With fewer, a size that
            // came back with its last bit changed would pass as equal.
            for (const Node* n : f->nodes())
                all << QString::number(n->nodeX(), 'g', 17) + ',' + QString::number(n->nodeY(), 'g', 17) + ','
                           + QString::number(n->width(), 'g', 17) + ',' + QString::number(n->height(), 'g', 17);
        }
        all.sort();
        return all;
    };
    const QStringList exact = sizes();
    for (Fixture* f : m_map->fixtureLayer()->fixtures()) {
        // Each fixture gets its own command, so it takes four undos to go back and four redos to
        // return.
        Command* resize = width ? f->createSetFixtureWidthCommand(nullptr, size)
                                : f->createSetFixtureHeightCommand(nullptr, size);
        QVERIFY(resize->execute());
    }
    // Saved as a copy, since this is not the state the project should count as saved in.
    const QByteArray resized = save(true);
    for (int i = 0; i < 4; ++i)
        UndoManager::Instance()->undo();
    // Scaling back by the inverse factor would leave rounding errors, so this passes only if the
    // old values themselves are restored.
    QCOMPARE(sizes(), exact);
    const QByteArray undone = save();
    QVERIFY2(undone == before, qPrintable(firstDifference(before, undone)));
    // Redone, the sizes are those the resize gave.
    for (int i = 0; i < 4; ++i)
        UndoManager::Instance()->redo();
    QCOMPARE(save(true), resized);
}

void TestProject::rotationsFromFilesAreChecked_data()
{
    QTest::addColumn<QString>("rotation");
    QTest::addColumn<bool>("refused");
    QTest::newRow("not a number") << "nan" << true;
    QTest::newRow("infinite") << "inf" << true;
    QTest::newRow("minus infinite") << "-inf" << true;
    // This one is past the largest double, while 1e300 below is a finite number. The check
    // therefore needs a limit on the size as well as a test for finite values.
    QTest::newRow("past a double") << "1e400" << true;
    QTest::newRow("far too many turns") << "1e300" << true;
    QTest::newRow("far too many turns back") << "-1e300" << true;
    QTest::newRow("two turns") << "720" << false;
    QTest::newRow("a fraction back") << "-45.25" << false;
}

void TestProject::rotationsFromFilesAreChecked()
{
    FakeClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0)));
    clock.install();
    QFETCH(QString, rotation);
    QFETCH(bool, refused);
    buildRig();
    const QByteArray good = save();
    const QByteArray bad = withRoot(good, [&](QDomDocument&, QDomElement& root) {
        // The second fixture of the file is changed and the rest stay valid, so one bad element is
        // enough to refuse the whole file.
        root.elementsByTagName("Fixture").at(1).toElement().setAttribute("rotation", rotation);
    });
    QString error;
    QCOMPARE(open(bad, error), !refused);
    if (!refused) {
        QVERIFY(error.isEmpty());
        bool found = false;
        // The value must be kept as written: 720 is not reduced to 0. Both accepted values are
        // exact in binary, so comparing with == is sound.
        for (const Fixture* f : m_map->fixtureLayer()->fixtures())
            found = found || f->rotation() == rotation.toDouble();
        QVERIFY(found);
        return;
    }
    // The message has to name the attribute and repeat the value as it stands in the file, so that
    // the user can find it.
    QVERIFY2(error.contains("rotation") && error.contains(rotation), qPrintable(error));
    // The open project is the one before, to the byte.
    const QByteArray after = save();
    // The rig was saved just before and the clock stands still, so the project brought back has to
    // save to identical bytes.
    QVERIFY2(after == good, qPrintable(firstDifference(good, after)));
}

LP_TEST_MAIN(TestProject)
#include "tst_project.moc"
