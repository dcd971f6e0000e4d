#pragma once

#include "propertycells.h"

#include "selection/propertytablewidget.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QTest>

// Types text into the value cell of the row named name of the model the
// shown property table holds, as a user does: F2, the text over what the
// editor holds, Return. Fails the test when the table shows another model
// or the cell opens no editor to type into.
inline void typeIntoPropertyCell(const QAbstractItemModel& model, const QString& name, const QString& text)
{
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    QTRY_COMPARE(table->model(), &model);
    const QModelIndex cell = propertyValueCell(model, name);
    QVERIFY2(cell.isValid(), qPrintable(name));
    table->setCurrentIndex(cell);
    QTest::keyClick(table, Qt::Key_F2);
    QWidget* editor = table->indexWidget(cell);
    // Sizes are edited in a spin box, positions in a line.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        spin->selectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    else
        QFAIL(qPrintable(QStringLiteral("no editor in the cell %1").arg(name)));
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!table->indexWidget(cell));
}
