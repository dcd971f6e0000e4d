/*
 * Checks how a project controller saves and loads the four slot lists that are stored beside its
 * ports. The lists live in singleton models rather than in the controller, so a save gathers them
 * from there and a load writes back into them. Each test starts from reset lists, and the load
 * tests edit them, save to XML, reset again and load into a new controller. What is found
 * afterwards must therefore have come from the XML or from the reset.
 */
#include "support/testmain.h"
#include "support/testxml.h"

#include "controllers/alarmitem.h"
#include "controllers/alarmsmodel.h"
#include "controllers/configitem.h"
#include "controllers/configurationlistmodel.h"
#include "controllers/controller.h"
#include "controllers/projectslots.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"
#include "usbplayer/brxeffect.h"

namespace {
// Lists direct children only, in document order, and skips text and comments, so a comparison
// checks both the order and the number of elements.
QStringList childTags(const QDomElement& element)
{
    QStringList tags;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        tags.append(child.tagName());
    return tags;
}

// A failed save gives a null string. The flag is read only after createElement() has set it.
QString saved(Controller& controller)
{
    QDomDocument doc;
    bool ok = false;
    doc.appendChild(controller.createElement(doc, ok));
    return ok ? doc.toString() : QString();
}

// Slots that differ from the empty ones, in all four lists.
void editEveryList()
{
    auto* trigger = new ConfigItem(ConfigurationListModel::Instance(), 12, AbstractConfigAction::NoShow);
    trigger->setName("Twelve");
    // The item already held for trigger 12 goes first, so that the new one takes its place rather
    // than becoming a second item for the same trigger.
    ConfigurationListModel::Instance()->removeItem(ConfigurationListModel::Instance()->itemFromTrigger(12));
    ConfigurationListModel::Instance()->addItem(trigger);
    FenrowConfigurationListModel::Instance()->itemFromTrigger(3)->setName("Light string three");
    engine_alarmEx alarm;
    alarm.days = 5;
    alarm.timeHr = 8;
    alarm.showNum = 4;
    // Months, days and triggers count from 0: endMonth 11 and endDay 30 are rendered as 12/31,
    // showNum 4 as TRIGGER 5, and alarm 5 as ALARM 6.
    alarm.endMonth = 11;
    alarm.endDay = 30;
    AlarmsModel::Instance()->itemFromNum(5)->setEngineAlarm(alarm);
    BriselConfiguration* configuration = BriselConfigurationModel::Instance()->getItem();
    configuration->setPlayType(BriselConfiguration::Effect);
    configuration->setEffect(createBrxEffect(configuration, BrxEffect::RainbowWash));
    configuration->setProperty("duration", 20);
    configuration->setProperty("width", 7);
}
} // namespace

class TestProjectStorage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function. Without it, edits to the singleton lists would
    // carry over from one test to the next.
    void init()
    {
        ProjectSlots::reset();
        BriselConfigurationModel::Instance()->initConfigurationList();
    }

    void listsFollowTheLastPort()
    {
        Controller project(nullptr, ControllerType::Project);
        project.createNewControllerPort();
        project.createNewControllerPort();
        QDomDocument doc;
        bool ok = false;
        const QDomElement element = project.createElement(doc, ok);
        QVERIFY(ok);
        // The lists appear once each, after all the ports and in this fixed order, however many
        // ports there are.
        QCOMPARE(childTags(element), (QStringList{"ControllerPort", "ControllerPort", "ConfigurationListModel",
                                                  "FenrowConfigurationListModel", "BriselConfigurationModel",
                                                  "AlarmsModel"}));
        // Every slot is written, including the empty ones, so a fresh project still has 256
        // triggers and 64 alarms.
        QCOMPARE(childTags(element.firstChildElement("ConfigurationListModel")).size(), 256);
        QCOMPARE(childTags(element.firstChildElement("AlarmsModel")).size(), 64);

        // Device controllers keep the lists out of their elements.
        Controller device(nullptr, ControllerType::Os3);
        device.createNewControllerPort();
        QCOMPARE(childTags(device.createElement(doc, ok)), QStringList{"ControllerPort"});
    }

    void loadThenSaveGivesTheSameElement()
    {
        editEveryList();
        Controller project(nullptr, ControllerType::Project);
        project.createNewControllerPort();
        const QString xml = saved(project);
        QVERIFY(xml.contains("Twelve"));

        ProjectSlots::reset();
        BriselConfigurationModel::Instance()->initConfigurationList();
        // The same controller now saves differently, which proves that the reset took effect and
        // that the lists are not kept in the controller. Without this check the comparison after
        // loading could pass on leftover edits.
        QVERIFY(saved(project) != xml);

        QDomDocument doc;
        QDomElement element = parseTestXml(doc, xml);
        Controller loaded(nullptr, ControllerType::Project);
        QString error;
        QVERIFY(loaded.loadElement(element, error));
        // Comparing the whole text covers the port and all four lists at once; the checks after it
        // confirm that the values reached the live models.
        QCOMPARE(saved(loaded), xml);
        BriselConfiguration* configuration = BriselConfigurationModel::Instance()->getItem();
        QCOMPARE(configuration->effectType(), int(BrxEffect::RainbowWash));
        QCOMPARE(configuration->property("width").toInt(), 7);
        QCOMPARE(AlarmsModel::Instance()->itemFromNum(5)->renderText(),
                 QString("ALARM 6: On Mondays from 1/1 to 12/31 every year at 08:00:00 play TRIGGER 5."));
    }

    void withoutPortsNoListIsRead()
    {
        editEveryList();
        Controller project(nullptr, ControllerType::Project);
        project.createNewControllerPort();
        QDomDocument doc;
        QDomElement element = parseTestXml(doc, saved(project));
        // The first port is looked up anew on each pass because the one found before has just been
        // removed.
        while (!element.firstChildElement("ControllerPort").isNull())
            element.removeChild(element.firstChildElement("ControllerPort"));

        ProjectSlots::reset();
        // Taken after the reset, so the pointer comparison below shows that loading did not
        // replace the item. The XML does hold an edited trigger 12, but without a port the lists
        // are skipped and the load still succeeds.
        ConfigItem* twelve = ConfigurationListModel::Instance()->itemFromTrigger(12);
        Controller loaded(nullptr, ControllerType::Project);
        QString error;
        QVERIFY(loaded.loadElement(element, error));
        QVERIFY(loaded.portList().isEmpty());
        QCOMPARE(ConfigurationListModel::Instance()->itemFromTrigger(12), twelve);
        QVERIFY(AlarmsModel::Instance()->itemFromNum(5)->isOff());
    }

    void aMissingAlarmListKeepsTheAlarms()
    {
        editEveryList();
        Controller project(nullptr, ControllerType::Project);
        project.createNewControllerPort();
        QDomDocument doc;
        QDomElement element = parseTestXml(doc, saved(project));
        // Only this list is removed; the port stays, so the other lists are still read.
        element.removeChild(element.firstChildElement("AlarmsModel"));

        ProjectSlots::reset();
        BriselConfigurationModel::Instance()->initConfigurationList();
        AlarmItem* five = AlarmsModel::Instance()->itemFromNum(5);
        Controller loaded(nullptr, ControllerType::Project);
        QString error;
        QVERIFY(loaded.loadElement(element, error));
        // The same pointer means that the alarm list was left alone, not rebuilt with empty
        // alarms. The two checks after it show that one missing list doesn't stop the others from
        // loading.
        QCOMPARE(AlarmsModel::Instance()->itemFromNum(5), five);
        QCOMPARE(ConfigurationListModel::Instance()->itemFromTrigger(12)->name(), QString("Twelve"));
        QCOMPARE(BriselConfigurationModel::Instance()->getItem()->effectType(), int(BrxEffect::RainbowWash));
    }
};

LP_TEST_MAIN(TestProjectStorage)
#include "tst_projectstorage.moc"
