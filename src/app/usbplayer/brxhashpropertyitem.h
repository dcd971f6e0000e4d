#pragma once

#include "effects/effect.h"

#include <QString>
#include <QVariant>

class BriselConfiguration;

// One property the configuration table shows, as the configuration answers
// for it; used only while the table's rows are built.
struct BrxHashPropertyItem
{
    QString name;
    QString displayName;
    QString toolTip;
    bool editable = true;
    QVariant minimum;
    QVariant maximum;
    BriselConfiguration* configuration = nullptr;
    Effect::EditWidgetFactoryEnum editorKind = Effect::EditDefault;
};
