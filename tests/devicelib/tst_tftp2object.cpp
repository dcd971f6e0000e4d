#include "devicelib/filetransferobjectfactory.h"
#include "devicelib/tftp2object.h"
#include "support/arrives.h"
#include "support/testmain.h"
#include "support/tftpdeviceemulator.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using ZqDeviceLib::FileTransferObject;
using ZqDeviceLib::FileTransferObjectFactory;
using ZqDeviceLib::QTFTP2;
using ZqDeviceLib::TFTP2Object;
using Act = TftpDeviceEmulator::Act;

namespace {
constexpr quint32 Uid = 42;
constexpr quint32 Refused = 0xFFFFFFFF;
constexpr unsigned long long LightStringSerial = 0x89012345; // a "Kestova ZRT"
constexpr unsigned long long OtherSerial = 0x25012345;       // a "Kestova" fixture

QByteArray pattern(int size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed) & 0xFF);
    return bytes;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One fileTransferCommandFinished.
struct End
{
    quint32 uid;
    quint32 id;
    quint32 type;
    bool error;
    QString info;
};

// A transfer object talking to an emulated light-string controller, with
// everything it reports.
struct TftpRig
{
    explicit TftpRig(unsigned transferTimeout = 5000)
        : object(TftpDeviceEmulator::host(), Uid)
    {
        object.setClientSettings({device.port(), 1000, transferTimeout});
        QObject::connect(&object, &FileTransferObject::fileTransferCommandFinished,
                         [this](quint32 uid, quint32 id, quint32 type, bool error, const QVariant& info) {
                             ends.append({uid, id, type, error, info.toString()});
                             events << QStringLiteral("end %1").arg(type);
                         });
        QObject::connect(&object, qOverload<quint32, QStringList>(&FileTransferObject::fileListInfo),
                         [this](quint32 uid, const QStringList& names) {
                             listings.append(names);
                             events << QStringLiteral("list %1").arg(uid);
                         });
        QObject::connect(&object, &FileTransferObject::connected, [this](quint32 uid) {
            events << QStringLiteral("connected %1").arg(uid);
        });
        QObject::connect(&object, &FileTransferObject::disconnected, [this](quint32 uid) {
            events << QStringLiteral("disconnected %1").arg(uid);
        });
    }

    bool open()
    {
        const int id = object.openFTConnection(false);
        return id > 0 && QTest::qWaitFor([&] { return object.connectedForFileTransfer(); }, ArrivesMs);
    }

    // Waits for the end of a command and returns it.
    End endOf(int id)
    {
        End found{0, 0, 0, false, QStringLiteral("<none>")};
        (void)QTest::qWaitFor([&] {
            for (const End& end : std::as_const(ends)) {
                if (end.id == quint32(id)) {
                    found = end;
                    return true;
                }
            }
            return false;
        }, ArrivesMs);
        return found;
    }

    TftpDeviceEmulator device;
    TFTP2Object object;
    QList<End> ends;
    QList<QStringList> listings;
    QStringList events;
};

enum Call {
    OpenAgain,
    Close,
    SpaceAvailable,
    ChangeDirectory,
    CreateDirectory,
    DeleteDirectory,
    Listing,
    FileToDevice,
    ObjectToDevice,
    FileFromDevice,
    FileFromDeviceToObject,
    BufferToDevice,
    FileFromDeviceToBuffer,
    DeleteFile
};

int call(TFTP2Object& object, Call which, const QString& localPath)
{
    static QBuffer buffer;
    QFile file(localPath);
    switch (which) {
    case OpenAgain: return object.openFTConnection(false);
    case Close: return object.closeFTConnection();
    case SpaceAvailable: return object.getFileSpaceAvailableOnDevice();
    case ChangeDirectory: return object.changeCurrentDirectory(QStringLiteral("d"));
    case CreateDirectory: return object.createDirectory(QStringLiteral("d"));
    case DeleteDirectory: return object.deleteDirectory(QStringLiteral("d"));
    case Listing: return object.getFileListing();
    case FileToDevice: return object.copyFileToDevice(localPath, QStringLiteral("r"));
    case ObjectToDevice: return object.copyObjectToDevice(file, QStringLiteral("r"));
    case FileFromDevice: return object.copyFileFromDevice(QStringLiteral("r"), localPath);
    case FileFromDeviceToObject: return object.copyFileFromDeviceToObject(QStringLiteral("r"), file);
    case BufferToDevice: return object.copyBufferToDevice(buffer, QStringLiteral("r"));
    case FileFromDeviceToBuffer: return object.copyFileFromDeviceToBuffer(QStringLiteral("r"), buffer);
    case DeleteFile: return object.deleteFile(QStringLiteral("r"));
    }
    return 0;
}
} // namespace

Q_DECLARE_METATYPE(Call)

class TestTFTP2Object : public QObject
{
    Q_OBJECT

private slots:
    void factoryKeepsOneAnswerPerUid();
    void factoryRelaysConnectionsAndDestroysItsObjects();

    void refusals_data();
    void refusals();
    void openAndClose();
    void refusedConnectCarriesTheDeviceLine();
    void listings_data();
    void listings();
    void copies_data();
    void copies();
    void overlappingCommandsOfOneType();
    void copyFromDeviceReplacesOnlyOnSuccess_data();
    void copyFromDeviceReplacesOnlyOnSuccess();
    void destroyingStopsACyclingDisconnect_data();
    void destroyingStopsACyclingDisconnect();
};

// --- Factory --------------------------------------------------------------

void TestTFTP2Object::factoryKeepsOneAnswerPerUid()
{
    FileTransferObjectFactory factory;
    FileTransferObject* first = factory.createFileTransferObject(QStringLiteral("10.0.0.5"), 7, LightStringSerial);
    QVERIFY(qobject_cast<TFTP2Object*>(first));
    QCOMPARE(first->parent(), &factory);
    QCOMPARE(first->uid(), 7u);
    QCOMPARE(first->address(), QStringLiteral("10.0.0.5"));
    // The second request neither looks at its address nor at its serial number.
    QCOMPARE(factory.createFileTransferObject(QStringLiteral("10.0.0.9"), 7, OtherSerial), first);
    QCOMPARE(first->address(), QStringLiteral("10.0.0.5"));

    // Another product gets null, and keeps getting it.
    QCOMPARE(factory.createFileTransferObject(QStringLiteral("10.0.0.6"), 8, OtherSerial), nullptr);
    QCOMPARE(factory.createFileTransferObject(QStringLiteral("10.0.0.6"), 8, LightStringSerial), nullptr);
    QCOMPARE(factory.createFileTransferObject(QStringLiteral("10.0.0.6"), 9, 0xFFFFFFFFull), nullptr);
    QCOMPARE(factory.findChildren<FileTransferObject*>().size(), 1);
}

void TestTFTP2Object::factoryRelaysConnectionsAndDestroysItsObjects()
{
    TftpDeviceEmulator device;
    auto factory = std::make_unique<FileTransferObjectFactory>();
    QSignalSpy connected(factory.get(), &FileTransferObjectFactory::connected);
    QSignalSpy disconnected(factory.get(), &FileTransferObjectFactory::disconnect);
    auto* object = qobject_cast<TFTP2Object*>(
        factory->createFileTransferObject(TftpDeviceEmulator::host(), Uid, LightStringSerial));
    QVERIFY(object);
    object->setClientSettings({device.port(), 1000, 5000});
    QPointer<FileTransferObject> other =
        factory->createFileTransferObject(TftpDeviceEmulator::host(), Uid + 1, LightStringSerial);

    object->openFTConnection(false);
    QTRY_COMPARE(connected.size(), 1);
    QCOMPARE(connected.first().first().toULongLong(), quint64(Uid));
    object->closeFTConnection();
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(disconnected.first().first().toULongLong(), quint64(Uid));

    QPointer<FileTransferObject> watched(object);
    factory.reset();
    QVERIFY(watched.isNull());
    QVERIFY(other.isNull());
}

// --- Refusals -------------------------------------------------------------

void TestTFTP2Object::refusals_data()
{
    QTest::addColumn<Call>("which");
    QTest::addColumn<bool>("connectFirst");
    QTest::addColumn<int>("type"); // -1: no signal at all
    QTest::addColumn<QString>("info");

    const QString unsupported = QStringLiteral("command not supported");
    QTest::newRow("open while connected") << OpenAgain << true << 3 << unsupported;
    QTest::newRow("close while not connected") << Close << false << 5 << unsupported;
    for (bool connected : {false, true}) {
        const char* state = connected ? "connected" : "not connected";
        QTest::addRow("free space, %s", state) << SpaceAvailable << connected << 0 << unsupported;
        QTest::addRow("change directory, %s", state) << ChangeDirectory << connected << 2 << unsupported;
        QTest::addRow("create directory, %s", state) << CreateDirectory << connected << 6 << unsupported;
        QTest::addRow("delete directory, %s", state) << DeleteDirectory << connected << 14 << unsupported;
    }
    QTest::newRow("listing, not connected") << Listing << false << 1 << unsupported;
    QTest::newRow("file to device, not connected") << FileToDevice << false << -1 << QString();
    QTest::newRow("object to device, not connected") << ObjectToDevice << false << 8 << unsupported;
    QTest::newRow("file from device, not connected") << FileFromDevice << false << 9 << unsupported;
    QTest::newRow("to object, not connected") << FileFromDeviceToObject << false << 12 << unsupported;
    QTest::newRow("buffer to device, not connected") << BufferToDevice << false << 10 << unsupported;
    QTest::newRow("to buffer, not connected") << FileFromDeviceToBuffer << false << 11 << unsupported;
    QTest::newRow("delete, not connected") << DeleteFile << false << 13 << unsupported;
    // Local files that cannot be opened.
    QTest::newRow("missing file to device") << FileToDevice << true << 7 << unsupported;
    QTest::newRow("file from device into no folder") << FileFromDevice << true << 9 << "could not open file";
    QTest::newRow("missing object to device") << ObjectToDevice << true << -1 << QString();
    QTest::newRow("to an object in no folder") << FileFromDeviceToObject << true << -1 << QString();
}

void TestTFTP2Object::refusals()
{
    QFETCH(Call, which);
    QFETCH(bool, connectFirst);
    QFETCH(int, type);
    QFETCH(QString, info);

    TftpRig rig;
    if (connectFirst)
        QVERIFY(rig.open());
    rig.ends.clear();
    rig.events.clear();
    const QTemporaryDir dir;
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/file.bin"));

    QCOMPARE(call(rig.object, which, nowhere), -1);
    if (type < 0) {
        QCOMPARE(rig.ends.size(), 0);
    } else {
        QCOMPARE(rig.ends.size(), 1);
        const End end = rig.ends.first();
        QCOMPARE(end.uid, Uid);
        QCOMPARE(end.id, Refused);
        QCOMPARE(end.type, quint32(type));
        QVERIFY(end.error);
        QCOMPARE(end.info, info);
    }
    QVERIFY(!rig.events.contains(QStringLiteral("disconnected %1").arg(Uid)));
    QCOMPARE(rig.object.connectedForFileTransfer(), connectFirst);
    // Nothing was sent for a refusal: the next thing the device hears is
    // what is sent now.
    if (connectFirst) {
        rig.object.closeFTConnection();
        QTRY_COMPARE(rig.device.receivedWithOpcode(9).size(), 1);
        QCOMPARE(rig.device.receivedCount(), 2);
    } else {
        QVERIFY(rig.open());
        QCOMPARE(rig.device.receivedCount(), 1);
    }
}

// --- Connection -----------------------------------------------------------

void TestTFTP2Object::openAndClose()
{
    TftpRig rig;
    QVERIFY(!rig.object.connectedForFileTransfer());
    const int open = rig.object.openFTConnection(false);
    QVERIFY(open > 0);
    const End opened = rig.endOf(open);
    QCOMPARE(opened.type, 3u);
    QVERIFY(!opened.error);
    QCOMPARE(opened.info, QStringLiteral("TFTP: Connected to 127.0.0.1"));
    QVERIFY(rig.object.connectedForFileTransfer());
    QCOMPARE(rig.events, (QStringList{QStringLiteral("connected 42"), QStringLiteral("end 3")}));

    rig.events.clear();
    const int close = rig.object.closeFTConnection();
    QVERIFY(close > 0);
    QVERIFY(!rig.object.connectedForFileTransfer());
    QVERIFY(rig.events.contains(QStringLiteral("disconnected 42")));
    const End closed = rig.endOf(close);
    QCOMPARE(closed.type, 5u);
    QVERIFY(!closed.error);

    // The next open makes a new client, whose connect may start again.
    QVERIFY(rig.open());
    QCOMPARE(rig.device.receivedWithOpcode(8).size(), 2);
    QCOMPARE(rig.device.receivedWithOpcode(9).size(), 1);
}

void TestTFTP2Object::refusedConnectCarriesTheDeviceLine()
{
    TftpRig rig;
    rig.device.addStep({0, Act::Raw, TftpDeviceEmulator::packet(5, 17, "in use"), false});
    const End end = rig.endOf(rig.object.openFTConnection(false));
    QCOMPARE(end.type, 3u);
    QVERIFY(end.error);
    QCOMPARE(end.info, QStringLiteral("TFTP: receiveAck got error code 17"));
    QVERIFY(!rig.object.connectedForFileTransfer());
    QVERIFY(!rig.events.contains(QStringLiteral("connected 42")));

    // The caller opens again, forcing it.
    const End forced = rig.endOf(rig.object.openFTConnection(true));
    QVERIFY(!forced.error);
    QVERIFY(rig.object.connectedForFileTransfer());
    QCOMPARE(rig.device.receivedWithOpcode(10).size(), 1);
}

// --- Listings and copies ----------------------------------------------------

void TestTFTP2Object::listings_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("two names around the listing's own") << QByteArray("A;FILELIST.DIR;B\0", 17)
                                                       << QStringList{"A", "B"};
    QTest::newRow("empty") << QByteArray() << QStringList{QString()};
    QTest::newRow("trailing separator") << QByteArray("A;B;") << QStringList{"A", "B", QString()};
    QTest::newRow("bytes after the 0") << QByteArray("X;FILELIST.DIR\0Y;Z", 18) << QStringList{"X"};
    QByteArray many;
    QStringList manyNames;
    for (int i = 0; i < 120; ++i) {
        manyNames << QStringLiteral("SHOW%1.BIN").arg(i, 3, 10, QLatin1Char('0'));
        many += manyNames.last().toLatin1() + ';';
    }
    many.chop(1);
    QTest::newRow("several blocks") << many + QByteArray(1, '\0') << manyNames;
}

void TestTFTP2Object::listings()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, names);

    TftpRig rig;
    rig.device.setListing(data);
    QVERIFY(rig.open());
    rig.events.clear();
    const int id = rig.object.getFileListing();
    QVERIFY(id > 0);
    const End end = rig.endOf(id);
    QCOMPARE(end.type, 1u);
    QVERIFY(!end.error);
    QCOMPARE(rig.listings, QList<QStringList>{names});
    QCOMPARE(rig.events, (QStringList{QStringLiteral("list 42"), QStringLiteral("end 1")}));
}

void TestTFTP2Object::copies_data()
{
    QTest::addColumn<Call>("which");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");

    QTest::newRow("file to device") << FileToDevice << 7 << 1300;
    QTest::newRow("object to device") << ObjectToDevice << 8 << 512;
    QTest::newRow("buffer to device") << BufferToDevice << 10 << 0;
    QTest::newRow("file from device") << FileFromDevice << 9 << 1300;
    QTest::newRow("to object") << FileFromDeviceToObject << 12 << 700;
    QTest::newRow("to buffer") << FileFromDeviceToBuffer << 11 << 1024;
    QTest::newRow("delete") << DeleteFile << 13 << 10;
}

void TestTFTP2Object::copies()
{
    QFETCH(Call, which);
    QFETCH(int, type);
    QFETCH(int, size);

    TftpRig rig;
    QVERIFY(rig.open());
    QSignalSpy progress(&rig.object, &FileTransferObject::dataTransferProgress);
    const QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local.bin"));
    const QByteArray content = pattern(size, type);
    const QString remote = QStringLiteral("REMOTE.BIN");
    const bool toDevice = which == FileToDevice || which == ObjectToDevice || which == BufferToDevice;
    if (toDevice)
        writeFile(local, content);
    else
        rig.device.setFile(remote, content);

    QFile file(local);
    QBuffer buffer;
    QByteArray bytes = content;
    int id = -1;
    switch (which) {
    case FileToDevice: id = rig.object.copyFileToDevice(local, remote); break;
    case ObjectToDevice: id = rig.object.copyObjectToDevice(file, remote); break; // opened for it
    case BufferToDevice:
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        id = rig.object.copyBufferToDevice(buffer, remote);
        break;
    case FileFromDevice: id = rig.object.copyFileFromDevice(remote, local); break;
    case FileFromDeviceToObject: id = rig.object.copyFileFromDeviceToObject(remote, file); break;
    case FileFromDeviceToBuffer:
        buffer.open(QIODevice::WriteOnly);
        id = rig.object.copyFileFromDeviceToBuffer(remote, buffer);
        break;
    default: id = rig.object.deleteFile(remote); break;
    }
    QVERIFY(id > 0);
    const End end = rig.endOf(id);
    QCOMPARE(end.uid, Uid);
    QCOMPARE(end.type, quint32(type));
    QVERIFY2(!end.error, qPrintable(end.info));

    switch (which) {
    case FileToDevice:
    case ObjectToDevice:
    case BufferToDevice:
        QVERIFY(rig.device.hasFile(remote));
        QCOMPARE(rig.device.file(remote), content);
        // One progress report per block sent, none for an empty source.
        QCOMPARE(progress.size(), size > 0 ? size / 512 + 1 : 0);
        break;
    case FileFromDevice:
    case FileFromDeviceToObject:
        file.close();
        QCOMPARE(readFile(local), content);
        break;
    case FileFromDeviceToBuffer: QCOMPARE(buffer.data(), content); break;
    default: QVERIFY(!rig.device.hasFile(remote)); break;
    }
}

void TestTFTP2Object::overlappingCommandsOfOneType()
{
    TftpRig rig;
    QVERIFY(rig.open());
    const QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.bin"));
    const QString second = dir.filePath(QStringLiteral("second.bin"));
    writeFile(first, pattern(900, 1));
    writeFile(second, pattern(600, 2));

    const int a = rig.object.copyFileToDevice(first, QStringLiteral("A.BIN"));
    const int b = rig.object.copyFileToDevice(second, QStringLiteral("B.BIN"));
    QCOMPARE(rig.endOf(a).type, 0u);
    QCOMPARE(rig.endOf(b).type, 7u);
    QCOMPARE(rig.device.file(QStringLiteral("A.BIN")), pattern(900, 1));
    QCOMPARE(rig.device.file(QStringLiteral("B.BIN")), pattern(600, 2));

    // Reads overlap the same way; each local file is still kept by its own end.
    rig.device.setFile(QStringLiteral("C.BIN"), pattern(1500, 3));
    const QString third = dir.filePath(QStringLiteral("third.bin"));
    const QString fourth = dir.filePath(QStringLiteral("fourth.bin"));
    const int c = rig.object.copyFileFromDevice(QStringLiteral("C.BIN"), third);
    const int d = rig.object.copyFileFromDevice(QStringLiteral("A.BIN"), fourth);
    const End endC = rig.endOf(c);
    const End endD = rig.endOf(d);
    QCOMPARE(endC.type, 0u);
    QVERIFY(!endC.error);
    QCOMPARE(endD.type, 9u);
    QCOMPARE(readFile(third), pattern(1500, 3));
    QCOMPARE(readFile(fourth), pattern(900, 1));
}

void TestTFTP2Object::copyFromDeviceReplacesOnlyOnSuccess_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("replaced");

    for (bool existing : {true, false}) {
        const char* state = existing ? "over a file" : "where none was";
        for (const char* how : {"complete", "refused", "timed out", "aborted", "closed meanwhile"})
            QTest::addRow("%s, %s", how, state) << existing << QString::fromLatin1(how)
                                                << (QByteArray(how) == "complete");
    }
}

void TestTFTP2Object::copyFromDeviceReplacesOnlyOnSuccess()
{
    QFETCH(bool, existing);
    QFETCH(QString, how);
    QFETCH(bool, replaced);

    TftpRig rig(150);
    QVERIFY(rig.open());
    const QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("show.bin"));
    const QByteArray before = pattern(3000, 9);
    if (existing)
        writeFile(local, before);
    const QByteArray remote = pattern(2000, 4);
    if (how != QLatin1String("refused"))
        rig.device.setFile(QStringLiteral("SHOW.BIN"), remote);
    // The device stops answering after block 3.
    if (how != QLatin1String("complete") && how != QLatin1String("refused"))
        rig.device.addStep({3, Act::Silence, {}, true});

    const int id = rig.object.copyFileFromDevice(QStringLiteral("SHOW.BIN"), local);
    QVERIFY(id > 0);
    if (how == QLatin1String("aborted") || how == QLatin1String("closed meanwhile")) {
        QTRY_COMPARE(rig.device.receivedCount(), 4);
        if (how == QLatin1String("aborted"))
            rig.object.abort();
        else
            rig.object.closeFTConnection();
    }
    const End end = rig.endOf(id);
    QCOMPARE(end.type, 9u);
    QCOMPARE(end.error, !replaced);

    if (replaced)
        QCOMPARE(readFile(local), remote);
    else if (existing)
        QCOMPARE(readFile(local), before);
    else
        QVERIFY(!QFile::exists(local));
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (existing || replaced) ? QStringList{QStringLiteral("show.bin")} : QStringList());
}

// --- Ending -------------------------------------------------------------------

void TestTFTP2Object::destroyingStopsACyclingDisconnect_data()
{
    QTest::addColumn<bool>("throughFactory");
    QTest::newRow("the object") << false;
    QTest::newRow("its factory") << true;
}

void TestTFTP2Object::destroyingStopsACyclingDisconnect()
{
    QFETCH(bool, throughFactory);

    TftpDeviceEmulator device;
    device.addStep({1, Act::Silence, {}, true}); // gone from the network when the disconnect comes
    auto factory = std::make_unique<FileTransferObjectFactory>();
    auto* object = qobject_cast<TFTP2Object*>(
        factory->createFileTransferObject(TftpDeviceEmulator::host(), Uid, LightStringSerial));
    object->setClientSettings({device.port(), 200, 200});
    QSignalSpy ends(object, &FileTransferObject::fileTransferCommandFinished);
    object->openFTConnection(false);
    QTRY_VERIFY(object->connectedForFileTransfer());
    object->closeFTConnection();
    // The disconnect keeps asking: it is sent again and again, never ending.
    const int disconnects = device.receivedWithOpcode(9).size();
    QTRY_VERIFY(device.receivedWithOpcode(9).size() >= disconnects + 2);
    QCOMPARE(ends.size(), 1);

    // The disconnect would cycle without end: the destruction returning at
    // all shows it was stopped.
    QPointer<TFTP2Object> watched(object);
    if (throughFactory)
        factory.reset();
    else
        delete object;
    QVERIFY(watched.isNull());
}

LP_TEST_MAIN(TestTFTP2Object)
#include "tst_tftp2object.moc"
