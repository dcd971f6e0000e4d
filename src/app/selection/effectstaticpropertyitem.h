#pragma once

#include "effectpropertypixmapfactory.h"
#include "propertyitem.h"
#include "undo/seteffectpropertycommand.h"

// A row bound to a Qt property of the selected effects, read and written by
// the property's name; its picture is keyed by that name. The value reaches
// the effect's property writer unconverted, through a SetCommand made with
// (object, value, property name, parent).
template<class T, class V = QVariant, class SetCommand = SetEffectPropertyCommand>
class EffectStaticPropertyItem : public PropertyItem<T>
{
public:
    EffectStaticPropertyItem(const QString& name, const QString& propertyName, PropertyItem<T>* parent,
                             QList<T*>& objects, bool editable, const QString& toolTip, const QVariant& minimum,
                             const QVariant& maximum)
        : PropertyItem<T>(name, parent, objects, toolTip, minimum, maximum), m_propertyName(propertyName)
    {
        this->setPixmapFactory(EffectPropertyPixmapFactory::Instance());
        this->setPixmapKey(propertyName);
        if (!editable)
            this->setReadOnly();
    }

    QString propertyName() const { return m_propertyName; }

    QVariant v_impl(T* object, int) override { return object->property(m_propertyName.toLatin1().constData()); }
    Command* createSetValueCommand_impl(T* object, QObject* parent, int, QVariant value) override
    {
        return new SetCommand(object, value, m_propertyName, parent);
    }

private:
    QString m_propertyName;
};
