/*
 * Sends mouse, keyboard and context-menu events to a colour strip and compares its text, in which
 * the entries are joined by "|". The strip asks for an edit through its editColor signal; the
 * tests take the part of the editor and answer with onColorChanged(), onSetColor() or
 * onCancelledColor(). Each test builds its own strip, so no swatches carry over.
 */
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include "colorlib/colorlistpicker.h"

#include <QContextMenuEvent>
#include <QSignalSpy>

class TestColorListPicker : public QObject
{
    Q_OBJECT
private:
    // Gives back null when the window is not exposed in time, so callers check the result before
    // using it.
    std::unique_ptr<ColorListPicker> showStrip(const QString& text)
    {
        auto strip = std::make_unique<ColorListPicker>();
        strip->setText(text);
        strip->show();
        if (!QTest::qWaitForWindowExposed(strip.get()))
            return nullptr;
        return strip;
    }
    QPoint centre(ColorListPicker* strip, int index) { return strip->swatchRect(index).center(); }
    void rightClick(ColorListPicker* strip, const QPoint& at)
    {
        // QTest has no call for context-menu events, so one is built by hand, with the position in
        // both widget and screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, strip->mapToGlobal(at));
        // Delivered before the call returns, so the event can live on the stack and callers can
        // check the outcome at once.
        QApplication::sendEvent(strip, &event);
    }

private slots:
    void textRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        // The empty middle part counts as an entry: three, not two.
        QTest::newRow("empty part kept") << "#ff0000||#0000ff" << 3;
        QTest::newRow("one colour") << "#ff0000" << 1;
        QTest::newRow("uid references") << "{11111111-1111-4111-8111-111111111111}|#00ff00" << 2;
    }
    void textRoundTrips()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        ColorListPicker strip;
        // Four colours go in first, more than a row holds, to show that setText() replaces the old
        // entries and does not add to them.
        strip.setText(QStringLiteral("#123456|#654321|#000000|#ffffff"));
        strip.setText(text);
        QCOMPARE(strip.count(), count);
        QCOMPARE(strip.text(), text);
        // Read by name as well: an unknown property would give an invalid variant and so an empty
        // string.
        QCOMPARE(strip.property("text").toString(), text);
        QVERIFY(strip.width() >= ColorListPicker::kSwatchSize * count + 18);
    }

    void plusAddsOnlyWhenReleasedOnIt()
    {
        auto strip = showStrip(QStringLiteral("#ff0000|#00ff00"));
        QVERIFY(strip);
        QSignalSpy edits(strip.get(), &ColorListPicker::editColor);
        const QPoint plus = strip->addButtonRect().center();
        // Pressed on "+" but released on swatch 0, which must neither add a colour nor ask for an
        // edit.
        QTest::mousePress(strip.get(), Qt::LeftButton, Qt::NoModifier, plus);
        QTest::mouseMove(strip.get(), centre(strip.get(), 0));
        QTest::mouseRelease(strip.get(), Qt::LeftButton, Qt::NoModifier, centre(strip.get(), 0));
        QCOMPARE(strip->text(), QStringLiteral("#ff0000|#00ff00"));
        QCOMPARE(edits.count(), 0);

        QTest::mouseClick(strip.get(), Qt::LeftButton, Qt::NoModifier, plus);
        // The new swatch appears in black at once, before the edit is answered.
        QCOMPARE(strip->text(), QStringLiteral("#ff0000|#00ff00|#000000"));
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.first().first().toString(), QStringLiteral("#000000"));
        // Cancelling takes the swatch away again because "+" had just added it; an existing swatch
        // survives a cancel, as the next test shows.
        strip->onCancelledColor(QStringLiteral("#000000"));
        QCOMPARE(strip->text(), QStringLiteral("#ff0000|#00ff00"));

        // Accepted, the new swatch takes the chosen colour.
        QTest::mouseClick(strip.get(), Qt::LeftButton, Qt::NoModifier, strip->addButtonRect().center());
        // The first argument is the colour the edit began with, the second the chosen one.
        strip->onColorChanged(QStringLiteral("#000000"), QStringLiteral("#abcdef"));
        QCOMPARE(strip->text(), QStringLiteral("#ff0000|#00ff00|#abcdef"));
    }

    void pressingASwatchAsksForItsEdit()
    {
        auto strip = showStrip(QStringLiteral("#ff0000|#00ff00"));
        QVERIFY(strip);
        QSignalSpy edits(strip.get(), &ColorListPicker::editColor);
        QTest::mouseClick(strip.get(), Qt::LeftButton, Qt::NoModifier, centre(strip.get(), 1));
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.first().first().toString(), QStringLiteral("#00ff00"));
        // Cancelling the edit of an existing swatch keeps it.
        strip->onCancelledColor(QStringLiteral("#00ff00"));
        // The cancel has ended the edit, so a colour arriving after it must change nothing.
        strip->onSetColor(QStringLiteral("#123456"));
        QCOMPARE(strip->text(), QStringLiteral("#ff0000|#00ff00"));
    }

    void draggingOverACentreReorders()
    {
        auto strip = showStrip(QStringLiteral("#ff0000|#00ff00|#0000ff"));
        QVERIFY(strip);
        QSignalSpy edits(strip.get(), &ColorListPicker::editColor);
        QTest::mousePress(strip.get(), Qt::LeftButton, Qt::NoModifier, centre(strip.get(), 0));
        // Reaching the centre of swatch 1 is enough to move red from index 0 to index 1.
        QTest::mouseMove(strip.get(), centre(strip.get(), 1));
        // Moved at once, the button still held.
        QCOMPARE(strip->text(), QStringLiteral("#00ff00|#ff0000|#0000ff"));
        QTest::mouseRelease(strip.get(), Qt::LeftButton, Qt::NoModifier, centre(strip.get(), 1));
        // The press became a drag, so the release must not ask for an edit as a click would.
        QCOMPARE(edits.count(), 0);
        QCOMPARE(strip->text(), QStringLiteral("#00ff00|#ff0000|#0000ff"));
    }

    void contextMenuInsertsAndDeletes()
    {
        auto strip = showStrip(QStringLiteral("#ff0000"));
        QVERIFY(strip);
        ScriptedPrompts prompts;
        rightClick(strip.get(), centre(strip.get(), 0));
        // With one swatch left, deletion is listed but disabled and its label gives the reason.
        QCOMPARE(prompts.lastCall().items,
                 (QStringList{"Insert Color", "Delete Color: Can't delete last color"}));
        QCOMPARE(prompts.lastCall().enabled, (QList<bool>{true, false}));

        // Beside the swatches or on "+": no menu.
        const int asked = prompts.calls.size();
        rightClick(strip.get(), strip->addButtonRect().center());
        // Two pixels in from the right edge, past the last swatch.
        rightClick(strip.get(), QPoint(strip->width() - 2, 8));
        QCOMPARE(prompts.calls.size(), asked);

        QSignalSpy edits(strip.get(), &ColorListPicker::editColor);
        prompts.answerMenuEntry(QStringLiteral("Insert Color"));
        rightClick(strip.get(), centre(strip.get(), 0));
        // Insertion puts black in front of the clicked swatch and, like "+", asks for its edit.
        QCOMPARE(strip->text(), QStringLiteral("#000000|#ff0000"));
        QCOMPARE(edits.count(), 1);
        // The text passed here is empty, yet the inserted swatch goes, so removal cannot depend on
        // matching its colour.
        strip->onCancelledColor(QString());
        QCOMPARE(strip->text(), QStringLiteral("#ff0000"));

        // Two colours again, so that deletion is allowed; removing swatch 0 leaves green.
        strip->setText(QStringLiteral("#ff0000|#00ff00"));
        prompts.answerMenuEntry(QStringLiteral("Delete Color"));
        rightClick(strip.get(), centre(strip.get(), 0));
        QCOMPARE(strip->text(), QStringLiteral("#00ff00"));
    }

    void returnClosesTheWindow()
    {
        auto strip = showStrip(QStringLiteral("#ff0000"));
        QVERIFY(strip);
        QSignalSpy edits(strip.get(), &ColorListPicker::editColor);
        // An ordinary key goes first, to show that the window does not close on just any key.
        QTest::keyClick(strip.get(), Qt::Key_A);
        QVERIFY(strip->isVisible());
        QTest::keyClick(strip.get(), Qt::Key_Return);
        QVERIFY(!strip->isVisible());
        // Closed, it no longer reaches its host.
        strip->show();
        QVERIFY(QTest::qWaitForWindowExposed(strip.get()));
        QTest::mouseClick(strip.get(), Qt::LeftButton, Qt::NoModifier, centre(strip.get(), 0));
        // On a strip that was never closed the same click gives one editColor signal, as in
        // pressingASwatchAsksForItsEdit(); showing the strip again must not bring that back.
        QCOMPARE(edits.count(), 0);
    }
};

// The class with Q_OBJECT is declared in a source file, so moc's output has to be included below
// it.
LP_TEST_MAIN(TestColorListPicker)
#include "tst_colorlistpicker.moc"
