#pragma once

#include "support/fenrowrig.h"
#include "support/showtestbed.h"
#include "support/testeffect.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "project/project.h"
#include "shell/preferences.h"
#include "player3/os3savetodiskdialog.h"
#include "shows/show.h"

#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <functional>

// What the tests of rendered show files share.
namespace ShowFileTesting {

// CRC-16/X-25, bit by bit: reflected polynomial 0x8408, start and final
// complement 0xFFFF.
inline quint16 crcX25(const QByteArray& data)
{
    quint16 crc = 0xFFFF;
    for (char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return quint16(~crc);
}

// The 32-bit little-endian field at offset.
inline quint32 field(const QByteArray& file, int offset)
{
    return qFromLittleEndian<quint32>(file.constData() + offset);
}

// Colours that change from frame to frame, so every frame's bytes differ;
// the hook runs once for each frame painted.
class FrameEffect : public TestEffect
{
public:
    using TestEffect::TestEffect;
    static inline std::function<void(qint64)> onFrame;
    static inline qint64 lastFrame = -1;

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int, const QPointF&, const ZqColor&) override
    {
        if (frame != lastFrame) {
            lastFrame = frame;
            if (onFrame)
                onFrame(frame);
        }
        return ZqColor(QColor(int(frame % 251), int((frame * 7) % 256), 200));
    }
};

// A show "Sunset" of three frames (modification time 1000000) with one
// FrameEffect over two patched fixtures of the project's output 1, for as
// long as it lives; shows are stored without the project.
class RenderBed
{
public:
    RenderBed()
    {
        Show::setEffectCreator([](QObject* parent, IPanAndScale* pan, int, bool) -> Effect* {
            auto* e = new FrameEffect(parent, pan);
            e->setEffectTypeName(QStringLiteral("Fixed Color Effect"));
            return e;
        });
        Project::Instance()->setMapWidget(&m_bed.map);
        ControllerModel::Instance()->createFakeController();
        m_bed.patchedFixture(40, 40);
        m_bed.patchedFixture(70, 40);
        m_bed.group("A", 0, 0, 300, 100);
        show = m_bed.show();
        show->setName(QStringLiteral("Sunset"));
        effect = ShowTestBed::place(show, 0, 0, 3);
        show->pushModificationTime(1000000);
        FrameEffect::onFrame = nullptr;
        FrameEffect::lastFrame = -1;
        Preferences::Instance()->setSaveProjectDataInShows(false);
    }
    ~RenderBed()
    {
        FrameEffect::onFrame = nullptr;
        Project::Instance()->setMapWidget(nullptr);
    }
    RenderBed(const RenderBed&) = delete;
    RenderBed& operator=(const RenderBed&) = delete;

    // The show becomes frames long, and a newer one.
    void setLength(qint64 frames)
    {
        effect->setDuration(frames);
        show->pushModificationTime(show->modificationTime() + 1);
    }

    Show* show = nullptr;
    TestEffect* effect = nullptr;

private:
    ShowTestBed m_bed;
};

// Runs the action on the save-to-disk dialog once it is shown modally.
inline void onSaveToDiskDialog(const std::function<void(Os3SaveToDiskDialog*)>& action)
{
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<Os3SaveToDiskDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        action(dialog);
    });
}

// New shows (the caller's to delete) whose rendered files for the
// controller hold "bytes of <name>".
inline QList<Show*> standInShows(const Controller& controller, const QStringList& names)
{
    QList<Show*> shows;
    for (const QString& name : names) {
        auto* show = new Show;
        show->setName(name);
        if (!writeLocalFile(controller.getRenderFilePath(*show), "bytes of " + name.toLatin1()))
            qFatal("cannot write a rendered file");
        shows << show;
    }
    return shows;
}

// A rendering prepared into memory for as long as it lives, so the
// controller's rendering flag is set as a real rendering sets it.
class RenderingUnderWay
{
public:
    explicit RenderingUnderWay(Controller& controller)
        : m_controller(controller),
          m_info(QStringLiteral("show.lp3"), m_file)
    {
        m_file.open(QIODevice::ReadWrite);
        prepared = m_controller.prepareToRenderShow(m_show, 0, m_info);
    }
    ~RenderingUnderWay() { m_controller.finishRenderingShow(0, m_info, true); }
    RenderingUnderWay(const RenderingUnderWay&) = delete;
    RenderingUnderWay& operator=(const RenderingUnderWay&) = delete;

    bool prepared = false;

private:
    Controller& m_controller;
    Show m_show;
    QBuffer m_file;
    Controller::DeviceInfo m_info;
};

} // namespace ShowFileTesting
