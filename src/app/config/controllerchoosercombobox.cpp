/*
 * Mirrors the controller model in a combo box: list changes refill it, activation changes move the
 * current entry, and each kind of choice goes out by its own signal.
 */
#include "controllerchoosercombobox.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"

ControllerChooserComboBox::ControllerChooserComboBox(QWidget* parent) : QComboBox(parent)
{
    ControllerModel* model = ControllerModel::Instance();
    connect(model, &ControllerModel::controllerListChanged, this,
            &ControllerChooserComboBox::on_controllerModel_controllerListChanged);
    connect(model, &ControllerModel::activeControllerChanged, this,
            &ControllerChooserComboBox::on_controllerModel_activeControllerChanged);
    connect(this, QOverload<int>::of(&QComboBox::activated), this,
            &ControllerChooserComboBox::on_this_currentIndexChanged);
    fill();
    // Nothing is emitted for this first selection; a owner reads it from the combo.
    const int active = findData(model->activeControllerUid());
    if (active >= 0)
        setCurrentIndex(active);
}

void ControllerChooserComboBox::fill()
{
    for (Controller* controller : ControllerModel::Instance()->listControllers()) {
        Q_ASSERT(controller);
        addItem(controller->controllerName(), controller->uid());
    }
}

void ControllerChooserComboBox::on_controllerModel_controllerListChanged()
{
    clear();
    fill();
    const QString uid = ControllerModel::Instance()->activeControllerUid();
    // With no active or listed controller the method ends without a signal, leaving current the
    // first entry, if any, that fill() added.
    const int active = uid.isEmpty() ? -1 : findData(uid);
    if (active < 0)
        return;
    emit modelSelectionChanged(uid);
    setCurrentIndex(active);
}

void ControllerChooserComboBox::on_controllerModel_activeControllerChanged(const QString& uid)
{
    // When no controller is active any more, the last entry stays current.
    if (uid.isEmpty())
        return;
    emit modelSelectionChanged(uid);
    const int active = findData(uid);
    if (active >= 0)
        setCurrentIndex(active);
}

void ControllerChooserComboBox::on_this_currentIndexChanged(int)
{
    emit userSelectionChanged(currentData().toString());
}
