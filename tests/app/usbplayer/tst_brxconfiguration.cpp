/*
 * Checks the effects and configurations of the USB player on their way between memory, project
 * XML, the player's JSON and the tables that show them. Small helpers read models, save effects
 * and drive a shown table; the test class then pairs most tests with a _data slot that supplies
 * the rows. Tests of single effects build their own objects, while the table tests go through the
 * singletons BriselConfigurationModel, UndoManager and PaletteLibrary, whose state outlives a
 * test. For that reason the undo stack is emptied before each test, and the connection state is
 * put back by the tests that change it. The fake timers have to be in place before the model
 * singleton is first created.
 */
#include "support/brxplayeremulator.h"
#include "support/brxplaying.h"
#include "support/fakeserialportlister.h"
#include "support/faketimers.h"
#include "support/messagecatcher.h"
#include "support/testmain.h"
#include "support/testxml.h"

#include "colorlib/palettelibrary.h"
#include "devicelib/cbrxusbinterface.h"
#include "undo/command.h"
#include "undo/setbrxpropertycommand.h"
#include "undo/setbrxshowcommand.h"
#include "undo/undomanager.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"
#include "usbplayer/brxcustomwasheffect.h"
#include "usbplayer/brxeffect.h"
#include "usbplayer/brxfixedcoloreffect.h"
#include "usbplayer/controllerbrxconfigurationcontextmenu.h"
#include "usbplayer/controllerbrxconfigurationmodel.h"
#include "usbplayer/controllerbrxconfigurationview.h"
#include "usbplayer/projectbrxconfigurationcontextmenu.h"
#include "usbplayer/projectbrxconfigurationmodel.h"
#include "usbplayer/projectbrxconfigurationmodelitemdelegate.h"
#include "usbplayer/projectbrxconfigurationview.h"

#include <QAction>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

namespace {
// Keeps document order, so a comparison checks the order in which parameters are written as well
// as which ones there are. Only direct child elements count; text between them is skipped.
QStringList childTags(const QDomElement& element)
{
    QStringList tags;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        tags.append(child.tagName());
    return tags;
}

// Wraps createElement so that its success flag shows in the result: a refused save gives a null
// element, which has no attributes or children and so fails the caller's comparison instead of
// needing a check of its own.
QDomElement saved(const BrxEffect& effect, QDomDocument& doc)
{
    bool ok = false;
    QDomElement element = effect.createElement(doc, ok);
    return ok ? element : QDomElement();
}

// What the player receives for the effect.
QVariantMap sent(BrxEffect& effect)
{
    // Goes through the device library's own serializer and parses the bytes again, so tests
    // compare keys and values, not JSON layout. The map sorts its keys, which is why expected key
    // lists are written alphabetically.
    const QByteArray json = ZqDeviceLib::CBrxUSBInterface::serializeObject(&effect, effect.uiOnlyProperties());
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

// A read-back from the player: the keys in sorted order, each value converted
// to its property's type.
void writeBack(BrxEffect& effect, const QVariantMap& values)
{
    // The sorted order matters to effects that collect several values before acting: "color_1" to
    // "color_6" come before "color_count", because a digit sorts before a letter, and "saturation"
    // comes after "hue" and "intensity".
    const QMetaObject* meta = effect.metaObject();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // An unknown key gives index -1 and with it an invalid property, which the check below
        // skips.
        const QMetaProperty property = meta->property(meta->indexOfProperty(it.key().toLatin1().constData()));
        // convert() changes the variant in place, so it works on a copy; a value that cannot
        // become the property's type is not written.
        QVariant value = it.value();
        if (property.isValid() && value.convert(property.metaType()))
            property.write(&effect, value);
    }
}

// Reads top-level rows only. Data with no text form, such as an image, comes out as an empty
// string, so colour cells cannot be told apart this way.
QStringList column(const QAbstractItemModel& model, int column, int role = Qt::DisplayRole)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data(role).toString());
    return texts;
}

// Finds a row by the name in column 0, since row numbers shift with the effect type. Fetch the
// cell again after a rebuild: a model reset makes older indexes invalid.
QModelIndex valueCell(const QAbstractItemModel& model, const QString& name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data().toString() == name)
            return model.index(row, 1);
    }
    // An unknown name gives an invalid index, whose data is empty, so a comparison with expected
    // text fails without a crash.
    return QModelIndex();
}

// A configuration table as the configuration page shows it.
template<class View>
struct ShownTable
{
    // Takes a model owned elsewhere, which has to outlive this object. The window is exposed only
    // once events run, so tests that paint or click wait for that after construction.
    ShownTable(ProjectBrxConfigurationModel* tree)
    {
        view.setModel(tree);
        // The qualified call picks the base class function, whatever the view class itself
        // declares under that name.
        view.QAbstractItemView::setItemDelegate(tree->itemDelegate());
        view.resize(420, 320);
        view.show();
    }
    // Starts editing the value of the named row with the edit key.
    QWidget* edit(const QString& name)
    {
        const QModelIndex cell = valueCell(*view.model(), name);
        // F2 acts on the current cell, so the cell is made current and the view takes the focus
        // before the key is sent.
        view.setCurrentIndex(cell);
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_F2);
        // Gives the open editor, or null when the view opened none; playerTableTakesNoEdit relies
        // on the null.
        return view.indexWidget(cell);
    }
    View view;
};
} // namespace

// Each test is a private slot that QtTest calls by name; a slot with the same name plus _data runs
// first and fills the table that the test fetches row by row.
class TestBrxConfiguration : public QObject
{
    Q_OBJECT

    // The configuration model's layout timer is one of these.
    FakeTimers m_timers;

private slots:
    void initTestCase()
    {
        // The order counts: a timer set up by the singleton before the install would run on real
        // time, and advance() in burstOfChangesRebuildsOnce could not move it.
        m_timers.install();
        BriselConfigurationModel::Instance();
    }

    // QtTest calls this before each test function and each data row. The undo manager is shared,
    // so without the clearing an undoCount() of 1 would also depend on commands left by earlier
    // tests.
    void init() { UndoManager::Instance()->clear(); }

    // Each effect has two names: the object name, used when talking to the player, and the text
    // shown to the user. For types 2 and 3 the two disagree, so neither can be derived from the
    // other.
    void typeNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "fixed_color" << "Fixed Color";
        QTest::newRow("2 shows as rainbow wash") << 2 << "chasing_rainbow" << "Rainbow Wash";
        QTest::newRow("3 shows as chasing") << 3 << "custom_rainbow" << "Chasing";
        QTest::newRow("5") << 5 << "fixed_white" << "Fixed White";
        // A number with no effect behind it: both names fall back to the same word.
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
        // Names turn back into types, but whatever lies outside 0 to 5 becomes 6. Type 9 gives
        // "undefined", and "undefined" gives 6, not 9.
        const int back = type <= 5 ? type : 6;
        QCOMPARE(int(BrxEffect::BrxEffectTypeFromObjectName(objectName)), back);
        QCOMPARE(int(BrxEffect::BrxEffectTypeFromString(text)), back);
        std::unique_ptr<BrxEffect> effect(createBrxEffect(nullptr, type));
        // The factory returns null for a type it does not know, so callers that pass a number from
        // outside have to check.
        QCOMPARE(effect != nullptr, type <= 5);
        if (effect)
            QCOMPARE(effect->objectName(), objectName);
        // The lookups do not mix: a display text passed as an object name is unknown and gives 6.
        QCOMPARE(int(BrxEffect::BrxEffectTypeFromObjectName("Fixed Color")), 6);
    }

    // Lists what a freshly created effect saves: the tags in written order and the default value
    // under each. Adding a parameter or changing a default changes the file format and shows up in
    // these rows.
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
        // The mode is saved twice, as the index that the user's choice gives (UImode 0) and as the
        // word the player uses (mode "rgb").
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
        // Filled in by objFromElement. The new effect gets the test object as parent, which would
        // delete it if a check below ended the test early.
        BrxEffect* read = nullptr;
        QString error;
        QVERIFY(BrxEffect::objFromElement(copy, this, error, read));
        QVERIFY(read);
        QCOMPARE(int(read->effectType()), type);
        QDomDocument again;
        // text() joins the text of all children, so one comparison covers every value in order;
        // for the colour wash it is "10false255255" on both sides.
        QCOMPARE(saved(*read, again).toElement().text(), element.text());
        // Deleted at once, so that effects do not pile up under the test object, one for each row.
        delete read;
    }

    // A setter ignores a value outside its range instead of clamping it: the old value stays and
    // no change signal is sent.
    void settersKeepTheirRanges()
    {
        std::unique_ptr<BrxEffect> wash(createBrxEffect(nullptr, BrxEffect::RainbowWash));
        QSignalSpy params(wash.get(), &BrxEffect::effectParamsChanged);
        // Just outside either end of 1 to 86400, so the default of 10 stays.
        for (int duration : {0, 86401})
            wash->setProperty("duration", duration);
        QCOMPARE(wash->property("duration").toInt(), 10);
        wash->setProperty("duration", 86400);
        QCOMPARE(wash->property("duration").toInt(), 86400);
        // The width ends at 170. 171 leaves the default of 4, and 170 is taken.
        wash->setProperty("width", 171);
        QCOMPARE(wash->property("width").toInt(), 4);
        wash->setProperty("width", 170);
        QCOMPARE(wash->property("width").toInt(), 170);
        // Two signals for the two accepted values, 86400 and 170; the three refused ones sent
        // none.
        QCOMPARE(params.count(), 2);
        wash->setProperty("saturation", 200);
        QCOMPARE(wash->property("saturation").toInt(), 200);
        QCOMPARE(params.count(), 2); // saturation tells only its own signal
        // The direction is another view of the reverseEffect flag and does not keep the text it
        // was given: "backward" sets the flag, and the flag reads back as "reverse".
        wash->setProperty("direction", "backward");
        QVERIFY(wash->property("reverseEffect").toBool());
        QCOMPARE(wash->property("direction").toString(), QString("reverse"));
    }

    // The player sends a fixed colour as three numbers. Applying each on its own would pass
    // through colours nobody chose, so the effect holds them back until the set is complete.
    void fixedColourWaitsForAllThreeValues()
    {
        BrxFixedColorEffect effect(nullptr);
        QCOMPARE(effect.getAllColors(), QStringList{"#ff00ff00"});
        // Hue runs from 0 at red to 1023 at blue, which is 240 degrees. Green is halfway: 120 *
        // 1023 / 240 = 511.5, rounded to 512.
        QCOMPARE(effect.getHue(), 512); // green: 120 degrees
        QCOMPARE(effect.getSaturation(), 255);
        QCOMPARE(effect.getIntensity(), 255);
        // Watches for colorChanged, which the three player values do not send but setColor does.
        QSignalSpy changed(&effect, &BrxFixedColorEffect::colorChanged);
        effect.setProperty("hue", 0);
        effect.setProperty("intensity", 255);
        // Hue and intensity have arrived, yet the colour is still the default green.
        QCOMPARE(effect.getColor(), QString("#ff00ff00"));
        // Saturation completes the set: hue 0 with both levels at 255 is pure red. It also comes
        // last when the keys are written in sorted order.
        effect.setProperty("saturation", 255);
        QCOMPARE(effect.getColor(), QString("#ff0000"));
        QCOMPARE(changed.count(), 0);
        effect.setColor("#808080");
        // Grey has no hue, and QColor reports that as -1; the effect gives 0, which stays inside
        // the player's range.
        QCOMPARE(effect.getHue(), 0);
        QCOMPARE(changed.count(), 1);
    }

    // A custom wash holds the identifier of a palette in the shared library, not the colours
    // themselves. The library counts how many users each palette has.
    void customWashKeepsItsColoursInAPalette()
    {
        PaletteLibrary* library = PaletteLibrary::Instance();
        auto first = std::make_unique<BrxCustomWashEffect>(nullptr);
        const QString uid = first->getColorListAsString();
        QCOMPARE(library->get(uid), (QStringList{"#ff0000", "#ffff00", "#00ff00", "#0000ff"}));
        // The library is shared by the whole run, so the count is compared with this starting
        // value and not with a fixed number.
        const int instances = library->numInstances(uid);
        // The second effect starts with the same four colours, so it gets the same identifier and
        // adds one to the count instead of creating another palette.
        auto second = std::make_unique<BrxCustomWashEffect>(nullptr);
        QCOMPARE(second->getColorListAsString(), uid);
        QCOMPARE(library->numInstances(uid), instances + 1);
        // Destroying an effect has to give its share back; otherwise the count would grow with
        // every effect ever made.
        second.reset();
        QCOMPARE(library->numInstances(uid), instances);

        // The player's read-back: colours first, then their count.
        first->setProperty("color_1", QVariantList{0, 255, 255});
        // The count ends the transfer: colours written so far are only collected, and now the
        // first one becomes the palette. Hue 0 with both levels at 255 gives "#ff0000".
        first->setProperty("color_count", 1);
        // The identifier is asked for again because the effect now refers to another palette than
        // the default one.
        QCOMPARE(library->get(first->getColorListAsString()), QStringList{"#ff0000"});
        QCOMPARE(first->property("color_count").toInt(), 1);
        QCOMPARE(first->property("color_1").toList(), (QVariantList{0, 255, 255}));
        // Slots beyond the count read as three zeros, not as an error, because all six slots are
        // sent to the player.
        QCOMPARE(first->property("color_3").toList(), (QVariantList{0, 0, 0}));
        // Both calls have to be ignored: index 6 is one past the last of six slots counted from 0,
        // and a colour needs three numbers, not two.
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
        // The number of warnings is checked as well as the result, since in some rows the result
        // alone would not show that a value was out of range.
        QTest::addColumn<int>("warnings");
        QTest::newRow("in range") << 1 << QByteArray(R"({"duration": 20, "saturation": 100})") << "duration" << "20"
                                  << 0;
        // The saturation is held to 255, so the colour is plain red.
        QTest::newRow("saturation 55255") << 3 << QByteArray(R"({"color_1": [0, 55255, 255], "color_count": 1})")
                                          << "palette" << "#ff0000" << 1;
        // Two values are out of range, so two warnings. The value of -5 becomes 0, which is black
        // whatever the hue turned into.
        QTest::newRow("hue and value outside") << 3
                                               << QByteArray(R"({"color_1": [99999, 255, -5], "color_count": 1})")
                                               << "palette" << "#000000" << 2;
        // A number too big for an integer comes out as hue 0, red. Clamping to the top of the
        // range, 1023, would have given blue.
        QTest::newRow("hue beyond every integer")
            << 3 << QByteArray(R"({"color_1": [1e30, 255, 255], "color_count": 1})") << "palette" << "#ff0000" << 1;
        QTest::newRow("a thousand colours") << 3 << QByteArray(R"({"color_count": 1000})") << "color_count" << "6"
                                            << 1;
        // Below zero the count becomes 0, an empty palette.
        QTest::newRow("negative colour count") << 3 << QByteArray(R"({"color_count": -4})") << "color_count" << "0"
                                               << 1;
        QTest::newRow("fixed colour hue -1") << 0 << QByteArray(R"({"hue": -1, "intensity": 255, "saturation": 255})")
                                             << "color" << "#ff0000" << 1;
        // With saturation 0 the result is white for any hue, so in this row only the warning tells
        // that 3000 was noticed.
        QTest::newRow("fixed colour hue 3000")
            << 0 << QByteArray(R"({"hue": 3000, "intensity": 255, "saturation": 0})") << "color" << "#ffffff" << 1;
        // 100000 is above the limit of 86400. A duration is something the user edits, so it is not
        // taken and the default of 10 stays.
        QTest::newRow("duration of days") << 1 << QByteArray(R"({"duration": 100000})") << "duration" << "10" << 1;
        QTest::newRow("saturation beyond int") << 1 << QByteArray(R"({"saturation": 1e20})") << "saturation"
                                               << "255" << 1;
        QTest::newRow("width 171") << 2 << QByteArray(R"({"width": 171})") << "width" << "4" << 1;
        // Not taken, rather than clamped: clamping -1 would give 0, but the default of 255 stays.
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
        // The link is a real interface object; only its serial port is replaced, by the one the
        // emulator listens on. Parsing and range checks therefore run as they do with a device.
        ZqDeviceLib::CBrxUSBInterface link(FakeSerialPortLister::playerPort(player.portName()), "0A0B0C0D", "V1P2P3",
                                           1024, "Brisel", "2013-04-02");
        QCOMPARE(link.connect(), 0);
        // Starts catching after the connection is made, so only messages from reading the effect
        // are counted.
        MessageCatcher messages;
        // As the read-back does: the player's values written into a fresh effect.
        QCOMPARE(link.getEffectData(effect.get(), effect->objectName()), 0);
        // Reading every property as text lets one column hold numbers and colours alike: a
        // duration of 20 is compared as "20".
        QString read = effect->property(property.toLatin1().constData()).toString();
        // The palette property is only an identifier in the library, so it is exchanged for the
        // colours behind it.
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
        // There is an effect from the start, even though nothing is played yet.
        QCOMPARE(configuration.effectType(), int(BrxEffect::FixedColor));
        QCOMPARE(configuration.renderConfiguration(), QString("Configuration: Play Nothing"));
        // Effect parameters are out of reach unless the player plays the effect.
        QVERIFY(!configuration.setProperty("color", "#ff0000ff"));
        QVERIFY(!configuration.property("color").isValid());
        // The play type decides whether parameter names reach the effect. The same call that
        // failed above now succeeds.
        configuration.setPlayType(BriselConfiguration::Effect);
        QVERIFY(configuration.setProperty("color", "#ff0000ff"));
        QCOMPARE(configuration.property("color").toString(), QString("#ff0000ff"));
        // False does not mean failure here: it says the name was not passed on to the effect. The
        // configuration's own objectName is still set, as the next check shows.
        QVERIFY(!configuration.setProperty("objectName", "Mine")); // its own property
        QCOMPARE(configuration.objectName(), QString("Mine"));
    }

    void configurationElement()
    {
        QDomDocument doc;
        QDomElement bare = parseTestXml(doc, "<BriselConfiguration/>");
        BriselConfiguration configuration(nullptr);
        // Set to something other than the default, so that the load below has a value to replace.
        configuration.setPlayType(BriselConfiguration::Effect);
        QString error;
        QVERIFY(configuration.loadElement(bare, error));
        // A missing type attribute means Nothing; it does not leave the earlier play type in
        // place.
        QCOMPARE(configuration.playType(), BriselConfiguration::Nothing);
        QDomElement wrong = parseTestXml(doc, "<BriselConfigurationModel/>");
        // An element with another tag name is refused outright, unlike an unknown value inside the
        // right element.
        QVERIFY(!configuration.loadElement(wrong, error));

        QDomElement unknown = parseTestXml(doc, R"(<BriselConfiguration type="2"><BrxEffect BrxEffectType="77"/></BriselConfiguration>)");
        // Remembered as a pointer, because the check below is about the same object staying, not
        // an equal one.
        BrxEffect* kept = configuration.effect();
        // Has to be announced before the load that prints it. QtTest fails the test if the message
        // never comes, so this also checks the warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^BrxEffect \"BrxEffectType\": unknown value \"77\""));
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
        // The nested effect is read only under play type 2. With type 1 the colour wash in the
        // file is passed over, and the effect stays at the default, 0.
        QTest::newRow("rendered show") << "1" << "1" << 1 << 0 << "";
        QTest::newRow("effect") << "2" << "1" << 2 << 1 << "";
        // One warning and not two: once the play type has fallen back to Nothing, the nested
        // effect is not looked at.
        QTest::newRow("play type 3") << "3" << "1" << 0 << 0 << R"(BriselConfiguration "type": unknown value "3")";
        QTest::newRow("play type 5") << "5" << "1" << 0 << 0 << R"(BriselConfiguration "type": unknown value "5")";
        QTest::newRow("play type -1") << "-1" << "1" << 0 << 0 << R"(BriselConfiguration "type": unknown value "-1")";
        // 4294967298 is 2 to the power of 32 plus 2. Cut to 32 bits it would be 2, a valid play
        // type, so the range has to be judged on the whole number.
        QTest::newRow("play type beyond int")
            << "4294967298" << "1" << 0 << 0 << R"(BriselConfiguration "type": unknown value "4294967298")";
        QTest::newRow("play type not a number")
            << "two" << "1" << 0 << 0 << R"(BriselConfiguration "type": unknown value "two")";
        // 6 is what the name lookups return for an unknown name. It is no effect that can be
        // created, so a file holding it gets the default.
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
        // The second configuration is always valid. It shows that a bad value in the first one
        // does not stop the reading of what follows.
        QDomElement model = parseTestXml(
            doc, QStringLiteral(R"(<BriselConfigurationModel>)"
                                R"(<BriselConfiguration type="%1"><BrxEffect BrxEffectType="%2"><duration>33</duration></BrxEffect></BriselConfiguration>)"
                                R"(<BriselConfiguration type="1"/>)"
                                R"(</BriselConfigurationModel>)")
                     .arg(playType, effectType));
        MessageCatcher messages;
        // objFromElement moves this element on to the next configuration, so two calls with the
        // same variable read the first and then the second.
        QDomElement element = BriselConfiguration::firstElement(model);
        QString error;
        BriselConfiguration* first = nullptr;
        BriselConfiguration* second = nullptr;
        QVERIFY(BriselConfiguration::objFromElement(element, nullptr, error, first));
        // Created without a parent, so the test has to own them. The pointer is wrapped before the
        // next check can leave the function.
        std::unique_ptr<BriselConfiguration> firstOwner(first);
        QVERIFY(BriselConfiguration::objFromElement(element, nullptr, error, second));
        std::unique_ptr<BriselConfiguration> secondOwner(second);
        QVERIFY(first && second);
        QCOMPARE(int(first->playType()), expectedPlayType);
        QCOMPARE(first->effectType(), expectedEffectType);
        // Checked only where the colour wash was accepted; the fallback effect is a fixed color,
        // which saves no duration.
        if (expectedEffectType == BrxEffect::ColorWash)
            QCOMPARE(first->property("duration").toInt(), 33);
        QCOMPARE(second->playType(), BriselConfiguration::RenderedShow);
        if (warning.isEmpty()) {
            QCOMPARE(messages.warnings(), QStringList());
        } else {
            // Exactly one warning, so the same bad value is not reported again further down the
            // load.
            QCOMPARE(messages.warnings().size(), 1);
            QVERIFY2(messages.warnings().first().startsWith(warning), qPrintable(messages.warnings().first()));
        }
    }

    // Assignment has to make a separate effect. Sharing the pointer would let one configuration
    // change or delete the other's effect.
    void assignmentCopiesTheEffect()
    {
        BriselConfiguration source(nullptr);
        source.setPlayType(BriselConfiguration::Effect);
        source.setEffect(createBrxEffect(&source, BrxEffect::ColorWash));
        source.setProperty("duration", 30);
        BriselConfiguration target(nullptr);
        target = source;
        QVERIFY(target.effect() != source.effect());
        // The copy belongs to the target, so it lives as long as the target and does not go away
        // with the source.
        QCOMPARE(target.effect()->parent(), &target);
        QCOMPARE(target.property("duration").toInt(), 30);
        // Changing the source afterwards must not show in the target: 40 on one side, still 30 on
        // the other.
        source.setProperty("duration", 40);
        QCOMPARE(target.property("duration").toInt(), 30);
    }

    // Changing the effect type keeps the replaced effect alive, so undo can put back the very
    // object with its values instead of building a new one with defaults.
    void effectTypeUndoBringsBackTheSameEffect()
    {
        BriselConfiguration configuration(nullptr);
        configuration.setPlayType(BriselConfiguration::Effect);
        configuration.setProperty("color", "#ff123456");
        // Turns null if the effect is deleted, which makes the last check on it meaningful.
        QPointer<BrxEffect> old = configuration.effect();
        // The test drives the command by hand and owns it; it does not go through the undo
        // manager.
        std::unique_ptr<Command> command(configuration.createSetEffectTypeCommand(nullptr, BrxEffect::FixedWhite));
        QVERIFY(command->execute());
        QCOMPARE(configuration.effectType(), int(BrxEffect::FixedWhite));
        command->undo();
        QCOMPARE(configuration.effect(), old.data());
        QCOMPARE(configuration.property("color").toString(), QString("#ff123456"));
        command->redo();
        QCOMPARE(configuration.effectType(), int(BrxEffect::FixedWhite));
        // The command goes away while the change is in force, when the old effect is not the
        // current one. Were the command its owner, the effect would be deleted at this point.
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
        // Kept out of the undo manager, so the test remains the only owner and can delete the
        // command itself.
        set->setAddToUndoManager(false);
        QVERIFY(set->execute());
        QCOMPARE(configuration.property("color").toString(), QString("#ff010203"));
        set->undo();
        // Undo restores the value found when the command ran, here the default green.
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
        // The repeated call changes nothing and must not announce a change; the signal count of 1
        // covers both calls.
        model->setControllerConnected(true);
        QCOMPARE(changed.count(), 1);
        model->setControllerConnected(false);
        auto* playerSide = new BriselConfiguration(nullptr);
        // The model takes over the object, which is why nothing in this test deletes it.
        model->setControllerItem(playerSide);
        // Clearing has an effect only while connected. Code that wants the item gone has to clear
        // first and disconnect afterwards.
        model->clearControllerItem();
        QCOMPARE(model->getControllerItem(), playerSide); // kept while not connected
        model->setControllerConnected(true);
        QPointer<BriselConfiguration> gone = playerSide;
        model->clearControllerItem();
        // The cleared item is deleted, not just let go, so pointers to it must not be used after
        // this.
        QVERIFY(!gone);
        QCOMPARE(model->getControllerItem(), nullptr);
        // The model is shared with later tests, so it is left disconnected.
        model->setControllerConnected(false);

        QDomDocument doc;
        QDomElement bare = parseTestXml(doc, "<Controller/>");
        BriselConfiguration* before = model->getItem();
        QString error;
        // The number passed last decides whether a missing element is accepted. With 0.2 the load
        // succeeds and the current item stays; with 0.3 the same element is an error.
        QVERIFY(model->loadElement(bare, error, 0.2));
        QCOMPARE(model->getItem(), before);
        QVERIFY(!model->loadElement(bare, error, 0.3));
        QCOMPARE(error, QString("Found NULL BriselConfigurationModel element"));

        QDomElement full = parseTestXml(
            doc, R"(<Controller><BriselConfigurationModel><BriselConfiguration type="1"/></BriselConfigurationModel></Controller>)");
        QVERIFY(model->loadElement(full, error, 0.96));
        // The item is asked for again after the load and not taken from the earlier pointer.
        QCOMPARE(model->getItem()->playType(), BriselConfiguration::RenderedShow);
    }

    void keysSentAndReadBack_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QStringList>("keys");
        // Names only the values worth checking; the keys column is the complete list.
        QTest::addColumn<QVariantMap>("values");
        QTest::newRow("fixed colour") << 0 << QVariantMap{{"color", "#0000ff"}}
                                      << QStringList{"hue", "intensity", "objectName", "saturation"}
                                      << QVariantMap{{"objectName", "fixed_color"}, {"hue", 1023},
                                                     {"saturation", 255}, {"intensity", 255}};
        // The flag leaves as a word: reverseEffect true is sent as direction "reverse", and the
        // flag's own name is not among the keys.
        QTest::newRow("colour wash") << 1 << QVariantMap{{"duration", 30}, {"reverseEffect", true}, {"saturation", 200}}
                                     << QStringList{"direction", "duration", "intensity", "saturation"}
                                     << QVariantMap{{"direction", "reverse"}, {"duration", 30}, {"saturation", 200}};
        QTest::newRow("rainbow wash") << 2 << QVariantMap{{"width", 7}}
                                      << QStringList{"direction", "duration", "intensity", "saturation", "width"}
                                      << QVariantMap{{"direction", "forward"}, {"width", 7}};
        // All six slots are sent even with two colours, the unused ones as zeros. Red is hue 0 and
        // blue is hue 1023. Saturation and intensity are no keys of this effect.
        QTest::newRow("custom wash, two colours")
            << 3 << QVariantMap{{"width", 9}, {"UIfade", true}, {"reverseEffect", true}}
            << QStringList{"color_1", "color_2", "color_3", "color_4", "color_5", "color_6",
                           "color_count", "direction", "duration", "fade", "width"}
            << QVariantMap{{"fade", "enable"}, {"direction", "reverse"}, {"color_count", 2},
                           {"color_1", QVariantList{0, 255, 255}}, {"color_2", QVariantList{1023, 255, 255}},
                           {"color_3", QVariantList{0, 0, 0}}, {"color_6", QVariantList{0, 0, 0}}};
        QTest::newRow("random colour") << 4 << QVariantMap{{"UIfade", true}, {"intensity", 100}}
                                       << QStringList{"duration", "fade", "intensity", "saturation"}
                                       << QVariantMap{{"fade", "enable"}, {"intensity", 100}};
        // The choice is set by index and sent as a word: UImode "1" becomes mode "wc".
        QTest::newRow("white") << 5 << QVariantMap{{"temperature", 3}, {"UImode", "1"}}
                               << QStringList{"intensity", "mode", "temperature"}
                               << QVariantMap{{"mode", "wc"}, {"temperature", 3}};
    }

    void keysSentAndReadBack()
    {
        QFETCH(int, type);
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, keys);
        QFETCH(QVariantMap, values);
        std::unique_ptr<BrxEffect> effect(createBrxEffect(nullptr, type));
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            QVERIFY(effect->setProperty(it.key().toLatin1().constData(), it.value()));
        // The settings map cannot carry colours for the palette, so they are set here; the cast
        // gives null for the other effects.
        if (auto* wash = qobject_cast<BrxCustomWashEffect*>(effect.get()))
            wash->setPaletteColors({QColor(Qt::red), QColor(Qt::blue)});

        const QVariantMap got = sent(*effect);
        QCOMPARE(got.keys(), keys);
        // The parsed JSON may hold a number in another numeric type than the table does; QVariant
        // compares numbers by value, so 1023 still matches.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            QVERIFY2(got.value(it.key()) == it.value(), qPrintable(it.key()));
            // The player forms of flags are words.
            if (it.value().typeId() == QMetaType::QString)
                QCOMPARE(got.value(it.key()).typeId(), int(QMetaType::QString));
        }

        // Starts again from the defaults, so whatever matches below must have come through the
        // sent values.
        std::unique_ptr<BrxEffect> rebuilt(createBrxEffect(nullptr, type));
        writeBack(*rebuilt, got);
        QCOMPARE(sent(*rebuilt), got);
        QDomDocument doc;
        // The saved form includes user-side properties that are not sent, such as UIfade. They
        // match only if writing the player's form, fade "enable", sets them too.
        QCOMPARE(saved(*rebuilt, doc).text(), saved(*effect, doc).text());
    }

    // A count from the player is held between 0 and the six slots, so it can never ask for a
    // colour that was not stored.
    void colourCountHeldToTheSixSlots_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("colours");
        QTest::newRow("huge") << 100000 << 6;
        QTest::newRow("one beyond the slots") << 7 << 6;
        QTest::newRow("all slots") << 6 << 6;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("negative") << -1 << 0;
    }

    void colourCountHeldToTheSixSlots()
    {
        QFETCH(int, count);
        QFETCH(int, colours);
        BrxCustomWashEffect wash(nullptr);
        // Fills all six slots first, since the count then takes that many from the front; with a
        // count of 2, four of the collected colours are dropped.
        for (const char* slot : {"color_1", "color_2", "color_3", "color_4", "color_5", "color_6"})
            wash.setProperty(slot, QVariantList{0, 255, 255});
        wash.setProperty("color_count", count);
        QCOMPARE(wash.workingColors().size(), colours);
        // The palette has as many entries as the held count: six for 100000, and an empty list for
        // 0 and -1.
        QCOMPARE(PaletteLibrary::Instance()->get(wash.getColorListAsString()), QStringList(colours, "#ff0000"));
        QCOMPARE(wash.property("color_count").toInt(), colours);
    }

    void effectElementsThePlayerCannotPlay_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("effectType");
        QTest::addColumn<int>("warnings");
        // A configuration that plays an effect but names none also warns once, and keeps the
        // effect it had.
        QTest::newRow("no effect element") << R"(<BriselConfiguration type="2"/>)" << 1 << 1;
        QTest::newRow("unknown effect type")
            << R"(<BriselConfiguration type="2"><BrxEffect BrxEffectType="9"><width>5</width></BrxEffect></BriselConfiguration>)"
            << 1 << 1;
        // The control row: a known type replaces the effect and loads its duration of 5 without a
        // warning.
        QTest::newRow("known effect type")
            << R"(<BriselConfiguration type="2"><BrxEffect BrxEffectType="4"><duration>5</duration></BrxEffect></BriselConfiguration>)"
            << 4 << 0;
    }

    void effectElementsThePlayerCannotPlay()
    {
        QFETCH(QString, xml);
        QFETCH(int, effectType);
        QFETCH(int, warnings);
        std::unique_ptr<BriselConfiguration> configuration(playing(BrxEffect::ColorWash));
        // Marks the existing effect. 42 is neither the default of 10 nor the 5 in the file, so the
        // last check can tell which effect is in place.
        configuration->setProperty("duration", 42);
        QDomDocument doc;
        QDomElement element = parseTestXml(doc, xml);
        QString error;
        MessageCatcher catcher;
        QVERIFY(configuration->loadElement(element, error));
        QCOMPARE(catcher.warnings().size(), warnings);
        QCOMPARE(configuration->playType(), BriselConfiguration::Effect);
        // An unknown type leaves the configuration's own effect, here the colour wash, 1. In
        // unknownTypesFromAFile the result was 0 only because a new configuration starts with that
        // effect.
        QCOMPARE(configuration->effectType(), effectType);
        QVERIFY(configuration->effect());
        // The effect kept is the one the configuration had, with its values.
        QCOMPARE(configuration->property("duration").toInt(), warnings ? 42 : 5);
    }

    // A fixed colour is edited as one Base Color, which already contains saturation and intensity,
    // so separate rows for them would offer the same setting twice.
    void fixedColourHidesItsLevels_data()
    {
        QTest::addColumn<QString>("effectName");
        QTest::addColumn<bool>("shown");
        QTest::newRow("fixed colour") << "fixed_color" << false;
        QTest::newRow("colour wash") << "color_wash" << true;
        QTest::newRow("random colour") << "random_color" << true;
        QTest::newRow("white") << "fixed_white" << true;
    }

    void fixedColourHidesItsLevels()
    {
        QFETCH(QString, effectName);
        QFETCH(bool, shown);
        QCOMPARE(BriselConfiguration::shouldDisplayProperty("saturation", effectName), shown);
        QCOMPARE(BriselConfiguration::shouldDisplayProperty("intensity", effectName), shown);
        // The direction is the player's form of the reverse flag, so it stays hidden for every
        // effect here.
        QVERIFY(!BriselConfiguration::shouldDisplayProperty("direction", effectName));
        // Also true for fixed colour, which has no duration. The function filters names and does
        // not check that the effect has the property.
        QVERIFY(BriselConfiguration::shouldDisplayProperty("duration", effectName));
    }

    void treeRowsPerType_data()
    {
        const QString palette =
            "The sequence of display colors. You add, change, reorder, \nand delete colors using the Palette Editor.";
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("toolTips");
        // The first two rows come from the configuration itself and are the same for each effect;
        // the rows after them come from the effect.
        const QStringList start{"Play", "Effect"};
        const QStringList tips{"What the device plays.", "Which effect the device plays."};
        QTest::newRow("fixed colour") << 0 << "Fixed Color" << start + QStringList{"Base Color"} << tips + QStringList{""};
        QTest::newRow("colour wash") << 1 << "Color Wash"
                                     << start + QStringList{"Duration", "Reverse Direction", "Saturation", "Intensity"}
                                     << tips + QStringList{"", "", "", ""};
        QTest::newRow("rainbow wash")
            << 2 << "Rainbow Wash"
            << start + QStringList{"Width", "Duration", "Reverse Direction", "Saturation", "Intensity"}
            << tips + QStringList{"", "", "", "", ""};
        // The palette is the only effect parameter with a tool tip. The row of a property and its
        // tip have to stay at the same position in both lists.
        QTest::newRow("chasing") << 3 << "Chasing"
                                 << start + QStringList{"Width", "Palette", "Duration", "Reverse Direction", "Fade"}
                                 << tips + QStringList{"", palette, "", "", ""};
        QTest::newRow("random colour") << 4 << "Random Color"
                                       << start + QStringList{"Duration", "Saturation", "Intensity", "Fade"}
                                       << tips + QStringList{"", "", "", ""};
        QTest::newRow("white") << 5 << "Fixed White" << start + QStringList{"Temperature", "Intensity", "Mode"}
                               << tips + QStringList{"", "", ""};
    }

    void treeRowsPerType()
    {
        QFETCH(int, type);
        QFETCH(QString, effect);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, toolTips);
        ProjectBrxConfigurationModel tree(nullptr);
        tree.setConfiguration(playing(type));
        QCOMPARE(column(tree, 0), rows);
        QCOMPARE(column(tree, 0, Qt::ToolTipRole), toolTips);
        // The value column repeats the tool tip of the name column, so it appears wherever the
        // mouse rests on the row.
        QCOMPARE(column(tree, 1, Qt::ToolTipRole), toolTips);
        QCOMPARE(valueCell(tree, "Play").data().toString(), QString("Effect"));
        QCOMPARE(valueCell(tree, "Effect").data().toString(), effect);
    }

    void treeFollowsThePlayType()
    {
        ProjectBrxConfigurationModel tree(nullptr);
        QCOMPARE(tree.rowCount(), 0);
        QCOMPARE(tree.count(), 0);
        // Refused and reported as false; the tree stays empty.
        QVERIFY(!tree.setConfiguration(nullptr));
        QCOMPARE(tree.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Property"));
        QCOMPARE(tree.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Value"));
        QVERIFY(!tree.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
        QVERIFY(!tree.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());

        // The guarded pointer shows later that deleteItem() really destroys the configuration.
        QPointer<BriselConfiguration> configuration = new BriselConfiguration(nullptr);
        QVERIFY(tree.setConfiguration(configuration));
        // count() is the number of configurations held, while rowCount() is the number of
        // properties shown.
        QCOMPARE(tree.count(), 1);
        QCOMPARE(column(tree, 0), QStringList{"Play"});
        QCOMPARE(column(tree, 1), QStringList{"Nothing"});
        configuration->setPlayType(BriselConfiguration::RenderedShow);
        // The play type was changed directly and not through the tree, so the rows are rebuilt by
        // hand.
        tree.rebuildPropertyList();
        QCOMPARE(column(tree, 1), QStringList{"Rendered Show"});

        // The same choice again records nothing.
        QVERIFY(!tree.setData(valueCell(tree, "Play"), int(BriselConfiguration::RenderedShow), Qt::EditRole));
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
        // Edits carry the number of the choice, while the cell shows its text.
        QVERIFY(tree.setData(valueCell(tree, "Play"), int(BriselConfiguration::Effect), Qt::EditRole));
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
        // The rows are rebuilt after setData has returned, so the check waits for them instead of
        // reading at once.
        QTRY_COMPARE(column(tree, 0), (QStringList{"Play", "Effect", "Base Color"}));
        QVERIFY(!tree.setData(valueCell(tree, "Effect"), int(BrxEffect::FixedColor), Qt::EditRole));
        QVERIFY(tree.setData(valueCell(tree, "Effect"), int(BrxEffect::FixedWhite), Qt::EditRole));
        QTRY_COMPARE(column(tree, 0), (QStringList{"Play", "Effect", "Temperature", "Intensity", "Mode"}));
        // Two accepted edits, two commands. The refused one in between, which chose the current
        // effect again, added none.
        QCOMPARE(UndoManager::Instance()->undoCount(), 2);
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Set Configuration Properties"));
        // The mode choice gives an index; the effect keeps its text.
        QVERIFY(!tree.setData(valueCell(tree, "Mode"), 0, Qt::EditRole));
        // Index 1 is translated to the text "wc" before it is stored; index 0 was refused above
        // because the mode already is the first choice.
        QVERIFY(tree.setData(valueCell(tree, "Mode"), 1, Qt::EditRole));
        QCOMPARE(configuration->property("mode").toString(), QString("wc"));

        QVERIFY(tree.deleteItem());
        QVERIFY(!configuration);
        QCOMPARE(tree.rowCount(), 0);
        QCOMPARE(tree.getItem(), nullptr);
    }

    // Follows one edit from the key press through the spin box, delegate and undo command to the
    // effect, and back again by undo.
    void widthEditedInTheShownTable()
    {
        BriselConfigurationModel* model = BriselConfigurationModel::Instance();
        model->setItem(playing(BrxEffect::CustomWash));
        ShownTable<ProjectBrxConfigurationView> table(model->lhs());
        QVERIFY(QTest::qWaitForWindowExposed(&table.view));
        MessageCatcher catcher;
        auto* editor = qobject_cast<QSpinBox*>(table.edit("Width"));
        QVERIFY(editor);
        // The editor has the same upper limit as the setter, so the user cannot enter a width that
        // would then be ignored.
        QCOMPARE(editor->maximum(), 170);
        // The custom wash starts at width 1, unlike the rainbow wash, which starts at 4.
        QCOMPARE(editor->value(), 1);
        // Typing replaces the selected text; otherwise the digits would join the "1" already
        // there.
        editor->selectAll();
        QTest::keyClicks(editor, "20");
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits a returned editor after the key press.
        QTRY_COMPARE(UndoManager::Instance()->undoCount(), 1);
        // The cell is looked up again on each try, because a rebuild of the rows makes an earlier
        // index invalid.
        QTRY_VERIFY(!table.view.indexWidget(valueCell(*model->lhs(), "Width")));
        QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Set Configuration Properties"));
        QCOMPARE(model->getItem()->property("width").toInt(), 20);
        QTRY_COMPARE(valueCell(*model->lhs(), "Width").data().toString(), QString("20"));
        UndoManager::Instance()->undo();
        QCOMPARE(model->getItem()->property("width").toInt(), 1);
        QCOMPARE(valueCell(*model->lhs(), "Width").data().toString(), QString("1"));
        // Qt warns when a view is asked to commit an editor it does not own, which would show up
        // here if the rows were rebuilt at the wrong moment.
        QCOMPARE(catcher.warnings(), QStringList());
    }

    void coloursPaintAsSwatches()
    {
        BriselConfigurationModel* model = BriselConfigurationModel::Instance();
        model->setItem(playing(BrxEffect::FixedColor));
        model->getItem()->setProperty("color", "#ff0000");
        ShownTable<ProjectBrxConfigurationView> table(model->lhs());
        QVERIFY(QTest::qWaitForWindowExposed(&table.view));
        const QModelIndex colour = valueCell(*model->lhs(), "Base Color");
        // The cell's display data is an image and not a colour name, so reading it as text gives
        // nothing.
        QCOMPARE(colour.data().typeId(), int(QMetaType::QImage));
        const QRect cell = table.view.visualRect(colour);
        // visualRect() is in viewport coordinates, so the viewport is grabbed and not the whole
        // view, whose header would shift the picture.
        const QImage shown = table.view.viewport()->grab().toImage();
        // Samples 20 pixels in from the left edge at mid height, to land inside the swatch and not
        // on the cell's border.
        QCOMPARE(shown.pixelColor(cell.left() + 20, cell.center().y()), QColor(Qt::red));

        model->setItem(playing(BrxEffect::CustomWash));
        QCOMPARE(valueCell(*model->lhs(), "Palette").data().typeId(), int(QMetaType::QImage));
    }

    // The player's side only displays what the device holds. Both ways into an editor, key and
    // double click, and the model itself have to refuse.
    void playerTableTakesNoEdit()
    {
        BriselConfigurationModel* model = BriselConfigurationModel::Instance();
        model->setControllerConnected(true);
        model->setControllerItem(playing(BrxEffect::ColorWash));
        model->setItem(playing(BrxEffect::ColorWash));
        // The right-hand tree shows the player's configuration, the left-hand one the project's.
        QCOMPARE(model->rhs()->getItem(), model->getControllerItem());
        QCOMPARE(model->lhs()->getItem(), model->getItem());
        ShownTable<ControllerBrxConfigurationView> player(model->rhs());
        ShownTable<ProjectBrxConfigurationView> project(model->lhs());
        QVERIFY(QTest::qWaitForWindowExposed(&player.view));
        for (const QString row : {"Play", "Duration", "Reverse Direction"}) {
            QVERIFY2(!player.edit(row), qPrintable(row));
            const QModelIndex cell = valueCell(*model->rhs(), row);
            QTest::mouseDClick(player.view.viewport(), Qt::LeftButton, {}, player.view.visualRect(cell).center());
            QVERIFY2(!player.view.indexWidget(cell), qPrintable(row));
            // The model refuses too, so the protection does not depend on the view's edit
            // settings.
            QVERIFY(!model->rhs()->setData(cell, 0, Qt::EditRole));
            // The same row opens an editor in the project table. Without this check, a null above
            // could also mean that the key press never arrived.
            QVERIFY2(project.edit(row), qPrintable(row));
        }
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
        // Cleared before disconnecting, because clearing does nothing once the connection is gone.
        model->clearControllerItem();
        model->setControllerConnected(false);
        QCOMPARE(model->rhs()->rowCount(), 0);
    }

    // Each change starts the wait again, so a burst leads to one rebuild after the last change and
    // not one per change.
    void burstOfChangesRebuildsOnce()
    {
        BriselConfigurationModel* model = BriselConfigurationModel::Instance();
        model->setItem(playing(BrxEffect::ColorWash));
        // Lets the rebuild caused by setItem run out before the spy starts, so it is not counted.
        m_timers.advance(100);
        QSignalSpy rebuilds(model->lhs(), &QAbstractItemModel::modelReset);
        for (int edit = 0; edit < 10; ++edit) {
            // Starts at 11 because 10 is the default; setting an equal value would not be a
            // change.
            model->getItem()->setProperty("duration", 11 + edit);
            m_timers.advance(3);
        }
        // The last edit is already 3 back, so this makes 32 since then, and 59 since the first
        // edit. Still no rebuild, which shows the wait is measured from the last edit.
        m_timers.advance(29);
        QCOMPARE(rebuilds.count(), 0);
        // Completes 33 since the last edit, and the one rebuild runs.
        m_timers.advance(1);
        QCOMPARE(rebuilds.count(), 1);
    }

    void viewsAndCopyActions()
    {
        BriselConfigurationModel* model = BriselConfigurationModel::Instance();
        ProjectBrxConfigurationView project;
        ControllerBrxConfigurationView player;
        project.setModel(model->lhs());
        player.setModel(model->rhs());
        QCOMPARE(project.configuration(), model->getItem());
        // The casts give both views their common base type, which the braced list needs.
        for (BrxConfigurationTableView* view : {static_cast<BrxConfigurationTableView*>(&project),
                                                static_cast<BrxConfigurationTableView*>(&player)}) {
            QCOMPARE(view->sizeHintForColumn(1), 100);
            QCOMPARE(view->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        }
        // The menus are found as children of the views by type and object name, so renaming them
        // breaks this lookup.
        auto* right = project.findChild<ProjectBrxConfigurationContextMenu*>("projectConfigurationContextMenu");
        auto* left = player.findChild<ControllerBrxConfigurationContextMenu*>("controllerConfigurationContextMenu");
        QVERIFY(right && left);
        QSignalSpy copyRight(right, &ProjectBrxConfigurationContextMenu::copyRight);
        QSignalSpy copyLeft(left, &ControllerBrxConfigurationContextMenu::copyLeft);
        const struct
        {
            BrxConfigurationTableView* view;
            QString text;
            QSignalSpy* spy;
        } copies[] = {{&project, "Copy configuration to Controller", &copyRight},
                      {&player, "Copy configuration to Project", &copyLeft}};
        // The copy action is enabled only when the view is connected and its menus are on. The
        // steps below go through the combinations, ending with menus on and the connection gone.
        for (const auto& copy : copies) {
            QCOMPARE(copy.view->sharedActions().size(), 1);
            QAction* action = copy.view->sharedActions().first();
            QCOMPARE(action->text(), copy.text);
            QVERIFY(copy.view->actions().contains(action)); // the right-click menu
            QVERIFY(!action->isEnabled());
            // Menus on again while unconnected still offer no copy.
            copy.view->setMenusEnabled(true);
            QVERIFY(!action->isEnabled());
            copy.view->setConnected(true);
            QVERIFY(action->isEnabled());
            // trigger() does nothing on a disabled action, so the signal count of 1 also confirms
            // the enabled state.
            action->trigger();
            QCOMPARE(copy.spy->count(), 1);
            // Menus can be switched off while connected, and switching them on again restores the
            // action without a new connection.
            copy.view->setMenusEnabled(false);
            QVERIFY(!action->isEnabled());
            copy.view->setMenusEnabled(true);
            QVERIFY(action->isEnabled());
            copy.view->setConnected(false);
            QVERIFY(!action->isEnabled());
        }
        // The strip comes without an owner, so the test keeps and deletes it.
        std::unique_ptr<QWidget> strip(project.contextMenuWidget(Qt::Vertical));
        // It holds the same action object as the right-click menu, so enabling or disabling
        // applies in both places.
        QVERIFY(strip->actions().contains(project.sharedActions().first()));
    }
};

// The moc output is included after this line because the class with Q_OBJECT is declared in a
// source file, not in a header.
LP_TEST_MAIN(TestBrxConfiguration)
#include "tst_brxconfiguration.moc"
