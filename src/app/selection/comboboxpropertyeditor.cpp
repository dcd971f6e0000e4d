#include "comboboxpropertyeditor.h"

#include <QSignalBlocker>

ComboBoxPropertyEditor::ComboBoxPropertyEditor(const QStringList& items, QWidget* parent) : QComboBox(parent)
{
    addItems(items);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ComboBoxPropertyEditor::handleTimeout);
    connect(this, &QComboBox::currentIndexChanged, this, &QWidget::close);
}

void ComboBoxPropertyEditor::setValue(const int& value)
{
    // The view loads the editor before it shows it; closing then would end
    // the edit before the user saw the list.
    const QSignalBlocker block(this);
    setCurrentIndex(value);
}

void ComboBoxPropertyEditor::handleTimeout()
{
    showPopup();
}

void ComboBoxPropertyEditor::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    m_timer.start(POPUP_DELAY_MS);
}
