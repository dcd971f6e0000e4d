/*
 * Builds a controller on top of a network supply registered with the device library, with one of
 * two transfer objects behind it. The constructor sets up the clock, then the transfer object,
 * then the controller, and the destructor takes them down in the reverse direction. File access
 * and connect failures go to whichever backend was chosen, so the same test can run on both. The
 * free functions make local files, show files and test rows.
 */
#include "fenrowrig.h"

#include "devicelib/devicelib2.h"
#include "devicelib/tftp2object.h"
#include "support/tftpdeviceemulator.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QtEndian>

using ZqDeviceLib::DeviceLib2;
using ZqDeviceLib::TFTP2Object;

namespace {
constexpr unsigned long long LightStringSerial = 0x89012345; // a "Kestova ZRT"

// The light-string supply the rig's controller is given.
quint32 lightStringSupply()
{
    return DeviceLib2::instance()->addNetworkSupply(TftpDeviceEmulator::host(), LightStringSerial, 1);
}
} // namespace

FenrowRig::FenrowRig(Backend backend)
    : m_backend(backend),
      m_uid(lightStringSupply())
{
    clock.install();
    // Ticks come from a real timer, so the fake clock moves only while an event loop runs.
    QObject::connect(&m_ticker, &QTimer::timeout, [this] { clock.advance(10); });
    startTicking();

    ZqDeviceLib::FileTransferObject* object = nullptr;
    if (real()) {
        m_emulator = std::make_unique<TftpDeviceEmulator>();
        m_emulator->setListingWithSizes(true);
        m_tftp = std::make_unique<TFTP2Object>(TftpDeviceEmulator::host(), m_uid);
        m_tftp->setClientSettings({m_emulator->port(), 1000, 5000});
        object = m_tftp.get();
    } else {
        m_fake = std::make_unique<FakeFileTransfer>(m_uid);
        object = m_fake.get();
    }
    // The library gets a plain pointer; the rig keeps ownership and must withdraw it before the
    // object is deleted.
    DeviceLib2::instance()->setFileTransferObject(m_uid, object);

    controller = std::make_unique<FenrowController>(nullptr, ControllerType::Fenrow);
    controller->setdevLibUID(m_uid);
    controller->setRevision(QStringLiteral("16"));
}

FenrowRig::~FenrowRig()
{
    // A test may have stopped the ticker; without it, a delay during the controller's teardown
    // would not pass.
    startTicking();
    // The controller goes while its transfer object is still registered. The emulator goes last,
    // after the client that talks to it.
    controller.reset();
    DeviceLib2::instance()->setFileTransferObject(m_uid, nullptr);
    DeviceLib2::instance()->removeSupply(m_uid);
    m_tftp.reset();
    m_fake.reset();
    m_emulator.reset();
}

void FenrowRig::setFile(const QString& name, const QByteArray& bytes)
{
    if (real())
        m_emulator->setFile(name, bytes);
    else
        m_fake->setFile(name, bytes);
}

QByteArray FenrowRig::file(const QString& name) const
{
    return real() ? m_emulator->file(name) : m_fake->file(name);
}

bool FenrowRig::hasFile(const QString& name) const
{
    return real() ? m_emulator->hasFile(name) : m_fake->hasFile(name);
}

void FenrowRig::failNextConnect(int code)
{
    // Opcode 5 is TFTP's error packet, so code 17 reaches the client as error 17 with the text
    // "refused".
    if (real())
        m_emulator->addStep({m_emulator->receivedCount(), TftpDeviceEmulator::Act::Raw,
                             TftpDeviceEmulator::packet(5, quint16(code), "refused")});
    else
        m_fake->failNextConnect(code);
}

int FenrowRig::connect()
{
    return controller->openConnection();
}

QStringList FenrowRig::boxes() const
{
    return prompts.messageBoxes();
}

bool writeLocalFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readLocalFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray renderedShow(quint32 frameCount, quint32 frameBytes, const QByteArray& project)
{
    // The header is 60 bytes, zero except for the fields set below, with numbers in little-endian
    // order. Two frames of 3 bytes make 66 bytes before the project.
    QByteArray header(60, '\0');
    qToLittleEndian<quint32>(0xBEEFCA4E, header.data());
    qToLittleEndian<quint32>(frameCount, header.data() + 4);
    qToLittleEndian<quint32>(frameBytes, header.data() + 8);
    header[24] = 2;
    QByteArray frames(int(frameCount * frameBytes), '\0');
    for (int i = 0; i < frames.size(); ++i)
        frames[i] = char(i * 7);
    // qCompress puts the uncompressed length in four bytes ahead of the zlib data, and qUncompress
    // expects it there.
    return header + frames + (project.isEmpty() ? QByteArray() : qCompress(project));
}

void addBackendRows()
{
    QTest::addColumn<FenrowRig::Backend>("backend");
    QTest::newRow("fake") << FenrowRig::Backend::Fake;
    QTest::newRow("udp") << FenrowRig::Backend::Real;
}
