#include "support/colorstartup.h"
#include "support/testmain.h"
#include "zqcolor/tristimulusfactory.h"

// Its own process: the tristimulus factory is the first colour factory used.
class TestColorStartupTristimulusFirst : public QObject
{
    Q_OBJECT
private slots:
    void tristimulusFirst()
    {
        QTemporaryDir dir;
        ColorStartup::installProfileFile(dir);
        QVERIFY(TristimulusFactory::getInstance());
        const QString problem = ColorStartup::checkBothTablesComplete();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

LP_TEST_MAIN(TestColorStartupTristimulusFirst)
#include "tst_colorstartuptristimulusfirst.moc"
