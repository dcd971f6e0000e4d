/*
 * Drives sliders and combo boxes with synthetic mouse and key events, so that the widgets' own
 * event handling runs. Click positions come from the geometry on screen: the style's rectangle for
 * a slider's handle, the view's rectangle for a list entry. Both list functions wait for the list
 * to show and report success once it has hidden again, which does not tell which row was taken.
 */
#include "support/channelinput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>

namespace ChannelInput {

void clickSliderHandle(QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.pageStep = slider->pageStep();
    option.singleStep = slider->singleStep();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    // As QSlider draws itself: a vertical slider has its minimum at the bottom.
    option.upsideDown = slider->orientation() == Qt::Horizontal
                            ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider->invertedAppearance();
    option.subControls = QStyle::SC_All;
    const QRect handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, handle.center());
}

bool clickListEntry(QComboBox* box, int row)
{
    QAbstractItemView* view = box->view();
    // The list is not opened here: the caller opens it, or the wait runs out and the result is
    // false.
    if (row < 0 || !QTest::qWaitFor([&] { return view->isVisible(); }))
        return false;
    const QModelIndex index = view->model()->index(row, box->modelColumn());
    // Scrolling comes first, since an entry out of sight has its rectangle outside the viewport
    // and the click would miss it.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return QTest::qWaitFor([&] { return !view->isVisible(); });
}

bool chooseListEntryByKeys(QComboBox* box, int row)
{
    if (row < 0)
        return false;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F4);
    QAbstractItemView* view = box->view();
    if (!QTest::qWaitFor([&] { return view->isVisible(); }))
        return false;
    // Starting from the top makes the count independent of the current entry: row 2 takes two Down
    // presses, row 0 none.
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    return QTest::qWaitFor([&] { return !view->isVisible(); });
}

} // namespace ChannelInput
