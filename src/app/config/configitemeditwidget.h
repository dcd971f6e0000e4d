#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class AbstractActionEditWidget;
class AbstractConfigAction;
class AbstractTriggerEditWidget;
class ConfigItem;
class ConfigTrigger;
class QComboBox;
class QDialogButtonBox;

// The dialog that edits one trigger slot: the trigger's editor, a "Play:"
// row choosing the action kind, and the editor of that kind. It never
// changes the slot it shows; once confirmed it builds a new one.
//
// Its result is the editing state the trigger lists read: -1 while open,
// 1 after Ok, 0 after Cancel, Escape or closing.
class ConfigItemEditWidget : public QDialog
{
    Q_OBJECT
public:
    // The width of the trigger editor's labels, taken each time a dialog is
    // built; the "Play:" label and the action editors' labels use it.
    static int s_labelWidth;

    // The kinds offered follow controllerName: all nine for the
    // third-generation player, stored show and nothing for the light-string
    // controller, none for any other.
    ConfigItemEditWidget(QWidget* parent, const QString& controllerName);
    ~ConfigItemEditWidget() override;

    void setupUi(QWidget* dialog, const QString& controllerName);
    void retranslateUi(QWidget* dialog);
    void rebuildMainLayout();

    // Neither may be null.
    void setTrigger(ConfigTrigger* trigger);
    void setAction(AbstractConfigAction* action);

    ConfigTrigger* createTrigger(QObject* parent) const;
    AbstractConfigAction* createAction(QObject* parent) const;
    // A new slot of both editors' values, owned by parent.
    ConfigItem* createConfigItem(QObject* parent) const;

    void resetFocus();

    // For tests and the lists.
    QComboBox* actionChooser() const;
    QDialogButtonBox* buttonBox() const;
    AbstractTriggerEditWidget* triggerEditWidget() const;
    AbstractActionEditWidget* actionEditWidget() const;

public slots:
    void updateWidgetSize();
    void on_actionChooser_activated(int index);
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
