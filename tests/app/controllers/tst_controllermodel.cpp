/*
 * Checks ControllerModel, a singleton, through Qt Test: its own project controller, the choice of
 * active controller, creating controllers, saving and loading XML, finding supply ports by uid and
 * painting address conflicts. QTest calls init() ahead of each test function and each data row, so
 * state made by one test does not reach the next. The helpers walk down one tree, from controller
 * through output and supply to supply port, and results are judged by getters, signal spies,
 * expected log messages and saved XML text. Spies and pointers belong to the instance they were
 * taken from, so a test that calls cleanup() itself must take new ones.
 */
#include "support/testfixtures.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "player3/os3controller.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

namespace {
// Asks for the instance on each call, since a pointer kept in a variable would still name the
// earlier model after cleanup().
ControllerModel* model()
{
    return ControllerModel::Instance();
}

// Takes a zero-based output index and follows the first supply and its first port:
// fakeSupplyPort(1) is the port named "Supply Port 2" in a new model. A project controller with
// that output must exist, because no step checks for null or range.
PowerSupplyPort* fakeSupplyPort(int output)
{
    return model()->fakeController()->portList().at(output)->supplyList().first()->portList().first();
}

// The model's element as a whole document, the way a project file holds it.
QString savedModel()
{
    QDomDocument doc;
    QDomElement root = doc.createElement("Project");
    doc.appendChild(root);
    // Starts false, so a createElement that does not report success yields an empty string, which
    // the reload test rejects before comparing texts.
    bool ok = false;
    root.appendChild(model()->createElement(doc, ok));
    return ok ? doc.toString() : QString();
}
} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row and picks up its values with QFETCH.
class TestControllerModel : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts from a model just made.
    void init() { ControllerModel::cleanup(); }

    void projectControllerAfterConstruction()
    {
        Controller* fake = model()->fakeController();
        QVERIFY(fake);
        QCOMPARE(fake->type(), ControllerType::Project);
        // The model is the QObject parent, so the controller is deleted with it at the latest.
        QCOMPARE(fake->parent(), model());
        QVERIFY(fake->controllerName().isEmpty());
        QVERIFY(!fake->connectable());
        QCOMPARE(fake->portList().size(), 2);
        QStringList colours;
        for (int i = 0; i < 2; ++i) {
            // Names count from 1 and list indexes from 0: i = 0 expects "Output Port 1", "Supply
            // on Output 1" and "Supply Port 1".
            const QString n = QString::number(i + 1);
            ControllerPort* output = fake->portList().at(i);
            QCOMPARE(output->portName(), "Output Port " + n);
            QCOMPARE(output->controller(), fake);
            QCOMPARE(output->supplyList().size(), 1);
            PowerSupply* supply = output->supplyList().first();
            QCOMPARE(supply->supplyName(), "Supply on Output " + n);
            QCOMPARE(supply->type(), QString("PowerSupply"));
            QCOMPARE(supply->portList().size(), 1);
            PowerSupplyPort* port = supply->portList().first();
            QCOMPARE(port->portName(), "Supply Port " + n);
            QCOMPARE(port->getPowerSupply(), supply);
            colours.append(port->color());
        }
        // Both supply ports took a colour of the cycle, one after the other.
        const QStringList cycle{"#000080", "#008080", "#008000", "#800080", "#808000"};
        // The starting colour is left open and just the step is fixed. With first = 4, (4 + 1) % 5
        // = 0, so the second port must have "#000080". A colour outside the cycle gives -1 and has
        // to stop the test here, or the next line would compare against entry 0 as if it were
        // valid.
        const int first = cycle.indexOf(colours.at(0));
        QVERIFY2(first >= 0, qPrintable(colours.at(0)));
        QCOMPARE(colours.at(1), cycle.at((first + 1) % 5));

        // The project controller is reached through fakeController() and is not counted among the
        // listed ones.
        QVERIFY(model()->listControllers().isEmpty());
        QCOMPARE(model()->activeController(), nullptr);
        QVERIFY(model()->activeControllerUid().isEmpty());
        QVERIFY(!model()->isLivePlayEnabled());
        QCOMPARE(fake->supplyPortNameList(), QStringList({"Supply Port 1", "Supply Port 2"}));
    }

    void unknownActiveControllerLeavesLivePlayOff()
    {
        // The spies are attached before the call, as a QSignalSpy records just what is emitted
        // after it is made.
        QSignalSpy live(model(), &ControllerModel::livePlayEnabled);
        QSignalSpy changed(model(), &ControllerModel::activeControllerChanged);
        // Must come before the call that logs. QTest also fails the test if the announced message
        // does not arrive, so this checks the warning as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg, "ControllerModel::setActiveController: no listed controller has the uid "
                                           "\"{gone}\" - no controller is active");
        model()->setActiveController("{gone}");
        QCOMPARE(model()->activeController(), nullptr);
        // The active controller is null before and after, so no change is announced, yet
        // livePlayEnabled is still sent with false.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(live.count(), 1);
        QCOMPARE(live.first().first().toBool(), false);
        // The project's own controller is never made active.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no listed controller"));
        // This uid belongs to a real controller, but one that is not listed, so the search fails
        // as it does for "{gone}". The pattern above leaves the uid in the message open.
        model()->setActiveController(model()->fakeController()->uid());
        QCOMPARE(model()->activeController(), nullptr);
    }

    void emptyUidClearsSilently()
    {
        QSignalSpy live(model(), &ControllerModel::livePlayEnabled);
        QSignalSpy changed(model(), &ControllerModel::activeControllerChanged);
        // An empty uid asks for no active controller. With none active there is nothing to do, so
        // unlike an unknown uid it does not send livePlayEnabled.
        model()->setActiveController(QString());
        QCOMPARE(live.count(), 0);
        QCOMPARE(changed.count(), 0);
        model()->toggleLivePlay(); // no active controller: nothing happens
        QCOMPARE(live.count(), 0);
    }

    void createControllerRefusesUnavailableKinds_data()
    {
        // The kind travels as a plain int so that a number such as 9, which the model reports as
        // unknown, can be passed through the cast.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("second-generation player") << 1 << "Ignoring Ostrel2 Controller";
        QTest::newRow("unknown") << 9 << "Unknown controller type: 9";
    }
    void createControllerRefusesUnavailableKinds()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QSignalSpy listChanged(model(), &ControllerModel::controllerListChanged);
        QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
        QCOMPARE(model()->createController(ControllerType(type)), nullptr);
        // The list signal is sent once even though creation was refused and the list is still
        // empty; listeners can't take it as proof of a new entry.
        QCOMPARE(listChanged.count(), 1);
        QVERIFY(model()->listControllers().isEmpty());
    }

    void createControllerListsThePlayer_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("className");
        QTest::newRow("third-generation player") << int(ControllerType::Os3) << "Os3Controller";
        QTest::newRow("USB show player") << int(ControllerType::Brisel) << "BriselController";
    }
    void createControllerListsThePlayer()
    {
        QFETCH(int, type);
        QFETCH(QString, className);
        QSignalSpy listChanged(model(), &ControllerModel::controllerListChanged);
        Controller* created = model()->createController(ControllerType(type));
        QVERIFY(created);
        // The meta object gives the subclass name only if that subclass has Q_OBJECT; otherwise
        // the name of its base would come back and the comparison would fail.
        QCOMPARE(QString::fromLatin1(created->metaObject()->className()), className);
        QCOMPARE(created->parent(), model());
        QCOMPARE(model()->listControllers(), QList<Controller*>{created});
        QCOMPARE(listChanged.count(), 1);
        // The model hears of its renderings.
        QSignalSpy rendering(model(), &ControllerModel::startRendering);
        // Qt signals are public functions, so the test can send this one on the controller's
        // behalf. A count of 1 shows the model passes it on, and that it was not connected twice.
        emit created->startRendering();
        QCOMPARE(rendering.count(), 1);
    }

    void createProjectControllerReplacesWithoutDeleting()
    {
        // A QPointer turns null when its object is deleted, which makes survival of the replaced
        // controller testable without touching freed memory.
        QPointer<Controller> old = model()->fakeController();
        QSignalSpy fakeChanged(model(), &ControllerModel::fakeControllerChanged);
        QSignalSpy listChanged(model(), &ControllerModel::controllerListChanged);
        Controller* created = model()->createController(ControllerType::Project);
        QVERIFY(created);
        QCOMPARE(model()->fakeController(), created);
        QVERIFY(old); // still alive, a child of the model
        // A project controller made this way starts without outputs, whereas the one the model
        // sets up for itself has two.
        QVERIFY(created->portList().isEmpty());
        QVERIFY(model()->listControllers().isEmpty());
        QCOMPARE(fakeChanged.count(), 1);
        QCOMPARE(fakeChanged.first().first().toBool(), false);
        QCOMPARE(listChanged.count(), 1);

        // Its port changes reach the model.
        model()->addPortToFakeController();
        QCOMPARE(fakeChanged.count(), 2);
        QCOMPARE(fakeChanged.last().first().toBool(), true);
        // Output names are numbered within their own controller: the replaced one is still alive
        // with an "Output Port 1", and the new one starts at 1 again.
        QCOMPARE(created->portList().first()->portName(), QString("Output Port 1"));
    }

    void savedElement()
    {
        QDomDocument doc;
        bool ok = false;
        QDomElement element = model()->createElement(doc, ok);
        QVERIFY(ok);
        QCOMPARE(element.tagName(), QString("ControllerModel"));
        // attribute() returns an empty string for a missing attribute too, so presence has to be
        // checked separately from emptiness.
        QVERIFY(element.hasAttribute("activeController"));
        QVERIFY(element.attribute("activeController").isEmpty());
        QDomElement controller = Controller::firstElement(element);
        QCOMPARE(controller.attribute("uid"), model()->fakeController()->uid());
        QCOMPARE(controller.attribute("type"), QString("3"));
        QCOMPARE(controller.attribute("name"), QString(""));
        QVERIFY(controller.nextSiblingElement().isNull());
        // firstChildElement on a null element gives another null element, so a missing level shows
        // up as a failed uid comparison and not as a crash.
        QDomElement supplyPort = controller.firstChildElement("ControllerPort")
                                     .firstChildElement("PowerSupply")
                                     .firstChildElement("PowerSupplyPort");
        QCOMPARE(supplyPort.attribute("uid"), fakeSupplyPort(0)->uid());
        QCOMPARE(supplyPort.attribute("color"), fakeSupplyPort(0)->color());
    }

    void saveAndReloadGiveTheSameElement()
    {
        // A third output, new names and a buffer limit are set so that the reload has to bring
        // back values a new model would not have.
        model()->addPortToFakeController();
        fakeSupplyPort(1)->setPortName("Stage left");
        fakeSupplyPort(1)->setMaxBufferSize(100);
        model()->fakeController()->portList().at(0)->setPortName("Front");
        const QString saved = savedModel();
        QVERIFY(!saved.isEmpty());
        // The uids and the colour are copied as strings, because pointers into this tree are of no
        // use after cleanup().
        const QString fakeUid = model()->fakeController()->uid();
        const QString portUid = fakeSupplyPort(1)->uid();
        const QString colour = fakeSupplyPort(1)->color();

        ControllerModel::cleanup();
        QDomDocument doc;
        parseTestXml(doc, saved);
        // Made after cleanup() so that it watches the new instance. Asking for that instance sets
        // up a project controller with two outputs, which the load must replace; the count of 3
        // below shows that it did.
        QSignalSpy listChanged(model(), &ControllerModel::controllerListChanged);
        QSignalSpy fakeChanged(model(), &ControllerModel::fakeControllerChanged);
        QString error;
        QVERIFY2(model()->loadDocument(doc, error), qPrintable(error));
        QVERIFY(listChanged.count() >= 1);
        QVERIFY(fakeChanged.count() >= 1);
        // Saving again and comparing the whole text covers uids, names, nesting and order in one
        // step. The checks after it confirm that the live objects agree and can be found by uid.
        QCOMPARE(savedModel(), saved);
        QCOMPARE(model()->fakeController()->uid(), fakeUid);
        QCOMPARE(model()->fakeController()->type(), ControllerType::Project);
        QCOMPARE(model()->fakeController()->portList().size(), 3);
        PowerSupplyPort* reloaded = model()->powerSupplyPort(portUid);
        QVERIFY(reloaded);
        QCOMPARE(reloaded->portName(), QString("Stage left"));
        QCOMPARE(reloaded->maxBufferSize(), 100u);
        QCOMPARE(reloaded->color(), colour);
        // Climbs the tree from the port back to the controller, showing that the upward links are
        // rebuilt on loading too.
        QCOMPARE(reloaded->getPowerSupply()->controllerPort()->controller(), model()->fakeController());
    }

    void loadErrors_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("error");
        QTest::newRow("two models") << "<Project><ControllerModel/><ControllerModel/></Project>"
                                    << "Found 2 ControllerModel elements";
        QTest::newRow("no model") << "<Project/>" << "Found 0 ControllerModel elements";
        QTest::newRow("unknown supply type")
            << "<Project><ControllerModel><Controller uid='{c}' type='3'><ControllerPort uid='{o}'>"
               "<PowerSupply uid='{s}' type='Lamp'/></ControllerPort></Controller></ControllerModel></Project>"
            << "PowerSupply -- can't create supply with type Lamp";
        // This supply has no type and loading still gets as far as its port, so a missing type is
        // accepted while "Lamp" is not. The error must quote 70000 itself; a value cut to 16 bits
        // would read 4464.
        QTest::newRow("bufsize past a universe")
            << "<Project><ControllerModel><Controller uid='{c}' type='3'><ControllerPort uid='{o}'>"
               "<PowerSupply uid='{s}'><PowerSupplyPort uid='{p}' bufsize='70000'/></PowerSupply>"
               "</ControllerPort></Controller></ControllerModel></Project>"
            << "PowerSupplyPort -- bufsize 70000 is outside 0 to 512";
    }
    void loadErrors()
    {
        QFETCH(QString, xml);
        QFETCH(QString, error);
        QDomDocument doc;
        parseTestXml(doc, xml);
        QString message;
        QVERIFY(!model()->loadDocument(doc, message));
        QCOMPARE(message, error);
    }

    void onlyTheFirstControllerIsRead()
    {
        QDomDocument doc;
        parseTestXml(doc, "<Project><ControllerModel activeController='{x}'>"
                          "<Controller uid='{first}' type='3' name=''><ControllerPort uid='{o}'/></Controller>"
                          "<Controller uid='{second}' type='3'/></ControllerModel></Project>");
        QString error;
        // A second Controller element is passed over without an error, and the load still
        // succeeds.
        QVERIFY(model()->loadDocument(doc, error));
        QCOMPARE(model()->fakeController()->uid(), QString("{first}"));
        QCOMPARE(model()->activeController(), nullptr); // not read back
    }

    void modelWithoutControllerKeepsTheCurrentOne()
    {
        Controller* before = model()->fakeController();
        QDomDocument doc;
        parseTestXml(doc, "<Project><ControllerModel/></Project>");
        QString error;
        // Having no Controller inside the model element is accepted, unlike having no
        // ControllerModel element, which loadErrors expects to fail.
        QVERIFY(model()->loadDocument(doc, error));
        QCOMPARE(model()->fakeController(), before);
    }

    void controllerKinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("read");
        QTest::newRow("second-generation player is skipped") << "1" << false;
        QTest::newRow("third-generation player") << "0" << true;
        QTest::newRow("light-string controller") << "2" << true;
        QTest::newRow("USB show player") << "4" << true;
        // A null string stands for leaving the attribute out, which an empty one would not:
        // isNull() tells the two apart when the XML is built.
        QTest::newRow("missing type") << QString() << true;
    }
    void controllerKinds()
    {
        QFETCH(QString, type);
        QFETCH(bool, read);
        QDomDocument doc;
        const QString typeAttribute = type.isNull() ? QString() : QString(" type='%1'").arg(type);
        QDomElement root = parseTestXml(doc, QString("<ControllerModel><Controller uid='{c}'%1 name='Device'/>"
                                                     "<Controller uid='{next}'/></ControllerModel>")
                                                 .arg(typeAttribute));
        QPointer<Controller> before = model()->fakeController();
        QDomElement element = Controller::firstElement(root);
        QString error;
        // True is returned for a skipped kind as well, so skipping is not an error. The call also
        // moves element on to the next sibling, read or skipped, so a caller must not expect it to
        // name the same controller afterwards.
        QVERIFY(Controller::controllerFromElement(element, nullptr, error));
        QCOMPARE(element.attribute("uid"), QString("{next}"));
        if (!read) {
            QCOMPARE(model()->fakeController(), before.data());
            return;
        }
        QVERIFY(!before); // the previous one was deleted first
        Controller* fake = model()->fakeController();
        QCOMPARE(fake->uid(), QString("{c}"));
        // Whatever kind was saved, 0, 2, 4 or none, the result becomes the model's project
        // controller and keeps the saved uid and name.
        QCOMPARE(fake->type(), ControllerType::Project);
        QCOMPARE(fake->controllerName(), QString("Device"));
        QCOMPARE(fake->parent(), model());
    }

    void supplyPortsAreFoundByUid()
    {
        PowerSupplyPort* second = fakeSupplyPort(1);
        QCOMPARE(model()->powerSupplyPort(second->uid()), second);
        QCOMPARE(model()->powerSupplyPort(QString()), nullptr);
        QCOMPARE(model()->powerSupplyPort("{nowhere}"), nullptr);
    }

    // Every patched node asks for its port by uid, so the answer comes from
    // an index; it must follow every change of the trees.
    void supplyPortLookupFollowsTheTrees()
    {
        const QString first = fakeSupplyPort(0)->uid();
        // Looking up a port before the first change matters: answers remembered from this point
        // would be stale after the edits below.
        QCOMPARE(model()->powerSupplyPort(first), fakeSupplyPort(0));

        model()->addPortToFakeController();
        PowerSupplyPort* added = fakeSupplyPort(2);
        QCOMPARE(model()->powerSupplyPort(added->uid()), added);
        // Copied before deletePort(2) removes the third output, after which added must not be
        // used.
        const QString addedUid = added->uid();
        model()->fakeController()->deletePort(2);
        QCOMPARE(model()->powerSupplyPort(addedUid), nullptr);

        // Created without a parent and not yet listed, so its port can't be found until
        // appendController() brings the whole tree in.
        auto* listed = new Controller(nullptr, ControllerType::Project);
        listed->createNewControllerPort();
        PowerSupplyPort* listedPort = listed->portList().first()->supplyList().first()->portList().first();
        QCOMPARE(model()->powerSupplyPort(listedPort->uid()), nullptr);
        model()->appendController(listed);
        QCOMPARE(model()->powerSupplyPort(listedPort->uid()), listedPort);

        // A listed port read with the uid of one of the project's own: the project's comes first.
        QDomDocument doc;
        QDomElement element = doc.createElement("PowerSupplyPort");
        element.setAttribute("uid", first);
        element.setAttribute("bufsize", "512");
        QString error;
        QVERIFY(listedPort->loadElement(element, error));
        QCOMPARE(model()->powerSupplyPort(first), fakeSupplyPort(0));
        // With the project's port gone, the same uid must now lead to the listed port. An index
        // that simply dropped the uid, or had forgotten the second holder, would fail here.
        model()->deleteFakeController();
        QCOMPARE(model()->powerSupplyPort(first), listedPort);

        model()->createFakeController();
        QCOMPARE(model()->powerSupplyPort(fakeSupplyPort(1)->uid()), fakeSupplyPort(1));
        // Clears the listed controller and sets up a new project controller, so neither port that
        // carried this uid remains.
        model()->clear(true);
        QCOMPARE(model()->powerSupplyPort(first), nullptr);
    }

    void nodesFileThemselvesIntoTheirPort()
    {
        TestFixtureLayer layer;
        Fixture* fixture = makeTestFixture(layer, 3, 0, &layer);
        fixture->setNodeAddress(0, 100);
        fixture->setNodeAddress(1, 103);
        fixture->setNodeAddress(2, 200);
        QVERIFY(!model()->insertAddressedNode(fixture->node(0))); // no port uid yet
        QVERIFY(!model()->insertAddressedNode(nullptr));

        PowerSupplyPort* port = fakeSupplyPort(1);
        QSignalSpy portChanged(fixture, &Fixture::portChanged);
        fixture->setPortUid(port->uid());
        // One signal for the whole fixture, although three nodes change port.
        QCOMPARE(portChanged.count(), 1);
        QCOMPARE(port->listFixtures(), QList<Fixture*>{fixture});
        QCOMPARE(port->searchStart(), 200);
        // The last node starts at 200 and takes three channels, 200 to 202. Counted from channel
        // 0, that needs a buffer of 203.
        QCOMPARE(port->bufferSize(), 203u);
        QCOMPARE(fixture->node(2)->port(), port);
        QCOMPARE(model()->fakeController()->getLastModifiedControllerPort(),
                 model()->fakeController()->portList().at(1));
        // Filing a node that is already in its port succeeds, so repeating the call is no error.
        QVERIFY(model()->insertAddressedNode(fixture->node(0)));

        // Moving it to the other output takes it off this one.
        fixture->setPortUid(fakeSupplyPort(0)->uid());
        QVERIFY(port->listFixtures().isEmpty());
        QCOMPARE(fakeSupplyPort(0)->listFixtures(), QList<Fixture*>{fixture});
        // Changing outputs leaves the node addresses as they were.
        QCOMPARE(nodeAddresses(*fixture), QList<int>({100, 103, 200}));
        // An empty uid unpatches the fixture: the port drops it and its nodes lose their port
        // pointer.
        fixture->setPortUid(QString());
        QVERIFY(fakeSupplyPort(0)->listFixtures().isEmpty());
        QCOMPARE(fixture->node(0)->port(), nullptr);
    }

    void paintConflictsMarksOverlappingNodes()
    {
        TestFixtureLayer layer;
        Fixture* fixture = makeTestFixture(layer, 2, 0, &layer);
        fixture->node(1)->setX(40);
        fixture->setPortUid(fakeSupplyPort(0)->uid());
        // Gathered here and checked after both paintings, because QVERIFY leaves its function with
        // a plain return, which a lambda returning a QImage can't contain.
        bool penKept = true;
        auto painted = [&](int secondAddress) -> QImage {
            fixture->setNodeAddress(0, 100);
            fixture->setNodeAddress(1, secondAddress);
            // Runs after both addresses are set and before painting, so the picture shows the
            // conflicts of this call and not those of the previous one.
            fakeSupplyPort(0)->recalculateConflictingNodes();
            QImage image(120, 120, QImage::Format_ARGB32);
            // A new QImage holds uninitialised pixels; without the fill, comparing two images
            // would mean nothing.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setPen(Qt::red);
            model()->paintConflicts(painter);
            // The painter comes back as it was given.
            penKept &= painter.pen().color() == QColor(Qt::red);
            // Ended before the image is returned, so the painter is no longer active on it when
            // the image leaves the lambda.
            painter.end();
            return image;
        };
        // Nodes at 100 and 103 take channels 100 to 102 and 103 to 105, which touch but do not
        // overlap, so nothing may be drawn.
        const QImage clean = painted(103);
        QCOMPARE(fakeSupplyPort(0)->conflictingNodes(), QList<Node*>());
        QImage empty(120, 120, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        QCOMPARE(clean, empty);

        // At 101 the second node takes 101 to 103 and shares 101 and 102 with the first. Both
        // nodes count as conflicting, hence 2.
        const QImage marked = painted(101);
        QCOMPARE(fakeSupplyPort(0)->conflictingNodes().size(), 2);
        QVERIFY(marked != clean);
        QVERIFY(penKept);
        // The port belongs to the model and outlives the fixture on this stack frame, so the
        // fixture is taken off it before it goes.
        fixture->setPortUid(QString());
    }

    void clearMakesAFreshProjectController()
    {
        QPointer<Controller> old = model()->fakeController();
        QSignalSpy listChanged(model(), &ControllerModel::controllerListChanged);
        model()->clear(true);
        // Unlike replacement through createController(), clear(true) deletes the old project
        // controller.
        QVERIFY(!old);
        QVERIFY(model()->fakeController());
        QCOMPARE(model()->fakeController()->portList().size(), 2);
        QCOMPARE(listChanged.count(), 1);
        model()->clearRealControllers();
        // The signal is sent again although the list was already empty.
        QCOMPARE(listChanged.count(), 2);
        model()->deleteFakeController();
        QCOMPARE(model()->fakeController(), nullptr);
        // With no project controller left, lookups and insertions must report failure by null or
        // false. fakeSupplyPort() can't be used from here on.
        QCOMPARE(model()->powerSupplyPort("{any}"), nullptr);
        QVERIFY(!model()->insertFixture(nullptr));
    }

    void choosingAnUnlistedControllerFails()
    {
        // The command is run directly and not handed to the undo manager, so the test owns it and
        // must free it.
        std::unique_ptr<Command> command(model()->createSetActiveControllerCommand(nullptr, "{gone}"));
        // Taken as a baseline and not assumed to be zero, since the undo manager is a singleton
        // that init() does not reset.
        const int undoCount = UndoManager::Instance()->undoCount();
        QVERIFY(!command->execute());
        QCOMPARE(command->getLastError(), QString("No controller with the uid {gone} is listed"));
        QCOMPARE(UndoManager::Instance()->undoCount(), undoCount);
        QVERIFY(!command->modifiesDocument());
        QCOMPARE(model()->activeController(), nullptr);
    }
};

LP_TEST_MAIN(TestControllerModel)
#include "tst_controllermodel.moc"
