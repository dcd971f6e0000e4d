#pragma once

#include <QString>

class QBoxLayout;
class QVBoxLayout;
class QLabel;
class QSpinBox;
class QWidget;

// The rows the action editors share: a label as wide as the dialog's labels,
// then a number or a time in whole minutes and seconds.
namespace ActionEditRows {

// A time in frames at 40 per second, shown as minutes (0 to 1000) and
// seconds; a longer time shows the boxes' maxima.
struct TimeBoxes
{
    QSpinBox* minutes = nullptr;
    QSpinBox* seconds = nullptr;

    void setFrames(unsigned long frames) const;
    unsigned long frames() const;
};

// The editor's own layout, "layout": rows 3 apart, no margin.
QVBoxLayout* editorLayout(QWidget* editor);
QLabel* label(const QString& text, QWidget* parent);
// Label, minutes and seconds, stretch.
TimeBoxes addTimeRow(QBoxLayout* layout, QWidget* parent, const QString& text);
// Label, one spin box, stretch.
QSpinBox* addNumberRow(QBoxLayout* layout, QWidget* parent, const QString& text, int minimum, int maximum);

} // namespace ActionEditRows
