/*
 * Edits a trigger's number, transition and time, and builds a ConfigTrigger from what the controls
 * hold. The controller name given to the constructor settles which transitions are offered and
 * whether their rows are laid out or hidden. The setters fill the controls and createTrigger()
 * reads them back, so a control that was not touched contributes its starting value. A change of
 * transition runs handleTransitionChanged(), which enables or disables the time.
 */
#include "defaulttriggereditwidget.h"

#include "triggercontrollernames.h"

#include "controllers/configtrigger.h"
#include "player3/os3controller.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// Looks the text up under the context "AbstractTriggerEditWidget"; tr() would search under this
// class's own name and miss translations filed there.
QString trText(const char* text)
{
    return QCoreApplication::translate("AbstractTriggerEditWidget", text);
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return line;
}
} // namespace

// The widgets are children of the editor, so Qt deletes them and these pointers own nothing.
// rowsShown keeps the constructor's decision, which isVisible() could not tell before the dialog
// is on screen.
struct DefaultTriggerEditWidget::Impl
{
    QLabel* triggerLabel = nullptr;
    QSpinBox* number = nullptr;
    QLabel* transitionLabel = nullptr;
    QComboBox* transition = nullptr;
    QLabel* timeLabel = nullptr;
    QTimeEdit* time = nullptr;
    QLabel* timeHint = nullptr;
    bool rowsShown = false;
};

// Translated at the first call and then kept, so a translator installed later does not change it.
// handleTransitionChanged() relies on the chooser showing this same text.
const QString& DefaultTriggerEditWidget::snapText()
{
    static const QString text = QObject::tr("Snap");
    return text;
}

const QString& DefaultTriggerEditWidget::fadeOutAndInText()
{
    static const QString text = QObject::tr("Fade Out & In");
    return text;
}

const QString& DefaultTriggerEditWidget::crossFadeText()
{
    static const QString text = QObject::tr("Cross Fade");
    return text;
}

DefaultTriggerEditWidget::DefaultTriggerEditWidget(QWidget* parent, const QString& controllerName)
    : AbstractTriggerEditWidget(parent),
      d(new Impl)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Made first in every case: its width is the label width of the dialog.
    d->transitionLabel = new QLabel(trText("Transition:"), this);
    const int labelWidth = d->transitionLabel->sizeHint().width();
    d->triggerLabel = new QLabel(trText("TRIGGER:"), this);
    d->number = new QSpinBox(this);
    // The box counts from 1 and the trigger from 0: setNum(0) shows 1, and createTrigger() turns 1
    // back into 0.
    d->number->setRange(1, int(Os3Controller::maxNumShows()));
    d->triggerLabel->setMinimumWidth(labelWidth);

    layout->addWidget(separator(this));
    auto* triggerRow = new QHBoxLayout;
    triggerRow->addWidget(d->triggerLabel);
    triggerRow->addWidget(d->number);
    triggerRow->addStretch();
    layout->addLayout(triggerRow);

    const bool ostrel3 = TriggerControllerNames::isOstrel3(controllerName);
    d->rowsShown = ostrel3 || TriggerControllerNames::isFenrow(controllerName);

    // Built for every controller, so the editor's operations always have
    // their controls; only the two that take triggers show them.
    d->transition = new QComboBox(this);
    // Snap must stay first, because setTransitionType() falls back to index 0. Each item carries
    // its type as data, so the type read back does not depend on the translated text or the
    // position.
    d->transition->addItem(snapText(), int(ConfigTrigger::Snap));
    d->transition->addItem(fadeOutAndInText(), int(ConfigTrigger::FadeOutAndIn));
    if (ostrel3)
        d->transition->addItem(crossFadeText(), int(ConfigTrigger::CrossFade));
    d->transition->setMinimumWidth(200);
    d->timeLabel = new QLabel(trText("Time:"), this);
    d->timeLabel->setMinimumWidth(labelWidth);
    d->time = new QTimeEdit(this);
    d->time->setDisplayFormat(QStringLiteral("mm:ss"));
    // The upper limit keeps the frames within an unsigned short: 27:18 is 1638 seconds, at 40
    // frames each 65520, while one second more would be 65560 and exceed 65535.
    d->time->setTimeRange(QTime(0, 0, 0), QTime(0, 27, 18));
    d->timeHint = new QLabel(trText("mins:secs"), this);

    if (d->rowsShown) {
        const int timeWidth = d->timeLabel->sizeHint().width();
        d->triggerLabel->setMinimumWidth(timeWidth);
        d->transitionLabel->setMinimumWidth(timeWidth);
        auto* transitionRow = new QHBoxLayout;
        transitionRow->addWidget(d->transitionLabel);
        transitionRow->addWidget(d->transition);
        transitionRow->addStretch();
        layout->addLayout(transitionRow);
        auto* timeRow = new QHBoxLayout;
        timeRow->addWidget(d->timeLabel);
        timeRow->addWidget(d->time);
        timeRow->addWidget(d->timeHint);
        timeRow->addStretch();
        layout->addLayout(timeRow);
        layout->addWidget(separator(this));
    } else {
        // These widgets are in no layout here, so left visible they would lie over the trigger
        // row.
        for (QWidget* widget : {static_cast<QWidget*>(d->transitionLabel), static_cast<QWidget*>(d->transition),
                                static_cast<QWidget*>(d->timeLabel), static_cast<QWidget*>(d->time),
                                static_cast<QWidget*>(d->timeHint)})
            widget->hide();
    }

    connect(d->transition, &QComboBox::currentTextChanged, this,
            &DefaultTriggerEditWidget::handleTransitionChanged);
    // The items were added before the connection was made, so the slot has not run yet; this call
    // disables the time for the initial "Snap".
    handleTransitionChanged(d->transition->currentText());
}

DefaultTriggerEditWidget::~DefaultTriggerEditWidget() = default;

void DefaultTriggerEditWidget::setNum(int num)
{
    d->number->setValue(num + 1);
}

void DefaultTriggerEditWidget::setTransitionType(unsigned char type)
{
    // Going to the first item before searching keeps an earlier choice from surviving an unknown
    // type. For example, CrossFade on a chooser without that item gives -1 from findData() and
    // leaves "Snap".
    d->transition->setCurrentIndex(0);
    const int index = d->transition->findData(int(type));
    if (index >= 0)
        d->transition->setCurrentIndex(index);
}

unsigned char DefaultTriggerEditWidget::transitionType() const
{
    return static_cast<unsigned char>(d->transition->currentData().toUInt());
}

// Setting a time and reading it back can lose frames: 100 frames are 2.5 seconds, shown as 00:02
// and read back as 80.
void DefaultTriggerEditWidget::setTransitionTime(unsigned short frames)
{
    int minutes = 0;
    int seconds = 0;
    Os3Controller::framesToMinutesSeconds(frames, &minutes, &seconds);
    d->time->setTime(QTime(0, minutes, seconds, 0));
}

unsigned short DefaultTriggerEditWidget::transitionTime() const
{
    const QTime time = d->time->time();
    return static_cast<unsigned short>(Os3Controller::minutesSecondsToFrames(time.minute(), time.second()));
}

ConfigTrigger* DefaultTriggerEditWidget::createTrigger(QObject* parent)
{
    auto* trigger = new ConfigTrigger(parent);
    trigger->setName(QStringLiteral("Default Trigger"));
    trigger->setNum(d->number->value() - 1);
    trigger->setTransitionType(transitionType());
    trigger->setTransitionTime(transitionTime());
    return trigger;
}

int DefaultTriggerEditWidget::minimumLabelWidth()
{
    return d->transitionLabel->sizeHint().width();
}

void DefaultTriggerEditWidget::handleTransitionChanged(const QString& transition)
{
    // Compares the displayed text, which works in any language because the item was added with the
    // same snapText().
    const bool timed = transition != snapText();
    d->timeLabel->setEnabled(timed);
    d->timeHint->setEnabled(timed);
    d->time->setEnabled(timed);
}

QSpinBox* DefaultTriggerEditWidget::numberBox() const { return d->number; }
QComboBox* DefaultTriggerEditWidget::transitionChooser() const { return d->transition; }
QTimeEdit* DefaultTriggerEditWidget::timeEdit() const { return d->time; }
bool DefaultTriggerEditWidget::transitionRowsShown() const { return d->rowsShown; }
