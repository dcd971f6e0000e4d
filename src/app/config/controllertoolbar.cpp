/*
 * Wraps the chooser in a widget and passes its two selection signals on as its own, keeping user
 * choices apart from model changes.
 */
#include "controllertoolbar.h"

#include "controllerchoosercombobox.h"

#include <QHBoxLayout>
#include <QLabel>

// Both widgets are children of the tool bar, which deletes them.
struct ControllerToolBar::Impl
{
    QLabel* label = nullptr;
    ControllerChooserComboBox* chooser = nullptr;
};

ControllerToolBar::ControllerToolBar(QWidget* parent)
    : QWidget(parent),
      d(std::make_unique<Impl>())
{
    d->label = new QLabel(tr("Controller:"), this);
    d->chooser = new ControllerChooserComboBox(this);
    // The chooser has already filled itself by now, so its first selection is not signalled;
    // currentControllerUid() gives it.
    connect(d->chooser, &ControllerChooserComboBox::userSelectionChanged, this,
            &ControllerToolBar::userSelectedController);
    connect(d->chooser, &ControllerChooserComboBox::modelSelectionChanged, this,
            &ControllerToolBar::modelSelectedController);
    // The page shows the controller elsewhere; the chooser only tracks it.
    d->label->hide();
    // An explicit hide() holds even when the tool bar itself is shown.
    d->chooser->hide();
    setObjectName(QStringLiteral("controllerToolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(d->label);
    layout->addWidget(d->chooser);
    layout->addStretch();
}

ControllerToolBar::~ControllerToolBar() = default;

QString ControllerToolBar::currentControllerUid() const
{
    return d->chooser->currentIndex() < 0 ? QString() : d->chooser->currentData().toString();
}

ControllerChooserComboBox* ControllerToolBar::chooser() const
{
    return d->chooser;
}
