#pragma once

#include <QComboBox>
#include <QList>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>

// The entries of a combo box, top to bottom.
inline QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The values of an editor's own spin boxes, top to bottom.
inline QList<int> boxValues(const QWidget* editor)
{
    QList<int> values;
    for (const QSpinBox* box : editor->findChildren<QSpinBox*>(Qt::FindDirectChildrenOnly))
        values << box->value();
    return values;
}
