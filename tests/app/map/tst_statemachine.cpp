/*
 * Drives the SM template with a small tree of states and checks which entry and exit calls a
 * transition makes, and in what order. The state functions only pass their event to record(),
 * which fills three parallel lists: the call, the state current at that moment and the payload.
 * The tests compare these after transitionTo() or event(). The last test starts this same program
 * again as a child process, because a wrong initial state ends the process.
 */
#include "map/sm.h"

#include "support/testmain.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <sys/resource.h>

// A small owner: root → A → {B → {C, D}, E}, and F beside A.
class TestOwner : public QObject
{
    Q_OBJECT
public:
    struct Event
    {
        void* payload = nullptr;
        // The machine marks its own calls here: record() reads 0 as entry, 1 as exit and any other
        // value as an ordinary event.
        int type = 0;
    };
    using Fn = void (TestOwner::*)(Event&);

    class SMImpl : public SM<TestOwner, Event>
    {
    public:
        SMImpl(TestOwner* owner, StateFnType initial, bool withF = true) : SM(owner, initial)
        {
            Node* a = add(root(), &TestOwner::stateA);
            Node* b = add(a, &TestOwner::stateB);
            add(b, &TestOwner::stateC);
            add(b, &TestOwner::stateD);
            add(a, &TestOwner::stateE);
            if (withF)
                add(root(), &TestOwner::stateF);
            // Comes after the last add(), since the initial state has to be found in the finished
            // tree. With withF false, stateF is a state the machine cannot find.
            start(initial);
        }
        using SM::root;
    };

    explicit TestOwner(Fn initial, bool withF = true) : impl(this, initial, withF) {}

    void stateA(Event& e) { record("A", e); }
    void stateB(Event& e) { record("B", e); }
    void stateC(Event& e) { record("C", e); }
    void stateD(Event& e) { record("D", e); }
    void stateE(Event& e) { record("E", e); }
    void stateF(Event& e) { record("F", e); }

    void record(const char* name, Event& e)
    {
        const char* kind = e.type == 0 ? "entry" : e.type == 1 ? "exit" : "event";
        log << QString("%1:%2").arg(kind, name);
        // Entry and exit calls still see the state that was current before.
        currentDuringCalls << impl.currentState();
        payloads << e.payload;
    }

    QStringList log;
    QList<Fn> currentDuringCalls;
    QList<void*> payloads;
    // Declared last, so the three lists exist before the machine is constructed and are still
    // there while it is destroyed.
    SMImpl impl;
};

namespace {
// Below the test program's own limit, so a hang is reported here.
constexpr int HungChildMs = 240000;
} // namespace

class TestStateMachine : public QObject
{
    Q_OBJECT
private slots:
    void transitions_data();
    void transitions();
    void currentIsSetLastAndPayloadIsCarried();
    void findIsPreOrder();
    void eventGoesToCurrentState();
    void initialStateMustBeInTheTree();
};

// QTest keeps its data columns as metatypes, so the member function pointer has to be declared as
// one before addColumn() uses it.
Q_DECLARE_METATYPE(TestOwner::Fn)

void TestStateMachine::transitions_data()
{
    QTest::addColumn<TestOwner::Fn>("from");
    QTest::addColumn<TestOwner::Fn>("to");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("leaf to sibling") << TestOwner::Fn(&TestOwner::stateC) << TestOwner::Fn(&TestOwner::stateD)
                                     << QStringList{"exit:C", "entry:D"};
    // A target that encloses the current state gets an entry call although it was not exited.
    QTest::newRow("grandchild to ancestor") << TestOwner::Fn(&TestOwner::stateC) << TestOwner::Fn(&TestOwner::stateA)
                                            << QStringList{"exit:C", "exit:B", "entry:A"};
    // Going to the current state gives an entry without an exit.
    QTest::newRow("to itself") << TestOwner::Fn(&TestOwner::stateA) << TestOwner::Fn(&TestOwner::stateA)
                               << QStringList{"entry:A"};
    QTest::newRow("into grandchild") << TestOwner::Fn(&TestOwner::stateA) << TestOwner::Fn(&TestOwner::stateC)
                                     << QStringList{"entry:B", "entry:C"};
    // A encloses both C and E, so it gets neither an exit nor an entry.
    QTest::newRow("cousin") << TestOwner::Fn(&TestOwner::stateC) << TestOwner::Fn(&TestOwner::stateE)
                            << QStringList{"exit:C", "exit:B", "entry:E"};
    QTest::newRow("across the root") << TestOwner::Fn(&TestOwner::stateD) << TestOwner::Fn(&TestOwner::stateF)
                                     << QStringList{"exit:D", "exit:B", "exit:A", "entry:F"};
    // Exits run from the inside out and entries from the outside in; the root itself gets no call.
    QTest::newRow("from the side into a leaf") << TestOwner::Fn(&TestOwner::stateF)
                                               << TestOwner::Fn(&TestOwner::stateD)
                                               << QStringList{"exit:F", "entry:A", "entry:B", "entry:D"};
}

void TestStateMachine::transitions()
{
    QFETCH(TestOwner::Fn, from);
    QFETCH(TestOwner::Fn, to);
    QFETCH(QStringList, expected);

    TestOwner owner(from);
    QVERIFY(owner.log.isEmpty()); // the machine starts silently
    TestOwner::Event trigger;
    owner.impl.transitionTo(to, trigger);
    QCOMPARE(owner.log, expected);
    QVERIFY(owner.impl.currentState() == to);
}

void TestStateMachine::currentIsSetLastAndPayloadIsCarried()
{
    TestOwner owner(&TestOwner::stateC);
    int payload = 0;
    TestOwner::Event trigger;
    trigger.payload = &payload;
    trigger.type = 7;
    owner.impl.transitionTo(&TestOwner::stateE, trigger);
    // C to E makes three calls: exit C, exit B, entry E.
    QCOMPARE(owner.currentDuringCalls.size(), 3);
    for (TestOwner::Fn fn : owner.currentDuringCalls)
        QVERIFY(fn == TestOwner::Fn(&TestOwner::stateC));
    for (void* p : owner.payloads)
        QCOMPARE(p, static_cast<void*>(&payload));
    QVERIFY(owner.impl.currentState() == TestOwner::Fn(&TestOwner::stateE));
    // isIn() is also true for a state that encloses the current one: E lies under A, but not under
    // B.
    QVERIFY(owner.impl.isIn(&TestOwner::stateA));
    QVERIFY(!owner.impl.isIn(&TestOwner::stateB));
}

void TestStateMachine::findIsPreOrder()
{
    TestOwner owner(&TestOwner::stateA);
    using Node = TestOwner::SMImpl::Node;
    Node* root = owner.impl.root();
    Node* a = Node::find(root, &TestOwner::stateA);
    QVERIFY(a);
    QCOMPARE(a->parent, root);
    Node* d = Node::find(a, &TestOwner::stateD);
    QVERIFY(d);
    QVERIFY(d->parent->state == TestOwner::Fn(&TestOwner::stateB));
    QVERIFY(!Node::find(a, &TestOwner::stateF)); // F is beside A, not under it
    QCOMPARE(a->children.size(), 2);
}

void TestStateMachine::eventGoesToCurrentState()
{
    TestOwner owner(&TestOwner::stateD);
    TestOwner::Event e;
    e.type = 5;
    owner.impl.event(e);
    // D alone is called; B and A, which enclose it, do not get the event from the machine.
    QCOMPARE(owner.log, QStringList{"event:D"});
}

void TestStateMachine::initialStateMustBeInTheTree()
{
    // Fatal by design: run it in a child process and expect the crash.
    if (qEnvironmentVariableIsSet("LP_SM_FATAL_CHILD")) {
        // Reached only in the child. If the machine accepted the missing state, the child would
        // end normally and the parent's check of its exit would fail.
        TestOwner owner(&TestOwner::stateF, false);
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LP_SM_FATAL_CHILD", "1");
    child.setProcessEnvironment(env);
    // The message is looked for with readAll(), which has to see standard error as well as
    // standard output.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The crash must be quick on a loaded machine too: no debugger attached for a
    // stack dump and no core written, which take seconds of CPU each.
    child.setChildProcessModifier([] {
        // Runs in the child before the program is loaded, so the parent keeps its own core limit.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    });
    child.start(QCoreApplication::applicationFilePath(), {"-nocrashhandler", "initialStateMustBeInTheTree"});
    // Only a guard against a hung child, far beyond any normal run.
    QVERIFY(child.waitForFinished(HungChildMs));
    // Either a crash or a nonzero exit code will do, so the message below is what tells this
    // failure from any other.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    QVERIFY(child.readAll().contains("initial state is not in the tree"));
}

LP_TEST_MAIN(TestStateMachine)
#include "tst_statemachine.moc"
