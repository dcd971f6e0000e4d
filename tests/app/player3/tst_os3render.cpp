/*
 * Renders a small show through an Os3Controller and checks the resulting file byte by byte against
 * frames painted a second time. Before each test, init() sets up a RenderBed and a controller and
 * removes any rendered file, so the first renderShow() call has nothing to reuse. Later calls are
 * judged by the startRendering signal: if renderShow() returns true without it, the existing file
 * was accepted. Output sizes come from the fake controller in the shared ControllerModel, so a
 * test that swaps that controller must put it back.
 */
#include "support/fakevisualizer.h"
#include "support/filesizelimit.h"
#include "support/showfiletesting.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "player3/os3controller.h"
#include "player3/visualizerclient.h"
#include "project/project.h"
#include "shell/preferences.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QtEndian>


using namespace ShowFileTesting;

namespace {
// The using declaration makes rendering() public, so tests can check that no rendering state is
// left after success or failure.
class RenderingOs3 : public Os3Controller
{
public:
    RenderingOs3() : Os3Controller(nullptr, ControllerType::Os3) {}
    using Os3Controller::rendering;
};

// A device that says more is there than it delivers.
class ShortReadDevice : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // Claims 1000 bytes whatever the buffer holds, so a check of the available size passes and
    // only the read itself comes up short.
    qint64 bytesAvailable() const override { return 1000; }
};

// Looks the port up on each call, so it follows whichever controller is currently set as the fake
// one.
PowerSupplyPort* projectOutput(int output)
{
    return ControllerModel::Instance()->fakeController()->firstSupplyPort(output);
}

// Runs from the frame hook while renderShow() is still working, which is why it has to search the
// top-level windows for the progress dialog.
void pressAbort()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(top);
        if (dialog && dialog->isVisible())
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    }
}
} // namespace

// Shows rendered into the player's show files: the header and frames of
// both outputs, when a file counts as up to date, and how a failed or
// cancelled rendering ends.
class TestOs3Render : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_render = new RenderBed;
        m_show = m_render->show;
        m_effect = m_render->effect;
        m_controller = new RenderingOs3;
        // Comes last because path() needs both the controller and the show.
        QFile::remove(path());
    }

    void cleanup()
    {
        // The controller goes before the bed whose show it rendered. m_show and m_effect come from
        // the bed and are not deleted here.
        delete m_controller;
        m_controller = nullptr;
        delete m_render;
        m_render = nullptr;
    }

    void writesBothOutputsOfEveryFrame()
    {
        const int o1 = int(projectOutput(0)->bufferSize());
        const int o2 = int(projectOutput(1)->bufferSize());
        QVERIFY(o1 >= 6);
        QVERIFY(o2 > 0);
        QSignalSpy started(m_controller, &Controller::startRendering);
        QVERIFY(m_controller->renderShow(m_show, false));
        QCOMPARE(started.count(), 1);

        const QByteArray file = rendered();
        // A 60-byte header, then three frames, each holding output 1 followed by output 2. With
        // sizes 6 and 4 the file would be 90 bytes, with frames at 60, 70 and 80.
        QCOMPARE(file.size(), 60 + 3 * (o1 + o2));
        QCOMPARE(file.left(4), QByteArray::fromHex("4ECAEFBE"));
        QCOMPARE(field(file, 4), 3u);
        QCOMPARE(field(file, 8), quint32(o1));
        QCOMPARE(field(file, 12), quint32(o2));
        QCOMPARE(field(file, 20), 1000000u);
        QCOMPARE(file.mid(24, 4), QByteArray::fromHex("02EDEEEF"));
        // The name field is padded with zeros to 32 bytes: 6 for "Sunset" and 26 zeros. It starts
        // at 28 and so ends the header at 60.
        QCOMPARE(file.mid(28, 32), QByteArray("Sunset") + QByteArray(26, '\0'));
        // Adds up one CRC per frame, taken over both outputs together. The sum wraps at 16 bits,
        // so 0xF000 + 0x2000 gives 0x1000, and the header stores it widened to 32 bits.
        quint16 sum = 0;
        for (int f = 0; f < 3; ++f) {
            const QByteArray frame = file.mid(60 + f * (o1 + o2), o1 + o2);
            // Repaints frame f into the port buffers. The bytes must be copied before the next
            // pass paints over them.
            m_show->paintSimulation(nullptr, f, true);
            const QByteArray painted(reinterpret_cast<const char*>(projectOutput(0)->buffer()), o1);
            QCOMPARE(frame.left(o1), painted);
            QCOMPARE(frame.mid(o1), QByteArray(o2, '\0'));
            sum = quint16(sum + crcX25(frame));
        }
        // Guards the loop above: if the effect painted the same picture each time, a file
        // repeating one frame would pass as well.
        QVERIFY(file.mid(60, o1) != file.mid(60 + o1 + o2, o1));
        QCOMPARE(field(file, 16), quint32(sum));
        QVERIFY(!m_controller->rendering());

        // Nothing has changed, so this call succeeds by reusing the file and the spy's count stays
        // at 1.
        QVERIFY(m_controller->renderShow(m_show, false));
        QCOMPARE(started.count(), 1);
        QCOMPARE(rendered(), file);
    }

    void changesRenderAgain_data()
    {
        // Names the single difference between two renderShow() calls; "renders" says whether the
        // second must start a rendering. "none" matches no branch below.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("renders");
        QTest::newRow("unchanged") << "none" << false;
        QTest::newRow("magic") << "magic" << true;
        QTest::newRow("version") << "version" << true;
        QTest::newRow("frame count") << "length" << true;
        QTest::newRow("output 1 size") << "output1" << true;
        QTest::newRow("output 2 size") << "output2" << true;
        QTest::newRow("modification time") << "time" << true;
        QTest::newRow("name") << "name" << true;
        QTest::newRow("checksum zero") << "checksum" << true;
        // Changes byte 26, which lies in the same four-byte group as the version at byte 24 but is
        // not compared.
        QTest::newRow("signature bytes play no part") << "signature" << false;
        QTest::newRow("cut short behind its header") << "cut" << true;
        QTest::newRow("under 60 bytes") << "short" << true;
        QTest::newRow("cancelled rendering") << "cancelled" << true;
        // This row, the empty show and the 32-character name change nothing between the two calls,
        // yet rendering is expected both times.
        QTest::newRow("one frame") << "oneFrame" << true;
        QTest::newRow("no frames") << "empty" << true;
        QTest::newRow("name of 32 characters") << "longName" << true;
    }
    void changesRenderAgain()
    {
        QFETCH(QString, change);
        QFETCH(bool, renders);
        if (change == "oneFrame")
            setLength(1);
        else if (change == "empty")
            m_effect->setDeleted(true);
        else if (change == "longName")
            m_show->setName(QString(32, 'L'));
        // 400 frames leave plenty to do when the abort comes at frame 150. The hook is static, so
        // it must be cleared or it would also abort the second rendering.
        if (change == "cancelled") {
            setLength(400);
            FrameEffect::onFrame = [](qint64 frame) {
                if (frame == 150)
                    pressAbort();
            };
            QVERIFY(!m_controller->renderShow(m_show, false));
            QVERIFY(m_controller->canceledRendering());
            FrameEffect::onFrame = nullptr;
        } else {
            QVERIFY(m_controller->renderShow(m_show, false));
        }

        QByteArray file = rendered();
        if (change == "magic")
            file[0] = 0x4F;
        else if (change == "version")
            file[24] = 3;
        else if (change == "checksum")
            qToLittleEndian<quint32>(0, file.data() + 16);
        else if (change == "signature")
            file[26] = 0;
        else if (change == "cut")
            file.chop(1);
        else if (change == "short")
            file = file.left(59);
        // Every row writes the file back, so "unchanged" also shows that a rewritten file with the
        // same bytes still counts as up to date.
        QVERIFY(writeFile(file));

        // These rows leave the file alone and change the show or the ports instead, so its header
        // no longer matches them.
        if (change == "length")
            setLength(4);
        else if (change == "output1")
            projectOutput(0)->setBufferSize(projectOutput(0)->bufferSize() + 1, false);
        else if (change == "output2")
            projectOutput(1)->setBufferSize(projectOutput(1)->bufferSize() + 1, false);
        else if (change == "time")
            m_show->pushModificationTime(m_show->modificationTime() + 60);
        else if (change == "name")
            m_show->setName(QStringLiteral("Sunrise"));

        // Created after the first rendering, so it counts only the second call.
        QSignalSpy started(m_controller, &Controller::startRendering);
        QVERIFY(m_controller->renderShow(m_show, false));
        QCOMPARE(started.count() == 1, renders);
    }

    void unreadableHeaderRendersAgain()
    {
        QByteArray bytes = QByteArray(30, 'h');
        // The buffer works on bytes directly, so bytes must outlive the device. It holds 30 bytes,
        // half of a header.
        ShortReadDevice device(&bytes);
        QVERIFY(device.open(QIODevice::ReadWrite));
        QVERIFY(m_controller->showNeedsRendering(*m_show, device));
    }

    void failedFrameWriteKeepsThePreviousFile()
    {
        FakeVisualizer visualizer;
        QVERIFY(visualizer.listenToTheProgram());

        setLength(2000);
        QVERIFY(m_controller->renderShow(m_show, false));
        const QByteArray previous = rendered();
        // The new name makes the file out of date; otherwise the next call would reuse it and
        // never reach the size limit.
        m_show->setName(QStringLiteral("Dusk"));
        {
            // The frames run past the limit long before the last one.
            FileSizeLimit limit(20000);
            QVERIFY(!m_controller->renderShow(m_show, false));
        }
        // The last of 2000 frames is number 1999, so a lower number proves that rendering stopped
        // at the failed write.
        QVERIFY(FrameEffect::lastFrame < 1999);
        QCOMPARE(rendered(), previous);
        QVERIFY(!m_controller->rendering());

        // Drops what the renderings sent, so the count below covers only the live frame. Datagrams
        // arrive asynchronously, hence the waiting comparison.
        visualizer.clearVisDatagrams();
        const QByteArray frame(4, char(0x33));
        QVERIFY(m_controller->writeLivePlayFrame(frame.constData(), 4));
        QTRY_COMPARE(visualizer.visDatagrams().size(), 2);
        QCOMPARE(visualizer.visDatagrams().first(), FakeVisualizer::visDataMessage(0, frame));
    }

    void failedPreparationEndsTheRendering()
    {
        QVERIFY(m_controller->renderShow(m_show, false));
        const QByteArray previous = rendered();
        m_show->setName(QStringLiteral("Dusk"));
        // A project controller with one output lacks the second one a frame needs.
        Controller* project = ControllerModel::Instance()->fakeController();
        Controller oneOutput(nullptr, ControllerType::Project);
        oneOutput.createNewControllerPort();
        ControllerModel::Instance()->setFakeController(&oneOutput);
        QSignalSpy started(m_controller, &Controller::startRendering);
        const bool done = m_controller->renderShow(m_show, false);
        // Put back before any check, because a failing QVERIFY returns at once and would leave the
        // model pointing at a destroyed local controller.
        ControllerModel::Instance()->setFakeController(project);
        QVERIFY(!done);
        QCOMPARE(started.count(), 0);
        QVERIFY(!m_controller->rendering());
        QCOMPARE(rendered(), previous);
    }

private:
    // Tests rename the show and still expect the previous file here, so the path must not depend
    // on the name.
    QString path() const { return m_controller->getRenderFilePath(*m_show); }

    QByteArray rendered() const
    {
        QFile file(path());
        // The marker keeps a missing file distinct from an empty one in a failed comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    bool writeFile(const QByteArray& bytes) const
    {
        QFile file(path());
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    void setLength(qint64 frames) { m_render->setLength(frames); }

    RenderBed* m_render = nullptr;
    Show* m_show = nullptr;
    TestEffect* m_effect = nullptr;
    RenderingOs3* m_controller = nullptr;
};

LP_TEST_MAIN(TestOs3Render)
#include "tst_os3render.moc"
