#pragma once

#include "app/controllers/fenrowcontroller.h"
#include "support/abortpresser.h"
#include "support/countingkeepawake.h"
#include "support/fakeclock.h"
#include "support/fakefiletransfer.h"
#include "support/scriptedprompts.h"

#include <QPointer>
#include <QMetaType>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class TftpDeviceEmulator;
namespace ZqDeviceLib {
class TFTP2Object;
}

// A light-string controller wired to a device: either the in-memory fake
// transfer object or the real UDP transfer object talking to the emulated
// device on the loopback interface. Prompts are scripted, and the program's
// clock is a fake one that a ticker moves 10 ms per real millisecond, so the
// controller's delays pass quickly; a test stops the ticker to move time by
// hand.
class FenrowRig
{
public:
    enum class Backend { Fake, Real };

    explicit FenrowRig(Backend backend);
    ~FenrowRig();
    FenrowRig(const FenrowRig&) = delete;
    FenrowRig& operator=(const FenrowRig&) = delete;

    bool real() const { return m_backend == Backend::Real; }
    // The fake transfer object; null on the real backend.
    FakeFileTransfer* fake() const { return m_fake.get(); }
    TftpDeviceEmulator* emulator() const { return m_emulator.get(); }
    quint32 uid() const { return m_uid; }

    void setFile(const QString& name, const QByteArray& bytes);
    QByteArray file(const QString& name) const;
    bool hasFile(const QString& name) const;
    // The next connect is refused with the device's error code.
    void failNextConnect(int code);

    // Revision 16, then openConnection.
    int connect();

    void startTicking() { m_ticker.start(1); }
    void stopTicking() { m_ticker.stop(); }

    // Message boxes asked so far, as "title|text".
    QStringList boxes() const;

    ScriptedPrompts prompts;
    FakeClock clock;
    CountingKeepAwake keepAwake;
    std::unique_ptr<FenrowController> controller;

private:
    Backend m_backend;
    quint32 m_uid;
    QTimer m_ticker;
    std::unique_ptr<TftpDeviceEmulator> m_emulator;
    std::unique_ptr<ZqDeviceLib::TFTP2Object> m_tftp;
    std::unique_ptr<FakeFileTransfer> m_fake;
};
Q_DECLARE_METATYPE(FenrowRig::Backend)

// The backend column of a data-driven test: a row for each backend.
void addBackendRows();

// Local files, whole.
bool writeLocalFile(const QString& path, const QByteArray& bytes);
QByteArray readLocalFile(const QString& path); // "<missing>" when it cannot be read

// A rendered show file: header, frameCount frames of frameBytes each, then
// the project compressed as the renderer stores it (nothing when empty).
QByteArray renderedShow(quint32 frameCount, quint32 frameBytes, const QByteArray& project);
