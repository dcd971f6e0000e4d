/*
 * Tests controllers of the Project type: their show names, the project data stored behind rendered
 * shows, the tree of outputs, supplies and supply ports, and the dialog that shows a picture over
 * a window. The port tests build that tree with createNewControllerPort, place fixtures in it, and
 * follow what loading, deleting, clearing and undoing do to it. The file tests put together
 * rendered shows byte by byte, with sizes chosen to sit right at the limits. Commands that are
 * executed land in the shared undo manager, which is emptied after each test.
 */
#include "support/testfixtures.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "controllers/controller.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "controllers/statusdialog.h"
#include "project/project.h"
#include "undo/displaywarningcommand.h"
#include "undo/macrocommand.h"
#include "undo/removefixturefromportcommand.h"
#include "undo/undomanager.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtEndian>
#include <QWidget>

namespace {
// Goes down from an output to its first supply and that supply's first port. The output must exist
// and have both; one made by createNewControllerPort does, while a bare ControllerPort added with
// appendPort has no supply to return.
PowerSupplyPort* firstSupplyPort(const Controller& controller, int output)
{
    return controller.portList().at(output)->supplyList().first()->portList().first();
}
} // namespace

// Each test creates its own controllers on the stack, so ports and names never carry over. QtTest
// runs the private slots and calls a function once for each row of its _data partner.
class TestController : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row. The undo manager is a single shared
    // instance, and commands left in it would still refer to ports and fixtures that went away
    // with the test.
    void cleanup() { UndoManager::Instance()->clear(); }

    void validShowName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "Show" << QStringList{"Other"} << "Show";
        // The number replaces characters at the end, so the name keeps its length: Show becomes
        // Sho1, and with 1 to 9 taken, Sh10.
        QTest::newRow("numbered from the end") << "Show" << QStringList{"Show"} << "Sho1";
        QTest::newRow("next number") << "Show" << QStringList{"Show", "Sho1"} << "Sho2";
        QTest::newRow("two digits keep the length")
            << "Show" << QStringList{"Show", "Sho1", "Sho2", "Sho3", "Sho4", "Sho5", "Sho6", "Sho7", "Sho8", "Sho9"}
            << "Sh10";
        QTest::newRow("one character gives way") << "A" << QStringList{"A"} << "1";
        // The number 10 no longer fits in one character, so here the name grows and the number
        // follows the A.
        QTest::newRow("one character, nine taken")
            << "A" << QStringList{"A", "1", "2", "3", "4", "5", "6", "7", "8", "9"} << "A10";
        QTest::newRow("case matters") << "show" << QStringList{"Show"} << "show";
    }
    void validShowName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        Controller controller(nullptr, ControllerType::Project);
        QString result;
        controller.getValidShowName(name, existing, result);
        QCOMPARE(result, expected);
    }

    // Only the letters A to Z in either case and the digits remain. Accented letters are dropped,
    // not replaced by their plain form, so é and ü vanish from the second name.
    void stripInvalidShowNameCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("punctuation and blanks") << "My Show #2 (final)" << "MyShow2final";
        QTest::newRow("accented letters") << QString::fromUtf8("Caf\u00e9 N\u00fcrnberg") << "CafNrnberg";
        QTest::newRow("already clean") << "Show12" << "Show12";
        // Not valid UTF-16: still only the letters and digits stay.
        QTest::newRow("a surrogate without its pair")
            << QStringLiteral("My Show") + QChar(0xD800) + QStringLiteral(" #2") << "MyShow2";
        QTest::newRow("a surrogate pair") << QStringLiteral("Show") + QChar(0xD83D) + QChar(0xDE00) + "1" << "Show1";
    }
    void stripInvalidShowNameCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        Controller controller(nullptr, ControllerType::Project);
        // Changes the string in place; name is the local copy made by QFETCH, so the data row is
        // not affected.
        controller.stripInvalidShowNameCharacters(name);
        QCOMPARE(name, expected);
    }

    // Header, frames of the stated sizes, then what follows them.
    void renderedShowProjectData_data()
    {
        QTest::addColumn<quint32>("frameCount");
        QTest::addColumn<quint32>("output1");
        QTest::addColumn<quint32>("output2");
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<bool>("hasProject");
        // Two frames of 8 + 4 bytes: 84 bytes of header and frames; more than
        // one frame beyond them (96) is project data.
        QTest::newRow("header and frames only") << 2u << 8u << 4u << 84 << false;
        // The limit itself does not count: 60 bytes of header + 2 × (8 + 4) = 84, and one more
        // frame of 12 makes 96. Project data is reported from 97 on.
        QTest::newRow("within one frame more") << 2u << 8u << 4u << 96 << false;
        QTest::newRow("past one frame more") << 2u << 8u << 4u << 97 << true;
        QTest::newRow("short header") << 0u << 0u << 0u << 59 << false;
        // Without frames the frame size is 0, so a single byte after the 60-byte header is enough.
        QTest::newRow("no frames, something after") << 0u << 0u << 0u << 61 << true;
        // 32-bit arithmetic would wrap these to a few bytes and find a project.
        QTest::newRow("frame count that wraps") << 0xFFFFFFFFu << 16u << 0u << 200 << false;
        // In 32 bits 0xFFFFFFF0 + 0x20 is 0x10, so header and frame would seem to end at byte 76
        // of 200.
        QTest::newRow("sizes that wrap") << 1u << 0xFFFFFFF0u << 0x20u << 200 << false;
    }

    void renderedShowProjectData()
    {
        QFETCH(quint32, frameCount);
        QFETCH(quint32, output1);
        QFETCH(quint32, output2);
        QFETCH(int, fileSize);
        QFETCH(bool, hasProject);
        // The filling is not zero, so only the three fields written below have controlled values.
        // They are the frame count at byte 4 and the two output sizes at bytes 8 and 12, all with
        // the low byte first.
        QByteArray bytes(fileSize, '\x11');
        if (fileSize >= 16) {
            qToLittleEndian<quint32>(frameCount, bytes.data() + 4);
            qToLittleEndian<quint32>(output1, bytes.data() + 8);
            qToLittleEndian<quint32>(output2, bytes.data() + 12);
        }
        QBuffer device(&bytes);
        QCOMPARE(Controller::renderedFileHasProjectData(device, QString()), hasProject);
        QVERIFY(!device.isOpen()); // opened for the test only
        device.open(QIODevice::ReadOnly);
        // The device is already open and not at its start. The answer must be the same, so the
        // header has to be read from the beginning of the file, and a device the caller opened
        // must be left open.
        device.seek(7);
        QCOMPARE(Controller::renderedFileHasProjectData(device, QString()), hasProject);
        QVERIFY(device.isOpen());
    }

    void projectFromRenderedShow_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("project");
        const QByteArray xml = "<Lumaplot2/>";
        QByteArray header(60, '\0');
        // Three frames of 2 bytes give the 6 frame bytes below, so a project begins at byte 66.
        qToLittleEndian<quint32>(3, header.data() + 4);
        qToLittleEndian<quint32>(2, header.data() + 8);
        const QByteArray frames(6, '\x07');
        QTest::newRow("stored project") << header + frames + qCompress(xml) << xml;
        QTest::newRow("no project") << header + frames << QByteArray();
        QTest::newRow("shorter than the header") << header.left(59) << QByteArray();
        QTest::newRow("not a compressed stream") << header + frames + QByteArray("\0\0\0\x08garbage!") << QByteArray();
        // qCompress puts the uncompressed size in front of its data as four bytes, high byte
        // first. 0x10000001 is one byte more than 256 MiB, and the data is refused.
        QByteArray huge = header + frames + QByteArray::fromHex("10000001") + QByteArray(8, 'z');
        QTest::newRow("stated size above 256 MiB") << huge << QByteArray();
        QByteArray wrapped = header + frames + qCompress(xml);
        qToLittleEndian<quint32>(0x80000003, wrapped.data() + 4); // x 2 wraps to 6 in 32 bits
        QTest::newRow("frame bytes that wrap") << wrapped << QByteArray();
    }

    void projectFromRenderedShow()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, project);
        // Begins with other content to show that a failed call empties the output. In the rows an
        // empty project means failure, and an error text is expected in exactly those cases.
        QByteArray out = "stale";
        QString error;
        QCOMPARE(Controller::projectFromRenderedShow(file, out, &error), !project.isEmpty());
        QCOMPARE(out, project);
        QCOMPARE(error.isEmpty(), !project.isEmpty());
    }

    void newControllerState()
    {
        Controller controller(nullptr, ControllerType::Project);
        QVERIFY(controller.uid().startsWith('{'));
        QVERIFY(controller.controllerName().isEmpty());
        QVERIFY(controller.portList().isEmpty());
        QVERIFY(!controller.connectable());
        QVERIFY(!controller.livePlayEnabled());
        // Switching live play on is refused here, while switching it off succeeds although it was
        // off already. The result says whether the request was met, not whether something changed.
        QVERIFY(!controller.setLivePlayEnabled(true));
        QVERIFY(controller.setLivePlayEnabled(false));
        // This result does mean a change: the name starts empty, so setting an empty name gives
        // false, and so does setting Booth twice.
        QVERIFY(!controller.setControllerName(""));
        QVERIFY(controller.setControllerName("Booth"));
        QVERIFY(!controller.setControllerName("Booth"));
        QCOMPARE(controller.controllerName(), QString("Booth"));
        // Unsupported operations answer their fixed results.
        QCOMPARE(controller.openConnection(), 0);
        QVERIFY(!controller.isConnected());
        QVERIFY(controller.supportsMultipleShows());
        QVERIFY(!controller.supportsTriggers());
        QCOMPARE(controller.openRenderFile("x.lp3"), nullptr);
        // Starts as true so that the false afterwards must have come from the call.
        bool ok = true;
        QVERIFY(controller.writeShowsToDisk({}, "/tmp", ok).isEmpty());
        QVERIFY(!ok);
        std::unique_ptr<Command> warning(controller.createDeleteTriggerCommand(nullptr, QModelIndex()));
        QVERIFY(qobject_cast<DisplayWarningCommand*>(warning.get()));
    }

    void newControllerPortIsNumbered()
    {
        Controller controller(nullptr, ControllerType::Project);
        controller.createNewControllerPort();
        controller.createNewControllerPort();
        // Attached after the first two ports, so it counts only the signal of the third. The
        // argument is true for a port made new and false when ports come from a project, as
        // loadElement checks.
        QSignalSpy loaded(&controller, &Controller::loadedPorts);
        ControllerPort* third = controller.createNewControllerPort();
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(controller.portList().size(), 3);
        QCOMPARE(controller.portList().last(), third);
        // The number in all three names comes from the port's place in the list, counted from 1.
        QCOMPARE(third->portName(), QString("Output Port 3"));
        QCOMPARE(third->controller(), &controller);
        PowerSupply* supply = third->supplyList().first();
        QCOMPARE(supply->supplyName(), QString("Supply on Output 3"));
        QCOMPARE(supply->controllerPort(), third);
        PowerSupplyPort* port = supply->portList().first();
        QCOMPARE(port->portName(), QString("Supply Port 3"));
        QCOMPARE(port->getPowerSupply(), supply);
        QCOMPARE(port->color(), QString("#0000ff"));
        QCOMPARE(controller.supplyPortNameList(), QStringList({"Supply Port 1", "Supply Port 2", "Supply Port 3"}));
    }

    void supplyPortNamesSkipOutputsWithoutSupply()
    {
        Controller controller(nullptr, ControllerType::Project);
        controller.createNewControllerPort();
        // This output has no supply and adds no name, but it still counts towards the numbering.
        // The next output is the third, hence Supply Port 3.
        controller.appendPort(new ControllerPort(&controller, &controller));
        controller.createNewControllerPort();
        QCOMPARE(controller.supplyPortNameList(), QStringList({"Supply Port 1", "Supply Port 3"}));
    }

    void loadElement_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ports");
        QTest::addColumn<int>("loadedSignals");
        // The name attribute is missing here, which reads as the text "empty attribute", whereas
        // an empty name in the next row keeps Booth. Without any ports in the XML no loadedPorts
        // signal is sent.
        QTest::newRow("no ports, no name") << "<Controller uid='{c}' type='3'/>" << "empty attribute" << 0 << 0;
        QTest::newRow("empty name keeps the name")
            << "<Controller uid='{c}' type='3' name=''><ControllerPort uid='{p}'/></Controller>" << "Booth" << 1 << 1;
        QTest::newRow("named with two ports")
            << "<Controller uid='{c}' type='3' name='Stage'><ControllerPort uid='{p}'/><ControllerPort uid='{q}'/>"
               "</Controller>"
            << "Stage" << 2 << 1;
    }
    void loadElement()
    {
        QFETCH(QString, xml);
        QFETCH(QString, name);
        QFETCH(int, ports);
        QFETCH(int, loadedSignals);
        Controller controller(nullptr, ControllerType::Project);
        controller.setControllerName("Booth");
        // Gives the controller an output and a last modified port before loading. The later checks
        // then show that loading replaces the old outputs, since only those from the XML are
        // counted, and resets the remembered port to null.
        controller.createNewControllerPort();
        controller.setLastModifiedControllerPort(controller.portList().first());
        QSignalSpy loaded(&controller, &Controller::loadedPorts);
        QDomDocument doc;
        QDomElement element = parseTestXml(doc, xml);
        QString error;
        QVERIFY(controller.loadElement(element, error));
        QCOMPARE(controller.uid(), QString("{c}"));
        QCOMPARE(controller.controllerName(), name);
        QCOMPARE(controller.portList().size(), ports);
        QCOMPARE(controller.getLastModifiedControllerPort(), nullptr);
        for (ControllerPort* port : controller.portList())
            QCOMPARE(port->controller(), &controller);
        QCOMPARE(loaded.count(), loadedSignals);
        if (loadedSignals)
            QCOMPARE(loaded.first().first().toBool(), false);
    }

    // Loading is not undone when it fails. The first port is in the list by the time the second is
    // rejected, so a caller must discard the controller or load it again. An element with another
    // tag fails too, but without an error text.
    void loadFailsOnABadPort()
    {
        Controller controller(nullptr, ControllerType::Project);
        QDomDocument doc;
        QDomElement element = parseTestXml(doc, "<Controller uid='{c}'><ControllerPort uid='{p}'/>"
                                                "<ControllerPort uid='{q}'><PowerSupply type='Lamp'/></ControllerPort>"
                                                "</Controller>");
        QString error;
        QVERIFY(!controller.loadElement(element, error));
        QCOMPARE(error, QString("PowerSupply -- can't create supply with type Lamp"));
        QCOMPARE(controller.portList().size(), 1); // the ports read so far stay

        QDomElement other = parseTestXml(doc, "<ControllerModel/>");
        error.clear();
        QVERIFY(!controller.loadElement(other, error));
        QVERIFY(error.isEmpty());
    }

    // The last modified output is only a hint: it is tried for a new fixture, and when it refuses,
    // the fixture goes to an output that has room, here the first.
    void placementFallsBackFromTheHint()
    {
        TestFixtureLayer layer;
        Controller controller(nullptr, ControllerType::Project);
        controller.createNewControllerPort();
        controller.createNewControllerPort();
        // Fill the hinted second output so it refuses the next fixture.
        Fixture* filler = makeTestFixture(layer, 170, 0, &layer);
        QVERIFY(controller.portList().at(1)->insertFixture(filler));
        controller.setLastModifiedControllerPort(controller.portList().at(1));

        Fixture* fixture = makeTestFixture(layer, 4, 0, &layer);
        QVERIFY(controller.insertFixture(fixture));
        QCOMPARE(firstSupplyPort(controller, 0)->listFixtures(), QList<Fixture*>{fixture});
        QVERIFY(controller.removeFixture(fixture));
        // Removing the same fixture again finds nothing and gives false. Null is answered with
        // false in both directions.
        QVERIFY(!controller.removeFixture(fixture));
        QVERIFY(!controller.insertFixture(nullptr));
        QVERIFY(!controller.removeFixture(nullptr));
    }

    void deletePortKeepsTheFirstOutput()
    {
        Controller controller(nullptr, ControllerType::Project);
        for (int i = 0; i < 3; ++i)
            controller.createNewControllerPort();
        // A QPointer turns null when its object is destroyed, which makes the deletion visible
        // without touching freed memory.
        QPointer<ControllerPort> second = controller.portList().at(1);
        // Has to be set up before the call that prints the message, and the test fails if the
        // message never comes. With three outputs, 1 and 2 are the indexes that can be deleted.
        QTest::ignoreMessage(QtDebugMsg, "Controller::deletePort: no output port 0 to delete");
        controller.deletePort(0);
        QTest::ignoreMessage(QtDebugMsg, "Controller::deletePort: no output port 3 to delete");
        controller.deletePort(3);
        QCOMPARE(controller.portList().size(), 3);
        controller.deletePort(1);
        QCOMPARE(controller.portList().size(), 2);
        // After a deletion the first output becomes the hint for the next fixture. The remaining
        // outputs keep their names, so Output Port 3 now sits at index 1 and names no longer match
        // positions.
        QCOMPARE(controller.getLastModifiedControllerPort(), controller.portList().first());
        QCOMPARE(controller.portList().at(1)->portName(), QString("Output Port 3"));
        // The port is deleted through a deferred delete event. No event loop runs here, so the
        // event is delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!second);
    }

    void clearingDeletesThePorts()
    {
        Controller controller(nullptr, ControllerType::Project);
        controller.createNewControllerPort();
        QPointer<ControllerPort> port = controller.portList().first();
        firstSupplyPort(controller, 0)->setBufferValue(3, 0x55);
        QVERIFY(controller.clearPortBuffers());
        QCOMPARE(firstSupplyPort(controller, 0)->buffer()[3], 0);
        // With the first flag false the ports survive. With it true they are destroyed at once,
        // without the event needed after deletePort, so no pointer to a port may be used after
        // such a call.
        controller.clear(false, true);
        QVERIFY(port);
        controller.clear(true, false);
        QVERIFY(!port);
        QVERIFY(controller.portList().isEmpty());
    }

    void movingFixturesOffAnotherController()
    {
        TestFixtureLayer layer;
        Controller chosen(nullptr, ControllerType::Project);
        Controller previous(nullptr, ControllerType::Project);
        previous.createNewControllerPort();
        previous.createNewControllerPort();
        Fixture* a = makeTestFixture(layer, 2, 0, &layer);
        Fixture* b = makeTestFixture(layer, 2, 0, &layer);
        QVERIFY(firstSupplyPort(previous, 0)->insertFixture(a));
        QVERIFY(firstSupplyPort(previous, 1)->insertFixture(b));

        // Builds one removal for each of the two occupied supply ports but changes nothing yet.
        // Until it is executed the macro belongs to the caller.
        std::unique_ptr<MacroCommand> macro(chosen.createMoveFixturesFromControllerCommand(nullptr, &previous));
        QCOMPARE(macro->description(), QString("Remove Fixtures from Power Supply Port"));
        QCOMPARE(macro->commandCount(), 2);
        QVERIFY(qobject_cast<RemoveFixtureFromPortCommand*>(macro->commandList().first()));
        QVERIFY(macro->modifiesDocument());
        QCOMPARE(firstSupplyPort(previous, 0)->listFixtures().size(), 1); // not executed yet

        const int changes = Project::Instance()->changeCount();
        QVERIFY(macro->execute());
        // A successful execute puts the macro on the undo stack. The unique_ptr has to let go of
        // it then, or it would be deleted twice, and not earlier, or a failed execute would leak
        // it.
        Command* pushed = macro.release(); // the undo manager owns it now
        QCOMPARE(UndoManager::Instance()->lastCommand(), pushed);
        // The macro counts as one change to the project, although it holds two commands.
        QCOMPARE(Project::Instance()->changeCount(), changes + 1);
        QVERIFY(firstSupplyPort(previous, 0)->listFixtures().isEmpty());
        QVERIFY(firstSupplyPort(previous, 1)->listFixtures().isEmpty());
        QVERIFY(a->portUid().isEmpty());

        UndoManager::Instance()->undo();
        // Undo returns each fixture to the port it came from rather than putting both on the first
        // one.
        QCOMPARE(firstSupplyPort(previous, 0)->listFixtures(), QList<Fixture*>{a});
        QCOMPARE(firstSupplyPort(previous, 1)->listFixtures(), QList<Fixture*>{b});
        UndoManager::Instance()->redo();
        QVERIFY(firstSupplyPort(previous, 0)->listFixtures().isEmpty());
    }

    void statusDialogShowsThePictureCentred()
    {
        QWidget parent;
        parent.setGeometry(100, 200, 400, 300);
        QPixmap picture(60, 40);
        picture.fill(Qt::green);
        // Declared after its parent, so it is destroyed first and the parent never tries to delete
        // an object on the stack.
        StatusDialog dialog(&parent, picture);
        QCOMPARE(dialog.size(), QSize(60, 40));
        // The parent's centre is (100 + 200, 200 + 150) = (300, 350). Taking off half the 60 × 40
        // picture gives (270, 330).
        QCOMPARE(dialog.pos(), QPoint(100 + 200 - 30, 200 + 150 - 20));
        QVERIFY(dialog.windowFlags().testFlag(Qt::Popup));
        QVERIFY(dialog.autoFillBackground());

        StatusDialog orphan(nullptr, picture); // no window to centre on
        QCOMPARE(orphan.size(), QSize(60, 40));
    }
};

LP_TEST_MAIN(TestController)
#include "tst_controller.moc"
