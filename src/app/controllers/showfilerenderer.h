#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

class Controller;
class PowerSupplyPort;
class QIODevice;
class Show;

// The render steps of the player controllers, behind Controller::renderShow's
// frame loop. A frame record is the bytes of the project's first `outputs`
// output ports one after the other; the header states each size (0 for an
// output the player has not). The renderer also holds the controller's
// rendering flag: set from the preparation until the rendering ends by any
// way, so a failed step never leaves live frames kept off the visualizer.
class ShowFileRenderer
{
public:
    explicit ShowFileRenderer(int outputs);

    // The file opened read-write, a missing one created. One that cannot be
    // opened is reported ("Save Error" box, status line) and handed back
    // unopened: the render driver then gives up.
    static QIODevice* openFile(Controller& controller, const QString& path);

    // False only for a file holding a whole rendering of the show as the
    // project's outputs stand: header, sizes, modification time, name, a
    // non-zero checksum, and every frame it states. A file that cannot be
    // read is rendered again.
    bool needsRendering(const Show& show, QIODevice& device) const;

    // From the device's offset 60; false (the rendering ended) when the
    // device cannot seek there or the project lacks an output.
    bool prepare(const Show& show, QIODevice& device);
    // Appends the project's painted outputs and clears them for the next
    // paint; a failed write ends the rendering.
    bool writeFrame(QIODevice& device, long long lastFrame);
    // Ends the rendering and writes the header at offset 0; a cancelled
    // rendering gets checksum 0, so it is rendered again next time.
    bool finish(QIODevice& device, long long lastFrame, bool canceled);
    // Clears the flag and frees the frame.
    void end();

    bool rendering() const { return m_rendering; }

private:
    // The project's output ports a frame is made of; empty when the
    // project's controller lacks one of them.
    QList<PowerSupplyPort*> projectOutputs() const;

    int m_outputs;
    bool m_rendering = false;
    QList<QPointer<PowerSupplyPort>> m_sources;
    // Each output's bytes a frame, fixed at preparation: every record holds
    // what the header states.
    QList<quint32> m_sizes;
    QByteArray m_frame; // null when none is held
    quint16 m_checksum = 0;
    quint32 m_modificationTime = 0;
    QString m_showName;
};
