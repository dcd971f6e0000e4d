/*
 * Exercises a handful of small Qt widgets from outside: the tests set state or send input, then
 * compare what the widget reports, signals or paints. Rows from the `_data` slots are fetched by
 * the test of the same name, which builds fresh widgets for every row, so no state passes between
 * rows. The helpers in the unnamed namespace supply plain pictures, read back a painted pixel and
 * deliver mouse events. Tests that depend on focus wait for an active window first, while the
 * click and clear button tests need only an exposed one.
 */
#include "shell/clickableframe.h"
#include "shell/custombutton.h"
#include "shell/popupbutton.h"
#include "shell/sizehintablewidget.h"
#include "shell/zqcombobox.h"
#include "support/testmain.h"
#include "zqwidgets/filterbox.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPixmap solid(const QColor& colour)
{
    QPixmap pixmap(24, 16);
    pixmap.fill(colour);
    return pixmap;
}

// Renders through grab(), which also works on a widget that was never shown. The midpoint is taken
// from the image's own size, so a 24 by 16 picture is sampled at (12, 8).
QColor centreOf(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Delivers straight to the target, with no hit testing by the window, so `local` may lie outside
// the widget as it does during a drag. sendEvent() returns after the event is handled, which lets
// callers check the result at once. `buttons` is the state after the event, hence Qt::NoButton for
// a release.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
{
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// Qt Test runs these private slots in order of declaration and calls a `_data` slot before its
// namesake instead of as a test. Q_OBJECT in a .cpp file is what makes the .moc include at the end
// necessary.
class TestSmallWidgets : public QObject
{
    Q_OBJECT
private slots:
    void popupButtonIndexes_data();
    void popupButtonIndexes();
    void popupButtonMenuChoiceSignalsAndCodeDoesNot();
    void popupButtonRemoveKeepsCurrent();
    void clickableFrame_data();
    void clickableFrame();
    void sizeHintIsHeightFirst();
    void customButtonPictures_data();
    void customButtonPictures();
    void comboBoxAnnouncesFocusLoss();
    void filterBoxHint();
    void clearButtonFollowsText();
};

void TestSmallWidgets::popupButtonIndexes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<QString>("expectedText");
    // Item, separator, item: the separator takes index 1.
    QTest::newRow("first item") << 0 << 0 << "Alpha";
    QTest::newRow("second item is at 2") << 2 << 2 << "Beta";
    // With three entries the valid indexes are 0 to 2, so -1 and 3 are the nearest values outside
    // on either side.
    QTest::newRow("-1 changes nothing") << -1 << 0 << "Alpha";
    QTest::newRow("count() changes nothing") << 3 << 0 << "Alpha";
}

void TestSmallWidgets::popupButtonIndexes()
{
    QFETCH(int, index);
    PopupButton button(solid(Qt::gray));
    QCOMPARE(button.count(), 0);
    // An empty button reports 0, not -1, so only count() tells "no items" from "first item".
    QCOMPARE(button.currentIndex(), 0);
    button.addItem(QStringLiteral("Alpha"));
    button.addSeparator();
    button.addItem(QStringLiteral("Beta"));
    QCOMPARE(button.count(), 3);
    // Gives the out-of-range rows a known selection, index 0 with "Alpha", that they must leave
    // intact.
    button.setCurrentIndex(0);
    QSignalSpy changed(&button, &PopupButton::currentIdxChanged);

    button.setCurrentIndex(index);
    QTEST(button.currentIndex(), "expectedIndex");
    QTEST(button.text(), "expectedText");
    QCOMPARE(changed.count(), 0);
    QCOMPARE(button.popupMode(), QToolButton::InstantPopup);
}

void TestSmallWidgets::popupButtonMenuChoiceSignalsAndCodeDoesNot()
{
    PopupButton button(solid(Qt::gray));
    button.addItem(QStringLiteral("Alpha"));
    button.addSeparator();
    button.addItem(QStringLiteral("Beta"));
    QSignalSpy changed(&button, &PopupButton::currentIdxChanged);

    // The separator is an action too, so "Beta" sits at position 2 in the menu, the same number
    // the signal carries. trigger() makes the choice without opening the menu.
    button.popupMenu()->actions().at(2)->trigger();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 2);
    QCOMPARE(button.currentIndex(), 2);
    QCOMPARE(button.text(), QStringLiteral("Beta"));

    // An action that is not in the menu is ignored, as is a null one.
    QAction stranger(QStringLiteral("Stranger"));
    button.handleMenuActionTriggered(&stranger);
    button.handleMenuActionTriggered(nullptr);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(button.text(), QStringLiteral("Beta"));
}

void TestSmallWidgets::popupButtonRemoveKeepsCurrent()
{
    PopupButton button(solid(Qt::gray));
    button.addItem(QStringLiteral("Alpha"));
    button.addItem(QStringLiteral("Beta"));
    button.setCurrentIndex(1);
    // Removing the current entry changes neither index nor text. Here count() drops to 1 while
    // currentIndex() stays 1, so after a removal the index need not name an existing entry.
    button.removeItem(1);
    QCOMPARE(button.count(), 1);
    QCOMPARE(button.currentIndex(), 1);
    QCOMPARE(button.text(), QStringLiteral("Beta"));
}

void TestSmallWidgets::clickableFrame_data()
{
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    const QPoint inside(20, 20);
    // Beyond the 60 by 60 frame yet still within the 300 by 300 window.
    const QPoint outside(200, 200);
    QTest::newRow("press and release inside") << QList<QPoint>{} << inside << 1;
    QTest::newRow("dragged out, released outside") << QList<QPoint>{outside} << outside << 0;
    QTest::newRow("dragged out and back in") << QList<QPoint>{outside, inside} << inside << 1;
}

void TestSmallWidgets::clickableFrame()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(QPoint, release);
    QWidget window;
    window.resize(300, 300);
    auto* frame = new ClickableFrame(&window);
    frame->setFrameStyle(QFrame::Box);
    frame->setGeometry(0, 0, 60, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Read before the press, because the pressed look is measured as one more than this width.
    const int normal = frame->lineWidth();
    QSignalSpy clicked(frame, &ClickableFrame::clicked);

    sendMouse(frame, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    QCOMPARE(frame->lineWidth(), normal + 1);
    for (const QPoint& p : moves) {
        sendMouse(frame, QEvent::MouseMove, p, Qt::LeftButton);
        // The thicker line follows the pointer while the button is held. In the last row it goes
        // back to normal at (200, 200), thickens again at (20, 20), and the release there still
        // counts as one click.
        QCOMPARE(frame->lineWidth(), frame->rect().contains(p) ? normal + 1 : normal);
    }
    sendMouse(frame, QEvent::MouseButtonRelease, release, Qt::NoButton);
    QTEST(int(clicked.count()), "clicks");
    QCOMPARE(frame->lineWidth(), normal);
}

void TestSmallWidgets::sizeHintIsHeightFirst()
{
    SizeHintableWidget widget;
    QCOMPARE(widget.sizeHint(), QSize(0, 0));
    // Height comes first: (200, 0) gives a hint 0 wide and 200 high. Both arguments are ints, so
    // swapping them would compile unnoticed.
    widget.setSizeForHint(200, 0);
    QCOMPARE(widget.sizeHint(), QSize(0, 200));
    widget.setSizeForHint(30, 70);
    QCOMPARE(widget.sizeHint(), QSize(70, 30));
}

void TestSmallWidgets::customButtonPictures_data()
{
    QTest::addColumn<int>("pictures"); // 1, 2 or 3 pictures: red up, green down, blue checked
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("one picture, unchecked") << 1 << false << QColor(Qt::red);
    QTest::newRow("one picture, checked") << 1 << true << QColor(Qt::red);
    QTest::newRow("up and down, unchecked") << 2 << false << QColor(Qt::red);
    // The second picture stands for the checked state only until a third is given; then the third
    // is shown instead. With a single picture, checking changes nothing.
    QTest::newRow("up and down, checked shows down") << 2 << true << QColor(Qt::green);
    QTest::newRow("three pictures, checked") << 3 << true << QColor(Qt::blue);
}

void TestSmallWidgets::customButtonPictures()
{
    QFETCH(int, pictures);
    QFETCH(bool, checked);
    std::unique_ptr<CustomButton> button;
    if (pictures == 1)
        button = std::make_unique<CustomButton>(solid(Qt::red));
    else if (pictures == 2)
        button = std::make_unique<CustomButton>(solid(Qt::red), solid(Qt::green));
    else
        button = std::make_unique<CustomButton>(solid(Qt::red), solid(Qt::green), solid(Qt::blue));
    QCOMPARE(button->size(), QSize(24, 16));
    // Must precede setChecked(), which QAbstractButton ignores on a button that is not checkable;
    // the rows expecting green or blue would then see red.
    button->setCheckable(true);
    button->setChecked(checked);
    QTEST(centreOf(*button), "expected");
}

void TestSmallWidgets::comboBoxAnnouncesFocusLoss()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new ZqComboBox(&window);
    combo->setEditable(true);
    auto* other = new QLineEdit(&window);
    layout->addWidget(combo);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    // Attached only once the combo box has focus, so nothing emitted on the way there is counted.
    QSignalSpy lost(combo, &ZqComboBox::focusLost);
    other->setFocus();
    QTRY_COMPARE(lost.count(), 1);
}

void TestSmallWidgets::filterBoxHint()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new ZqWidgetsLib::FilterBox(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QLabel* hint = box->hintLabel();
    QVERIFY(hint->text().contains(QLatin1String("Filter")));
    // Takes focus off the box explicitly, so the starting state does not depend on which widget
    // got focus when the window was activated.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QVERIFY(hint->isVisible());

    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(!hint->isVisible());
    QTest::keyClicks(box, QStringLiteral("wash"));
    QVERIFY(!hint->isVisible());

    // Cleared by its button while focused: the hint is back at once.
    QTest::mouseClick(box->clearButton(), Qt::LeftButton);
    QCOMPARE(box->text(), QString());
    // Focus alone does not decide: the box was focused and empty with the hint hidden before
    // typing, but clearing brings the hint back.
    QVERIFY(hint->isVisible());

    QTest::keyClicks(box, QStringLiteral("x"));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // Text keeps the hint hidden even without focus; one character is enough.
    QVERIFY(!hint->isVisible());
}

void TestSmallWidgets::clearButtonFollowsText()
{
    ZqWidgetsLib::LineEditClearButton edit;
    edit.resize(200, 30);
    edit.show();
    // A child's isVisible() is false until its parent is shown, so without this the next check
    // would prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QToolButton* clear = edit.clearButton();
    QVERIFY(!clear->isVisible());
    QVERIFY(!clear->icon().isNull());
    edit.setText(QStringLiteral("abc"));
    QVERIFY(clear->isVisible());
    // Inside the right end, clear of the typed text.
    QVERIFY(clear->geometry().right() <= edit.rect().right());
    // At a width of 200 the button must start to the right of 100.
    QVERIFY(clear->geometry().left() > edit.width() / 2);
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(edit.text(), QString());
    QVERIFY(!clear->isVisible());
}

LP_TEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
