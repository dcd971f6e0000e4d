#include "config/configurationwidget.h"
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "map/configlayer.h"
#include "map/mapwidget.h"
#include "player3/os3controller.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "support/fakevisualizer.h"
#include "support/os3commands.h"
#include "support/playerdesk.h"
#include "support/shownwindow.h"
#include "support/testmain.h"
#include "support/whenready.h"
#include "usbplayer/briselcontroller.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>

#include <memory>

namespace {
enum class Moment { Idle, LivePlay, SilentWrite };
}
Q_DECLARE_METATYPE(Moment)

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
        if (!QTest::qWaitFor([&] { return menu->findText(item, Qt::MatchStartsWith) >= 0; }, 20000)) {
            qWarning() << "not found:" << item;
            return false;
        }
        menu->setCurrentIndex(menu->findText(item, Qt::MatchStartsWith));
        QTest::mouseClick(child<QPushButton>("connectButton"), Qt::LeftButton);
        return active() && active()->isConnected();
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
        if (usb)
            plugInTheUsbShowPlayer();
        else
            m_players->add(0xFD220001);
        QVERIFY(connectedInTheWindow(usb ? QStringLiteral("Brisel (SN: ") : QStringLiteral("Ostrel 3 (SN: ")));
        QPointer<Controller> player = active();
        // The USB show player has switched to live play: the library is idle.
        if (usb)
            QTRY_COMPARE_WITH_TIMEOUT(m_brx->outputStream(), QStringLiteral("passthrough"), 20000);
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
            QTRY_COMPARE_WITH_TIMEOUT(m_brx->outputStream(), QStringLiteral("active_effect"), 20000);
        QCOMPARE(m_prompts->messageBoxes(), QStringList());

        // The window goes as the program ends; a call posted now would run
        // only if something served events meanwhile.
        QObject tripwire;
        bool served = false;
        QMetaObject::invokeMethod(&tripwire, [&] { served = true; }, Qt::QueuedConnection);
        m_window.reset();
        QVERIFY2(!served, "the window served events on its way out");
    }
};

LP_TEST_MAIN(TestQuitPlayers)
#include "tst_quitplayers.moc"
