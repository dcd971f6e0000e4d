#include "support/colorstartup.h"
#include "support/testmain.h"
#include "zqcolor/huelockprofilefactory.h"

// Its own process: the profile table is the first colour factory used.
class TestColorStartupProfilesFirst : public QObject
{
    Q_OBJECT
private slots:
    void profileTableFirst()
    {
        QTemporaryDir dir;
        ColorStartup::installProfileFile(dir);
        QVERIFY(HuelockProfileFactory::instance());
        const QString problem = ColorStartup::checkBothTablesComplete();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

LP_TEST_MAIN(TestColorStartupProfilesFirst)
#include "tst_colorstartupprofilesfirst.moc"
