/*
 * Drives a colour strip with simulated mouse, context menu, drag-and-drop and tooltip events, and
 * checks the text, count, edit index and signals that result. A strip's state is one string of
 * colours joined by '|', so tests set it with setText() and compare text() afterwards. showStrip()
 * gives a visible strip bounded to two to six colours, while tests that need no bounds or window
 * build their own. The colour and palette libraries are shared by the whole process, so init()
 * resets both to keep one test's colours from reaching the next.
 */
#include "support/dropdata.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include "colorlib/colorlistpicker2.h"
#include "colorlib/palettelibrary.h"

#include "zqcolor/zqcolorlibrary.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QToolTip>

namespace {
// Builds a text of count distinct colours that differ in the blue byte, padded to two hex digits:
// colours(3) is #000000|#000001|#000002, and item 10 ends in 0a. Beyond 256 colours the index
// would need three digits and the items would stop being six-digit values.
QString colours(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("#0000%1").arg(i, 2, 16, QLatin1Char('0')));
    return list.join(QLatin1Char('|'));
}
} // namespace

// Qt Test runs the private slots in the order of their declaration; the plain private methods
// before them are helpers and are not run as tests.
class TestColorListPicker2 : public QObject
{
    Q_OBJECT
private:
    // The palette editor's default bounds.
    std::unique_ptr<ColorListPicker2> showStrip(const QString& text)
    {
        auto strip = std::make_unique<ColorListPicker2>();
        strip->setMinColors(2);
        strip->setMaxColors(6);
        strip->setText(text);
        strip->show();
        // A plain return stands here instead of QVERIFY, because that macro returns no value and
        // cannot be used in a method with a result. Callers check the pointer.
        if (!QTest::qWaitForWindowExposed(strip.get()))
            return nullptr;
        return strip;
    }
    // Asks the strip for the slot on each call, in widget coordinates, so the point fits the
    // layout of that moment.
    QPoint centre(ColorListPicker2* strip, int index) { return strip->slotRect(index).center(); }
    QStringList parts(ColorListPicker2* strip) { return strip->text().split(QLatin1Char('|')); }
    // Presses a swatch, lifts it over its own centre and carries it to a point.
    void drag(ColorListPicker2* strip, int from, const QPoint& to)
    {
        QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, centre(strip, from));
        // The one-pixel move stays within the pressed slot, so the jump to the target arrives as a
        // later move of a drag already under way.
        QTest::mouseMove(strip, centre(strip, from) + QPoint(1, 0));
        QTest::mouseMove(strip, to);
        QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, to);
    }
    QString tipAt(ColorListPicker2* strip, const QPoint& at)
    {
        QHelpEvent event(QEvent::ToolTip, at, strip->mapToGlobal(at));
        // sendEvent() delivers at once, so the tip can be read on return. QToolTip keeps one text
        // for the whole application, not one per strip.
        QApplication::sendEvent(strip, &event);
        return QToolTip::text();
    }
    // Packs library colours as a drag out of the library would, in the order of uids. The returned
    // pointer owns the data, so callers keep it until their last drop event has been sent.
    std::unique_ptr<QMimeData> libraryDrag(const QStringList& uids)
    {
        QModelIndexList indexes;
        for (const QString& uid : uids)
            indexes.append(ZqColorLibrary::Instance()->getIndexOfUid(uid));
        return std::unique_ptr<QMimeData>(ZqColorLibrary::Instance()->mimeData(indexes));
    }

private slots:
    void init()
    {
        ZqColorLibrary::cleanup();
        PaletteLibrary::Instance()->clear();
    }
    void cleanupTestCase() { ZqColorLibrary::cleanup(); }

    void plusDisappearsAtTheMaximum()
    {
        // Five of at most six, so a single click on plus reaches the maximum.
        auto strip = showStrip(colours(5));
        QVERIFY(strip);
        QSignalSpy counts(strip.get(), &ColorListPicker2::colorCountChanged);
        QSignalSpy edits(strip.get(), &ColorListPicker2::editColor);
        const QPoint plus = strip->addButtonRect().center();
        QVERIFY(strip->mouseIsOverAddButton(plus));
        QTest::mouseClick(strip.get(), Qt::LeftButton, Qt::NoModifier, plus);
        QCOMPARE(strip->count(), 6);
        QCOMPARE(parts(strip.get()).last(), QStringLiteral("#000004")); // a copy of the last colour
        QCOMPARE(strip->editIndex(), 5);
        QCOMPARE(edits.count(), 1);
        QCOMPARE(counts.count(), 1);
        // The rectangle is asked for again because the strip has grown. It still yields a point,
        // but at six colours that point no longer counts as the button, so the click below adds
        // nothing.
        QVERIFY(!strip->mouseIsOverAddButton(strip->addButtonRect().center()));
        QTest::mouseClick(strip.get(), Qt::LeftButton, Qt::NoModifier, strip->addButtonRect().center());
        QCOMPARE(strip->count(), 6);

        // Has to exist before the event is sent, since the menu opens within sendEvent() and is
        // recorded here. Items and enabled states are parallel lists: with six colours Insert
        // Color is off and Delete Color is on.
        ScriptedPrompts prompts;
        QContextMenuEvent menu(QContextMenuEvent::Mouse, centre(strip.get(), 0), QPoint());
        QApplication::sendEvent(strip.get(), &menu);
        QCOMPARE(prompts.lastCall().items, (QStringList{"Insert Color", "Delete Color"}));
        QCOMPARE(prompts.lastCall().enabled, (QList<bool>{false, true}));
    }

    // Before its first text the strip has no last colour to copy.
    void plusOnAnEmptyStripAddsNothing()
    {
        ColorListPicker2 strip;
        QSignalSpy counts(&strip, &ColorListPicker2::colorCountChanged);
        // This strip is not shown. The size gives it an area to click, 43 being the height that
        // setTextKeepsAWideStrip() checks, 27 + 16.
        strip.resize(200, 43);
        QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.addButtonRect().center());
        QCOMPARE(strip.count(), 0);
        QCOMPARE(counts.count(), 0);
    }

    void theMinimumIsKept()
    {
        auto strip = showStrip(QStringLiteral("#ff0000|#00ff00"));
        QVERIFY(strip);
        ScriptedPrompts prompts;
        // The scripted answer picks the entry although it is disabled, so the unchanged count
        // shows that the strip does not go below two.
        prompts.answerMenuEntry(QStringLiteral("Delete Color"));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, centre(strip.get(), 0), QPoint());
        QApplication::sendEvent(strip.get(), &menu);
        QCOMPARE(prompts.lastCall().enabled, (QList<bool>{true, false}));
        QCOMPARE(strip->count(), 2);

        // A strip is at least 27 * 100 + 3 = 2703 wide, so x is 2698 or more, far to the right of
        // both swatches.
        drag(strip.get(), 0, QPoint(strip->width() - 5, 5));
        QCOMPARE(strip->text(), QStringLiteral("#ff0000|#00ff00"));

        // Above the minimum, a swatch dragged off the strip goes.
        strip->setText(QStringLiteral("#ff0000|#00ff00|#0000ff"));
        // Made after setText(), so it counts just the change that the drag causes.
        QSignalSpy counts(strip.get(), &ColorListPicker2::colorCountChanged);
        drag(strip.get(), 0, QPoint(strip->width() - 5, 5));
        QCOMPARE(strip->text(), QStringLiteral("#00ff00|#0000ff"));
        QCOMPARE(counts.count(), 1);
    }

    void pressSelectsAndDragReorders()
    {
        auto strip = showStrip(QStringLiteral("#ff0000|#00ff00|#0000ff"));
        QVERIFY(strip);
        QSignalSpy edits(strip.get(), &ColorListPicker2::editColor);
        QSignalSpy counts(strip.get(), &ColorListPicker2::colorCountChanged);
        // The button stays down until the release further below: the press alone selects the
        // swatch and emits editColor, and the move alone reorders.
        QTest::mousePress(strip.get(), Qt::LeftButton, Qt::NoModifier, centre(strip.get(), 0));
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.first().first().toString(), QStringLiteral("#ff0000"));
        QCOMPARE(strip->editIndex(), 0);
        QTest::mouseMove(strip.get(), centre(strip.get(), 1));
        QCOMPARE(strip->text(), QStringLiteral("#00ff00|#ff0000|#0000ff"));
        // There are still three colours, yet the signal comes once. It reports a reordering too,
        // so a listener cannot take it to mean that the number has changed.
        QCOMPARE(counts.count(), 1);
        QCOMPARE(strip->editIndex(), 1);
        QTest::mouseRelease(strip.get(), Qt::LeftButton, Qt::NoModifier, centre(strip.get(), 1));
        QCOMPARE(strip->text(), QStringLiteral("#00ff00|#ff0000|#0000ff"));
        QCOMPARE(strip->editIndex(), 1);
        // Moves without a button move nothing.
        QTest::mouseMove(strip.get(), centre(strip.get(), 2));
        QCOMPARE(strip->text(), QStringLiteral("#00ff00|#ff0000|#0000ff"));
    }

    void draggedOntoPlusDuplicates()
    {
        auto strip = showStrip(QStringLiteral("#ff0000|#00ff00|#0000ff"));
        QVERIFY(strip);
        // The source swatch keeps its place and a copy is appended as item 3, which becomes the
        // one being edited. Cancelling that edit takes the copy away again.
        drag(strip.get(), 0, strip->addButtonRect().center());
        QCOMPARE(strip->text(), QStringLiteral("#ff0000|#00ff00|#0000ff|#ff0000"));
        QCOMPARE(strip->editIndex(), 3);
        strip->onCancelledColor(QString());
        QCOMPARE(strip->text(), QStringLiteral("#ff0000|#00ff00|#0000ff"));
    }

    void setTextKeepsAWideStrip_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("six") << 6;
        QTest::newRow("hundred and twenty") << 120;
    }
    void setTextKeepsAWideStrip()
    {
        QFETCH(int, count);
        ColorListPicker2 strip;
        // No bounds are set on this strip, and setText() keeps the count it is given, even 120.
        strip.setText(colours(count));
        QCOMPARE(strip.count(), count);
        QCOMPARE(strip.editIndex(), 0);
        // Room for the swatches and the plus, but for no fewer than 100 slots of 27 pixels: one or
        // six colours need 27 * 100 + 3 = 2703, and 120 colours need 27 * 121 + 3 = 3270.
        QVERIFY(strip.width() >= 27 * qMax(count + 1, 100) + 3);
        QCOMPARE(strip.height(), 27 + 16);
    }

    void loadingAPaletteRespectsTheBounds()
    {
        auto strip = showStrip(QStringLiteral("#ff0000|#00ff00"));
        QVERIFY(strip);
        QSignalSpy loaded(strip.get(), &ColorListPicker2::paletteListClicked);
        QSignalSpy edits(strip.get(), &ColorListPicker2::editColor);
        // One colour is below the minimum of two, so the palette is refused whole: the text stays
        // and paletteListClicked is not emitted.
        const QString tiny = PaletteLibrary::Instance()->createPalette({QStringLiteral("#123456")});
        strip->handlePaletteTableWidgetClicked(tiny);
        QCOMPARE(strip->text(), QStringLiteral("#ff0000|#00ff00"));
        QCOMPARE(loaded.count(), 0);

        const QString ten = PaletteLibrary::Instance()->createPalette(colours(10).split(QLatin1Char('|')));
        // Ten colours exceed the maximum, so the strip takes the first six. The signal carries the
        // shortened text, and the edit starts over at item 0, whose colour is #000000.
        strip->handlePaletteTableWidgetClicked(ten);
        QCOMPARE(strip->text(), colours(6));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().first().toString(), colours(6));
        QCOMPARE(edits.last().first().toString(), QStringLiteral("#000000"));
        QCOMPARE(strip->editIndex(), 0);
    }

    void dropsReplaceOrAppendWithinTheMaximum()
    {
        ZqColorLibrary* lib = ZqColorLibrary::Instance();
        const QString amber = lib->createColor(ZqColor(QStringLiteral("#ffaa00")), QString(),
                                               ZqColorLibrary::kProjectSwatches, QString(), QString());
        const QString teal = lib->createColor(ZqColor(QStringLiteral("#008080")), QString(),
                                              ZqColorLibrary::kProjectSwatches, QString(), QString());
        auto strip = showStrip(QStringLiteral("#ff0000|#00ff00"));
        QVERIFY(strip);
        QSignalSpy edits(strip.get(), &ColorListPicker2::editColor);
        // Two colours land on one swatch: the first, amber, replaces it and teal is not used. The
        // strip stores the uid, not #ffaa00.
        const auto both = libraryDrag({amber, teal});
        QVERIFY(DropData::sendDragEnter(strip.get(), both.get(), centre(strip.get(), 1)));
        QVERIFY(DropData::sendDrop(strip.get(), both.get(), centre(strip.get(), 1)));
        QCOMPARE(strip->text(), QStringLiteral("#ff0000|") + amber);
        QCOMPARE(strip->editIndex(), 1);
        QCOMPARE(edits.last().first().toString(), amber);

        // Three slots of 27 pixels to the right of plus, so clear of the swatches and the button.
        // A drop there appends.
        const QPoint beside = strip->addButtonRect().center() + QPoint(27 * 3, 0);
        const auto one = libraryDrag({teal});
        QVERIFY(DropData::sendDrop(strip.get(), one.get(), beside));
        QCOMPARE(parts(strip.get()), (QStringList{"#ff0000", amber, teal}));

        // At the maximum a drop beside the swatches adds nothing, a drop on
        // one still replaces it.
        strip->setText(colours(6));
        // Six swatches fill slots 0 to 5, so slot 8 lies beside them.
        const QPoint besideSix = strip->slotRect(8).center();
        QVERIFY(!DropData::sendDrop(strip.get(), one.get(), besideSix));
        QCOMPARE(strip->count(), 6);
        QVERIFY(DropData::sendDrop(strip.get(), one.get(), centre(strip.get(), 5)));
        QCOMPARE(parts(strip.get()).last(), teal);

        // Qt's colour data alone names no colour.
        strip->setText(QStringLiteral("#ff0000|#00ff00"));
        const auto qtColour = DropData::mimeData({}, true);
        // Entering and dropping are judged apart: the colour data is let in, but its drop is
        // refused. Plain text is already turned away on entering.
        QVERIFY(DropData::sendDragEnter(strip.get(), qtColour.get(), beside));
        QVERIFY(!DropData::sendDrop(strip.get(), qtColour.get(), beside));
        QCOMPARE(strip->count(), 2);
        const auto text = DropData::mimeData({{QStringLiteral("text/plain"), "red"}});
        QVERIFY(!DropData::sendDragEnter(strip.get(), text.get(), beside));
    }

    void toolTipsNameTheColour()
    {
        ZqColorLibrary* lib = ZqColorLibrary::Instance();
        const QString amber = lib->createColor(ZqColor(QStringLiteral("#ffaa00")), QString(),
                                               ZqColorLibrary::kProjectSwatches, QString(), QString());
        lib->setData(lib->getIndexOfUid(amber), QStringLiteral("Amber"), Qt::EditRole);
        // This colour goes into the strip as a value without a uid, so its tip cannot be looked up
        // by uid as amber's is. The third colour has no name and shows its own text.
        ZqColor white;
        white.setYxyF(1.0, 0.3127, 0.329);
        auto strip = showStrip(amber + QLatin1Char('|') + white.aName() + QStringLiteral("|#00ff00"));
        QVERIFY(strip);
        QCOMPARE(tipAt(strip.get(), strip->addButtonRect().center()), QStringLiteral("Click to add a color"));
        QCOMPARE(tipAt(strip.get(), centre(strip.get(), 0)), QStringLiteral("Amber"));
        QCOMPARE(tipAt(strip.get(), centre(strip.get(), 1)), QStringLiteral("White-Range White"));
        QCOMPARE(strip->getColorToolTipAtPoint(centre(strip.get(), 2)), QStringLiteral("#00ff00"));
    }
};

// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included here to be compiled
// with it.
LP_TEST_MAIN(TestColorListPicker2)
#include "tst_colorlistpicker2.moc"
