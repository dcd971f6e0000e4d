/*
 * Renders a show into a file of one header followed by equally long frame records, and decides
 * whether an existing file can be kept. prepare fixes the output sizes and leaves room for the
 * header, writeFrame then adds one record per painted frame, and finish goes back to write the
 * header, whose checksum is known only by then. The sizes, time and name taken in prepare are what
 * the header states. Any failing step goes through end(), which drops the frame so that later
 * writes are refused.
 */
#include "showfilerenderer.h"

#include "controller.h"
#include "controllermodel.h"
#include "playertables.h"
#include "powersupplyport.h"
#include "showhdr.h"
#include "shows/show.h"

#include <QDebug>
#include <QFile>

#include <cstring>

// The header has room for two output sizes, so the number is held to that: 0 becomes 1 and 5
// becomes 2.
ShowFileRenderer::ShowFileRenderer(int outputs) : m_outputs(qBound(1, outputs, 2)) {}

QIODevice* ShowFileRenderer::openFile(Controller& controller, const QString& path)
{
    // Created without a parent, so whoever receives the pointer has to delete it, opened or not.
    auto* file = new QFile(path);
    if (file->open(QIODevice::ReadWrite))
        return file;
    PlayerTables::warning(Controller::tr("Save Error"),
                          Controller::tr("Cannot write file %1:\n%2.").arg(path, file->errorString()));
    emit controller.status(Controller::tr("Failed to save data file: %1").arg(path));
    return file;
}

QList<PowerSupplyPort*> ShowFileRenderer::projectOutputs() const
{
    Controller* project = ControllerModel::Instance()->fakeController();
    if (!project)
        return {};
    QList<PowerSupplyPort*> ports;
    for (int output = 0; output < m_outputs; ++output) {
        PowerSupplyPort* port = project->firstSupplyPort(output);
        // All or nothing: a partial list would give records of the wrong length, so callers need
        // only test for an empty one.
        if (!port)
            return {};
        ports.append(port);
    }
    return ports;
}

bool ShowFileRenderer::needsRendering(const Show& show, QIODevice& device) const
{
    if (!device.reset() || device.bytesAvailable() < show_hdr::Size)
        return true;
    const QByteArray bytes = device.read(show_hdr::Size);
    if (bytes.size() < show_hdr::Size) {
        // What cannot be read cannot be trusted: render it again.
        qDebug() << "Can't read file header";
        return true;
    }
    // The size test below also guards against a rendering that broke off. With 100 frames of 512
    // bytes for each of two outputs, the file needs at least 60 + 102400 = 102460 bytes.
    const show_hdr header = show_hdr::fromBytes(bytes.constData());
    // A file cut short behind a matching header is no rendering of the show.
    if (quint64(device.size()) < quint64(show_hdr::Size) + header.frameBytes())
        return true;
    const QList<PowerSupplyPort*> outputs = projectOutputs();
    if (outputs.isEmpty())
        return true;
    // A player with one output has 0 in the header's second size, the same value finish writes for
    // it.
    const quint32 output2 = m_outputs > 1 ? outputs.at(1)->bufferSize() : 0;
    const bool upToDate = header.magic == show_hdr::Magic && header.version == show_hdr::Version
                          && qint64(header.frameCount) == show.showLengthInFrames(true)
                          && header.output1Bytes == outputs.at(0)->bufferSize() && header.output2Bytes == output2
                          && header.modificationTime == show.modificationTime()
                          && QString::fromLatin1(header.storedName()) == show.showName() && header.checksum != 0;
    return !upToDate;
}

bool ShowFileRenderer::prepare(const Show& show, QIODevice& device)
{
    // Set before the checks, so each early return below must call end() to take it back.
    m_rendering = true;
    if (!device.reset() || !device.seek(show_hdr::Size)) {
        end();
        return false;
    }
    const QList<PowerSupplyPort*> outputs = projectOutputs();
    if (outputs.isEmpty()) {
        end();
        return false;
    }
    // The renderer may be used again, so what the previous rendering left behind goes first; end()
    // does not clear these lists.
    m_sources.clear();
    m_sizes.clear();
    qsizetype frameSize = 0;
    for (PowerSupplyPort* port : outputs) {
        m_sources.append(port);
        m_sizes.append(port->bufferSize());
        frameSize += port->bufferSize();
    }
    m_frame = QByteArray(frameSize, '\0');
    m_checksum = 0;
    m_modificationTime = show.modificationTime();
    m_showName = show.showName();
    return true;
}

bool ShowFileRenderer::writeFrame(QIODevice& device, long long lastFrame)
{
    // The frame is null before prepare and after end(), so a write outside a rendering is refused.
    if (m_frame.isNull()) {
        end();
        return false;
    }
    // Zeroed each time because a port may have shrunk since prepare: if 512 bytes were fixed and
    // it now holds 500, the last 12 stay zero instead of showing the previous frame.
    m_frame.fill('\0');
    char* at = m_frame.data();
    for (int i = 0; i < m_sources.size(); ++i) {
        PowerSupplyPort* source = m_sources.at(i);
        // The pointer turns null by itself when the port is destroyed during the rendering.
        if (!source) {
            end();
            return false;
        }
        // Every record holds the sizes the header states, whatever the port holds now.
        const quint32 count = qMin(source->bufferSize(), m_sizes.at(i));
        if (count > 0)
            std::memcpy(at, source->buffer(), count);
        source->clearBuffer();
        // Moves on by the fixed size, not by the bytes copied, so the second output starts at the
        // same place in every record.
        at += m_sizes.at(i);
    }

    const qint64 written = device.write(m_frame);
    // A short write counts as a failure too. The checksum is a running 16-bit sum of the frames'
    // checksums and wraps: 65000 plus 1000 gives 464.
    if (written == m_frame.size()) {
        // A one-frame show keeps checksum 0, so it is always rendered afresh.
        if (lastFrame != 0)
            m_checksum = quint16(m_checksum + qChecksum(m_frame));
        return true;
    }
    qDebug() << (written < 0 ? "Os3: failed to write frame data" : "Os3: failed to write all of frame to device");
    end();
    return false;
}

bool ShowFileRenderer::finish(QIODevice& device, long long lastFrame, bool canceled)
{
    // Must be read before end(), which sets it to 0. After a failed writeFrame it is already 0, so
    // the header then marks the file for another rendering.
    const quint16 checksum = canceled ? 0 : m_checksum;
    end();
    if (!device.reset())
        return false;
    // Frames count from 0, so a last frame of 99 means 100 frames. value(1) gives 0 when there is
    // just one output.
    const show_hdr header = show_hdr::make(quint32(lastFrame + 1), m_sizes.value(0), m_sizes.value(1), checksum,
                                           m_modificationTime, m_showName);
    qDebug() << "finishRenderingShow header size=" << show_hdr::Size << " header->frameCount=" << header.frameCount
             << " header->output1Bytes=" << header.output1Bytes << " header->output2Bytes=" << header.output2Bytes;
    const qint64 written = device.write(header.toBytes());
    if (written != show_hdr::Size) {
        qDebug() << (written < 0 ? "Os3: failed to write header data" : "Os3: failed to write all of header to device");
        return false;
    }
    return true;
}

void ShowFileRenderer::end()
{
    m_rendering = false;
    // Assigned a null array, since writeFrame tests for null rather than for empty.
    m_frame = QByteArray();
    m_checksum = 0;
}
