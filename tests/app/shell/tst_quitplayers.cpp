#include "config/configurationwidget.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "devicelib/devicelib2.h"
#include "map/configlayer.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "project/project.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/command.h"
#include "player3/os3controller.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "support/arrives.h"
#include "support/fakevisualizer.h"
#include "support/os3commands.h"
#include "support/playerdesk.h"
#include "support/shownwindow.h"
#include "support/testmain.h"
#include "support/whenready.h"
#include "usbplayer/briselcontroller.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSpontaneKeyEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <memory>

namespace {
enum class Moment { Idle, LivePlay, SilentWrite };
// A write the player leaves unanswered.
enum class Write { UsbConfiguration, UsbCopy, ThirdGeneration };

QProgressDialog* shownProgress()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// As the window system asks a window to close (alt+F4 on the window that
// has the keys, its title bar's close button).
void closeByWindowSystem(QWidget* window)
{
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(window, &event);
}
} // namespace
Q_DECLARE_METATYPE(Moment)
Q_DECLARE_METATYPE(Write)

// Closing the main window with a player connected, the way the user quits:
// the connection ends while the window still stands, the close takes no
// longer than a moment on the program's clock whatever the player does, and
// the window then goes without serving a single event.
class TestQuitPlayers : public QObject, private PlayerDesk
{
    Q_OBJECT

    std::unique_ptr<Quillon> m_window;

    ConfigurationWidget* page() const { return m_window->mapWidget()->configLayer()->widget(); }
    template <class T>
    T* child(const char* name) const
    {
        return page()->findChild<T*>(QString::fromLatin1(name));
    }
    Controller* active() const { return ControllerModel::Instance()->activeController(); }

    // The window shown on its Configuration page, the player its discovery
    // found chosen and connected with the Connect button.
    bool connectedInTheWindow(const QString& item)
    {
        if (!showMainWindow(m_window))
            return false;
        m_window->activateConfigLayer();
        auto* menu = child<QComboBox>("controllerMenu");
        if (!QTest::qWaitFor([&] { return menu->findText(item, Qt::MatchStartsWith) >= 0; }, ArrivesMs)) {
            qWarning() << "not found:" << item;
            return false;
        }
        menu->setCurrentIndex(menu->findText(item, Qt::MatchStartsWith));
        QTest::mouseClick(child<QPushButton>("connectButton"), Qt::LeftButton);
        return active() && active()->isConnected();
    }

    // A player of the kind plugged in and connected in the window; the USB
    // show player has switched to live play, so its library is idle.
    bool connectedToAPlayer(bool usb)
    {
        if (usb)
            plugInTheUsbShowPlayer();
        else
            m_players->add(0xFD220001);
        if (!connectedInTheWindow(usb ? QStringLiteral("Brisel (SN: ") : QStringLiteral("Ostrel 3 (SN: ")))
            return false;
        return !usb || QTest::qWaitFor([&] { return m_brx->outputStream() == QLatin1String("passthrough"); }, ArrivesMs);
    }

    // A write the player never answers, started as the user starts it.
    void startSilentWrite(bool usb)
    {
        if (usb) {
            m_brx->hangAt(0, BrxPlayerEmulator::Hang::Silent);
            for (QAction* action : child<QTableView>("projectBrxConfigurationView")->actions()) {
                if (action->text() == QStringLiteral("Copy configuration to Controller"))
                    action->trigger();
            }
        } else {
            m_players->at(0).addFault(SetPrefCommand, Os3PlayerEmulator::Target::Ack, Os3PlayerEmulator::Fault::Silence);
            page()->findChild<QTabWidget*>()->setCurrentIndex(3);
            QTest::mouseClick(child<QPushButton>("writeSettingsButton"), Qt::LeftButton);
        }
    }

    bool writeUnderWay(bool usb) const
    {
        return usb ? m_brx->hasHung() : !m_players->at(0).requests(SetPrefCommand).isEmpty();
    }

    // The project's show, lighting a fixture, copied to the USB show player,
    // which stops answering as the copy begins.
    void startSilentCopy()
    {
        MapWidget* map = m_window->mapWidget();
        Command* add = map->fixtureLayer()->createAddFixtureCommand(nullptr, 1, -1, -1);
        QVERIFY(add->execute());
        Group* all = GroupListModel::Instance()->addNewGroup(*map, "All");
        all->setX(-100);
        all->setY(-100);
        all->setWidth(3000);
        all->setHeight(3000);
        Show* show = ShowModel::Instance()->activeShow();
        QVERIFY(show->prependShowGroup(all->uid()));
        QVERIFY(show->addEffect(0, 0, 400, 0, true, false));
        // Saved, as far as closing the window is concerned.
        Project::Instance()->resetChangeCount();
        m_brx->hangAt(0, BrxPlayerEmulator::Hang::Silent);
        auto* files = child<QListView>("projectFilesView");
        QVERIFY(files->model() && files->model()->rowCount() > 0);
        files->selectionModel()->select(files->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        for (QAction* action : files->actions()) {
            if (action->text() == QStringLiteral("Copy Selected Shows to Controller"))
                action->trigger();
        }
    }

private slots:
    void initTestCase()
    {
        installDesk();
        Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    }

    void init()
    {
        // A request to the USB show player waits as long as the link lets it
        // by default.
        QSettings().clear();
        Preferences::Instance()->reload();
        setUpDesk();
    }

    void cleanup()
    {
        m_window.reset();
        clearDesk();
    }

    void closingTheWindowLetsThePlayerGo_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<Moment>("moment");
        for (bool usb : {false, true}) {
            const char* kind = usb ? "USB show player" : "third generation";
            QTest::addRow("%s, idle", kind) << usb << Moment::Idle;
            QTest::addRow("%s, during Live Play", kind) << usb << Moment::LivePlay;
            QTest::addRow("%s, during a silent write", kind) << usb << Moment::SilentWrite;
        }
    }

    void closingTheWindowLetsThePlayerGo()
    {
        QFETCH(bool, usb);
        QFETCH(Moment, moment);
        QVERIFY(connectedToAPlayer(usb));
        QPointer<Controller> player = active();
        if (moment == Moment::LivePlay) {
            ControllerModel::Instance()->toggleLivePlay();
            QVERIFY(ControllerModel::Instance()->isLivePlayEnabled());
            QVERIFY(player->writeLivePlayFrame());
        }

        bool closing = false;
        bool closed = false;
        qint64 took = -1;
        const auto closeTheWindow = [&] {
            closing = true;
            const qint64 start = m_clock->elapsedMs();
            closed = m_window->close();
            took = m_clock->elapsedMs() - start;
        };
        // From the close on, time runs a tenth of a second at every turn of
        // the event loop: whatever waits on the player ends.
        int turns = 0;
        WhenReady time([&] {
            if (closing)
                m_timers->advance(100);
            return ++turns > 1000;
        });
        if (moment == Moment::SilentWrite) {
            // The window closes from inside the write's wait.
            WhenReady closing([&] {
                if (!writeUnderWay(usb))
                    return false;
                closeTheWindow();
                return true;
            });
            startSilentWrite(usb);
            QVERIFY(closing.done());
        } else {
            closeTheWindow();
        }

        QVERIFY(closed);
        QVERIFY2(took >= 0 && took <= BriselController::ExitWaitMs, qPrintable(QString::number(took)));
        // Ended while the window stood, and the page heard it.
        QVERIFY(player && !player->isConnected());
        QCOMPARE(child<QLabel>("connectionStatusLabel")->text(), QStringLiteral("Not Connected"));
        QVERIFY(!ControllerModel::Instance()->isLivePlayEnabled());
        // The player plays on its own again: live play was switched off
        // before the link was let go.
        if (usb && moment != Moment::SilentWrite)
            QTRY_COMPARE_WITH_TIMEOUT(m_brx->outputStream(), QStringLiteral("active_effect"), ArrivesMs);
        QCOMPARE(m_prompts->messageBoxes(), QStringList());

        // The window goes as the program ends; a call posted now would run
        // only if something served events meanwhile.
        QObject tripwire;
        bool served = false;
        QMetaObject::invokeMethod(&tripwire, [&] { served = true; }, Qt::QueuedConnection);
        m_window.reset();
        QVERIFY2(!served, "the window served events on its way out");
    }

    // The window closed while a write waits on a player that does not
    // answer, the way the user does it: the main window itself, or the
    // write's progress window that has the keys (alt+F4). The write stops,
    // the window goes, and the program's event loop returns without waiting
    // on the player at all (well within the exit wait); the library holds on
    // to nothing that would keep the program from ending.
    void closingDuringASilentWriteEndsTheProgram_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<bool>("fromProgress");
        const QList<QPair<Write, const char*>> writes{{Write::UsbConfiguration, "USB configuration write"},
                                                       {Write::UsbCopy, "USB copy"},
                                                       {Write::ThirdGeneration, "third-generation write"}};
        for (const auto& write : writes) {
            QTest::addRow("%s, the main window closed", write.second) << write.first << false;
            QTest::addRow("%s, its progress closed", write.second) << write.first << true;
        }
    }
    void closingDuringASilentWriteEndsTheProgram()
    {
        QFETCH(Write, write);
        QFETCH(bool, fromProgress);
        const bool usb = write != Write::ThirdGeneration;
        QVERIFY(connectedToAPlayer(usb));
        QPointer<Controller> player = active();
        int linkClosings = 0;
        connect(ZqDeviceLib::DeviceLib2::instance(), &ZqDeviceLib::DeviceLib2::devicePropertyValue, this,
                [&](ZqDeviceLib::Device::Category, quint32, const QString& name, const QVariant& value) {
                    if (name == QLatin1String("usb_connected") && !value.toBool())
                        ++linkClosings;
                });

        // The program runs as it does from main: closing its last window
        // quits it.
        const QMetaObject::Connection quits =
            connect(qApp, &QGuiApplication::lastWindowClosed, qApp, &QCoreApplication::quit);
        QTimer::singleShot(0, this, [&] {
            if (write == Write::UsbCopy)
                startSilentCopy();
            else
                startSilentWrite(usb);
        });
        qint64 closedAt = -1;
        WhenReady close([&] {
            QProgressDialog* progress = shownProgress();
            if (!progress || !writeUnderWay(usb))
                return false;
            closedAt = m_clock->elapsedMs();
            if (fromProgress)
                closeByWindowSystem(progress);
            else
                m_window->close();
            return true;
        });
        // No time passes once the window is closed: the way out waits on
        // nothing the player would have to answer. A program that does not
        // end is stopped after a long while, and fails.
        bool stopped = false;
        QTimer::singleShot(ArrivesMs, this, [&] {
            stopped = true;
            QCoreApplication::exit(1);
        });
        const int result = QApplication::exec();
        disconnect(quits);
        const qint64 took = m_clock->elapsedMs() - closedAt;

        QVERIFY(!stopped);
        QCOMPARE(result, 0);
        QVERIFY(closedAt >= 0);
        QCOMPARE(took, 0);
        QVERIFY(!m_window->isVisible());
        QVERIFY(player && !player->isConnected());
        QCOMPARE(m_prompts->messageBoxes(), QStringList());
        // The USB show player's link is let go without waiting on the
        // player: no more time passes.
        if (usb)
            QVERIFY(QTest::qWaitFor([&] { return linkClosings > 0; }, ArrivesMs));
    }
};

LP_TEST_MAIN(TestQuitPlayers)
#include "tst_quitplayers.moc"
