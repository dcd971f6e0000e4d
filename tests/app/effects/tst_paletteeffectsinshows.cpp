#include "support/showtestbed.h"
#include "support/testmain.h"

#include "colorlib/palettelibrary.h"
#include "undo/addeffectcommand.h"
#include "undo/seteffectdeletedcommand.h"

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

LP_TEST_MAIN(TestPaletteEffectsInShows)
#include "tst_paletteeffectsinshows.moc"
