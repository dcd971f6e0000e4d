/*
 * Copies what live play hands over, so a test can compare whole frames after the caller has reused
 * or freed its buffers.
 */
#pragma once

#include "controllers/controller.h"

#include <QByteArray>
#include <QList>

// A device controller that plays live and keeps every frame it was handed.
class RecordingController : public Controller
{
    Q_OBJECT
public:
    explicit RecordingController(int outputs) : Controller(nullptr, ControllerType::Os3)
    {
        setUid("{recording}");
        for (int i = 0; i < outputs; ++i)
            createNewControllerPort();
    }
    bool livePlayEnabled() override { return live; }
    bool writeLivePlayFrame(QList<char*>& buffers) override
    {
        QList<QByteArray> frame;
        // Each buffer must hold at least 512 bytes; the given length keeps zero bytes too, where a
        // plain char pointer would stop at the first.
        for (char* b : buffers)
            frame << QByteArray(b, 512);
        frames << frame;
        return true;
    }
    bool writeLivePlayFrame() override
    {
        ++ownFrames;
        return true;
    }
    bool live = true;
    int ownFrames = 0;
    QList<QList<QByteArray>> frames;
};
