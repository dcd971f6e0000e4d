#include "colorlib/palettelibrary.h"
#include "config/configurationwidget.h"
#include "map/configlayer.h"
#include "map/mapwidget.h"
#include "project/project.h"
#include "controllers/controllermodel.h"
#include "devicelib/devicelib2.h"
#include "usbplayer/briselconfiguration.h"
#include "usbplayer/briselconfigurationmodel.h"
#include "usbplayer/briselcontroller.h"
#include "usbplayer/brxcustomwasheffect.h"
#include "usbplayer/brxeffect.h"
#include "undo/undomanager.h"
#include "support/abortpresser.h"
#include "support/arrives.h"
#include "support/brxplayeremulator.h"
#include "support/configurationpagetest.h"
#include "support/fakeclock.h"
#include "support/fakeserialportlister.h"
#include "support/messagecatcher.h"
#include "support/placeholdercontrollers.h"
#include "support/scriptedprompts.h"
#include "support/showfiletesting.h"
#include "support/savedproject.h"
#include "support/simusbbus.h"
#include "support/testmain.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <functional>

#include <memory>

using Hang = BrxPlayerEmulator::Hang;
using ZqDeviceLib::DeviceLib2;

namespace {
// How long a failed copy may take, counted on the program's clock.
constexpr qint64 FailureBudgetMs = 30000;
} // namespace

// The configuration page with a USB show player on the desk: its stored
// configuration written and read through the page, and shows copied to it
// while the emulated player keeps answering, hangs or is unplugged.
class TestUsbPlayerPage : public ConfigurationPageTest
{
    Q_OBJECT

    // Before the device library's first call: every discovery looks here.
    SimUsbBus m_bus;
    FakeSerialPortLister m_ports;
    std::unique_ptr<BrxPlayerEmulator> m_player;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    quint32 m_serial = 0x9A0B0C00;
    // Discovery passes of USB show players asked for so far.
    int m_passes = 0;

    // With a project's map, the page is the map's, as in the window: one
    // page hears the player.
    std::unique_ptr<ShowFileTesting::RenderBed> m_project;

    ConfigurationWidget& page() override
    {
        if (!m_project)
            return ConfigurationPageTest::page();
        MapWidget* map = Project::Instance()->mapWidget();
        if (!map->isVisible()) {
            map->resize(1200, 800);
            map->configLayer()->widget()->show();
            map->show();
        }
        return *map->configLayer()->widget();
    }

    ShowFileTesting::RenderBed& project()
    {
        if (!m_project)
            m_project = std::make_unique<ShowFileTesting::RenderBed>();
        return *m_project;
    }

    QComboBox* menu() { return child<QComboBox>("controllerMenu"); }
    QStringList boxes() const { return m_prompts->messageBoxes(); }
    BriselController* usb() { return qobject_cast<BriselController*>(ControllerModel::Instance()->activeController()); }

    // A player of its own for each test (one may leave it unplugged), playing
    // effect with these parameters, found by the page's discovery, chosen in
    // its menu and connected.
    bool connectedPlayer(const QString& effect = QStringLiteral("color_wash"),
                         const QByteArray& parameters = R"({"duration": 20})")
    {
        // The discovery passes the pages started as they were built look at
        // the ports before the player is plugged in. The pass below is then
        // the only one to probe it, and it has let the port go before the
        // page lists the player: no probe holds the port while it connects.
        page();
        if (!QTest::qWaitFor([&] { return m_ports.listings() >= m_passes; }, ArrivesMs)) {
            qWarning("discovery did not start");
            return false;
        }
        m_player = std::make_unique<BrxPlayerEmulator>();
        const QString serial = QString::number(++m_serial, 16).toUpper();
        m_player->setDescriptor(BrxPlayerEmulator::descriptorJson(serial));
        m_player->setActiveEffect(effect);
        m_player->setEffect(effect, parameters);
        m_ports.addPlayer(m_player->portName());
        DeviceLib2::instance()->discoverDorvDevices();
        const QString item = QStringLiteral("Brisel (SN: %1)").arg(serial);
        if (!QTest::qWaitFor([&] { return menu()->findText(item) >= 0; }, ArrivesMs)) {
            qWarning("no player found");
            return false;
        }
        menu()->setCurrentIndex(menu()->findText(item));
        QTest::mouseClick(child<QPushButton>("connectButton"), Qt::LeftButton);
        if (!usb() || !usb()->isConnected()) {
            qWarning() << "the player did not connect" << boxes();
            return false;
        }
        m_prompts->calls.clear();
        return QTest::qWaitForWindowExposed(&page());
    }

    void setProjectEffect(int type)
    {
        BriselConfiguration* project = BriselConfigurationModel::Instance()->getItem();
        project->setPlayType(BriselConfiguration::Effect);
        project->setEffect(createBrxEffect(project, type));
    }

    // The value cell of the project's configuration row of that name.
    QModelIndex projectCell(const QString& row)
    {
        auto* table = child<QTableView>("projectBrxConfigurationView");
        QAbstractItemModel* model = table ? table->model() : nullptr;
        for (int r = 0; model && r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toString() == row)
                return model->index(r, 1);
        }
        return QModelIndex();
    }

    // Picks the entry of the row's list as the user does: F2 on the cell,
    // then a click on the entry in the list it opens.
    bool chooseInProjectTable(const QString& row, const QString& entry)
    {
        auto* table = child<QTableView>("projectBrxConfigurationView");
        // The table shows the rows of the last edit once it is rebuilt.
        if (!table || !QTest::qWaitFor([&] { return projectCell(row).isValid(); }, ArrivesMs))
            return false;
        const QModelIndex index = projectCell(row);
        table->setCurrentIndex(index);
        table->setFocus();
        QTest::keyClick(table, Qt::Key_F2);
        auto* box = qobject_cast<QComboBox*>(table->indexWidget(index));
        if (!box || box->findText(entry) < 0)
            return false;
        box->showPopup();
        QAbstractItemView* list = box->view();
        if (!QTest::qWaitForWindowExposed(list->window()))
            return false;
        const QModelIndex item = list->model()->index(box->findText(entry), 0);
        list->scrollTo(item);
        // The table is built anew after the edit: the test goes on with the
        // new one.
        QSignalSpy rebuilt(table->model(), &QAbstractItemModel::modelReset);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        return QTest::qWaitFor(
            [&] { return !rebuilt.isEmpty() && projectCell(row).data().toString() == entry; }, ArrivesMs);
    }

private slots:
    void initTestCase()
    {
        FakeSerialPortLister::setByteWaitMs(BriselController::CommandTimeLimitMs / 2);
        m_ports.install();
        connect(DeviceLib2::instance(), &DeviceLib2::log, this,
                [this](LOGPRIORITY, LOGTYPE, const QString&, const QString& line) {
                    if (line == QLatin1String("Discovering Brisel devices."))
                        ++m_passes;
                });
        PlaceholderControllers::create();
    }

    void init()
    {
        QSettings().clear();
        m_prompts = std::make_unique<ScriptedPrompts>();
        BriselConfigurationModel::Instance()->clear();
        BriselConfigurationModel::Instance()->initConfigurationList();
    }

    void cleanup()
    {
        if (BriselController* player = usb(); player && player->isConnected())
            player->closeConnection();
        m_page.reset();
        m_project.reset();
        PlaceholderControllers::reset();
        m_ports.clear();
        m_player.reset();
        m_prompts.reset();
    }

    // The effects belong to the window's thread: the device library reads
    // what it sends, and fills what it reads back, there. Read on the
    // driver's thread, a colour no one has looked up yet makes the colour
    // library create its item across threads, and Qt says so; filled there,
    // a chase makes the palette library tell its views from that thread.
    void effectsStayOnTheWindowsThread_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("writing a fixed colour")
            << true << int(BrxEffect::FixedColor) << QStringList{"hue", "intensity", "objectName", "saturation"};
        QTest::newRow("writing a chase")
            << true << int(BrxEffect::CustomWash)
            << QStringList{"color_1", "color_2",     "color_3",   "color_4",  "color_5", "color_6",
                           "color_count", "direction", "duration", "fade",    "width"};
        QTest::newRow("reading a chase") << false << int(BrxEffect::CustomWash) << QStringList();
    }

    void effectsStayOnTheWindowsThread()
    {
        QFETCH(bool, write);
        QFETCH(int, type);
        QFETCH(QStringList, sent);
        MessageCatcher catcher;
        QAtomicInt offThread = 0;
        QObject watch;
        const auto heard = [&] {
            if (QThread::currentThread() != watch.thread())
                offThread.ref();
        };
        connect(PaletteLibrary::Instance(), &PaletteLibrary::dataChanged, &watch, heard, Qt::DirectConnection);
        connect(PaletteLibrary::Instance(), &PaletteLibrary::paletteChanged, &watch, heard, Qt::DirectConnection);
        const QString name = BrxEffect::BrxEffectTypeToObjectName(BrxEffect::BrxEffectType(type));

        if (!write) {
            // Blue and green, as hue, saturation and brightness.
            QVERIFY(connectedPlayer(name, R"({"color_1": [1024, 255, 255], "color_2": [512, 255, 255], )"
                                          R"("color_count": 2, "width": 7})"));
            BriselConfiguration* read = BriselConfigurationModel::Instance()->getControllerItem();
            QVERIFY(read && read->effect());
            QCOMPARE(read->effect()->effectType(), type);
            QCOMPARE(read->effect()->property("width").toInt(), 7);
            QCOMPARE(PaletteLibrary::Instance()->get(read->effect()->property("palette").toString()),
                     (QStringList{"#0000ff", "#00ff00"}));
        } else {
            QVERIFY(connectedPlayer());
            setProjectEffect(type);
            // Colours of this test's own, and no view to show them before they go.
            BrxEffect* effect = BriselConfigurationModel::Instance()->getItem()->effect();
            if (auto* chase = qobject_cast<BrxCustomWashEffect*>(effect))
                chase->setPaletteColors({QColor(0x12, 0x34, 0x57), QColor(0x65, 0x43, 0x21)});
            else
                effect->setProperty("color", QStringLiteral("#ff123456"));
            // "Copy configuration to Controller".
            triggerAction(child<QTableView>("projectBrxConfigurationView"),
                          QStringLiteral("Copy configuration to Controller"));
            QCOMPARE(boxes(), QStringList());
            QCOMPARE(m_player->activeEffect(), name);
            const QVariantMap got = QJsonDocument::fromJson(m_player->effect(name)).object().toVariantMap();
            QCOMPARE(got.keys(), sent);
            // What the effect holds, as the window reads it now.
            for (auto it = got.cbegin(); it != got.cend(); ++it)
                QCOMPARE(it.value(), effect->property(it.key().toLatin1().constData()));
        }
        const QStringList crossed = catcher.warnings().filter(QStringLiteral("different thread"));
        QVERIFY2(crossed.isEmpty(), qPrintable(crossed.join('\n')));
        QCOMPARE(offThread.loadRelaxed(), 0);
    }

    // Choosing the chase in the project's table makes the palette of its
    // colours when the project file holds none: that palette is part of the
    // choice's one step, gone with Undo and back under its uid and name with
    // Redo.
    void chaseChosenInTheTableBringsItsPalette_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("no palette of its colours") << "";
        QTest::newRow("its colours' palette deleted") << "deleted";
        QTest::newRow("its colours' palette in the project") << "listed";
    }

    void chaseChosenInTheTableBringsItsPalette()
    {
        QFETCH(QString, before);
        PaletteLibrary* palettes = PaletteLibrary::Instance();
        UndoManager* undo = UndoManager::Instance();
        palettes->clear();
        project();
        QVERIFY(connectedPlayer());
        // What Save writes, but for the time of the save.
        const auto savedBytes = [] {
            const QRegularExpression date(QStringLiteral("saveDate=\"[^\"]*\""));
            return QString::fromUtf8(savedProjectBytes()).replace(date, QString());
        };
        const QStringList chase{"#ff0000", "#ffff00", "#00ff00", "#0000ff"};
        QString held;
        if (!before.isEmpty()) {
            held = palettes->createPalette(chase);
            if (before == QLatin1String("deleted"))
                palettes->setDeleted(held, true);
        }
        // The project plays the fixed colour, and counts as saved.
        setProjectEffect(BrxEffect::FixedColor);
        undo->clear();
        QVERIFY(!Project::Instance()->modified());
        const QString asSaved = savedBytes();
        QVERIFY(!asSaved.isEmpty());
        const QStringList savedPalettes = palettes->list();

        QVERIFY(chooseInProjectTable(QStringLiteral("Effect"), QStringLiteral("Chasing")));
        QCOMPARE(undo->undoCount(), 1);
        BriselConfiguration* configuration = BriselConfigurationModel::Instance()->getItem();
        const QString used = configuration->effect()->property("palette").toString();
        QCOMPARE(palettes->get(used), chase);
        // A palette the project file holds: the listed one, or one made.
        QVERIFY(palettes->list().contains(used));
        if (before == QLatin1String("listed"))
            QCOMPARE(used, held);
        else
            QCOMPARE(palettes->list(), savedPalettes + QStringList{used});
        const QString name = palettes->getName(used);
        const QString edited = savedBytes();
        QVERIFY(edited.contains(used));
        QVERIFY(Project::Instance()->modified());

        undo->undo();
        QCOMPARE(palettes->list(), savedPalettes);
        QCOMPARE(savedBytes(), asSaved);
        QVERIFY(!Project::Instance()->modified());

        undo->redo();
        QCOMPARE(configuration->effect()->property("palette").toString(), used);
        QCOMPARE(palettes->getName(used), name);
        QCOMPARE(savedBytes(), edited);
        QVERIFY(Project::Instance()->modified());
    }

    // A copy that fails says so once, at most 30 s after the player stopped
    // (time on the program's clock, moved by the test only while the link
    // waits for an answer), removes what it can of the partial show and
    // asks to play the show only once the copy is whole.
    void failedCopyReportsOnceAndAsksNothing_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("expected");
        const QString lost = QStringLiteral("Lumaplot 3|The connection to the player was lost. ");
        QTest::newRow("whole copy") << "" << QStringList{"Lumaplot 3 Confirmation|Your controller effect settings "
                                                         "are not set to play custom shows\n Would you like the "
                                                         "device to play the rendered show once it's copied?"};
        QTest::newRow("player hangs") << "hang" << QStringList{lost + "The player stopped answering."};
        QTest::newRow("cable pulled") << "unplug" << QStringList{lost + "The player was unplugged or switched off."};
        QTest::newRow("aborted") << "abort" << QStringList();
    }

    void failedCopyReportsOnceAndAsksNothing()
    {
        QFETCH(QString, failure);
        QFETCH(QStringList, expected);
        // Long enough to be caught half-way: 24 kB, some 30 packets.
        project().setLength(4000);
        QVERIFY(connectedPlayer());
        QVERIFY(usb()->getShowFilenames().isEmpty());
        // The player plays one of its effects: a whole copy asks to switch.
        QCOMPARE(BriselConfigurationModel::Instance()->getControllerItem()->playType(),
                 BriselConfiguration::Effect);

        auto* view = child<QListView>("projectFilesView");
        QAbstractItemModel* shows = view->model();
        const QModelIndexList rows =
            shows->match(shows->index(0, 0), Qt::UserRole + 1, project().show->uid(), 1, Qt::MatchExactly);
        QVERIFY(!rows.isEmpty());
        view->selectionModel()->select(rows.first(), QItemSelectionModel::Select);

        FakeClock clock;
        clock.install();
        if (failure == QLatin1String("hang"))
            m_player->hangAt(20, Hang::Silent);
        else if (failure == QLatin1String("unplug"))
            m_player->hangAt(20, Hang::Unplugged);
        else if (failure == QLatin1String("abort"))
            m_player->pauseUploadAt(20);
        // Each packet the hung player swallows starts a wait for its answer:
        // the clock jumps past the budget, once per packet. A pulled cable
        // is noticed without waiting: no time passes for it. The count is
        // read in one step: the player's thread may take a packet at any
        // moment between two reads.
        const bool silent = failure == QLatin1String("hang");
        int swallowed = 0;
        QTimer waits;
        connect(&waits, &QTimer::timeout, this, [&] {
            const int taken = silent ? m_player->swallowed() : 0;
            if (taken > swallowed) {
                swallowed = taken;
                clock.advance(FailureBudgetMs);
            }
        });
        waits.start(1);
        AbortPresser presser([this](QProgressDialog* dialog) {
            return dialog->labelText() == QLatin1String("Brisel File Operation...") && m_player->isPaused();
        });
        presser.afterPress = [this] { m_player->resume(); };
        qint64 doneAt = -1;
        connect(usb(), &Controller::busy, &waits, [&](bool busy) {
            if (!busy)
                doneAt = clock.elapsedMs();
        });

        triggerAction(view, QStringLiteral("Copy Selected Shows to Controller"));
        QCOMPARE(boxes(), expected);
        QVERIFY2(doneAt >= 0 && doneAt <= FailureBudgetMs, qPrintable(QString::number(doneAt)));
        if (failure.isEmpty()) {
            QCOMPARE(usb()->getShowFilenames(), QStringList{QStringLiteral("SUNSET.SHO")});
            return;
        }
        QCOMPARE(presser.presses, int(failure == QLatin1String("abort")));
        // Nothing is listed as held; a player still answering holds nothing.
        QVERIFY(usb()->getShowFilenames().isEmpty());
        if (failure == QLatin1String("abort"))
            QCOMPARE(m_player->showFile(), QByteArray());
    }
};

LP_TEST_MAIN(TestUsbPlayerPage)
#include "tst_usbplayerpage.moc"
