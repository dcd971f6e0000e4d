#pragma once

#include "configpagelistview.h"

// The connected controller's files. "Extract Project..." is offered only
// for files that carry the project that made them.
class ControllerFilesView : public ConfigPageListView
{
    Q_OBJECT
public:
    explicit ControllerFilesView(QWidget* parent);

    using ConfigPageListView::setContextMenuEnabled;
    // Enables the extract action exactly when one of the newly selected rows
    // carries project data (the model's Qt::UserRole flag).
    void setExtractProjectState(const QItemSelection& selection);

protected slots:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};
