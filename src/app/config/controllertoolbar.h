#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class ControllerChooserComboBox;

// The configuration page's controller row: a hidden chooser that still
// follows the controller model, turning its two kinds of change into two
// signals. Always named "controllerToolbar", so that the page's and the
// window's handlers bind to it by name.
class ControllerToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit ControllerToolBar(QWidget* parent);
    ~ControllerToolBar() override;

    // Empty when the chooser has no current entry.
    QString currentControllerUid() const;
    ControllerChooserComboBox* chooser() const;

signals:
    void userSelectedController(const QString& uid);
    void modelSelectedController(const QString& uid);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
