#pragma once

#include "shell/contextmenu.h"

// The element picker's menu on the annotation entry: "Add to Map".
class AnnotationContextMenu : public ContextMenu
{
    Q_OBJECT
public:
    explicit AnnotationContextMenu(QWidget* parent);

signals:
    void add();
};
