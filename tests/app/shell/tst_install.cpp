#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "shell/quillon.h"
#include "undo/command.h"

#include "support/fakevisualizer.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Finished
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs a program to its end: it stops by itself.
Finished run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

} // namespace

// The program installed into a prefix of its own, laid out as a desktop
// program, and started from there with a project named on its command line,
// as a file manager starts it.
class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    void installedProgramOpensTheNamedProject();
};

void TestInstall::installedProgramOpensTheNamedProject()
{
    QTemporaryDir prefix;
    QTemporaryDir work;
    // A project of one fixture, saved as the program saves it.
    const QString project = work.filePath(QStringLiteral("Show.proj"));
    {
        Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
        ScriptedPrompts prompts;
        Quillon window(nullptr, Qt::WindowFlags());
        QVERIFY(window.mapWidget()->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1)->execute());
        QVERIFY(window.saveProject(project));
        QVERIFY(prompts.calls.isEmpty());
    }

    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    const Finished install =
        run(QStringLiteral(LP_CMAKE), {"--install", QStringLiteral(LP_BUILD_DIR), "--prefix", prefix.path()}, system);
    QVERIFY2(install.exitCode == 0, install.output + install.errors);
    for (const char* installed :
         {"bin/lumaplot3", "share/lumaplot3/help/Lumaplot 3 User Guide.pdf",
          "share/lumaplot3/Resources/CountriesAndCities.txt", "share/lumaplot3/Resources/demo.mov",
          "share/lumaplot3/DST/Spain.Madrid.txt", "share/applications/lumaplot3.desktop",
          "share/icons/hicolor/scalable/apps/lumaplot3.svg", "share/mime/packages/lumaplot3.xml"}) {
        QVERIFY2(QFileInfo::exists(prefix.filePath(QString::fromLatin1(installed))), installed);
    }

    // Empty settings in a home of its own; the window reports its title and
    // closes as soon as the event loop runs, after the project has opened.
    QTemporaryDir home;
    QProcessEnvironment environment = system;
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("LP_TEST_SETTINGS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LP_CLOSE_AFTER_MS"), QStringLiteral("0"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Finished started = run(prefix.filePath(QStringLiteral("bin/lumaplot3")), {project}, environment);
    QVERIFY2(started.exitCode == 0, started.errors.constData());
    QVERIFY2(started.output.contains("shown: yes title: Show.proj[*] - Lumaplot 3 Release 2.6.2 [Build 20190326-196]"),
             started.output + started.errors);
    // Its data were found where it is installed.
    QVERIFY2(!started.errors.contains("Failed to find"), started.errors.constData());
}

LP_TEST_MAIN(TestInstall)
#include "tst_install.moc"
