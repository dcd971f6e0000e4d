#include "support/testmain.h"

#include <QDir>
#include <QFile>

// The daylight-saving tables the build places beside the program reach as
// far as a player's record can hold a year (two digits, read as 20yy): a
// player set up in any year to come is given its city's changes.
class TestDaylightTables : public QObject
{
    Q_OBJECT
private slots:
    void everyTableRunsThrough2099()
    {
        const QDir folder(QStringLiteral(LP_PROGRAM_DIR "/../DST"));
        const QStringList tables = folder.entryList({QStringLiteral("*.txt")}, QDir::Files);
        QVERIFY2(tables.size() > 100, qPrintable(folder.path()));
        for (const QString& name : tables) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            int last = 0;
            int changes = 0;
            while (!file.atEnd()) {
                const QByteArray line = file.readLine().trimmed();
                bool ok = false;
                const int year = line.left(4).toInt(&ok);
                QVERIFY2(ok && line.size() == 19, qPrintable(name + QLatin1String(": ") + QString::fromLatin1(line)));
                QVERIFY2(year >= last, qPrintable(name));
                last = year;
                ++changes;
            }
            QVERIFY2(last == 2099, qPrintable(QStringLiteral("%1 ends in %2").arg(name).arg(last)));
            // Two changes a year, give or take the first and the last.
            QVERIFY2(changes >= 2 * (2099 - 2026), qPrintable(name));
        }
    }
};

LP_TEST_MAIN(TestDaylightTables)
#include "tst_daylighttables.moc"
