/*
 * Builds the dialog for one trigger slot and swaps the editors inside it. setupUi starts with
 * default editors for both halves; setTrigger and setAction replace them with the ones their
 * objects create, then lay the dialog out again and fix its size. Choosing a kind makes a new
 * action and sends it through setAction as well, so every action editor enters the same way. The
 * values live in the editors alone until the create methods ask them for new objects. accept,
 * reject and closeEvent set the result before the dialog ends.
 */
#include "configitemeditwidget.h"

#include "abstractactioneditwidget.h"
#include "abstracttriggereditwidget.h"
#include "defaultactioneditwidget.h"
#include "defaulttriggereditwidget.h"
#include "triggercontrollernames.h"

#include "controllers/abstractconfigaction.h"
#include "controllers/configitem.h"
#include "controllers/configitemfactory.h"
#include "controllers/configtrigger.h"
#include "shell/quillon.h"
#include "shell/widgetutils.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

int ConfigItemEditWidget::s_labelWidth = 0;

struct ConfigItemEditWidget::Impl
{
    QFrame* frame = nullptr;
    QVBoxLayout* mainLayout = nullptr;
    // Guarded pointers: they turn null if the trigger or the action is deleted while the dialog is
    // open.
    QPointer<ConfigTrigger> trigger;
    QPointer<AbstractConfigAction> action;
    AbstractTriggerEditWidget* triggerEditWidget = nullptr;
    AbstractActionEditWidget* actionEditWidget = nullptr;
    QLabel* playLabel = nullptr;
    QComboBox* actionChooser = nullptr;
    QFrame* separator = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};

ConfigItemEditWidget::ConfigItemEditWidget(QWidget* parent, const QString& controllerName)
    : QDialog(parent),
      d(new Impl)
{
    // Marks the dialog as still open, since a new QDialog would start at 0, the value used here
    // for cancelled.
    setResult(-1);
    setupUi(this, controllerName);
}

ConfigItemEditWidget::~ConfigItemEditWidget() = default;

void ConfigItemEditWidget::setupUi(QWidget* dialog, const QString& controllerName)
{
    dialog->setObjectName(QStringLiteral("ConfigItemEditWidget"));
    dialog->setAutoFillBackground(true);
    dialog->setWindowModality(Qt::ApplicationModal);
    setModal(true);
    dialog->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                           | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    dialog->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    d->frame = new QFrame(dialog);
    d->frame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    d->frame->setFrameShape(QFrame::NoFrame);
    d->frame->setFrameShadow(QFrame::Plain);

    // Stands in until a trigger is set; it also fixes the label width.
    d->triggerEditWidget = new DefaultTriggerEditWidget(nullptr, controllerName);
    // Read before the "Play:" label and the first action editor are made, because both take their
    // label width from it.
    s_labelWidth = d->triggerEditWidget->minimumLabelWidth();

    d->playLabel = new QLabel(tr("Play:"), d->frame);
    d->playLabel->setMinimumWidth(s_labelWidth);

    d->actionChooser = new QComboBox(d->frame);
    d->actionChooser->setObjectName(QStringLiteral("actionChooser"));
    using Kind = AbstractConfigAction::ActionType;
    // The order here is the order in the chooser. Each entry carries its kind as an int, which
    // setAction searches for and on_actionChooser_activated reads back, so entries can be moved
    // without touching either.
    QList<QPair<QString, Kind>> kinds;
    if (TriggerControllerNames::isOstrel3(controllerName)) {
        kinds = {{tr("Rendered Show..."), AbstractConfigAction::StoredShow},
                 {tr("Fixed Color Effect"), AbstractConfigAction::Fixed},
                 {tr("Cross Fade Effect"), AbstractConfigAction::Fade},
                 {tr("Rainbow Effect"), AbstractConfigAction::Rainbow},
                 {tr("Random Color Effect"), AbstractConfigAction::Random},
                 {tr("Sparkle Effect"), AbstractConfigAction::Sparkle},
                 {tr("Sweep Effect"), AbstractConfigAction::Sweep},
                 {tr("Streak Effect"), AbstractConfigAction::Streak},
                 {tr("Nothing"), AbstractConfigAction::NoShow}};
    } else if (TriggerControllerNames::isFenrow(controllerName)) {
        kinds = {{tr("Rendered Show..."), AbstractConfigAction::StoredShow},
                 {tr("Nothing"), AbstractConfigAction::NoShow}};
    }
    for (const auto& kind : std::as_const(kinds))
        d->actionChooser->addItem(kind.first, int(kind.second));
    d->actionChooser->setMinimumWidth(200);

    d->actionEditWidget = new DefaultActionEditWidget(nullptr);

    d->separator = new QFrame(d->frame);
    d->separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    d->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, d->frame);
    connect(d->buttonBox, &QDialogButtonBox::accepted, this, &ConfigItemEditWidget::accept);
    connect(d->buttonBox, &QDialogButtonBox::rejected, this, &ConfigItemEditWidget::reject);

    // Needs every part to exist, since it adds and measures them all. It also brings the two
    // parentless editors under the frame.
    rebuildMainLayout();
    retranslateUi(dialog);
    // Connects on_actionChooser_activated through the chooser's object name; renaming either one
    // breaks the link without a build error.
    QMetaObject::connectSlotsByName(dialog);
    WidgetUtils::centerWidgetOnActiveWindow(dialog);
}

void ConfigItemEditWidget::retranslateUi(QWidget* dialog)
{
    dialog->setWindowTitle(tr("Color Picker"));
}

void ConfigItemEditWidget::rebuildMainLayout()
{
    if (d->mainLayout) {
        // The parts stay; only their places are made again.
        for (QWidget* part : {static_cast<QWidget*>(d->triggerEditWidget), static_cast<QWidget*>(d->actionChooser),
                              static_cast<QWidget*>(d->actionEditWidget), static_cast<QWidget*>(d->separator),
                              static_cast<QWidget*>(d->buttonBox), static_cast<QWidget*>(d->playLabel)})
            d->mainLayout->removeWidget(part);
        // Takes the nested play row with it but leaves the widgets alone, as they belong to the
        // frame. A widget can have only one layout, so the old one must be gone before the next is
        // made.
        delete d->mainLayout;
    }
    d->mainLayout = new QVBoxLayout(d->frame);
    d->mainLayout->setObjectName(QStringLiteral("mainLayout"));
    d->mainLayout->setSpacing(6);
    d->mainLayout->setContentsMargins(9, 9, 9, 9);
    d->mainLayout->addWidget(d->triggerEditWidget);
    auto* playRow = new QHBoxLayout;
    playRow->addWidget(d->playLabel);
    playRow->addWidget(d->actionChooser);
    playRow->addStretch();
    d->mainLayout->addLayout(playRow);
    d->mainLayout->addWidget(d->actionEditWidget);
    d->mainLayout->addWidget(d->separator);
    d->mainLayout->addWidget(d->buttonBox);
    // Parts made without a parent are shown with the frame from now on.
    d->triggerEditWidget->show();
    d->actionEditWidget->show();
    updateWidgetSize();
}

void ConfigItemEditWidget::updateWidgetSize()
{
    // Brings the layout up to date first, so that the hints below count parts that were just
    // swapped, shown or hidden.
    d->mainLayout->activate();
    const QSize trigger = d->triggerEditWidget->sizeHint();
    const QSize play = d->playLabel->sizeHint();
    const QSize chooser = d->actionChooser->sizeHint();
    const QSize action = d->actionEditWidget->sizeHint();
    const QSize separator = d->separator->sizeHint();
    const QSize buttons = d->buttonBox->sizeHint();

    // The widest part wins, but never less than 300. An action editor 400 wide asks for 418, which
    // makes the frame 418 and the dialog 420; with narrow parts they are 300 and 302. The play row
    // adds its label and chooser because they stand side by side, while the height below counts
    // that row once, by the chooser.
    const int width = std::max({300, trigger.width(), play.width() + chooser.width(), action.width() + 18,
                                buttons.width() + 18});
    const int height = trigger.height() + chooser.height() + action.height() + separator.height()
                       + buttons.height() + 42;
    setFixedSize(width + 2, height + 2);
    d->frame->setFixedSize(width, height);

    // Runs at each change of size, so the dialog grows and shrinks around the main window's
    // centre. Without a main window it stays where it is.
    if (QWidget* main = Quillon::mainWidget()) {
        const QPoint centre = main->geometry().center();
        move(centre.x() - width / 2, centre.y() - height / 2);
    }
}

void ConfigItemEditWidget::setTrigger(ConfigTrigger* trigger)
{
    Q_ASSERT(trigger);
    if (!trigger)
        return;
    d->trigger = trigger;
    // Deleting the old editor also takes it out of the layout. The pointer dangles until the next
    // line, and rebuildMainLayout may run only after it is set again.
    delete d->triggerEditWidget;
    d->triggerEditWidget = trigger->createEditor(nullptr);
    setWindowTitle(tr("Trigger %1").arg(trigger->num() + 1));
    rebuildMainLayout();
}

void ConfigItemEditWidget::setAction(AbstractConfigAction* action)
{
    Q_ASSERT(action);
    if (!action)
        return;
    d->action = action;
    delete d->actionEditWidget;
    // The editor is made without a parent; rebuildMainLayout gives it the frame as parent by
    // adding it to the layout.
    d->actionEditWidget = action->createEditor(nullptr);
    // Made anew for each editor, as the old connection went with the old editor. It lets the
    // dialog follow an editor that opens or closes its colour picker.
    connect(d->actionEditWidget, &AbstractActionEditWidget::sizeChanged, this,
            &ConfigItemEditWidget::updateWidgetSize);
    rebuildMainLayout();

    // Brings the chooser in line when the action was set from code. setCurrentIndex does not emit
    // activated, so this does not come back as a user's choice and build a second action. A kind
    // this controller is not offered gives -1 and leaves the chooser as it is.
    const int index = d->actionChooser->findData(int(action->type()));
    if (index >= 0 && index != d->actionChooser->currentIndex())
        d->actionChooser->setCurrentIndex(index);
}

ConfigTrigger* ConfigItemEditWidget::createTrigger(QObject* parent) const
{
    return d->triggerEditWidget->createTrigger(parent);
}

AbstractConfigAction* ConfigItemEditWidget::createAction(QObject* parent) const
{
    return d->actionEditWidget->createAction(parent);
}

ConfigItem* ConfigItemEditWidget::createConfigItem(QObject* parent) const
{
    // The action and the trigger are asked for with the slot's own parent, not with the slot as
    // their parent.
    auto* item = new ConfigItem(parent);
    item->setAction(createAction(parent));
    item->setTrigger(createTrigger(parent));
    return item;
}

void ConfigItemEditWidget::resetFocus()
{
    d->actionChooser->setFocus(Qt::OtherFocusReason);
}

QComboBox* ConfigItemEditWidget::actionChooser() const { return d->actionChooser; }
QDialogButtonBox* ConfigItemEditWidget::buttonBox() const { return d->buttonBox; }
AbstractTriggerEditWidget* ConfigItemEditWidget::triggerEditWidget() const { return d->triggerEditWidget; }
AbstractActionEditWidget* ConfigItemEditWidget::actionEditWidget() const { return d->actionEditWidget; }

void ConfigItemEditWidget::on_actionChooser_activated(int index)
{
    const auto type = AbstractConfigAction::ActionType(d->actionChooser->itemData(index).toInt());
    // A fresh action of the kind, so choosing the shown kind again starts over.
    setAction(ConfigItemFactory::actionFromActionType(this, type));
}

void ConfigItemEditWidget::accept()
{
    // The action editor hears of it while the dialog is still open, and the result is in place
    // before QDialog emits its signals, so a listener reads 1. reject keeps the same order with 0.
    d->actionEditWidget->accept();
    setResult(1);
    QDialog::accept();
}

void ConfigItemEditWidget::reject()
{
    d->actionEditWidget->reject();
    setResult(0);
    QDialog::reject();
}

// Calls QDialog's reject directly, because the override above would pass the news to the action
// editor. The signals are cut only after that call, so listeners still hear this closing but
// nothing the dialog emits later. The button box's connections start at the box and remain.
void ConfigItemEditWidget::closeEvent(QCloseEvent* event)
{
    setResult(0);
    // Closing is not Cancel: the action editor is not told.
    QDialog::reject();
    event->accept();
    disconnect(this, nullptr, nullptr, nullptr);
}

void ConfigItemEditWidget::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the closeEvent path rather than reject. The base call goes to QWidget on
    // purpose: QDialog's handler would press the default button on Return.
    if (event->key() == Qt::Key_Escape)
        close();
    // Return is left alone: it belongs to the focused field, not to Ok.
    QWidget::keyPressEvent(event);
}
