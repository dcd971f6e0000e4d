/*
 * Paints colour patches into images and compares single pixels, for the ColorPatch widget as well
 * as for the cpaint() function that draws a colour cell through a painter. Sample points are
 * chosen inside or on the frame, so the checks depend on the exact frame geometry.
 */
#include "support/testmain.h"

#include "colorlib/colorpatch.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

class TestColorPatch : public QObject
{
    Q_OBJECT
private slots:
    void disabledPatchIsPale()
    {
        ColorPatch patch;
        patch.resize(30, 20);
        patch.color = QColor(0, 0, 200);
        patch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&patch));
        QCOMPARE(patch.grab().toImage().pixelColor(10, 10), QColor(0, 0, 200));
        patch.setEnabled(false);
        // Disabling keeps the hue and the value of 200 and lowers the saturation to 20, so the
        // patch stays recognisable as blue.
        const QColor pale = patch.grab().toImage().pixelColor(10, 10);
        QCOMPARE(pale.hsvHue(), QColor(0, 0, 200).hsvHue());
        QCOMPARE(pale.hsvSaturation(), 20);
        QCOMPARE(pale.value(), 200);
        // The frame is drawn in the frame colour.
        QCOMPARE(patch.grab().toImage().pixelColor(0, 0), QColor(Qt::gray));
    }

    void transparentColourShowsThePattern()
    {
        ColorPatch patch;
        patch.resize(30, 20);
        patch.color = QColor(255, 0, 0, 0);
        QVERIFY(patch.transparencyPattern && !patch.transparencyPattern->isNull());
        const QImage shown = patch.grab().toImage();
        QSet<QRgb> inside;
        // Columns 2 to 26 of a 30 pixel wide patch leave out the frame, whose gray would otherwise
        // count as a second colour.
        for (int x = 2; x < 27; ++x)
            inside.insert(shown.pixel(x, 8));
        QVERIFY(inside.size() >= 2); // the checkerboard, not one flat colour
        QVERIFY(!inside.contains(qRgb(255, 0, 0)));
    }

    void pressReportsAClick()
    {
        ColorPatch patch;
        QSignalSpy clicked(&patch, &ColorPatch::patchClicked);
        // Only presses are sent, without a release: the signal comes on the press, for the right
        // button as for the left.
        QTest::mousePress(&patch, Qt::RightButton);
        QTest::mousePress(&patch, Qt::LeftButton);
        QCOMPARE(clicked.count(), 2);
    }

    void cellFrameSitsAtTheBottomLeft()
    {
        QImage image(60, 30, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QStyleOptionViewItem option;
        option.rect = QRect(1, 1, 49, 19);
        {
            // The inner scope ends the painter before the image is read.
            QPainter painter(&image);
            cpaint(painter, option, QColor(0, 255, 0));
        }
        // Grows to the bounding box of the dark gray pixels; uniting with the initial null
        // rectangle gives the first pixel itself. In a cell at (1,1) of 49 by 19, the frame starts
        // 4 pixels in and is 40 wide and 17 high.
        QRect frame;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::darkGray))
                    frame |= QRect(x, y, 1, 1);
        QCOMPARE(frame.topLeft(), QPoint(5, 1));
        QCOMPARE(frame.bottomRight(), QPoint(44, 17));
        QCOMPARE(image.pixelColor(6, 2), QColor(Qt::white));
        QCOMPARE(image.pixelColor(20, 8), QColor(0, 255, 0));
        QCOMPARE(csizeHint(), QSize(49, 19));
    }
};

LP_TEST_MAIN(TestColorPatch)
#include "tst_colorpatch.moc"
