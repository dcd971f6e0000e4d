#include "support/testmain.h"
#include "zqcommon/apppaths.h"

#include <QDir>
#include <QTemporaryDir>

using ZqCommonUtils::AppPaths;

// The program finds its data both where a build places them (the folder
// above the program's) and where it is installed (share/lumaplot3 under the
// prefix of its bin/).
class TestAppPaths : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { AppPaths::setApplicationDir(QString()); }

    void dataBesideTheBuildAndWhereInstalled_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build") << QString() << QString();
        QTest::newRow("installed") << QStringLiteral("share/lumaplot3") << QStringLiteral("share/lumaplot3");
        // Another program's data under the same prefix are none of ours.
        QTest::newRow("another program's") << QStringLiteral("share/other") << QString();
    }
    void dataBesideTheBuildAndWhereInstalled()
    {
        QFETCH(QString, made);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        if (!made.isEmpty())
            QVERIFY(QDir(prefix.path()).mkpath(made));
        AppPaths::setApplicationDir(prefix.filePath(QStringLiteral("bin")));
        const QString data = QDir::cleanPath(prefix.filePath(expected));
        QCOMPARE(AppPaths::resourcesDir(), data);
        QCOMPARE(AppPaths::resourceFile(QStringLiteral("DST/Spain.Madrid.txt")), data + QStringLiteral("/DST/Spain.Madrid.txt"));
    }
};

LP_TEST_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
