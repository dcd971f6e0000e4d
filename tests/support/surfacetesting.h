#pragma once

#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdlib>

// Pixel checks of painted surfaces: each channel within a small tolerance.
inline bool colourNear(const QColor& actual, const QColor& expected, int tolerance = 6)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
           && std::abs(actual.green() - expected.green()) <= tolerance
           && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

inline QString describeColour(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

#define LP_COMPARE_COLOUR(actual, expected, tolerance)                                                   \
    QVERIFY2(colourNear((actual), (expected), (tolerance)),                                              \
             qPrintable(describeColour(actual) + QStringLiteral(" != ") + describeColour(expected)))

// The first argument of every recorded emission, as ints.
inline QList<int> intArguments(const QSignalSpy& spy)
{
    QList<int> result;
    for (const QList<QVariant>& args : spy)
        result << args.at(0).toInt();
    return result;
}

// A top-level window that records the keys its children leave to it, with a
// line edit that holds the focus before a test moves it.
class SurfaceWindow : public QWidget
{
public:
    SurfaceWindow()
    {
        anchor = new QLineEdit(this);
        anchor->setGeometry(0, 0, 10, 10);
    }

    // Shows and activates the window, focus on the anchor.
    bool showActive()
    {
        show();
        if (!QTest::qWaitForWindowActive(this))
            return false;
        anchor->setFocus(Qt::OtherFocusReason);
        return anchor->hasFocus();
    }

    QLineEdit* anchor = nullptr;
    QList<int> keysReceived;

protected:
    void keyPressEvent(QKeyEvent* event) override { keysReceived << event->key(); }
};
