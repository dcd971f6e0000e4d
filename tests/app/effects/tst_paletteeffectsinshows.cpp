#include "support/showtestbed.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "undo/command.h"
#include "undo/addeffectcommand.h"
#include "undo/seteffectdeletedcommand.h"

#include <QMap>
#include <QSet>

// Palette effects inside a real show: their palette use counts across the
// show's add and delete commands, and the palettes that carry single colours
// through a saved file.
class TestPaletteEffectsInShows : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void useCountsFollowAddDeleteUndoAndRedo();
    void singleColoursTravelInTemporaryPalettes();
    void everySaveGivesTheSameTemporaryPalettes();
    void temporaryPaletteTakenUpStaysItsTakers();
    void pruningReleasesWhatNoOtherEffectHolds_data();
    void pruningReleasesWhatNoOtherEffectHolds();
};

void TestPaletteEffectsInShows::cleanup()
{
    PaletteLibrary::Instance()->clear();
}

void TestPaletteEffectsInShows::useCountsFollowAddDeleteUndoAndRedo()
{
    ShowTestBed bed;
    Show::setEffectCreator(nullptr); // the real effect classes
    Show* show = bed.show();
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    UndoManager* undo = UndoManager::Instance();

    auto* first = new AddEffectCommand(show->uid(), 4, 0, 0, 30, show);
    QVERIFY(first->execute());
    const QString uid = first->addedEffect()->property("palette").toString();
    QVERIFY(!uid.isEmpty());
    QCOMPARE(palettes->numInstances(uid), 1);
    auto* second = new AddEffectCommand(show->uid(), 4, 0, 1, 30, show);
    QVERIFY(second->execute());
    QCOMPARE(second->addedEffect()->property("palette").toString(), uid);
    QCOMPARE(palettes->numInstances(uid), 2);

    auto* remove = new SetEffectDeletedCommand(first->addedEffect(), true, show);
    QVERIFY(remove->execute());
    QCOMPARE(palettes->numInstances(uid), 1);
    undo->undo();
    QCOMPARE(palettes->numInstances(uid), 2);
    undo->redo();
    QCOMPARE(palettes->numInstances(uid), 1);
    undo->undo(); // the delete
    undo->undo(); // the second add
    QCOMPARE(palettes->numInstances(uid), 1);
    undo->redo();
    QCOMPARE(palettes->numInstances(uid), 2);
}

void TestPaletteEffectsInShows::singleColoursTravelInTemporaryPalettes()
{
    ShowTestBed bed;
    Show::setEffectCreator(nullptr);
    Show* show = bed.show();
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    Effect* fixed = show->addEffect(0, 0, 30, 0, true, false);
    Effect* strobe = show->addEffect(12, 0, 30, 1, true, false);
    QCOMPARE(fixed->property("baseColor").toString(), QStringLiteral("#00ff00"));

    // What the project's writer does around the show element.
    ShowModel::Instance()->addTempSingleColorEffectPalettes();
    const QString fixedPalette = fixed->property("palette").toString();
    QVERIFY(!fixedPalette.isEmpty());
    QCOMPARE(palettes->get(fixedPalette), QStringList{QStringLiteral("#00ff00")});
    QCOMPARE(palettes->get(strobe->property("palette").toString()), QStringList{QStringLiteral("#ffffff")});
    QDomDocument doc;
    bool ok = false;
    const QDomElement library = palettes->createElement(doc, ok);
    QVERIFY(ok);
    QString text;
    QTextStream stream(&text);
    library.save(stream, 0);
    QVERIFY2(text.contains(fixedPalette), qPrintable(text));
    const QDomElement saved = show->createElement(doc, ok, QString());
    QVERIFY(ok);
    bool named = false;
    const QDomNodeList children = saved.elementsByTagName(QStringLiteral("palette"));
    for (int i = 0; i < children.size(); ++i)
        named = named || children.at(i).toElement().text() == fixedPalette;
    QVERIFY(named);

    ShowModel::Instance()->pruneUnneededPalettes();
    QCOMPARE(fixed->property("palette").toString(), QString());
    QVERIFY(!palettes->list().contains(fixedPalette));
    QCOMPARE(palettes->numInstances(fixedPalette), 0);
    QCOMPARE(fixed->property("baseColor").toString(), QStringLiteral("#00ff00"));
}

namespace {
// The palettes' element as the project file has it.
QString paletteElement()
{
    QDomDocument doc;
    bool ok = false;
    const QDomElement library = PaletteLibrary::Instance()->createElement(doc, ok);
    QString text;
    QTextStream stream(&text);
    library.save(stream, 0);
    return text;
}
} // namespace

// The palettes that carry single colours through a save are the same at
// every save, whatever palettes exist or were made before: the same uids and
// names, no new palette for them, and the user's own palettes of the same
// colour, visible or deleted, left as they are.
void TestPaletteEffectsInShows::everySaveGivesTheSameTemporaryPalettes()
{
    ShowTestBed bed;
    Show::setEffectCreator(nullptr);
    Show* show = bed.show();
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    UndoManager* undo = UndoManager::Instance();
    // Two fixed colours alike, one like the user's visible palette, one like
    // the palette the user has just deleted.
    const QString green = QStringLiteral("#00ff00");
    const QString kept = palettes->createPalette({green});
    const QString deleted = palettes->createPalette({QStringLiteral("#ffffff")});
    QVERIFY(palettes->createDeletePaletteCommand(nullptr, deleted)->execute());
    const QStringList listed = palettes->list();
    QList<Effect*> single;
    for (int type : {0, 0, 11, 12}) {
        single << show->addEffect(type, 40 * single.size(), 30, 0, true, false);
        QVERIFY(single.last());
    }
    QCOMPARE(single.at(0)->property("baseColor").toString(), green);
    QCOMPARE(single.at(3)->property("baseColor").toString(), QStringLiteral("#ffffff"));
    const QString before = palettes->getName(palettes->createPalette({QStringLiteral("#123456")}));

    QString first;
    QStringList firstUids;
    for (int save = 0; save < 3; ++save) {
        ShowModel::Instance()->addTempSingleColorEffectPalettes();
        QStringList uids;
        for (Effect* effect : std::as_const(single)) {
            const QString uid = effect->property("palette").toString();
            QVERIFY(palettes->list().contains(uid));
            QCOMPARE(palettes->get(uid), QStringList{effect->property("baseColor").toString()});
            uids << uid;
        }
        QCOMPARE(QSet<QString>(uids.cbegin(), uids.cend()).size(), single.size()); // one for each effect
        QVERIFY(!uids.contains(kept) && !uids.contains(deleted));
        const QString text = paletteElement();
        ShowModel::Instance()->pruneUnneededPalettes();
        if (save == 0) {
            first = text;
            firstUids = uids;
        }
        QCOMPARE(text, first);
        QCOMPARE(uids, firstUids);
        QCOMPARE(palettes->list(), listed + QStringList{palettes->find({QStringLiteral("#123456")})});
    }
    // No palette was numbered meanwhile: the next one takes the next number.
    const QString after = palettes->getName(palettes->createPalette({QStringLiteral("#654321")}));
    QCOMPARE(after.section(' ', 1).toInt(), before.section(' ', 1).toInt() + 1);

    // The user's delete is undone and redone as before the saves.
    undo->undo();
    QVERIFY(palettes->list().contains(deleted));
    QCOMPARE(palettes->get(deleted), QStringList{QStringLiteral("#ffffff")});
    undo->redo();
    QVERIFY(!palettes->list().contains(deleted));
}

// A palette effect that took up a fixed colour's palette of an earlier save
// keeps it as it is: the fixed colour's next save uses another palette.
void TestPaletteEffectsInShows::temporaryPaletteTakenUpStaysItsTakers()
{
    ShowTestBed bed;
    Show::setEffectCreator(nullptr);
    Show* show = bed.show();
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    Effect* fixed = show->addEffect(0, 0, 30, 0, true, false);
    Effect* wash = show->addEffect(4, 40, 30, 0, true, false);
    ShowModel::Instance()->addTempSingleColorEffectPalettes();
    const QString earlier = fixed->property("palette").toString();
    ShowModel::Instance()->pruneUnneededPalettes();
    QVERIFY(!palettes->list().contains(earlier));

    palettes->setDeleted(earlier, false); // as a pasted palette effect brings a found palette back
    wash->setProperty("palette", earlier);
    fixed->setProperty("baseColor", QStringLiteral("#ff00ff"));
    ShowModel::Instance()->addTempSingleColorEffectPalettes();
    const QString now = fixed->property("palette").toString();
    QVERIFY(!now.isEmpty() && now != earlier);
    QCOMPARE(palettes->get(now), QStringList{QStringLiteral("#ff00ff")});
    QCOMPARE(palettes->get(earlier), QStringList{QStringLiteral("#00ff00")});
    ShowModel::Instance()->pruneUnneededPalettes();
    QVERIFY(palettes->list().contains(earlier));
    QVERIFY(!palettes->list().contains(now));
    QCOMPARE(wash->property("palette").toString(), earlier);
}

void TestPaletteEffectsInShows::pruningReleasesWhatNoOtherEffectHolds_data()
{
    // effects: in row order, F fixed colour, S strobe, C palette effect, each
    // with the palette named after the colon. after: every palette's uses,
    // "d" when it ends flagged deleted.
    QTest::addColumn<QString>("effects");
    QTest::addColumn<QString>("after");
    QTest::newRow("alone") << "F:P" << "P=0d";
    QTest::newRow("with a palette effect") << "F:P C:P" << "P=1";
    QTest::newRow("after a palette effect") << "C:P F:P" << "P=1";
    QTest::newRow("two single colours") << "F:P S:P" << "P=0d";
    QTest::newRow("three single colours") << "F:P S:P F:P" << "P=0d";
    QTest::newRow("two palettes") << "F:P S:Q" << "P=0d Q=0d";
    QTest::newRow("mixed") << "F:P C:Q S:Q F:P" << "P=0d Q=1";
    QTest::newRow("palette effects only") << "C:P C:P" << "P=2";
}

// The single-colour effects let their temporary palettes go after a save;
// a palette is dropped when no other effect of the show holds it at the
// moment its effect is looked at.
void TestPaletteEffectsInShows::pruningReleasesWhatNoOtherEffectHolds()
{
    QFETCH(QString, effects);
    QFETCH(QString, after);
    ShowTestBed bed;
    Show::setEffectCreator(nullptr);
    Show* show = bed.show();
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    QMap<QString, QString> uids;
    const QStringList entries = effects.split(' ');
    for (int i = 0; i < entries.size(); ++i) {
        const QString kind = entries[i].section(':', 0, 0);
        const QString name = entries[i].section(':', 1);
        if (!uids.contains(name))
            uids.insert(name, palettes->createPalette({QStringLiteral("#%1").arg(0x101010 * (uids.size() + 1), 6, 16,
                                                                                  QLatin1Char('0'))}));
        const int type = kind == "F" ? 0 : kind == "S" ? 12 : 4;
        Effect* effect = show->addEffect(type, i * 40, 30, 0, true, false);
        QVERIFY(effect);
        effect->setProperty("palette", uids.value(name));
    }
    show->pruneUnneededPalettes();
    QStringList state;
    for (auto it = uids.cbegin(); it != uids.cend(); ++it) {
        state << QStringLiteral("%1=%2%3").arg(it.key()).arg(palettes->numInstances(it.value()))
                     .arg(palettes->list().contains(it.value()) ? "" : "d");
    }
    QCOMPARE(state.join(' '), after);
}

LP_TEST_MAIN(TestPaletteEffectsInShows)
#include "tst_paletteeffectsinshows.moc"
