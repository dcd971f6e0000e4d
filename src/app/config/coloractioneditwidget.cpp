/*
 * Runs a row of clickable colour frames that share one picker. A click goes through frameClicked,
 * which opens, moves or closes the picker and marks the frame being edited. What the picker
 * reports comes back through the on_cp slots to setColorText, which stores the text and repaints
 * the frame. The texts are the state that counts; the frames only show them. Whenever a click or
 * the picker's own closing changes the height needed, sizeChanged tells the surrounding dialog to
 * measure again.
 */
#include "coloractioneditwidget.h"

#include "actioneditrows.h"

#include "colorlib/paletteeditor.h"
#include "shell/clickableframe.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

struct ColorActionEditWidget::Impl
{
    QVBoxLayout* layout = nullptr;
    // This list and the next two run in parallel: one index names a frame, its colour text and its
    // editing flag.
    QList<ClickableFrame*> frames;
    QStringList texts;
    QList<bool> editing; // per frame, for the two-colour members
    PaletteEditor* picker = nullptr;
};

ColorActionEditWidget::ColorActionEditWidget(QWidget* parent, const QString& colorLabel,
                                             const QList<QPair<QString, QString>>& frames)
    : AbstractActionEditWidget(parent),
      d(new Impl)
{
    d->layout = ActionEditRows::editorLayout(this);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(ActionEditRows::label(colorLabel, this));
    for (const auto& frame : frames) {
        auto* widget = new ClickableFrame(this);
        widget->setObjectName(frame.first);
        widget->setFixedHeight(30);
        widget->setMinimumWidth(60);
        widget->setAutoFillBackground(true);
        widget->setBackgroundRole(QPalette::Window);
        widget->setFrameShape(QFrame::Box);
        widget->setFrameShadow(QFrame::Sunken);
        // Taken before the frame is appended, so it is the new frame's own position. The click
        // handler holds it by value, and paintFrame may use it only once the frame and its text
        // are in the lists.
        const int index = d->frames.size();
        connect(widget, &ClickableFrame::clicked, this, [this, index] { frameClicked(index); });
        d->frames << widget;
        d->texts << frame.second;
        d->editing << false;
        colorRow->addWidget(widget);
        paintFrame(index);
    }
    colorRow->addStretch();
    d->layout->addLayout(colorRow);

    d->picker = new PaletteEditor(true, this, false);
    d->picker->setObjectName(QStringLiteral("cp"));
    d->picker->setForEffects(false);
    d->picker->setOpacitySelectorEnabled(false);
    // The colours become the project's as the dialog's edit is recorded
    // (adjustedColorText), and a copy they need goes with that step.
    d->picker->setAdjustsUidsOnAccept(false);
    d->picker->hide();
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(d->picker);
    d->layout->addLayout(pickerRow);
}

ColorActionEditWidget::~ColorActionEditWidget() = default;

QList<QPair<QString, QString>> ColorActionEditWidget::foregroundAndBackgroundFrames()
{
    return {{QStringLiteral("frameFg"), QStringLiteral("#ff0000")},
            {QStringLiteral("frameBg"), QStringLiteral("#ffff00")}};
}

int ColorActionEditWidget::colorCount() const { return d->frames.size(); }
// An index out of range gives an empty text here, and a null frame in colorFrame; setColorText
// asserts instead.
QString ColorActionEditWidget::colorText(int index) const { return d->texts.value(index); }
ClickableFrame* ColorActionEditWidget::colorFrame(int index) const { return d->frames.value(index); }
PaletteEditor* ColorActionEditWidget::picker() const { return d->picker; }
QVBoxLayout* ColorActionEditWidget::editLayout() const { return d->layout; }

void ColorActionEditWidget::setColorText(int index, const QString& text)
{
    Q_ASSERT(index >= 0 && index < d->texts.size());
    d->texts[index] = text;
    paintFrame(index);
}

QString ColorActionEditWidget::adjustedColorText(int index) const
{
    // Works on a copy of the text: the frame and the stored text stay as they were picked.
    return PaletteEditor::textWithAdjustedUid(d->texts.value(index));
}

void ColorActionEditWidget::paintFrame(int index)
{
    ClickableFrame* frame = d->frames.at(index);
    QPalette palette = frame->palette();
    palette.setBrush(QPalette::All, QPalette::Window,
                     QBrush(ZqColorPickerLib::ZqColorPickerUtils::getScreenRepresentationColor(d->texts.at(index))));
    frame->setPalette(palette);
}

// With two frames the flags decide between moving and closing. Picker open on frame 0 and a click
// on 1: flag 1 is set, flag 0 is still set, so the picker stays open and flag 0 is cleared. A
// second click on 1 finds flag 0 clear and closes the picker. With a single frame each click just
// toggles it.
void ColorActionEditWidget::frameClicked(int index)
{
    bool open = d->picker->isHidden();
    if (d->frames.size() == 2) {
        const int other = 1 - index;
        d->editing[index] = true;
        open = open || d->editing.at(other);
        if (open)
            d->editing[other] = false;
    }
    if (open) {
        openPicker(index);
        // openPicker has to run first, as it fixes the picker's height. Frames 30 high and the
        // picker's 485 give a minimum of 515.
        setMinimumHeight(frameHeight() + d->picker->height());
    } else {
        setMinimumHeight(frameHeight());
        d->picker->hide();
    }
    d->layout->activate();
    emit sizeChanged();
}

void ColorActionEditWidget::openPicker(int index)
{
    // The picker lets its owners go whenever it closes itself (its own Return
    // or Escape), so each opening joins it again.
    connect(d->picker, &PaletteEditor::colorChanged, this, &ColorActionEditWidget::on_cp_colorChanged,
            Qt::UniqueConnection);
    connect(d->picker, &PaletteEditor::accepted, this, &ColorActionEditWidget::on_cp_accepted, Qt::UniqueConnection);
    connect(d->picker, &PaletteEditor::canceled, this, &ColorActionEditWidget::on_cp_canceled, Qt::UniqueConnection);
    // The picker starts from the stored text, so moving it to the other frame picks up that
    // frame's current colour.
    d->picker->setStartColor(d->texts.at(index));
    d->picker->setFixedHeight(kPickerHeight);
    d->picker->hideOKCancelButtons();
    d->picker->show();
}

int ColorActionEditWidget::frameHeight() const
{
    int height = 0;
    for (const ClickableFrame* frame : std::as_const(d->frames))
        height = std::max(height, frame->height());
    return height;
}

void ColorActionEditWidget::on_cp_colorChanged(const QString& color)
{
    // A single frame needs no flag. With two, the flag set by the last click names the target, and
    // a colour that arrives while neither is set is dropped.
    int index = -1;
    if (d->frames.size() == 1)
        index = 0;
    else if (d->editing.at(0))
        index = 0;
    else if (d->editing.at(1))
        index = 1;
    if (index >= 0)
        setColorText(index, color);
}

void ColorActionEditWidget::on_cp_accepted(const QString&, const QString& newColor)
{
    on_cp_colorChanged(newColor);
    setMinimumHeight(frameHeight());
    d->picker->hideEditorAndSaveSwatches();
    d->layout->activate();
    emit sizeChanged();
}

void ColorActionEditWidget::on_cp_canceled(const QString& color)
{
    // The colour handed over takes the same path as a picked one, so text and frame both go back
    // to it. Unlike accepting, this hides the picker without saving swatches.
    on_cp_colorChanged(color);
    setMinimumHeight(frameHeight());
    d->picker->hide();
    d->layout->activate();
    emit sizeChanged();
}

void ColorActionEditWidget::hideColorPicker(bool save)
{
    // The minimum is lowered before the picker goes, or the editor would keep the open picker's
    // height. No sizeChanged is emitted on this path.
    setMinimumHeight(frameHeight());
    // Only a picker the user had open has settings worth keeping.
    if (save && !d->picker->isHidden())
        d->picker->hideEditorAndSaveSwatches();
    else
        d->picker->hide();
    d->layout->activate();
}
