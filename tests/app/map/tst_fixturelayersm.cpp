#include "map/fixturelayersm.h"
#include "map/ifixturelayer.h"
#include "shell/preferences.h"

#include "support/signallog.h"
#include "support/testmain.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

// Takes drags that carry a fixture type, as the fixture layer does.
class TypeOnlyLayer : public IFixtureLayer
{
public:
    // Looks at the format only, so the content of the data plays no part in these tests.
    bool acceptDragNDropMimeType(const QMimeData& data) override
    {
        return data.hasFormat(QStringLiteral("data/x-fixture-type"));
    }
};

class TestFixtureLayerSM : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each data row, so a preference changed elsewhere cannot alter the expected paint
    // signals.
    void init();
    void transitions_data();
    void transitions();
    void dragsTheLayerDoesNotTakeAreIgnored_data();
    void dragsTheLayerDoesNotTakeAreIgnored();

private:
    // Feeds one named input to the machine; the Qt events live for the call.
    void send(FixtureLayerSM& sm, const QString& input);

    // Shared by the machines of all rows, which is harmless as it holds no state. The fixture
    // below it is a made-up address with no object behind it: it may be compared with null or
    // handed on, but must not be dereferenced.
    TypeOnlyLayer m_layer;
    // Stands for a fixture under the mouse; the machine only passes it on.
    Fixture* const m_fixture = reinterpret_cast<Fixture*>(quintptr(0x10));
};

void TestFixtureLayerSM::init()
{
    // With the preference off, painting in "active" leaves out paintDmxAddresses, so the rows can
    // show that holding D or the address tool brings it in.
    Preferences::Instance()->setAlwaysShowFixtureAddresses(false);
}

// The part of the name before a space selects the kind of event and the part after it the key, as
// in "key Tab". The Qt events are locals, so the machine must be called while they are alive;
// nothing may keep e.event beyond that.
void TestFixtureLayerSM::send(FixtureLayerSM& sm, const QString& input)
{
    FixtureLayerSM::Event e;
    // The position is the same for all mouse inputs. What the machine can tell them apart by is
    // the type, the button and whether a fixture is given, where null stands for empty space.
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, bool onFixture) {
        QMouseEvent m(type, QPointF(5, 5), QPointF(5, 5), button, held, Qt::NoModifier);
        e.event = &m;
        e.type = type == QEvent::MouseButtonPress ? FixtureLayerSM::MousePress
            : type == QEvent::MouseMove           ? FixtureLayerSM::MouseMove
                                                  : FixtureLayerSM::MouseRelease;
        e.fixture = onFixture ? m_fixture : nullptr;
        sm.event(e);
    };
    // Auto-repeated presses and releases have event types of their own, so the machine can ignore
    // the repeats that a held C or D produces.
    auto key = [&](QEvent::Type type, int code, bool repeat) {
        QKeyEvent k(type, code, Qt::NoModifier, QString(), repeat);
        e.event = &k;
        e.type = type == QEvent::KeyPress ? (repeat ? FixtureLayerSM::KeyPressRepeat : FixtureLayerSM::KeyPress)
                                          : (repeat ? FixtureLayerSM::KeyReleaseRepeat : FixtureLayerSM::KeyRelease);
        sm.event(e);
    };
    // For inputs that need nothing but a type. Callers that have an event or a painter to pass set
    // it in e beforehand.
    auto plain = [&](int kind) {
        e.type = kind;
        sm.event(e);
    };
    // A key missing here is looked up as 0 and sent as such without any complaint, so a row with a
    // new key needs an entry first.
    const QMap<QString, int> keys = {{"C", Qt::Key_C}, {"D", Qt::Key_D}, {"X", Qt::Key_X},
                                     {"Tab", Qt::Key_Tab}, {"Backtab", Qt::Key_Backtab}};
    // Everything after the first space: "up C" gives "C", and a name without a space gives an
    // empty string.
    const QString arg = input.section(' ', 1);

    if (input == "press-left")
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, false);
    else if (input == "press-right")
        mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, false);
    else if (input == "press-fixture")
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, true);
    else if (input == "press-right-fixture")
        mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, true);
    else if (input == "move")
        mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, false);
    else if (input == "release")
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, false);
    else if (input.startsWith("key "))
        key(QEvent::KeyPress, keys.value(arg), false);
    else if (input.startsWith("repeat "))
        key(QEvent::KeyPress, keys.value(arg), true);
    else if (input.startsWith("up "))
        key(QEvent::KeyRelease, keys.value(arg), false);
    else if (input == "paint") {
        // The painter and its image have to outlive the call to plain(), as the event carries only
        // a pointer to the painter.
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        e.painter = &painter;
        plain(FixtureLayerSM::Paint);
    } else if (input == "drag-enter" || input == "drag-enter-text") {
        QMimeData data;
        // Only the format differs between the two inputs. The four bytes are filler, since the
        // decision is made by format.
        data.setData(input == "drag-enter" ? "data/x-fixture-type" : "text/plain", QByteArray(4, '\0'));
        QDragEnterEvent drag(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        e.event = &drag;
        plain(FixtureLayerSM::DragEnter);
    } else if (input == "drop") {
        // Left empty on purpose of the row: once a drag has been let in, the machine passes the
        // drop on without asking about its format again.
        QMimeData data;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        e.event = &drop;
        plain(FixtureLayerSM::Drop);
    } else {
        const QMap<QString, int> kinds = {{"activate", FixtureLayerSM::Activate},
                                          {"deactivate", FixtureLayerSM::Deactivate},
                                          {"edit-on", FixtureLayerSM::EditDmxAddressesOn},
                                          {"clone-on", FixtureLayerSM::CloneToolOn},
                                          {"tool-off", FixtureLayerSM::ToolOff}};
        // A mistyped input fails here with its name as the message. QVERIFY2 returns only from
        // send(), so the calling test still runs on to its own comparisons, and this first message
        // is the one to read.
        QVERIFY2(kinds.contains(input), qPrintable(input));
        plain(kinds.value(input));
    }
}

void TestFixtureLayerSM::transitions_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("signalsOut");
    QTest::addColumn<QString>("next");

    // Paths used by the rows, named after the state they lead to. They are built from the same
    // inputs the rows test, so a broken early transition such as "press-fixture" also fails the
    // rows that start behind it.
    const QStringList active{"activate"};
    const QStringList dragging{"activate", "press-fixture"};
    const QStringList marqueeing{"activate", "press-left"};
    const QStringList editing{"activate", "edit-on"};
    const QStringList showing{"activate", "key D"};
    const QStringList cloneWait{"activate", "clone-on"};
    const QStringList cloneDrag{"activate", "clone-on", "press-fixture"};
    const QStringList hotWait{"activate", "key C"};
    const QStringList hotDrag{"activate", "key C", "press-fixture"};
    // C is let go while the mouse button is still down, which leads to the state that waits for
    // the release.
    const QStringList hotStop{"activate", "key C", "press-fixture", "up C"};

    QTest::newRow("inactive activates") << QStringList() << "activate" << QStringList{"activateLayer"} << "active";
    QTest::newRow("inactive paints inactive") << QStringList() << "paint" << QStringList{"paintInactive"} << "inactive";
    QTest::newRow("inactive ignores a press") << QStringList() << "press-fixture" << QStringList() << "inactive";
    QTest::newRow("inactive ignores drags") << QStringList() << "drag-enter" << QStringList() << "inactive";

    QTest::newRow("right press on empty space stays") << active << "press-right" << QStringList() << "active";
    QTest::newRow("left press on empty space marquees")
        << active << "press-left" << QStringList{"startMarquee"} << "marqueeing";
    QTest::newRow("press on a fixture drags") << active << "press-fixture" << QStringList{"startDrag"} << "dragging";
    QTest::newRow("right press on a fixture drags too")
        << active << "press-right-fixture" << QStringList{"startDrag"} << "dragging";
    // Holding a key sends a stream of repeats. Were they taken as presses, a C or D kept down
    // while another gesture ends would start its tool unasked.
    QTest::newRow("auto-repeated C starts nothing") << active << "repeat C" << QStringList() << "active";
    QTest::newRow("auto-repeated D starts nothing") << active << "repeat D" << QStringList() << "active";
    QTest::newRow("paint without the address preference")
        << active << "paint" << QStringList{"paintActive", "paintActiveOverlay"} << "active";
    QTest::newRow("deactivate") << active << "deactivate" << QStringList{"deactivateLayer"} << "inactive";
    QTest::newRow("fixture type drag is taken")
        << active << "drag-enter" << QStringList{"dragEnterEvent"} << "dragNDrop";
    QTest::newRow("other drags are not") << active << "drag-enter-text" << QStringList() << "active";
    QTest::newRow("drop returns to active")
        << QStringList{"activate", "drag-enter"} << "drop" << QStringList{"dropEvent"} << "active";

    QTest::newRow("drag follows the mouse") << dragging << "move" << QStringList{"drag"} << "dragging";
    QTest::newRow("drag ends on release") << dragging << "release" << QStringList{"stopDrag"} << "active";
    // Unlike D and the tools below, C does not cut a gesture short; it is dropped and the drag
    // goes on.
    QTest::newRow("C during a drag does nothing") << dragging << "key C" << QStringList() << "dragging";
    QTest::newRow("marquee follows the mouse") << marqueeing << "move" << QStringList{"marquee"} << "marqueeing";
    QTest::newRow("marquee ends on release") << marqueeing << "release" << QStringList{"stopMarquee"} << "active";
    QTest::newRow("C during a marquee does nothing") << marqueeing << "key C" << QStringList() << "marqueeing";

    // A drag or marquee cut short finishes first, as its release would.
    QTest::newRow("D during a drag finishes it")
        << dragging << "key D" << QStringList{"stopDrag"} << "showDmxAddresses";
    QTest::newRow("D during a marquee finishes it")
        << marqueeing << "key D" << QStringList{"stopMarquee"} << "showDmxAddresses";
    QTest::newRow("address tool during a drag finishes it")
        << dragging << "edit-on" << QStringList{"stopDrag", "repaint"} << "editDmxAddresses";
    QTest::newRow("clone tool during a marquee finishes it")
        << marqueeing << "clone-on" << QStringList{"stopMarquee", "startCloneFixtures"} << "cloneFixturesWait";
    // On deactivation the order is the other way round from the tool changes above:
    // deactivateLayer goes out first, and the gesture is finished after it. A receiver of
    // deactivateLayer must expect the marquee or drag to be still open.
    QTest::newRow("deactivation during a marquee finishes it")
        << marqueeing << "deactivate" << QStringList{"deactivateLayer", "stopMarquee"} << "inactive";
    QTest::newRow("deactivation during a drag finishes it")
        << dragging << "deactivate" << QStringList{"deactivateLayer", "stopDrag"} << "inactive";

    // The addresses go between the layer and its overlay, so the overlay is painted on top of
    // them.
    QTest::newRow("D held draws the addresses")
        << showing << "paint" << QStringList{"paintActive", "paintDmxAddresses", "paintActiveOverlay"}
        << "showDmxAddresses";
    QTest::newRow("releasing another key keeps the addresses") << showing << "up X" << QStringList()
                                                               << "showDmxAddresses";
    QTest::newRow("releasing D returns") << showing << "up D" << QStringList() << "active";

    QTest::newRow("address editing paints the addresses")
        << editing << "paint" << QStringList{"paintActive", "paintDmxAddresses", "paintActiveOverlay"}
        << "editDmxAddresses";
    // The old editor is closed before the new one opens, also when the press is on the same
    // fixture, so that two are not open at once. On empty space only the closing half happens and
    // the tool stays on.
    QTest::newRow("press on a fixture closes and reopens the editor")
        << editing << "press-fixture" << QStringList{"editNoDmxAddress", "editDmxAddress"} << "editDmxAddresses";
    QTest::newRow("press on empty space closes the editor")
        << editing << "press-left" << QStringList{"editNoDmxAddress"} << "editDmxAddresses";
    QTest::newRow("Tab steps on") << editing << "key Tab" << QStringList{"editNextDmxAddress"} << "editDmxAddresses";
    QTest::newRow("Backtab steps back")
        << editing << "key Backtab" << QStringList{"editPreviousDmxAddress"} << "editDmxAddresses";
    // The editor closes before cloning starts, so the C hot key works from address editing as it
    // does from "active".
    QTest::newRow("C closes the editor and waits to clone")
        << editing << "key C" << QStringList{"editNoDmxAddress", "startCloneFixtures"} << "waitHotKeyCloning";
    QTest::newRow("address tool off") << editing << "tool-off" << QStringList{"repaint", "editNoDmxAddress"}
                                      << "active";
    QTest::newRow("deactivation closes the editor")
        << editing << "deactivate" << QStringList{"deactivateLayer", "editNoDmxAddress"} << "inactive";

    QTest::newRow("clone tool on") << active << "clone-on" << QStringList{"startCloneFixtures"}
                                   << "cloneFixturesWait";
    // The clone begins while clone mode is still on; stopCloneFixtures follows. The release then
    // sends startCloneFixtures again, which is how the tool stays ready for the next fixture.
    QTest::newRow("clone press on a fixture")
        << cloneWait << "press-fixture" << QStringList{"startClone", "stopCloneFixtures"} << "cloneFixturesClone";
    QTest::newRow("clone press on empty space") << cloneWait << "press-left" << QStringList() << "cloneFixturesWait";
    QTest::newRow("clone tool off while waiting")
        << cloneWait << "tool-off" << QStringList{"repaint", "stopCloneFixtures"} << "active";
    QTest::newRow("clone drag follows the mouse") << cloneDrag << "move" << QStringList{"clone"}
                                                  << "cloneFixturesClone";
    QTest::newRow("clone drag release waits again")
        << cloneDrag << "release" << QStringList{"stopClone", "startCloneFixtures"} << "cloneFixturesWait";
    QTest::newRow("clone tool off during a clone drag") << cloneDrag << "tool-off" << QStringList{"repaint"}
                                                        << "active";
    QTest::newRow("C with the clone tool on does nothing") << cloneWait << "key C" << QStringList()
                                                           << "cloneFixturesWait";

    QTest::newRow("C held, press on a fixture") << hotWait << "press-fixture" << QStringList{"startClone"}
                                                << "hotKeyCloning";
    QTest::newRow("C held, press on empty space") << hotWait << "press-left" << QStringList()
                                                  << "waitHotKeyCloning";
    QTest::newRow("C released") << hotWait << "up C" << QStringList{"stopCloneFixtures"} << "active";
    // Even a drag of the right type is not taken while C is held. It ends the cloning and is
    // refused, which the accepted flag in the other test confirms.
    QTest::newRow("a drag ends hot-key cloning")
        << hotWait << "drag-enter" << QStringList{"stopCloneFixtures"} << "active";
    QTest::newRow("tool off is no matter of hot-key cloning") << hotWait << "tool-off" << QStringList()
                                                              << "waitHotKeyCloning";
    QTest::newRow("hot-key clone drag follows the mouse") << hotDrag << "move" << QStringList{"clone"}
                                                          << "hotKeyCloning";
    // Clone mode is stopped and started again between two clones, since C is still held and the
    // next press may clone another fixture.
    QTest::newRow("hot-key clone drag release")
        << hotDrag << "release" << QStringList{"stopClone", "stopCloneFixtures", "startCloneFixtures"}
        << "waitHotKeyCloning";
    // No signal goes out yet, because the clone still hangs on the mouse. Moves keep reaching it
    // in this state, and only the button's release ends both the clone and the mode.
    QTest::newRow("C released during a clone drag waits for the mouse")
        << hotDrag << "up C" << QStringList() << "waitStopHotKeyCloning";
    QTest::newRow("the mouse still moves the clone") << hotStop << "move" << QStringList{"clone"}
                                                     << "waitStopHotKeyCloning";
    QTest::newRow("then the release ends it")
        << hotStop << "release" << QStringList{"stopCloneFixtures", "stopClone"} << "active";
}

// Runs one row: a new machine, the path, then the input under test with its signals and the state
// after it.
void TestFixtureLayerSM::transitions()
{
    QFETCH(QStringList, path);
    QFETCH(QString, input);
    QFETCH(QStringList, signalsOut);
    QFETCH(QString, next);

    FixtureLayerSM sm(nullptr, m_layer);
    QCOMPARE(sm.stateName(), QString("inactive"));
    for (const QString& step : path)
        send(sm, step);
    // Attached only after the path, so the signals sent on the way there do not count. The lists
    // are compared whole, so a signal that is extra, missing or out of order fails.
    SignalLog log(&sm);
    send(sm, input);
    QCOMPARE(log.names, signalsOut);
    QCOMPARE(sm.stateName(), next);
}

void TestFixtureLayerSM::dragsTheLayerDoesNotTakeAreIgnored_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("fixture type in active") << QStringList{"activate"} << "data/x-fixture-type" << true;
    QTest::newRow("text in active") << QStringList{"activate"} << "text/plain" << false;
    // The format is right here; it is the state that refuses the drag.
    QTest::newRow("fixture type while C is held") << QStringList{"activate", "key C"} << "data/x-fixture-type"
                                                  << false;
}

void TestFixtureLayerSM::dragsTheLayerDoesNotTakeAreIgnored()
{
    QFETCH(QStringList, path);
    QFETCH(QString, format);
    QFETCH(bool, accepted);

    FixtureLayerSM sm(nullptr, m_layer);
    for (const QString& step : path)
        send(sm, step);
    // The drag event keeps only a pointer to the data, so the data is declared first and outlives
    // it.
    QMimeData data;
    data.setData(format, QByteArray(4, '\0'));
    QDragEnterEvent drag(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Accepted beforehand, so that a refused row passes only if the machine itself ignores the
    // event and not because nobody touched it.
    drag.accept(); // the machine decides either way
    FixtureLayerSM::Event e;
    // Sent by hand and not through send(), whose event is gone when it returns, while the accepted
    // flag has to be read afterwards.
    e.event = &drag;
    e.type = FixtureLayerSM::DragEnter;
    sm.event(e);
    QCOMPARE(drag.isAccepted(), accepted);
}

LP_TEST_MAIN(TestFixtureLayerSM)
#include "tst_fixturelayersm.moc"
