/*
 * Exercises a list model of file names in which each row also carries a number under Qt::UserRole
 * and an icon under Qt::DecorationRole. The tests set these marks through setData and read them
 * back through index().data(), then insert and remove rows to see that the marks stay with their
 * file names. Calls with a bad range or index must return false and leave the list as it was.
 */
#include "support/testmain.h"

#include "config/controllerfilelistmodel.h"

#include <QPixmap>
#include <QSignalSpy>

namespace {
QIcon redIcon()
{
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// Collects the UserRole marks from the top row down. toInt gives 0 for a value that is missing or
// no number, so such a row looks the same here as one marked 0.
QList<int> flags(const ControllerFileListModel& model)
{
    QList<int> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row).data(Qt::UserRole).toInt();
    return out;
}
} // namespace

class TestControllerFileListModel : public QObject
{
    Q_OBJECT

private slots:
    void newRowsHaveNoMarks()
    {
        ControllerFileListModel model;
        model.setStringList({"A.SHO", "B.SHO", "C.SHO"});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(flags(model), (QList<int>{0, 0, 0}));
        QVERIFY(model.index(1).data(Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(model.index(1).data().toString(), QString("B.SHO"));
        QVERIFY(!model.hasRowWithProjectData());
    }

    void flagMarksProjectData()
    {
        ControllerFileListModel model;
        model.setStringList({"A.SHO", "B.SHO", "C.SHO"});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(1), 1, Qt::UserRole));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1));
        QCOMPARE(changed.first().at(1).toModelIndex(), model.index(1));
        QVERIFY(model.hasRowWithProjectData());
        // Text that does not convert counts as 0: the call still succeeds, yet it clears the mark
        // set above, and no row with project data remains.
        QVERIFY(model.setData(model.index(1), "not a number", Qt::UserRole));
        QVERIFY(!model.hasRowWithProjectData());
        // Not an icon: an empty one, still accepted.
        QVERIFY(model.setData(model.index(0), redIcon(), Qt::DecorationRole));
        QVERIFY(!model.index(0).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(model.setData(model.index(0), QString("text"), Qt::DecorationRole));
        QVERIFY(model.index(0).data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    void marksTravelWithTheirRows()
    {
        ControllerFileListModel model;
        model.setStringList({"A.SHO", "B.SHO", "C.SHO"});
        model.setData(model.index(0), 1, Qt::UserRole);
        model.setData(model.index(2), 2, Qt::UserRole);
        model.setData(model.index(2), redIcon(), Qt::DecorationRole);
        // The marks are 1, 0, 2 at this point. Taking out the middle row must leave 1, 2; marks
        // kept by row number would leave 1, 0.
        QVERIFY(model.removeRows(1, 1));
        QCOMPARE(model.stringList(), (QStringList{"A.SHO", "C.SHO"}));
        QCOMPARE(flags(model), (QList<int>{1, 2}));
        QVERIFY(!model.index(1).data(Qt::DecorationRole).value<QIcon>().isNull());

        // Two rows go in ahead of C.SHO, which moves from row 1 to row 3 along with its mark 2 and
        // its icon. The new rows start with mark 0 and no icon.
        QVERIFY(model.insertRows(1, 2));
        QCOMPARE(flags(model), (QList<int>{1, 0, 0, 2}));
        QVERIFY(model.index(2).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!model.index(3).data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    void rangesOutsideTheListAreRefused()
    {
        ControllerFileListModel model;
        model.setStringList({"A.SHO", "B.SHO"});
        QVERIFY(!model.insertRows(3, 1));
        QVERIFY(!model.insertRows(0, 0));
        // This asks for rows 1 and 2, but the last row is 1. The whole call is refused instead of
        // being cut down to the one row that exists.
        QVERIFY(!model.removeRows(1, 2));
        QVERIFY(!model.removeRows(-1, 1));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(flags(model), (QList<int>{0, 0}));
        QVERIFY(!model.setData(model.index(5), 1, Qt::UserRole));
        QVERIFY(!model.index(5).data(Qt::UserRole).isValid());

        model.setStringList({});
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.hasRowWithProjectData());
    }
};

LP_TEST_MAIN(TestControllerFileListModel)
#include "tst_controllerfilelistmodel.moc"
