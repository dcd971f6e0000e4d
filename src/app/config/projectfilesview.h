#pragma once

#include "configpagelistview.h"

// The project's shows as the files they render to.
class ProjectFilesView : public ConfigPageListView
{
    Q_OBJECT
public:
    explicit ProjectFilesView(QWidget* parent);
    using ConfigPageListView::setContextMenuEnabled;
};
