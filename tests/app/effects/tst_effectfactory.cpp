/*
 * Checks the table that ties effect names, ids and icons together, and what is built from it: the
 * library tree, the drag data, the pixmaps, the effects themselves and their default colours. Ids
 * are not row numbers. The table has 25 rows with ids between 0 and 27, in display order, and 19,
 * 21 and 25 have no row. Of those three, 25 still has a name and default colours, while 19 and 21
 * create nothing. The last test covers the context menu that offers to add an effect to the
 * timeline.
 */
#include "support/messagecatcher.h"
#include "support/fakepanandscale.h"
#include "support/testmain.h"

#include "effects/effectfactory.h"
#include "effects/effectcontextmenu.h"
#include "effects/effecttype.h"

#include <QAction>
#include <QDataStream>
#include <QSignalSpy>
#include <QWidget>
#include <QFile>

// The effect type table, creation by id, icons and the element picker's branch.
class TestEffectFactory : public QObject
{
    Q_OBJECT
private slots:
    void typeNamesTranslateExactly_data();
    void typeNamesTranslateExactly();
    void libraryTreeHoldsEveryTypeInTableOrder();
    void dragPayloadIsTheTypeId();
    void itemAnswersItsRoles();
    void iconsAreCachedPerSize();
    void everyArtworkResourceIsThere();
    void idsWithoutAClassCreateNothing();
    void defaultColours();
    void contextMenuAddsToTheTimeline();
};

void TestEffectFactory::typeNamesTranslateExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("sweep") << "Sweep Effect" << 13;
    // The comparison is case-sensitive, and -1 is the answer for a name that is not known.
    QTest::newRow("wrong case") << "sweep effect" << -1;
    QTest::newRow("first row") << "Fixed Color Effect" << 0;
    QTest::newRow("last row") << "Perlin Noise Modifier Effect" << 17;
    QTest::newRow("white wash") << "White Wash Effect" << 27;
    // A name can translate although the tree does not list it, so the lookup must not rely on the
    // visible table alone.
    QTest::newRow("green screen without a row") << "Green Screen Modifier Effect" << 25;
    QTest::newRow("empty") << "" << -1;
}

void TestEffectFactory::typeNamesTranslateExactly()
{
    QFETCH(QString, name);
    QFETCH(int, id);
    QCOMPARE(EffectFactory::translateEffectTypeNameToInt(name), id);
}

void TestEffectFactory::libraryTreeHoldsEveryTypeInTableOrder()
{
    QObject owner;
    EffectFactory factory;
    // The returned node is the branch, not the root. The root above it belongs to owner and goes
    // away with it, so the test does not delete anything itself.
    MapItem* node = factory.createItemTree(&owner);
    auto* branch = qobject_cast<EffectType*>(node);
    QVERIFY(branch);
    QCOMPARE(branch->type(), -1);
    auto* root = qobject_cast<EffectType*>(branch->parentItem());
    QVERIFY(root);
    QCOMPARE(root->type(), -1);
    QCOMPARE(root->parent(), &owner);
    QCOMPARE(root->displayName(), QString());
    QCOMPARE(branch->childCount(), 25);
    QCOMPARE(EffectFactory::numEffectTypes(), 25);
    // The order in which the items appear. Row 3 holds id 27 and the last row id 17, so using a
    // row index as an id would pick the wrong effect.
    const QList<int> ids{0, 1, 4, 27, 3, 20, 13, 23, 8, 2, 14, 9, 11, 10, 18, 15, 12, 6, 7, 5, 16, 22, 24, 26, 17};
    for (int i = 0; i < branch->childCount(); ++i) {
        auto* item = qobject_cast<EffectType*>(branch->child(i));
        QCOMPARE(item->type(), ids.at(i));
        QCOMPARE(item->displayName(), QString::fromLatin1(EffectFactory::effectTypeRow(i).name));
        QCOMPARE(item->svgFile(), QString::fromLatin1(EffectFactory::effectTypeRow(i).icon));
    }

    // The same items in the same order, but without a tree. With no parent and no parent item
    // nobody else deletes them, hence the qDeleteAll below.
    const QList<EffectType*> loose = EffectFactory::CreateEffectTypes(nullptr);
    QCOMPARE(loose.size(), 25);
    QCOMPARE(loose.at(6)->type(), 13);
    QVERIFY(!loose.at(6)->parent() && !loose.at(6)->parentItem());
    qDeleteAll(loose);
}

void TestEffectFactory::dragPayloadIsTheTypeId()
{
    EffectType sweep(nullptr, 13);
    QCOMPARE(sweep.mimeTypes(), QStringList{"data/x-effect-type"});
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        QVERIFY(sweep.mimeData(QStringLiteral("data/x-effect-type"), stream));
    }
    // QDataStream writes an int as four bytes with the highest first, so id 13 becomes 00 00 00
    // 0d. Whatever reads the drop has to use the same width and order.
    QCOMPARE(bytes, QByteArray::fromHex("0000000d"));
    QByteArray other;
    QDataStream stream(&other, QIODevice::WriteOnly);
    // A format the item does not offer is refused, and nothing may have been written to the stream
    // by then.
    QVERIFY(!sweep.mimeData(QStringLiteral("text/plain"), stream));
    QVERIFY(other.isEmpty());
}

void TestEffectFactory::itemAnswersItsRoles()
{
    EffectType item(nullptr, 8);
    item.setDisplayName(QStringLiteral("Sparkle Effect"));
    item.setSvgFile(QStringLiteral(":/effectIcons/sparkle.svg"));
    QCOMPARE(item.data(Qt::DisplayRole).toString(), QStringLiteral("Sparkle Effect"));
    QCOMPARE(item.data(Qt::ToolTipRole).toString(), QStringLiteral("Sparkle Effect"));
    QVERIFY(!item.data(Qt::EditRole).isValid());
    const QPixmap icon = item.data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(icon.size(), QSize(40, 40));
    // Copies of a pixmap share one cache key, and a newly drawn pixmap gets another. Equal keys
    // therefore prove that the second call did not render again.
    const qint64 key = item.pixmap(40).cacheKey();
    QCOMPARE(item.pixmap(40).cacheKey(), key); // rendered once per size
    QCOMPARE(item.pixmap(22).size(), QSize(22, 22));
    QVERIFY(item.pixmap(22).cacheKey() != key);
}

void TestEffectFactory::iconsAreCachedPerSize()
{
    QPixmap* a = EffectFactory::effectTypeName2Pixmap(QStringLiteral("Sweep Effect"), 14, -1);
    QPixmap* b = EffectFactory::effectTypeName2Pixmap(QStringLiteral("Sweep Effect"), 14, -1);
    QPixmap* c = EffectFactory::effectTypeName2Pixmap(QStringLiteral("Sweep Effect"), 15, -1);
    QVERIFY(a);
    // The same pointer comes back for the same name and size, so the pixmap is shared and a caller
    // must not delete it.
    QCOMPARE(a, b);
    QVERIFY(a != c);
    QCOMPARE(a->size(), QSize(14, 14)); // the icon's own proportion
    const QImage image = a->toImage();
    // A pixmap can have the right size and still be blank, for instance when its artwork was not
    // found. The scan stops at the first pixel that is not fully transparent.
    bool painted = false;
    for (int y = 0; y < image.height() && !painted; ++y)
        for (int x = 0; x < image.width() && !painted; ++x)
            painted = qAlpha(image.pixel(x, y)) > 0;
    QVERIFY(painted);
    QVERIFY(EffectFactory::effectType2Pixmap(19, 14, 14)); // no row: an empty pixmap, never null
}

void TestEffectFactory::everyArtworkResourceIsThere()
{
    // Comes before the lookups, because QFile finds paths beginning with ":/" only among resources
    // that are registered.
    EffectFactory::ensureResources();
    for (int i = 0; i < EffectFactory::numEffectTypes(); ++i)
        QVERIFY2(QFile::exists(QString::fromLatin1(EffectFactory::effectTypeRow(i).icon)),
                 EffectFactory::effectTypeRow(i).icon);
    for (const char* name : {":/timeline/changeFadeHandle.svg", ":/timeline/resizeHandle.svg",
                             ":/timeline/repeatMarker.svg"})
        QVERIFY2(QFile::exists(QString::fromLatin1(name)), name);
}

void TestEffectFactory::idsWithoutAClassCreateNothing()
{
    FakePanAndScale map;
    // One id below the range, the two gaps inside it and one above the highest id, 27.
    for (int id : {-1, 19, 21, 28}) {
        // Created anew in each pass, so the count of one message applies to this id alone.
        MessageCatcher catcher;
        QVERIFY(!EffectFactory::CreateEffect(nullptr, &map, id));
        QCOMPARE(catcher.messages().size(), 1);
        QVERIFY(catcher.messages().first().contains(QString::number(id)));
    }
    MessageCatcher catcher;
    // The variant that also applies a palette has to pass the null on, as there is no effect to
    // colour.
    QVERIFY(!EffectFactory::CreateEffectWithDefaultPalette(nullptr, &map, 19));
}

void TestEffectFactory::defaultColours()
{
    const EffectFactory::DefaultColors strobe = EffectFactory::defaultColors(12);
    QCOMPARE(strobe.appendedColor, QColor(Qt::white));
    QCOMPARE(strobe.background, QStringLiteral("#000000"));
    QCOMPARE(strobe.baseColor, QStringLiteral("#ffffff"));
    QVERIFY(strobe.palette.isEmpty());

    const EffectFactory::DefaultColors chase = EffectFactory::defaultColors(3);
    QCOMPARE(chase.palette.size(), 8);
    // Entries 1 and 6 are checked as well as the size, so a palette with its colours in another
    // order does not pass.
    QCOMPARE(chase.palette.at(1).name8(), QStringLiteral("#ff7f00"));
    QCOMPARE(chase.palette.at(6).name8(), QStringLiteral("#8b00ff"));

    const EffectFactory::DefaultColors sweep = EffectFactory::defaultColors(13);
    QVERIFY(sweep.backgroundBeforePalette);
    QCOMPARE(EffectFactory::defaultColors(2).backgroundBeforePalette, false);

    const EffectFactory::DefaultColors particle = EffectFactory::defaultColors(7);
    QCOMPARE(particle.palette.size(), 1);
    QCOMPARE(particle.palette.first().name8(), QStringLiteral("#ff5e00"));

    const EffectFactory::DefaultColors white = EffectFactory::defaultColors(27);
    QCOMPARE(white.palette.size(), 8);
    // These whites are given as Yxy values, so the coordinate is compared directly and not after a
    // conversion to 8-bit RGB.
    QCOMPARE(white.palette.first().spec(), ZqColor::Yxy);
    QCOMPARE(white.palette.first().getx(), 0.45766);

    // For these ids palette, background and base colour all stay empty, which tells the caller
    // that there is nothing to set.
    for (int id : {10, 16, 17, 18, 22, 24, 25, 26}) {
        const EffectFactory::DefaultColors none = EffectFactory::defaultColors(id);
        QVERIFY(none.palette.isEmpty() && none.background.isEmpty() && none.baseColor.isEmpty());
    }
}

void TestEffectFactory::contextMenuAddsToTheTimeline()
{
    QWidget tree;
    EffectContextMenu menu(&tree);
    QCOMPARE(tree.actions().size(), 1);
    QAction* add = tree.actions().first();
    QCOMPARE(add->text(), QStringLiteral("Add to Timeline"));
    QVERIFY(!add->icon().isNull());
    // The action is listed on the tree widget but belongs to the menu object, so it lives as long
    // as the menu does.
    QCOMPARE(add->parent(), &menu);
    QSignalSpy added(&menu, &EffectContextMenu::add);
    // Triggering the action must come out as exactly one add signal. A second connection would add
    // the effect twice.
    add->trigger();
    QCOMPARE(added.size(), 1);
}

LP_TEST_MAIN(TestEffectFactory)
#include "tst_effectfactory.moc"
