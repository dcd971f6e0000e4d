/*
 * Checks how a show is rendered into a file on disk: a 60-byte header, one block of bytes per
 * frame and, if the preference asks for it, the project's data as a tail. Several tests render
 * through renderShow, change the show, the file or the surroundings, then render again and judge
 * by the startRendering signal and the bytes on disk. init removes the show's file, so the first
 * rendering of a test starts from nothing. Expected frames come from painting the same show into
 * the project controller's port buffer. The tests on crafted files feed hand-made headers to the
 * cutting and reading functions instead.
 */
#include "support/fenrowrig.h"
#include "support/showfiletesting.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/project.h"
#include "shell/preferences.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtEndian>

#include <sys/resource.h>
#include <csignal>
#include <functional>

using namespace ShowFileTesting;

namespace {
// The controller with its rendering flag in view.
class RenderingFenrow : public FenrowController
{
public:
    // The null parent leaves the object to the test, so cleanup has to delete it by hand.
    RenderingFenrow() : FenrowController(nullptr, ControllerType::Fenrow) {}
    using FenrowController::rendering;
};

// Finds the button by its untranslated text, in whichever progress dialog is on screen. Returns
// null when there is none, which the abort test uses both ways: a button must exist during the
// rendering and must be gone after it.
QPushButton* abortButton()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(top);
        // A dialog that is closed but not yet destroyed is still a top-level widget; the
        // visibility check keeps it from counting.
        if (!dialog || !dialog->isVisible())
            continue;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Abort"))
                return button;
    }
    return nullptr;
}

// Writes past this many bytes fail (EFBIG) for as long as it lives.
class FileSizeLimit
{
public:
    // Only the soft limit goes down, so the destructor may raise it again without special rights.
    // It holds for the whole process, not for one file, so keep the object's scope as small as the
    // call being tested.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process at the first write past the limit. Ignored, the
        // write returns an error that the rendering can react to. The signal stays ignored after
        // the destructor has run.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old {};
};

// A header with the given counts, then body bytes.
QByteArray crafted(quint32 frameCount, quint32 output1, quint32 output2, const QByteArray& body)
{
    // The counts go into the header as given and need not fit the body, so a case can claim far
    // more frames than it holds.
    QByteArray header = show_hdr::make(frameCount, output1, output2, 1, 5, QStringLiteral("x")).toBytes();
    return header + body;
}
} // namespace

// The pointers are set in init and hold for one test or data row. m_show and m_effect are taken
// from the bed, so treat them as gone once cleanup has deleted it.
class TestRenderedShow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesHeaderFramesAndChecksum();
    void showPlacesItsFileInTheOutputFolder();
    void upToDateFileIsNotRenderedAgain_data();
    void upToDateFileIsNotRenderedAgain();
    void brokenFilesAreRenderedAgain_data();
    void brokenFilesAreRenderedAgain();
    void projectDataFollowsThePreference_data();
    void projectDataFollowsThePreference();
    void smallTailIsNoProject();
    void abortKeepsTheFramesDone();
    void failedFrameWriteKeepsThePreviousFile();
    void failedPreparationEndsTheRendering();
    void cutIsExactOnCraftedFiles_data();
    void cutIsExactOnCraftedFiles();
    void shortHeaderIsNotRead();
    void renderedShowGoesToTheController_data();
    void renderedShowGoesToTheController();

private:
    // Sets the show to frames long, with a stable modification time.
    void setLength(qint64 frames);
    QByteArray renderedFile() const;
    // A whole frame is one port's buffer here, since the header's count for output 2 is 0. The
    // size is asked for each time because the "port buffer size" row changes it halfway through a
    // test.
    int frameBytes() const { return int(outputPort()->bufferSize()); }
    static PowerSupplyPort* outputPort();
    QByteArray paintedFrame(qint64 frame);

    RenderBed* m_render = nullptr;
    Show* m_show = nullptr;
    TestEffect* m_effect = nullptr;
    RenderingFenrow* m_controller = nullptr;
};

void TestRenderedShow::init()
{
    m_render = new RenderBed;
    m_show = m_render->show;
    m_effect = m_render->effect;
    m_controller = new RenderingFenrow;
    // A file left behind under this path could pass as up to date, and the first rendering of the
    // test would then be skipped.
    QFile::remove(m_controller->getRenderFilePath(*m_show));
}

void TestRenderedShow::cleanup()
{
    // Qt Test runs this after a failed test too, so a QVERIFY that returns early leaks neither
    // object. The controller goes first, in the reverse order of init.
    delete m_controller;
    m_controller = nullptr;
    delete m_render;
    m_render = nullptr;
}

void TestRenderedShow::setLength(qint64 frames)
{
    m_render->setLength(frames);
}

// Takes the first port of the first supply of the first controller port. Each at(0) needs a list
// that isn't empty, so don't call this, or frameBytes and paintedFrame that rely on it, while
// failedPreparationEndsTheRendering has its bare controller installed.
PowerSupplyPort* TestRenderedShow::outputPort()
{
    Controller* project = ControllerModel::Instance()->fakeController();
    return project->portList().at(0)->supplyList().at(0)->portList().at(0);
}

QByteArray TestRenderedShow::renderedFile() const
{
    QFile file(m_controller->getRenderFilePath(*m_show));
    // The marker text keeps a missing file apart from an empty one and shows up readably when a
    // comparison fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray TestRenderedShow::paintedFrame(qint64 frame)
{
    m_show->paintSimulation(nullptr, frame, true);
    // This constructor copies the bytes, so the result survives the next painting into the same
    // buffer.
    return QByteArray(reinterpret_cast<const char*>(outputPort()->buffer()), frameBytes());
}

void TestRenderedShow::writesHeaderFramesAndChecksum()
{
    QSignalSpy started(m_controller, &Controller::startRendering);
    QVERIFY(m_controller->renderShow(m_show, false));
    QCOMPARE(started.count(), 1);
    const int n = frameBytes();
    QVERIFY(n >= 6);
    const QByteArray file = renderedFile();
    // Frames start at byte 60 and follow each other without gaps: with n = 6, frame 2 would take
    // bytes 72 to 77 and the file would be 78 bytes long.
    QCOMPARE(file.size(), 60 + 3 * n);
    QCOMPARE(file.left(4), QByteArray::fromHex("4ECAEFBE"));
    QCOMPARE(field(file, 4), 3u);
    QCOMPARE(field(file, 8), quint32(n));
    QCOMPARE(field(file, 12), 0u);
    QCOMPARE(field(file, 20), 1000000u);
    QCOMPARE(file.mid(24, 4), QByteArray::fromHex("02EDEEEF"));
    // The name field is 32 bytes, filled up with zeros: 6 letters and 26 zeros here.
    QCOMPARE(file.mid(28, 32), QByteArray("Sunset") + QByteArray(26, '\0'));

    quint16 sum = 0;
    for (int f = 0; f < 3; ++f) {
        const QByteArray frame = file.mid(60 + f * n, n);
        QCOMPARE(frame, paintedFrame(f));
        // The checksum adds one CRC per frame and keeps 16 bits, so 0xFFF0 + 0x0020 becomes
        // 0x0010. It is not a single CRC over all frames.
        sum = quint16(sum + crcX25(frame));
    }
    QVERIFY(file.mid(60, n) != file.mid(60 + n, n)); // the frames really differ
    QCOMPARE(field(file, 16), quint32(sum));
    // 0x906E is the well-known check value of CRC-16/X-25 for these nine digits, so the sum above
    // rests on more than the helper's own word.
    QCOMPARE(crcX25("123456789"), quint16(0x906E)); // the reference itself
    QVERIFY(!m_controller->rendering());
}

void TestRenderedShow::showPlacesItsFileInTheOutputFolder()
{
    const QString folder = m_controller->getRenderOutputDir();
    QVERIFY(folder.endsWith(QLatin1String("/Lumaplot3/output")));
    QVERIFY(QDir(folder).exists());
    // The path is built from the uid and not from the name. Renaming a show therefore makes its
    // file out of date but doesn't move it, which the tests with "Dusk" depend on.
    QCOMPARE(m_controller->getRenderFilePath(*m_show), folder + '/' + m_show->uid() + ".lp3");
    QVERIFY(m_show->uid().startsWith('{'));
    QVERIFY(!m_controller->renderShow(nullptr, false));
    // The project's own controller opens no file: nothing to render into.
    QVERIFY(!ControllerModel::Instance()->fakeController()->renderShow(m_show, false));
}

// The last three rows change nothing between the two renderings and still expect a second one: a
// show of one frame, an empty show and a name that fills its whole field don't count as up to
// date.
void TestRenderedShow::upToDateFileIsNotRenderedAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("renders");
    QTest::newRow("unchanged") << "none" << false;
    QTest::newRow("new name") << "name" << true;
    QTest::newRow("new modification time") << "time" << true;
    QTest::newRow("longer") << "length" << true;
    QTest::newRow("port buffer size") << "buffer" << true;
    QTest::newRow("one frame") << "oneFrame" << true;
    QTest::newRow("empty show") << "empty" << true;
    QTest::newRow("name of 32 characters") << "longName" << true;
}

void TestRenderedShow::upToDateFileIsNotRenderedAgain()
{
    QFETCH(QString, change);
    QFETCH(bool, renders);
    // These three shape the show before the first rendering. The other changes come between the
    // two renderings, further down.
    if (change == "oneFrame")
        setLength(1);
    else if (change == "empty")
        m_effect->setDeleted(true);
    else if (change == "longName")
        m_show->setName(QString(32, 'L'));
    QVERIFY(m_controller->renderShow(m_show, false));
    if (change == "empty") {
        const QByteArray file = renderedFile();
        QCOMPARE(file.size(), 60);
        QCOMPARE(field(file, 4), 0u);
        QCOMPARE(field(file, 16), 0u);
    } else if (change == "oneFrame") {
        // A single frame leaves the checksum field at 0, as an empty show does, instead of holding
        // that frame's CRC.
        QCOMPARE(field(renderedFile(), 16), 0u);
    } else if (change == "longName") {
        // With 32 characters the field has no closing zero, so a reader must stop at its length.
        QCOMPARE(renderedFile().mid(28, 32), QByteArray(32, 'L'));
    }

    if (change == "name")
        m_show->setName(QStringLiteral("Sunrise"));
    else if (change == "time")
        m_show->pushModificationTime(m_show->modificationTime() + 60);
    else if (change == "length")
        setLength(4);
    else if (change == "buffer")
        outputPort()->setBufferSize(outputPort()->bufferSize() + 3, false);
    // Set up after the first rendering, so it counts the second one alone.
    QSignalSpy started(m_controller, &Controller::startRendering);
    QVERIFY(m_controller->renderShow(m_show, false));
    QCOMPARE(started.count() == 1, renders);
}

void TestRenderedShow::brokenFilesAreRenderedAgain_data()
{
    QTest::addColumn<int>("keep");
    // 59 is one byte less than a header. The -1 in the next row stands for all but the last byte,
    // since the full size depends on the frame size and isn't known here.
    QTest::newRow("under 60 bytes") << 59;
    QTest::newRow("cut short behind its header") << -1;
}

void TestRenderedShow::brokenFilesAreRenderedAgain()
{
    QFETCH(int, keep);
    QVERIFY(m_controller->renderShow(m_show, false));
    const QByteArray whole = renderedFile();
    const QString path = m_controller->getRenderFilePath(*m_show);
    QVERIFY(writeLocalFile(path, whole.left(keep < 0 ? whole.size() - 1 : keep)));
    QSignalSpy started(m_controller, &Controller::startRendering);
    QVERIFY(m_controller->renderShow(m_show, false));
    QCOMPARE(started.count(), 1);
    // Equal bytes also show that rendering the same show twice gives the same file, which the
    // comparisons with an earlier file need.
    QCOMPARE(renderedFile(), whole);
}

void TestRenderedShow::projectDataFollowsThePreference_data()
{
    QTest::addColumn<bool>("upToDate");
    QTest::addColumn<bool>("hadProject");
    QTest::addColumn<bool>("preference");
    QTest::addColumn<bool>("projectAfter");
    QTest::newRow("rendered now, on") << false << false << true << true;
    QTest::newRow("rendered now, off") << false << true << false << false;
    QTest::newRow("up to date with project, on") << true << true << true << true;
    QTest::newRow("up to date with project, off") << true << true << false << false;
    QTest::newRow("up to date without project, on") << true << false << true << true;
    QTest::newRow("up to date without project, off") << true << false << false << false;
}

void TestRenderedShow::projectDataFollowsThePreference()
{
    QFETCH(bool, upToDate);
    QFETCH(bool, hadProject);
    QFETCH(bool, preference);
    QFETCH(bool, projectAfter);
    Preferences::Instance()->setSaveProjectDataInShows(hadProject);
    QVERIFY(m_controller->renderShow(m_show, false));
    const QByteArray before = renderedFile();
    // Header and three frames; whatever lies behind this size is project data.
    const int frames = 60 + 3 * frameBytes();
    QCOMPARE(before.size() > frames, hadProject);
    // One second is enough to make the file out of date.
    if (!upToDate)
        m_show->pushModificationTime(m_show->modificationTime() + 1);

    Preferences::Instance()->setSaveProjectDataInShows(preference);
    QSignalSpy started(m_controller, &Controller::startRendering);
    QVERIFY(m_controller->renderShow(m_show, false));
    QCOMPARE(started.count(), upToDate ? 0 : 1);
    const QByteArray after = renderedFile();
    if (!projectAfter) {
        // With the preference off the tail must be gone in both cases, whether the file was
        // rendered anew or kept and only cut.
        QCOMPARE(after.size(), frames);
        return;
    }
    QByteArray project;
    QString error;
    QVERIFY2(Controller::projectFromRenderedShow(after, project, &error), qPrintable(error));
    if (upToDate && hadProject) {
        QCOMPARE(after, before); // the stored project is not appended again
        return;
    }
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    // Left for this point are files that got their project in the second call, either by a new
    // rendering or by appending to an up-to-date file. Both must hold what saving the project now
    // gives.
    QVERIFY(Project::Instance()->save(&expected, QString(), true));
    // Saved at another second, perhaps.
    const QRegularExpression date(QStringLiteral("saveDate=\"[^\"]*\""));
    QCOMPARE(QString::fromUtf8(project).replace(date, QString()),
             QString::fromUtf8(expected.data()).replace(date, QString()));
    QVERIFY(project.contains("projectName=\"\""));
}

void TestRenderedShow::smallTailIsNoProject()
{
    QVERIFY(m_controller->renderShow(m_show, false));
    const QString path = m_controller->getRenderFilePath(*m_show);
    // The tail is exactly as long as one frame. It must neither be cut off nor make the file count
    // as broken.
    const QByteArray withTail = renderedFile() + QByteArray(frameBytes(), 'p');
    QVERIFY(writeLocalFile(path, withTail));
    QSignalSpy started(m_controller, &Controller::startRendering);
    QVERIFY(m_controller->renderShow(m_show, false));
    QCOMPARE(started.count(), 0);
    QCOMPARE(renderedFile(), withTail);
}

void TestRenderedShow::abortKeepsTheFramesDone()
{
    setLength(1000);
    // Live play is switched on so the test can see it go off during the frames and come back after
    // them.
    m_controller->setLivePlayEnabled(true);
    int pressed = 0;
    bool liveDuringRendering = true;
    // A QVERIFY that fails in here leaves only the lambda, not the test. That is why pressed is
    // compared after renderShow returns.
    FrameEffect::onFrame = [&](qint64 frame) {
        liveDuringRendering = m_controller->livePlayEnabled();
        if (frame == 250) {
            QPushButton* abort = abortButton();
            QVERIFY(abort);
            QTest::mouseClick(abort, Qt::LeftButton);
            ++pressed;
        }
    };
    QVERIFY(!m_controller->renderShow(m_show, false));
    QCOMPARE(pressed, 1);
    // The click at frame 250 takes effect after frame 300, so frames 0 to 300 are done, 301 in
    // all.
    QCOMPARE(FrameEffect::lastFrame, 300);
    QVERIFY(m_controller->canceledRendering());
    QVERIFY(!liveDuringRendering);
    QVERIFY(m_controller->livePlayEnabled());
    QVERIFY(!m_controller->rendering());
    QVERIFY(!abortButton()); // the dialog is gone

    const int n = frameBytes();
    const QByteArray file = renderedFile();
    QCOMPARE(file.size(), 60 + 301 * n);
    // The header still names the full 1000 frames while the file holds 301, and its checksum stays
    // 0.
    QCOMPARE(field(file, 4), 1000u);
    QCOMPARE(field(file, 16), 0u);
    QCOMPARE(file.mid(60 + 300 * n, n), paintedFrame(300));
}

void TestRenderedShow::failedFrameWriteKeepsThePreviousFile()
{
    setLength(2000);
    QVERIFY(m_controller->renderShow(m_show, false));
    const QByteArray previous = renderedFile();
    QCOMPARE(previous.size(), 60 + 2000 * frameBytes());
    // The new name forces a second rendering into the same path, so there is a good file to lose.
    m_show->setName(QStringLiteral("Dusk"));
    m_controller->setLivePlayEnabled(true);
    QSignalSpy finished(m_controller, &Controller::finishRendering);
    {
        // The frames run past the limit long before the last one.
        FileSizeLimit limit(20000);
        QVERIFY(!m_controller->renderShow(m_show, false));
    }
    QCOMPARE(finished.count(), 1);
    // The first rendering got to frame 1999, so a smaller number shows that the second one stopped
    // at the failed write. The limit of 20000 is passed only if a frame has at least 10 bytes: 60
    // + 2000 * 10 is 20060.
    QVERIFY(FrameEffect::lastFrame < 1999);
    QCOMPARE(renderedFile(), previous);
    QVERIFY(!m_controller->rendering());
    QVERIFY(m_controller->livePlayEnabled());
    // The unfinished file is gone too.
    const QStringList files = QDir(m_controller->getRenderOutputDir()).entryList(QDir::Files);
    QCOMPARE(files.filter(QRegularExpression(QStringLiteral("\\.lp3$"))), files);
}

void TestRenderedShow::failedPreparationEndsTheRendering()
{
    QVERIFY(m_controller->renderShow(m_show, false));
    const QByteArray previous = renderedFile();
    m_show->setName(QStringLiteral("Dusk"));
    // A project controller without outputs leaves nothing to copy frames from.
    Controller* project = ControllerModel::Instance()->fakeController();
    // This controller lives on the stack, so the model must have its own one back before the
    // function can return. Hence the result is kept in a variable and no check stands between the
    // two setFakeController calls.
    Controller bare(nullptr, ControllerType::Project);
    ControllerModel::Instance()->setFakeController(&bare);
    QSignalSpy started(m_controller, &Controller::startRendering);
    const bool rendered = m_controller->renderShow(m_show, false);
    ControllerModel::Instance()->setFakeController(project);
    QVERIFY(!rendered);
    // The failure comes before the signal, so listeners never hear of a rendering that didn't
    // begin.
    QCOMPARE(started.count(), 0);
    QVERIFY(!m_controller->rendering());
    QCOMPARE(renderedFile(), previous);
}

void TestRenderedShow::cutIsExactOnCraftedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("keep"); // -1: no cut, the file stays as it is
    const QByteArray project = qCompress(QByteArray(200, 'x'));
    // Both outputs count: 2 frames of 8 + 5 bytes are 26, and with the header the project starts
    // at byte 86.
    QTest::newRow("output 2 counts") << crafted(2, 8, 5, QByteArray(26, 'f') + project) << 86;
    QTest::newRow("output 2, no project") << crafted(2, 8, 5, QByteArray(26 + 13, 'f')) << -1;
    // 32-bit products would wrap to a few bytes and cut the file down to them.
    QTest::newRow("count times size passes 4 GiB") << crafted(0x40000001, 4, 0, QByteArray(300, 'f')) << -1;
    // The two sizes add up to 0x100000010, which 32 bits would turn into 16 and so cut at byte 76.
    // In the row before, 0x40000001 * 4 would turn into 4 and cut at byte 64. Both files have 360
    // bytes, so either cut would go through.
    QTest::newRow("sizes pass 4 GiB") << crafted(1, 0xFFFFFFF0, 0x20, QByteArray(300, 'f')) << -1;
    QTest::newRow("under 60 bytes") << QByteArray(59, 'h') << -1;
}

void TestRenderedShow::cutIsExactOnCraftedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, keep);
    // A memory device and a file on disk take different ways to the same bytes.
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    QCOMPARE(m_controller->removeProjectFromRenderedShow(buffer), keep >= 0);
    QCOMPARE(bytes, keep >= 0 ? file.left(keep) : file);

    // The directory is declared before the file, so the file is closed before its directory is
    // removed.
    QTemporaryDir dir;
    const QString path = dir.filePath("crafted.lp3");
    QVERIFY(writeLocalFile(path, file));
    QFile disk(path);
    QCOMPARE(m_controller->removeProjectFromRenderedShow(disk), keep >= 0);
    // The file is read back while disk is still open, so the cut has to have reached the file
    // system by now and can't wait for the close.
    QCOMPARE(readLocalFile(path), keep >= 0 ? file.left(keep) : file);
    if (keep >= 0)
        QVERIFY(disk.isOpen());
}

void TestRenderedShow::shortHeaderIsNotRead()
{
    QByteArray bytes = crafted(3, 4, 0, QByteArray()).left(59);
    QBuffer buffer(&bytes);
    show_hdr header;
    header.frameCount = 77;
    QVERIFY(!Controller::readShowHeader(buffer, header));
    // The 77 is a marker: a header that can't be read must leave the caller's values alone.
    QCOMPARE(header.frameCount, 77u);
    QVERIFY(!buffer.isOpen());
    // Replacing the array under the buffer is fine only because the failed read left the buffer
    // closed, as just checked. The next call opens it again on the new bytes.
    bytes = crafted(3, 4, 9, QByteArray());
    QVERIFY(Controller::readShowHeader(buffer, header));
    QCOMPARE(header.frameCount, 3u);
    QCOMPARE(header.output2Bytes, 9u);
    QCOMPARE(header.storedName(), QByteArray("x"));
}

void TestRenderedShow::renderedShowGoesToTheController_data()
{
    QTest::addColumn<bool>("withProject");
    QTest::newRow("frames only") << false;
    QTest::newRow("with the project") << true;
}

void TestRenderedShow::renderedShowGoesToTheController()
{
    QFETCH(bool, withProject);
    Preferences::Instance()->setSaveProjectDataInShows(withProject);
    m_show->setName(QStringLiteral("Show 1"));
    // The rendering goes through the rig's own controller, which is connected to a fake device;
    // m_controller takes no part.
    FenrowRig rig(FenrowRig::Backend::Fake);
    QCOMPARE(rig.connect(), 0);
    QVERIFY(rig.controller->renderShow(m_show, true));
    const QByteArray local = readLocalFile(rig.controller->getRenderFilePath(*m_show));
    // On the device the name loses its space and turns to upper case, "Show 1" to SHOW1. The .SHO
    // file is the whole local file, project tail included, and the project also goes over as a
    // file of its own.
    QCOMPARE(rig.file("SHOW1.SHO"), local);
    QCOMPARE(rig.hasFile("SHOW1.OS3"), withProject);
    QCOMPARE(local.size() > 60 + 3 * frameBytes(), withProject);
}

LP_TEST_MAIN(TestRenderedShow)
#include "tst_renderedshow.moc"
