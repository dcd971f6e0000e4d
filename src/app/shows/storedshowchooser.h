#pragma once

#include <QComboBox>

class StoredShowChooserDeligate;

// The show a stored-show trigger action plays: the show files stored on the
// active controller, then the project's shows not stored there yet under
// their file names. While the controller is connected those project-only
// entries are painted bold red, the copies still to make. The list is built
// once, at construction.
class StoredShowChooser : public QComboBox
{
    Q_OBJECT
public:
    explicit StoredShowChooser(QWidget* parent = nullptr);

    // Selects the first item of exactly that name (case counts); leaves the
    // current item as it is when there is none.
    void setCurrentShow(const QString& name);

private:
    StoredShowChooserDeligate* m_delegate; // a child of the chooser
};
