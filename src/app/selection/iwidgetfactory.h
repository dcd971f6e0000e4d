#pragma once

#include <QString>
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
    // Whether value, as the editor holds it, is one this editor could give
    // with the row's limits; why then says what is wrong. Scripts setting a
    // property meet the same check. Editors that bound nothing take anything.
    virtual bool accepts(const QVariant& value, const QVariant& minimum, const QVariant& maximum,
                         QString* why) const
    {
        Q_UNUSED(value)
        Q_UNUSED(minimum)
        Q_UNUSED(maximum)
        Q_UNUSED(why)
        return true;
    }
};
