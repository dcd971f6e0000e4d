/*
 * Tests the in-memory side of the colour library: a tree with lists below the root and colours
 * below the lists, where colours are addressed by uid. The tests follow a colour from its creation
 * through lookup, renaming, copying and removal, and then out and back as project XML or drag
 * data. The library is a single shared object that init() discards, so a test begins with the two
 * built-in lists and no colours. Names and uids matter most here, since other code refers to
 * colours by them.
 */
#include "support/domdescribe.h"
#include "support/testmain.h"

#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibraryitem.h"

#include <QMimeData>
#include <QSignalSpy>

namespace {
// Has to match the name of the built-in project list exactly, because the tests use it both to
// find that list and to add colours to it.
const QString kProject = QStringLiteral("Project Swatches");
// A well-formed uid that a fresh library does not hold. One test also passes it in as the uid for
// a new colour.
const QString kUnknownUid = QStringLiteral("{00000000-0000-4000-8000-00000000abcd}");

}

class TestZqColorLibrary : public QObject
{
    Q_OBJECT
private:
    ZqColorLibrary* lib() { return ZqColorLibrary::Instance(); }
    QModelIndex list(const QString& name) { return lib()->getIndexOfListId(name); }

private slots:
    // Runs before each test and also before each row of a data table, so colours stored by one row
    // do not change the counts of the next.
    void init() { ZqColorLibrary::cleanup(); }
    void cleanupTestCase() { ZqColorLibrary::cleanup(); }

    void newLibraryHasTwoListsWithExplicitColorsHidden()
    {
        // An invalid index has no rows here. The lists hang below rootIndex(), which a caller must
        // use as the parent.
        QCOMPARE(lib()->rowCount(QModelIndex()), 0);
        QCOMPARE(lib()->rowCount(lib()->rootIndex()), 2);
        const QModelIndex explicitColors = lib()->index(0, 0, lib()->rootIndex());
        QCOMPARE(explicitColors.data().toString(), QStringLiteral("Explicit Colors"));
        QCOMPARE(explicitColors.data(ZqColorLibraryItem::VisibleRole).toInt(), 0);
        const QModelIndex project = lib()->index(1, 0, lib()->rootIndex());
        QCOMPARE(project.data().toString(), kProject);
        QVERIFY(project.data(ZqColorLibraryItem::CanBeModifiedRole).toBool());
        // The project list accepts changes to its colours, as the role above says, but its own
        // name cannot be edited.
        QVERIFY(!(lib()->flags(project) & Qt::ItemIsEditable));
        QVERIFY(!lib()->isUserListIndex(project));
        QVERIFY(lib()->isListIndex(project));
        QCOMPARE(lib()->parent(project), lib()->rootIndex());
    }

    void listNamesStayUniqueAndUserListsAreEditable()
    {
        lib()->createColorList(QStringLiteral("Favorites"), true);
        lib()->createColorList(QStringLiteral("Favorites"), true);
        const QModelIndex first = list(QStringLiteral("Favorites"));
        const QModelIndex second = list(QStringLiteral("Favorites 2"));
        QVERIFY(first.isValid() && second.isValid());
        // An existing name gives back the existing list. The false passed here does not turn it
        // into a non-user list, as the next check shows.
        QCOMPARE(lib()->createNewLibraryIfNecessary(QStringLiteral("Favorites"), false), first);
        QVERIFY(lib()->isUserListIndex(first));
        // An empty list can be dragged; one with colours cannot.
        QVERIFY(lib()->flags(first) & Qt::ItemIsDragEnabled);
        lib()->createColor(ZqColor(Qt::red), QString(), QStringLiteral("Favorites"), QString(), QString());
        QVERIFY(!(lib()->flags(first) & Qt::ItemIsDragEnabled));
        // The list has lost its drag flag, but the colour inside it can be dragged.
        QVERIFY(lib()->flags(lib()->index(0, 0, first)) & Qt::ItemIsDragEnabled);
    }

    void get_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("expected"); // aName of the answer
        QTest::addColumn<int>("explicitItemsAdded");
        const QString green = ZqColor(Qt::green).aName();
        const QString magenta = ZqColor(Qt::magenta).aName();
        // Magenta is the answer when a reference leads to no colour, which makes a broken
        // reference easy to see on screen.
        QTest::newRow("empty") << QString() << magenta << 0;
        QTest::newRow("unknown uid") << kUnknownUid << magenta << 0;
        // A reference may carry a value after its uid. When the uid is unknown the value is used
        // instead, and nothing is added to the library.
        QTest::newRow("unknown uid with value") << kUnknownUid + green << green << 0;
        // A value without a uid is remembered as a new item in the hidden Explicit Colors list.
        QTest::newRow("bare value") << green << green << 1;
    }

    void get()
    {
        QFETCH(QString, reference);
        QFETCH(QString, expected);
        QFETCH(int, explicitItemsAdded);
        const QModelIndex explicitColors = list(QStringLiteral("Explicit Colors"));
        const int before = lib()->rowCount(explicitColors);
        QCOMPARE(lib()->get(reference).aName(), expected);
        // Repeated on purpose: the second lookup has to reuse the item made by the first, so the
        // bare value adds one row and not two.
        QCOMPARE(lib()->get(reference).aName(), expected);
        QCOMPARE(lib()->rowCount(explicitColors) - before, explicitItemsAdded);
    }

    void referenceSplitting_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain uid") << kUnknownUid << kUnknownUid << QString();
        QTest::newRow("uid and value") << kUnknownUid + "#ff0000" << kUnknownUid << "#ff0000";
        QTest::newRow("bare value") << "#ff0000" << QString() << "#ff0000";
        // The uid is the text up to and including the closing brace. With the brace in first place
        // no value is split off, and the value part is the whole text.
        QTest::newRow("leading brace") << "}abc" << "}" << "}abc";
    }

    void referenceSplitting()
    {
        QFETCH(QString, reference);
        QFETCH(QString, uid);
        QFETCH(QString, value);
        QCOMPARE(ZqColorLibrary::UidAndValueToUid(reference), uid);
        QCOMPARE(ZqColorLibrary::UidAndValueToValue(reference), value);
    }

    void colorsAreNamedUniquely()
    {
        const QString mine = QStringLiteral("Mine");
        lib()->createColorList(mine, true);
        // An empty uid asks the library to make one, and the new uid is returned.
        const QString first = lib()->createColor(ZqColor(Qt::red), QString(), mine, QString(), QString());
        QVERIFY(QUuid::fromString(first).isNull() == false);
        lib()->createColor(ZqColor(Qt::red), QString(), mine, QString(), QString());
        // A uid that is passed in is used as it stands. The name still counts on: Color, Color 2,
        // Color 3.
        QCOMPARE(lib()->createColor(ZqColor(Qt::red), kUnknownUid, mine, QString(), QString()), kUnknownUid);
        QCOMPARE(lib()->getName(kUnknownUid, ZqColorLibrary::NameOnly), QStringLiteral("Color 3"));

        lib()->createColorWithName(ZqColor(Qt::red), QStringLiteral("Red"), QString(), mine, QString());
        lib()->createColorWithName(ZqColor(Qt::red), QStringLiteral("Red"), QString(), mine, QString());
        QVERIFY(lib()->nameExists(QStringLiteral("Red 2"), mine));
        // The list Empty does not exist yet and is created by this call. The name Color becomes
        // Color 2 although no other colour is there.
        lib()->createColorWithName(ZqColor(Qt::red), QStringLiteral("Color"), QString(), QStringLiteral("Empty"),
                                   QString());
        QVERIFY(lib()->nameExists(QStringLiteral("Color 2"), QStringLiteral("Empty")));
    }

    void renameReturnsTheNameTheColorHas()
    {
        // Carries an originating preset and a vendor id, so the later renames can show when these
        // are kept and when they are dropped.
        const QString a = lib()->createColor(ZqColor(Qt::red), QString(), kProject, QStringLiteral("P/x"),
                                             QStringLiteral("V1"));
        const QString b = lib()->createColor(ZqColor(Qt::blue), QString(), kProject, QString(), QString());
        QCOMPARE(lib()->rename(b, QStringLiteral("Sky"), false), QStringLiteral("Sky"));
        // Refused: a sibling bears the name, so the colour keeps its own.
        QCOMPARE(lib()->rename(a, QStringLiteral("Sky"), false), QStringLiteral("Color"));
        // An unknown uid has no name to report, so the result is empty.
        QCOMPARE(lib()->rename(kUnknownUid, QStringLiteral("Sky"), false), QString());

        // With true as the last argument the colour keeps its link to the preset and its vendor
        // id. With false, as below, the rename cuts both, since the colour then counts as the
        // user's own.
        QCOMPARE(lib()->rename(a, QStringLiteral("Kept"), true), QStringLiteral("Kept"));
        const QModelIndex ia = lib()->getIndexOfUid(a);
        QCOMPARE(ia.data(ZqColorLibraryItem::OriginatingPresetRole).toString(), QStringLiteral("P/x"));
        QCOMPARE(ia.data(ZqColorLibraryItem::VendorIdRole).toString(), QStringLiteral("V1"));
        lib()->rename(a, QStringLiteral("Dropped"), false);
        QCOMPARE(ia.data(ZqColorLibraryItem::OriginatingPresetRole).toString(), QString());
        QCOMPARE(ia.data(ZqColorLibraryItem::VendorIdRole).toString(), QString());
    }

    void namesDescribeReferences_data()
    {
        QTest::addColumn<int>("descriptor");
        QTest::addColumn<QString>("expected");
        // A bare value has no name, so this mode returns nothing, while the other two fall back to
        // the value itself.
        QTest::newRow("name only") << int(ZqColorLibrary::NameOnly) << QString();
        QTest::newRow("reference") << int(ZqColorLibrary::NameOrReference) << QStringLiteral("#00ff00");
        QTest::newRow("colour text") << int(ZqColorLibrary::NameOrColorText) << QStringLiteral("#00ff00");
    }

    void namesDescribeReferences()
    {
        QFETCH(int, descriptor);
        QFETCH(QString, expected);
        const QString uid = lib()->createColor(ZqColor(Qt::red), QString(), kProject, QString(), QString());
        // A colour that has a name gives that name in all three modes.
        QCOMPARE(lib()->getName(uid, ZqColorLibrary::ColorDescriptor(descriptor)), QStringLiteral("Color"));
        QCOMPARE(lib()->getName(QStringLiteral("#00ff00"), ZqColorLibrary::ColorDescriptor(descriptor)),
                 expected);
    }

    void exposableUidCopiesOnce()
    {
        const QString mine = QStringLiteral("Mine");
        lib()->createColorList(mine, true);
        // Lives in a user list, so a project has to take a copy before it can refer to it.
        lib()->createColorWithName(ZqColor(Qt::cyan), QStringLiteral("Teal"), QString(), mine, QStringLiteral("T7"));
        const QString teal = lib()->getIndexOfName(QStringLiteral("Teal"), lib()->rootIndex())
                                 .data(ZqColorLibraryItem::UidRole).toString();
        QVERIFY(!teal.isEmpty());
        const int before = lib()->rowCount(list(kProject));

        // Copies the colour into the project list under a new uid. The copy keeps its name, value
        // and vendor id, and records where it came from as list name, slash, colour name.
        const QString copy = lib()->getExposableUidFromUid(teal);
        QVERIFY(!copy.isEmpty() && copy != teal);
        QCOMPARE(lib()->rowCount(list(kProject)), before + 1);
        const QModelIndex copyIndex = lib()->getIndexOfUid(copy);
        QCOMPARE(lib()->parent(copyIndex), list(kProject));
        QCOMPARE(copyIndex.data(ZqColorLibraryItem::OriginatingPresetRole).toString(), QStringLiteral("Mine/Teal"));
        QCOMPARE(copyIndex.data().toString(), QStringLiteral("Teal"));
        QCOMPARE(copyIndex.data(ZqColorLibraryItem::VendorIdRole).toString(), QStringLiteral("T7"));
        QCOMPARE(lib()->get(copy), ZqColor(Qt::cyan));

        // The second request finds the copy already made, so using one colour many times does not
        // fill the project list with duplicates.
        QCOMPARE(lib()->getExposableUidFromUid(teal), copy);
        // A colour that is already in the project list needs no copy and gives back its own uid.
        QCOMPARE(lib()->getExposableUidFromUid(copy), copy);
        QCOMPARE(lib()->rowCount(list(kProject)), before + 1);
        QCOMPARE(lib()->getExposableUidFromUid(kUnknownUid), QString());
    }

    void setAndRemoveReachEveryList()
    {
        const QString uid = lib()->createColor(ZqColor(Qt::red), QString(), kProject, QString(), QString());
        // The same uid is placed in a second list, which is created on the way. One uid can
        // therefore stand for several items.
        lib()->createColor(ZqColor(Qt::red), uid, QStringLiteral("Other"), QString(), QString());
        QVERIFY(lib()->set(uid, ZqColor(Qt::yellow)));
        QCOMPARE(lib()->get(uid), ZqColor(Qt::yellow));
        QCOMPARE(lib()->index(0, 0, list(QStringLiteral("Other"))).data(ZqColorLibraryItem::UidRole).toString(), uid);
        // A single call takes the colour out of both lists. Were one item left, containsUid()
        // would still find it.
        lib()->remove(uid);
        QVERIFY(!lib()->containsUid(uid));
        QCOMPARE(lib()->rowCount(list(QStringLiteral("Other"))), 0);
        QVERIFY(!lib()->set(uid, ZqColor(Qt::yellow)));
    }

    void projectElementRoundTripsExactly()
    {
        lib()->createColorWithName(ZqColor(Qt::red), QStringLiteral("Red"), QString(), kProject, QStringLiteral("R1"));
        const QString copied = lib()->createColor(ZqColor::fromRgb8(10, 20, 30, 128), QString(), kProject,
                                                  QStringLiteral("Mine/Deep"), QString());
        Q_UNUSED(copied)
        lib()->get(QStringLiteral("#123456")); // explicit colours are not project colours
        QDomDocument document;
        bool ok = false;
        const QDomElement written = lib()->createElement(document, ok, QStringLiteral("LP3"));
        QVERIFY(ok);
        QCOMPARE(written.attribute("name"), kProject);
        QCOMPARE(written.attribute("isUserLibrary"), QStringLiteral("0"));
        // Two colours, though three were put in the library: the explicit one above went to the
        // hidden list and is not written.
        QCOMPARE(written.elementsByTagName("Color").count(), 2);
        // The element belongs to the document but is not yet part of its tree. Loading takes a
        // whole document, so it is attached first.
        document.appendChild(written);

        // Emptied so that the colours compared below can only have come from the document.
        lib()->clear(kProject);
        QCOMPARE(lib()->rowCount(list(kProject)), 0);
        QString error;
        QVERIFY(lib()->loadDocument(document, error, 2.6, QStringLiteral("LP3")));
        QDomDocument again;
        const QDomElement rewritten = lib()->createElement(again, ok, QStringLiteral("LP3"));
        // Compares a textual description of both elements, so a change in any attribute it covers
        // shows up as a difference.
        QCOMPARE(describeDomElement(rewritten), describeDomElement(written));

        // An unsupported format name gives a null element and sets ok to false. The flag was true
        // from the call before, so the check below proves that it was changed.
        QVERIFY(lib()->createElement(again, ok, QStringLiteral("XX")).isNull());
        QVERIFY(!ok);
    }

    void oldProjectsGiveTwelveOldPresets()
    {
        QDomDocument document;
        QDomElement root = document.createElement("Project");
        document.appendChild(root);
        QDomElement library = document.createElement("ColorLibrary");
        root.appendChild(library);
        QStringList uids;
        for (int i = 0; i < 15; ++i) {
            QDomElement color = document.createElement("Color");
            // Kept in document order, because the expected presets are the first twelve of this
            // list.
            uids << QUuid::createUuid().toString();
            color.setAttribute("uid", uids.last());
            color.setAttribute("value", ZqColor::fromRgb8(i, 0, 0).aName());
            library.appendChild(color);
        }
        QString error;
        lib()->loadDocument(document, error, 0.95, QStringLiteral("LP3"));
        // For a project of version 0.95 the first twelve of the fifteen colours are recorded as
        // old presets. All fifteen still go into the project list.
        QCOMPARE(lib()->oldPresets(), uids.mid(0, 12));
        QCOMPARE(lib()->getColorUids(kProject), uids);
        // A colour without "name" reads as "empty attribute".
        QCOMPARE(lib()->getName(uids.first(), ZqColorLibrary::NameOnly), QStringLiteral("empty attribute"));
        lib()->clearOldPresets();
        QVERIFY(lib()->oldPresets().isEmpty());
        // Clearing the old presets drops the record of uids and leaves the colours themselves in
        // place.
        QCOMPARE(lib()->rowCount(list(kProject)), 15);

        lib()->clear(kProject);
        // The same document read as version 0.96 records no old presets, so the limit lies between
        // these two versions.
        lib()->loadDocument(document, error, 0.96, QStringLiteral("LP3"));
        QVERIFY(lib()->oldPresets().isEmpty());
    }

    void dragDataOfTwoColors()
    {
        const QString uidRed = lib()->createColor(ZqColor(Qt::red), QString(), kProject, QString(), QString());
        const QString uidBlue = lib()->createColor(ZqColor(Qt::blue), QString(), kProject, QString(), QString());
        lib()->rename(uidRed, QStringLiteral("Red"), false);
        lib()->rename(uidBlue, QStringLiteral("Blue"), false);
        const QModelIndexList indexes{lib()->getIndexOfUid(uidRed), lib()->getIndexOfUid(uidBlue)};
        std::unique_ptr<QMimeData> mime(lib()->mimeData(indexes));
        QVERIFY(mime);
        // Uid and value are joined without a separator, and colours are separated by commas in the
        // order of the indexes.
        QCOMPARE(mime->data("data/x-zqcolor"),
                 (uidRed + ZqColor(Qt::red).aName() + "," + uidBlue + ZqColor(Qt::blue).aName()).toLatin1());
        QCOMPARE(mime->data("data/x-zqcolor-name"), QByteArray("Red,Blue"));
        // Neither colour has a preset, but with two colours the separator is still written, so
        // entries stay lined up with the colours.
        QCOMPARE(mime->data("data/x-zqcolor-originatingPreset"), QByteArray(","));
        QCOMPARE(mime->data("data/x-zqcolor-vendorid"), QByteArray(","));

        std::unique_ptr<QMimeData> one(lib()->mimeData({indexes.first()}));
        QCOMPARE(one->data("data/x-zqcolor"), (uidRed + ZqColor(Qt::red).aName()).toLatin1());
        // With a single colour and nothing to say, the format is left out altogether instead of
        // being empty.
        QVERIFY(!one->hasFormat("data/x-zqcolor-originatingPreset"));
        QVERIFY(!one->hasFormat("data/x-zqcolor-vendorid"));

        // No selection, or one with just an invalid index, gives a null pointer, so a caller must
        // test the result before using it.
        QVERIFY(!lib()->mimeData({}));
        QVERIFY(!lib()->mimeData({QModelIndex()}));
        QVERIFY(lib()->mimeTypes().isEmpty());
    }

    void originatingPresetFromDragData()
    {
        QMimeData mime;
        mime.setData("data/x-zqcolor-originatingPreset", "A,B");
        // The preset is not returned on the preset format alone. Once the data also has the format
        // set below, the first entry of the comma-separated list is returned.
        QCOMPARE(ZqColorLibrary::getOriginatingPresetFromMimeData(&mime), QString());
        mime.setData("x-lumaplot3/color", "x");
        QCOMPARE(ZqColorLibrary::getOriginatingPresetFromMimeData(&mime), QStringLiteral("A"));
    }

    void namesAreUniqueAmongSiblings()
    {
        const QString a = lib()->createColor(ZqColor(Qt::red), QString(), kProject, QString(), QString());
        lib()->createColor(ZqColor(Qt::red), QString(), kProject, QString(), QString());
        const QModelIndex ia = lib()->getIndexOfUid(a);
        QSignalSpy changed(lib(), &QAbstractItemModel::dataChanged);
        // Color 2 is the name the second colour received when it was created, so the change is
        // refused.
        QVERIFY(!lib()->setData(ia, QStringLiteral("Color 2")));
        // Setting the name the colour already has is refused too. Callers must not take false to
        // mean that another colour is in the way.
        QVERIFY(!lib()->setData(ia, QStringLiteral("Color")));
        QCOMPARE(changed.count(), 0);
        QVERIFY(lib()->setData(ia, QStringLiteral("Fresh")));
    }

    void itemsOfTheProjectListRefuseBadValues()
    {
        // Used without the library, so these checks concern the item class on its own.
        ZqColorLibraryItem list;
        // Colours whose value does not parse are not added; an empty name stays empty.
        list.handleInsertColor("{1}", "Bad", "not a colour", QString(), QString(), QString());
        QCOMPARE(list.childCount(), 0);
        list.handleInsertColor("{2}", QString(), "#102030", "P/x", QString(), "V");
        QCOMPARE(list.childCount(), 1);
        ZqColorLibraryItem* color = list.childWithUid("{2}");
        QCOMPARE(color->displayName(), QString());
        QCOMPARE(color->orignatingPreset(), QStringLiteral("P/x"));
        QCOMPARE(color->vendorID(), QStringLiteral("V"));
        // Column 0 holds the name and the icon, column 1 the vendor id as text. Asking beyond
        // these gives an invalid value.
        QVERIFY(!color->data(Qt::DisplayRole, 2).isValid());
        QVERIFY(!color->data(Qt::DecorationRole, 1).isValid());
        QCOMPARE(color->data(Qt::DisplayRole, 1).toString(), QStringLiteral("V"));
        // The kind of an item is fixed and cannot be changed through the model interface.
        QVERIFY(!color->setData(1, ZqColorLibraryItem::KindRole, 0));

        QVERIFY(list.mimeTypes().isEmpty());
        QCOMPARE(color->mimeTypes(), QStringList{"data/x-zqcolor"});
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QVERIFY(color->mimeData("data/x-zqcolor", out));
        QVERIFY(!color->mimeData("text/plain", out));
        // The data is read back in the order it was written, uid and then value, both as byte
        // arrays.
        QDataStream in(bytes);
        QByteArray uid, value;
        in >> uid >> value;
        QCOMPARE(uid, QByteArray("{2}"));
        QCOMPARE(QString::fromLatin1(value), ZqColor(QStringLiteral("#102030")).aName());

        ZqColorLibraryItem empty;
        // Asks for a child that is not there; the item has to cope and stay at zero children.
        empty.removeChildren(0, 1);
        QCOMPARE(empty.childCount(), 0);
    }

    void thumbnailsComeFromTheGenerator()
    {
        // Until a generator is set there is nothing to draw with, so the result is a null pixmap.
        // This has to be checked before the next call.
        QVERIFY(lib()->generatePixmap(ZqColor(Qt::red)).isNull());
        lib()->setThumbnailGenerator([](const ZqColor& color) {
            QPixmap pixmap(4, 4);
            pixmap.fill(color.getQColor(true));
            return pixmap;
        });
        // Created after the generator is set, so that the icon read below is one the generator
        // drew.
        const QString uid = lib()->createColor(ZqColor(Qt::red), QString(), kProject, QString(), QString());
        const QPixmap icon = lib()->getIndexOfUid(uid).data(Qt::DecorationRole).value<QPixmap>();
        // One pixel inside the 4 by 4 image is enough, because the generator fills it with a
        // single colour.
        QCOMPARE(icon.toImage().pixelColor(1, 1), QColor(Qt::red));
    }
};

LP_TEST_MAIN(TestZqColorLibrary)
#include "tst_zqcolorlibrary.moc"
