#include "selection/propertytablewidget.h"
#include "support/testmain.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

// The Properties table sizes its headers, viewport and scroll bars only while
// it shows: a model it is given while hidden must be laid out when it shows.
class TestPropertyTableWidget : public QObject
{
    Q_OBJECT

private:
    static QStandardItemModel* propertyModel(QObject* parent, int rows)
    {
        auto* model = new QStandardItemModel(rows, 2, parent);
        model->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
        for (int row = 0; row < rows; ++row) {
            model->setItem(row, 0, new QStandardItem(QStringLiteral("Row %1").arg(row)));
            model->setItem(row, 1, new QStandardItem(QString::number(row)));
        }
        return model;
    }

    // Header across the top, the value column stretched to the viewport's
    // edge, a scroll bar as long as the rows need.
    static void verifyLaidOut(PropertyTableWidget* table, bool needsScrolling)
    {
        QHeaderView* header = table->horizontalHeader();
        QVERIFY(header->height() > 0);
        QCOMPARE(table->viewport()->y(), header->y() + header->height());
        QCOMPARE(header->width(), table->viewport()->width());
        QTRY_COMPARE(header->sectionSize(0) + header->sectionSize(1), table->viewport()->width());
        QTRY_COMPARE(table->verticalScrollBar()->maximum() > 0, needsScrolling);
    }

private slots:
    void modelGivenWhileHiddenIsLaidOutOnShow()
    {
        QObject owner;
        PropertyTableWidget* table = PropertyTableWidget::Instance();
        table->resize(400, 300);

        // Its first model, before the table has ever shown; the view's own
        // delayed layout runs while it is still hidden.
        table->setModel(propertyModel(&owner, 3));
        QCoreApplication::processEvents();
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        verifyLaidOut(table, false);

        // Hidden again (a closed dock), resized and given a model that must scroll.
        table->hide();
        table->resize(500, 250);
        table->setModel(propertyModel(&owner, 200));
        QCoreApplication::processEvents();
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        verifyLaidOut(table, true);

        // While it shows, a new model is laid out at once.
        table->setModel(propertyModel(&owner, 2));
        verifyLaidOut(table, false);
        table->setModel(nullptr);
    }
};

LP_TEST_MAIN(TestPropertyTableWidget)
#include "tst_propertytablewidget.moc"
