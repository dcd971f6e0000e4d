#include "support/brxplayeremulator.h"
#include "support/fakeserialportlister.h"
#include "support/messagecatcher.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "colorlib/palettelibrary.h"
#include "devicelib/cbrxusbinterface.h"
#include "undo/command.h"
#include "undo/setbrxpropertycommand.h"
#include "undo/setbrxshowcommand.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"
#include "usbplayer/brxcustomwasheffect.h"
#include "usbplayer/brxeffect.h"
#include "usbplayer/brxfixedcoloreffect.h"

#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace {
QStringList childTags(const QDomElement& element)
{
    QStringList tags;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        tags.append(child.tagName());
    return tags;
}

QDomElement saved(const BrxEffect& effect, QDomDocument& doc)
{
    bool ok = false;
    QDomElement element = effect.createElement(doc, ok);
    return ok ? element : QDomElement();
}
} // namespace

class TestBrxConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void typeNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "fixed_color" << "Fixed Color";
        QTest::newRow("2 shows as rainbow wash") << 2 << "chasing_rainbow" << "Rainbow Wash";
        QTest::newRow("3 shows as chasing") << 3 << "custom_rainbow" << "Chasing";
        QTest::newRow("5") << 5 << "fixed_white" << "Fixed White";
        QTest::newRow("outside") << 9 << "undefined" << "undefined";
    }

    void typeNames()
    {
        QFETCH(int, type);
        QFETCH(QString, objectName);
        QFETCH(QString, text);
        const auto t = BrxEffect::BrxEffectType(type);
        QCOMPARE(BrxEffect::BrxEffectTypeToObjectName(t), objectName);
        QCOMPARE(BrxEffect::BrxEffectTypeToString(t), text);
        const int back = type <= 5 ? type : 6;
        QCOMPARE(int(BrxEffect::BrxEffectTypeFromObjectName(objectName)), back);
        QCOMPARE(int(BrxEffect::BrxEffectTypeFromString(text)), back);
        std::unique_ptr<BrxEffect> effect(createBrxEffect(nullptr, type));
        QCOMPARE(effect != nullptr, type <= 5);
        if (effect)
            QCOMPARE(effect->objectName(), objectName);
        QCOMPARE(int(BrxEffect::BrxEffectTypeFromObjectName("Fixed Color")), 6);
    }

    void savedParametersPerType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("fixed colour") << 0 << QStringList{"color"} << QStringList{"#ff00ff00"};
        QTest::newRow("colour wash") << 1 << QStringList{"duration", "reverseEffect", "saturation", "intensity"}
                                     << QStringList{"10", "false", "255", "255"};
        QTest::newRow("rainbow wash lists width first")
            << 2 << QStringList{"width", "duration", "reverseEffect", "saturation", "intensity"}
            << QStringList{"4", "10", "false", "255", "255"};
        QTest::newRow("random colour") << 4 << QStringList{"duration", "saturation", "intensity", "UIfade"}
                                       << QStringList{"10", "255", "255", "false"};
        QTest::newRow("white") << 5 << QStringList{"temperature", "intensity", "UImode", "mode"}
                               << QStringList{"0", "255", "0", "rgb"};
    }

    void savedParametersPerType()
    {
        QFETCH(int, type);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, values);
        std::unique_ptr<BrxEffect> effect(createBrxEffect(nullptr, type));
        QDomDocument doc;
        const QDomElement element = saved(*effect, doc);
        QCOMPARE(element.attribute("BrxEffectType"), QString::number(type));
        QCOMPARE(childTags(element), tags);
        QStringList texts;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            texts.append(child.text());
        QCOMPARE(texts, values);

        // Read back into a new object, every saved value comes back.
        QDomElement copy = element;
        BrxEffect* read = nullptr;
        QString error;
        QVERIFY(BrxEffect::objFromElement(copy, this, error, read));
        QVERIFY(read);
        QCOMPARE(int(read->effectType()), type);
        QDomDocument again;
        QCOMPARE(saved(*read, again).toElement().text(), element.text());
        delete read;
    }

    void settersKeepTheirRanges()
    {
        std::unique_ptr<BrxEffect> wash(createBrxEffect(nullptr, BrxEffect::RainbowWash));
        QSignalSpy params(wash.get(), &BrxEffect::effectParamsChanged);
        for (int duration : {0, 86401})
            wash->setProperty("duration", duration);
        QCOMPARE(wash->property("duration").toInt(), 10);
        wash->setProperty("duration", 86400);
        QCOMPARE(wash->property("duration").toInt(), 86400);
        wash->setProperty("width", 171);
        QCOMPARE(wash->property("width").toInt(), 4);
        wash->setProperty("width", 170);
        QCOMPARE(wash->property("width").toInt(), 170);
        QCOMPARE(params.count(), 2);
        wash->setProperty("saturation", 200);
        QCOMPARE(wash->property("saturation").toInt(), 200);
        QCOMPARE(params.count(), 2); // saturation tells only its own signal
        wash->setProperty("direction", "backward");
        QVERIFY(wash->property("reverseEffect").toBool());
        QCOMPARE(wash->property("direction").toString(), QString("reverse"));
    }

    void fixedColourWaitsForAllThreeValues()
    {
        BrxFixedColorEffect effect(nullptr);
        QCOMPARE(effect.getAllColors(), QStringList{"#ff00ff00"});
        QCOMPARE(effect.getHue(), 512); // green: 120 degrees
        QCOMPARE(effect.getSaturation(), 255);
        QCOMPARE(effect.getIntensity(), 255);
        QSignalSpy changed(&effect, &BrxFixedColorEffect::colorChanged);
        effect.setProperty("hue", 0);
        effect.setProperty("intensity", 255);
        QCOMPARE(effect.getColor(), QString("#ff00ff00"));
        effect.setProperty("saturation", 255);
        QCOMPARE(effect.getColor(), QString("#ff0000"));
        QCOMPARE(changed.count(), 0);
        effect.setColor("#808080");
        QCOMPARE(effect.getHue(), 0);
        QCOMPARE(changed.count(), 1);
    }

    void customWashKeepsItsColoursInAPalette()
    {
        PaletteLibrary* library = PaletteLibrary::Instance();
        auto first = std::make_unique<BrxCustomWashEffect>(nullptr);
        const QString uid = first->getColorListAsString();
        QCOMPARE(library->get(uid), (QStringList{"#ff0000", "#ffff00", "#00ff00", "#0000ff"}));
        const int instances = library->numInstances(uid);
        auto second = std::make_unique<BrxCustomWashEffect>(nullptr);
        QCOMPARE(second->getColorListAsString(), uid);
        QCOMPARE(library->numInstances(uid), instances + 1);
        second.reset();
        QCOMPARE(library->numInstances(uid), instances);

        // The player's read-back: colours first, then their count.
        first->setProperty("color_1", QVariantList{0, 255, 255});
        first->setProperty("color_count", 1);
        QCOMPARE(library->get(first->getColorListAsString()), QStringList{"#ff0000"});
        QCOMPARE(first->property("color_count").toInt(), 1);
        QCOMPARE(first->property("color_1").toList(), (QVariantList{0, 255, 255}));
        QCOMPARE(first->property("color_3").toList(), (QVariantList{0, 0, 0}));
        first->setHSVColorAt(6, QVariantList{1, 2, 3});
        first->setHSVColorAt(0, QVariantList{1, 2});
        QVERIFY(first->workingColors().isEmpty()); // reading color_1 started a fresh list
    }

    // What the player sends back is checked before any arithmetic: a value
    // outside its range is clamped (or, for what the user edits, not taken)
    // with one warning each.
    void playerValuesAreRangeChecked_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("warnings");
        QTest::newRow("in range") << 1 << QByteArray(R"({"duration": 20, "saturation": 100})") << "duration" << "20"
                                  << 0;
        QTest::newRow("saturation 55255") << 3 << QByteArray(R"({"color_1": [0, 55255, 255], "color_count": 1})")
                                          << "palette" << "#ff0000" << 1;
        QTest::newRow("hue and value outside") << 3
                                               << QByteArray(R"({"color_1": [99999, 255, -5], "color_count": 1})")
                                               << "palette" << "#000000" << 2;
        QTest::newRow("hue beyond every integer")
            << 3 << QByteArray(R"({"color_1": [1e30, 255, 255], "color_count": 1})") << "palette" << "#ff0000" << 1;
        QTest::newRow("a thousand colours") << 3 << QByteArray(R"({"color_count": 1000})") << "color_count" << "6"
                                            << 1;
        QTest::newRow("negative colour count") << 3 << QByteArray(R"({"color_count": -4})") << "color_count" << "0"
                                               << 1;
        QTest::newRow("fixed colour hue -1") << 0 << QByteArray(R"({"hue": -1, "intensity": 255, "saturation": 255})")
                                             << "color" << "#ff0000" << 1;
        QTest::newRow("fixed colour hue 3000")
            << 0 << QByteArray(R"({"hue": 3000, "intensity": 255, "saturation": 0})") << "color" << "#ffffff" << 1;
        QTest::newRow("duration of days") << 1 << QByteArray(R"({"duration": 100000})") << "duration" << "10" << 1;
        QTest::newRow("saturation beyond int") << 1 << QByteArray(R"({"saturation": 1e20})") << "saturation"
                                               << "255" << 1;
        QTest::newRow("width 171") << 2 << QByteArray(R"({"width": 171})") << "width" << "4" << 1;
        QTest::newRow("white intensity -1") << 5 << QByteArray(R"({"intensity": -1})") << "intensity" << "255" << 1;
    }
    void playerValuesAreRangeChecked()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, json);
        QFETCH(QString, property);
        QFETCH(QString, expected);
        QFETCH(int, warnings);
        std::unique_ptr<BrxEffect> effect(createBrxEffect(nullptr, type));
        BrxPlayerEmulator player;
        player.setEffect(effect->objectName(), json);
        ZqDeviceLib::CBrxUSBInterface link(FakeSerialPortLister::playerPort(player.portName()), "0A0B0C0D", "V1P2P3",
                                           1024, "Brisel", "2013-04-02");
        QCOMPARE(link.connect(), 0);
        MessageCatcher messages;
        // As the read-back does: the player's values written into a fresh effect.
        QCOMPARE(link.getEffectData(effect.get(), effect->objectName()), 0);
        QString read = effect->property(property.toLatin1().constData()).toString();
        if (property == QLatin1String("palette"))
            read = PaletteLibrary::Instance()->get(read).join(QLatin1Char(','));
        QCOMPARE(read, expected);
        QCOMPARE(messages.warnings().size(), warnings);
    }

    void freshConfiguration()
    {
        BriselConfiguration configuration(nullptr);
        QCOMPARE(configuration.showName(), QString("Show1"));
        QCOMPARE(configuration.playType(), BriselConfiguration::Nothing);
        QCOMPARE(configuration.effectType(), int(BrxEffect::FixedColor));
        QCOMPARE(configuration.renderConfiguration(), QString("Configuration: Play Nothing"));
        // Effect parameters are out of reach unless the player plays the effect.
        QVERIFY(!configuration.setProperty("color", "#ff0000ff"));
        QVERIFY(!configuration.property("color").isValid());
        configuration.setPlayType(BriselConfiguration::Effect);
        QVERIFY(configuration.setProperty("color", "#ff0000ff"));
        QCOMPARE(configuration.property("color").toString(), QString("#ff0000ff"));
        QVERIFY(!configuration.setProperty("objectName", "Mine")); // its own property
        QCOMPARE(configuration.objectName(), QString("Mine"));
    }

    void configurationElement()
    {
        QDomDocument doc;
        QDomElement bare = parseTestXml(doc, "<BriselConfiguration/>");
        BriselConfiguration configuration(nullptr);
        configuration.setPlayType(BriselConfiguration::Effect);
        QString error;
        QVERIFY(configuration.loadElement(bare, error));
        QCOMPARE(configuration.playType(), BriselConfiguration::Nothing);
        QDomElement wrong = parseTestXml(doc, "<BriselConfigurationModel/>");
        QVERIFY(!configuration.loadElement(wrong, error));

        QDomElement unknown = parseTestXml(doc, R"(<BriselConfiguration type="2"><BrxEffect BrxEffectType="77"/></BriselConfiguration>)");
        BrxEffect* kept = configuration.effect();
        QVERIFY(configuration.loadElement(unknown, error));
        QCOMPARE(configuration.effect(), kept);
    }

    // Play and effect types from a file: an unknown one takes the default
    // with one warning, and the rest of the file loads.
    void unknownTypesFromAFile_data()
    {
        QTest::addColumn<QString>("playType");
        QTest::addColumn<QString>("effectType");
        QTest::addColumn<int>("expectedPlayType");
        QTest::addColumn<int>("expectedEffectType");
        QTest::addColumn<QString>("warning");
        QTest::newRow("rendered show") << "1" << "1" << 1 << 0 << "";
        QTest::newRow("effect") << "2" << "1" << 2 << 1 << "";
        QTest::newRow("play type 3") << "3" << "1" << 0 << 0 << R"(BriselConfiguration "type": unknown value "3")";
        QTest::newRow("play type 5") << "5" << "1" << 0 << 0 << R"(BriselConfiguration "type": unknown value "5")";
        QTest::newRow("play type -1") << "-1" << "1" << 0 << 0 << R"(BriselConfiguration "type": unknown value "-1")";
        QTest::newRow("play type beyond int")
            << "4294967298" << "1" << 0 << 0 << R"(BriselConfiguration "type": unknown value "4294967298")";
        QTest::newRow("play type not a number")
            << "two" << "1" << 0 << 0 << R"(BriselConfiguration "type": unknown value "two")";
        QTest::newRow("effect type 6") << "2" << "6" << 2 << 0 << R"(BrxEffect "BrxEffectType": unknown value "6")";
        QTest::newRow("effect type -7") << "2" << "-7" << 2 << 0 << R"(BrxEffect "BrxEffectType": unknown value "-7")";
    }
    void unknownTypesFromAFile()
    {
        QFETCH(QString, playType);
        QFETCH(QString, effectType);
        QFETCH(int, expectedPlayType);
        QFETCH(int, expectedEffectType);
        QFETCH(QString, warning);
        QDomDocument doc;
        QDomElement model = parseTestXml(
            doc, QStringLiteral(R"(<BriselConfigurationModel>)"
                                R"(<BriselConfiguration type="%1"><BrxEffect BrxEffectType="%2"><duration>33</duration></BrxEffect></BriselConfiguration>)"
                                R"(<BriselConfiguration type="1"/>)"
                                R"(</BriselConfigurationModel>)")
                     .arg(playType, effectType));
        MessageCatcher messages;
        QDomElement element = BriselConfiguration::firstElement(model);
        QString error;
        BriselConfiguration* first = nullptr;
        BriselConfiguration* second = nullptr;
        QVERIFY(BriselConfiguration::objFromElement(element, nullptr, error, first));
        std::unique_ptr<BriselConfiguration> firstOwner(first);
        QVERIFY(BriselConfiguration::objFromElement(element, nullptr, error, second));
        std::unique_ptr<BriselConfiguration> secondOwner(second);
        QVERIFY(first && second);
        QCOMPARE(int(first->playType()), expectedPlayType);
        QCOMPARE(first->effectType(), expectedEffectType);
        if (expectedEffectType == BrxEffect::ColorWash)
            QCOMPARE(first->property("duration").toInt(), 33);
        QCOMPARE(second->playType(), BriselConfiguration::RenderedShow);
        if (warning.isEmpty()) {
            QCOMPARE(messages.warnings(), QStringList());
        } else {
            QCOMPARE(messages.warnings().size(), 1);
            QVERIFY2(messages.warnings().first().startsWith(warning), qPrintable(messages.warnings().first()));
        }
    }

    void assignmentCopiesTheEffect()
    {
        BriselConfiguration source(nullptr);
        source.setPlayType(BriselConfiguration::Effect);
        source.setEffect(createBrxEffect(&source, BrxEffect::ColorWash));
        source.setProperty("duration", 30);
        BriselConfiguration target(nullptr);
        target = source;
        QVERIFY(target.effect() != source.effect());
        QCOMPARE(target.effect()->parent(), &target);
        QCOMPARE(target.property("duration").toInt(), 30);
        source.setProperty("duration", 40);
        QCOMPARE(target.property("duration").toInt(), 30);
    }

    void effectTypeUndoBringsBackTheSameEffect()
    {
        BriselConfiguration configuration(nullptr);
        configuration.setPlayType(BriselConfiguration::Effect);
        configuration.setProperty("color", "#ff123456");
        QPointer<BrxEffect> old = configuration.effect();
        std::unique_ptr<Command> command(configuration.createSetEffectTypeCommand(nullptr, BrxEffect::FixedWhite));
        QVERIFY(command->execute());
        QCOMPARE(configuration.effectType(), int(BrxEffect::FixedWhite));
        command->undo();
        QCOMPARE(configuration.effect(), old.data());
        QCOMPARE(configuration.property("color").toString(), QString("#ff123456"));
        command->redo();
        QCOMPARE(configuration.effectType(), int(BrxEffect::FixedWhite));
        command.reset();
        QVERIFY(old); // both effects stay with the configuration

        std::unique_ptr<Command> play(configuration.createSetPlayTypeCommand(nullptr, BriselConfiguration::RenderedShow));
        QVERIFY(play->execute());
        QCOMPARE(configuration.playType(), BriselConfiguration::RenderedShow);
        play->undo();
        QCOMPARE(configuration.playType(), BriselConfiguration::Effect);
    }

    void propertyAndShowCommands()
    {
        BriselConfiguration configuration(nullptr);
        configuration.setPlayType(BriselConfiguration::Effect);
        auto* set = new SetBRXPropertyCommand(&configuration, "#ff010203", "color", nullptr);
        QCOMPARE(set->description(), QString("Set BriselConfiguration Property: color"));
        QVERIFY(set->modifiesDocument());
        set->setAddToUndoManager(false);
        QVERIFY(set->execute());
        QCOMPARE(configuration.property("color").toString(), QString("#ff010203"));
        set->undo();
        QCOMPARE(configuration.property("color").toString(), QString("#ff00ff00"));
        delete set;

        SetBRXShowCommand show(nullptr, &configuration, "Finale");
        QVERIFY(show.execute());
        QCOMPARE(configuration.showName(), QString("Finale"));
        show.undo();
        QCOMPARE(configuration.showName(), QString("Show1"));
    }

    void modelConnectionAndLoading()
    {
        BriselConfigurationModel* model = BriselConfigurationModel::Instance();
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        model->setControllerConnected(true);
        model->setControllerConnected(true);
        QCOMPARE(changed.count(), 1);
        model->setControllerConnected(false);
        auto* playerSide = new BriselConfiguration(nullptr);
        model->setControllerItem(playerSide);
        model->clearControllerItem();
        QCOMPARE(model->getControllerItem(), playerSide); // kept while not connected
        model->setControllerConnected(true);
        QPointer<BriselConfiguration> gone = playerSide;
        model->clearControllerItem();
        QVERIFY(!gone);
        QCOMPARE(model->getControllerItem(), nullptr);
        model->setControllerConnected(false);

        QDomDocument doc;
        QDomElement bare = parseTestXml(doc, "<Controller/>");
        BriselConfiguration* before = model->getItem();
        QString error;
        QVERIFY(model->loadElement(bare, error, 0.2));
        QCOMPARE(model->getItem(), before);
        QVERIFY(!model->loadElement(bare, error, 0.3));
        QCOMPARE(error, QString("Found NULL BriselConfigurationModel element"));

        QDomElement full = parseTestXml(
            doc, R"(<Controller><BriselConfigurationModel><BriselConfiguration type="1"/></BriselConfigurationModel></Controller>)");
        QVERIFY(model->loadElement(full, error, 0.96));
        QCOMPARE(model->getItem()->playType(), BriselConfiguration::RenderedShow);
    }
};

LP_TEST_MAIN(TestBrxConfiguration)
#include "tst_brxconfiguration.moc"
