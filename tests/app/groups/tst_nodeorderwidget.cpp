/*
 * Drives the layout chooser on its own, with no groups or map around it, and checks what it
 * announces through layoutChanged and reports through quarter() and mode(). Each test builds its
 * own widget, so no state passes between them. The order announced in these cases is twice the
 * quarter plus the lowest bit of the mode, as in order 5 for quarter 2 with mode 3.
 */
#include "support/testmain.h"

#include "groups/myframe.h"
#include "groups/nodeorderwidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

// The layout chooser: quarters, repeated clicks through the modes, state
// restore, closing and the keyboard.
class TestNodeOrderWidget : public QObject
{
    Q_OBJECT
private slots:
    void clicksStepThroughModes();
    void restoreStateAnnounces();
    void halfLineIsQuarterZero();
    void closingDisconnects();
    void keyboardIgnored();

private:
    // Calls the slot directly instead of sending an event, so it reaches a hidden widget as well,
    // which closingDisconnects() needs.
    static void click(NodeOrderWidget& w, QPointF pos)
    {
        QMouseEvent e(QEvent::MouseButtonPress, pos, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        w.on_framePreview_clicked(&e);
    }
};

void TestNodeOrderWidget::clicksStepThroughModes()
{
    NodeOrderWidget w(nullptr);
    QCOMPARE(w.size(), QSize(50, 50));
    // The preview artwork comes from the resources.
    QCOMPARE(w.preview()->palette().brush(QPalette::Window).texture().size(), QSize(51, 51));
    QSignalSpy spy(&w, &NodeOrderWidget::layoutChanged);
    const QPointF topRight(40, 10);
    // Order, flag and mode after each click: (40, 10) is quarter 1, so the order switches between
    // 2 and 3, and the seventh click wraps from mode 5 to 0.
    const QList<QList<QVariant>> expected = {{2, false, 0}, {3, false, 1}, {2, true, 2}, {3, true, 3},
                                             {2, true, 4},  {3, true, 5},  {2, false, 0}};
    for (const QList<QVariant>& want : expected) {
        click(w, topRight);
        const QList<QVariant> got = spy.takeLast();
        QCOMPARE(got.at(0).toInt(), want.at(0).toInt());
        QCOMPARE(got.at(1).toBool(), want.at(1).toBool());
        QCOMPARE(got.at(2).toInt(), want.at(2).toInt());
    }
}

void TestNodeOrderWidget::restoreStateAnnounces()
{
    NodeOrderWidget w(nullptr);
    QSignalSpy spy(&w, &NodeOrderWidget::layoutChanged);
    w.restoreState(5, true, 3);
    QCOMPARE(w.quarter(), 2);
    QCOMPARE(w.mode(), 3);
    QCOMPARE(spy.last(), (QList<QVariant>{5, true, 3}));
    w.restoreState(9, false, 0); // an order beyond 7 keeps the quarter
    QCOMPARE(w.quarter(), 2);
}

void TestNodeOrderWidget::halfLineIsQuarterZero()
{
    NodeOrderWidget w(nullptr);
    w.restoreState(4, false, 0);
    // x = 25 is exactly half of the 50 wide widget and gives quarter 0, even at y = 40, where x =
    // 10 gives quarter 3.
    click(w, QPointF(25, 40));
    QCOMPARE(w.quarter(), 0);
    click(w, QPointF(10, 40));
    QCOMPARE(w.quarter(), 3);
}

void TestNodeOrderWidget::closingDisconnects()
{
    NodeOrderWidget w(nullptr);
    int heard = 0;
    connect(&w, &NodeOrderWidget::layoutChanged, this, [&heard] { ++heard; });
    w.show();
    QMouseEvent outside(QEvent::MouseMove, QPointF(80, 10), QPointF(80, 10), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &outside);
    QVERIFY(!w.isVisible());
    click(w, QPointF(10, 10));
    QCOMPARE(heard, 0);
}

void TestNodeOrderWidget::keyboardIgnored()
{
    NodeOrderWidget w(nullptr);
    w.show();
    // A new event starts out accepted, so the false result below means the widget turned it down.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &escape);
    QVERIFY(!escape.isAccepted());
    QVERIFY(w.isVisible());
}

LP_TEST_MAIN(TestNodeOrderWidget)
#include "tst_nodeorderwidget.moc"
