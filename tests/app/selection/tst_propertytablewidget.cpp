#include "selection/propertytable.h"
#include "selection/propertytablewidget.h"
#include "support/testmain.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStandardItemModel>
#include <QToolTip>
#include <QtTest>

// What the Properties dock shows is kept without a table widget; the widget,
// made when a window asks for it, shows what is current. It sizes its
// headers, viewport and scroll bars only while it shows: a model it is given
// while hidden must be laid out when it shows.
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
    // Runs first: nothing has asked for the widget yet.
    void widgetMadeWhenAskedShowsWhatIsCurrent()
    {
        PropertyTable* properties = PropertyTable::Instance();
        QVERIFY(!properties->existingView());
        QObject owner;
        QStandardItemModel* model = propertyModel(&owner, 3);
        auto* delegate = new QStyledItemDelegate(&owner);
        properties->setModel(model, delegate);
        QVERIFY(!properties->existingView());

        PropertyTableWidget* table = PropertyTableWidget::Instance();
        QCOMPARE(properties->existingView(), table);
        QCOMPARE(table->model(), model);
        QCOMPARE(table->itemDelegate(), delegate);
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);

        // Closed with its window: the next window's table shows the same.
        delete table;
        QVERIFY(!properties->existingView());
        table = properties->view();
        QCOMPARE(table->model(), model);
        QCOMPARE(table->itemDelegate(), delegate);

        // The delegate goes when it is gone; the table paints with its own.
        delete delegate;
        properties->setModel(model);
        QVERIFY(table->itemDelegate());
        QVERIFY(!properties->itemDelegate());
        properties->setModel(nullptr);
        QVERIFY(!table->model());
    }

    void modelGivenWhileHiddenIsLaidOutOnShow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("scrolls");
        // In this order: the first row's table has never shown.
        QTest::newRow("first model, never shown before") << QSize(400, 300) << 3 << false;
        QTest::newRow("hidden again, resized, rows that scroll") << QSize(500, 250) << 200 << true;
    }

    void modelGivenWhileHiddenIsLaidOutOnShow()
    {
        QFETCH(QSize, size);
        QFETCH(int, rows);
        QFETCH(bool, scrolls);
        QObject owner;
        PropertyTableWidget* table = PropertyTableWidget::Instance();
        table->hide();
        table->resize(size);
        // The view's own delayed layout runs while it is still hidden.
        table->setModel(propertyModel(&owner, rows));
        QCoreApplication::processEvents();
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        verifyLaidOut(table, scrolls);

        // While it shows, a new model is laid out at once.
        table->setModel(propertyModel(&owner, scrolls ? 2 : 200));
        verifyLaidOut(table, !scrolls);
        table->setModel(nullptr);
    }

    // The names column is as wide as its names, up to a limit; a name cut
    // at the limit shows whole in its tool tip, above what the row is for.
    void namesShowWholeOrInTheirToolTip()
    {
        QObject owner;
        QStandardItemModel* model = propertyModel(&owner, 3);
        const QString shortName = QStringLiteral("Background Color");
        const QString longName = QStringLiteral("Background Color Of The Far Side Of Every Single Node");
        model->item(0, 0)->setText(shortName);
        model->item(1, 0)->setText(longName);
        model->item(1, 0)->setToolTip(QStringLiteral("What the row is for."));
        model->item(1, 1)->setToolTip(QStringLiteral("What the row is for."));
        PropertyTableWidget* table = PropertyTableWidget::Instance();
        table->resize(400, 300);
        table->setModel(model);
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        QHeaderView* header = table->horizontalHeader();
        const QModelIndex fits = model->index(0, 0);
        const QModelIndex cut = model->index(1, 0);
        QTRY_VERIFY(header->sectionSize(0) >= table->sizeHintForIndex(fits).width());
        QVERIFY(header->sectionSize(0) < table->sizeHintForIndex(cut).width());
        QVERIFY(header->sectionSize(1) >= 100);
        QTRY_COMPARE(header->sectionSize(0) + header->sectionSize(1), table->viewport()->width());

        const auto toolTipAt = [table](const QModelIndex& index) {
            const QPoint at = table->visualRect(index).center();
            QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(table->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // A name shown whole has no tool tip of its own (nor a text about its row).
        QVERIFY(toolTipAt(fits).isEmpty());
        QCOMPARE(toolTipAt(cut), longName + QStringLiteral("\n\nWhat the row is for."));
        QToolTip::hideText();
        table->setModel(nullptr);
    }
};

LP_TEST_MAIN(TestPropertyTableWidget)
#include "tst_propertytablewidget.moc"
