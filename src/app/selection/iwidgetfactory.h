#pragma once

#include <QVariant>

class QWidget;

// Makes the editor of one kind of property value when the table starts an
// edit, given the row's limits (a null QVariant when the row has none). The
// caller, normally the item view, owns the editor.
class IWidgetFactory
{
public:
    virtual ~IWidgetFactory() = default;
    virtual QWidget* createWidget(QWidget* parent, const QVariant& minimum, const QVariant& maximum) = 0;
};
