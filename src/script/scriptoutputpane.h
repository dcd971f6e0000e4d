#pragma once

#include <QTextEdit>

// The console's output pane. Markup that a script writes there may name
// local files, images and style sheets, which Qt reads on the window's
// thread while it builds and lays out the text: the pane reads only regular
// files of a bounded size itself, never a device, a FIFO, a socket or a
// folder (/dev/zero never ends, a FIFO waits for a writer), and shows
// anything else as a missing image. The program's own resources and data:
// URLs load as Qt loads them.
class ScriptOutputPane : public QTextEdit
{
    Q_OBJECT
public:
    explicit ScriptOutputPane(QWidget* parent = nullptr);

    // Also asked by a document that has the pane as its parent.
    QVariant loadResource(int type, const QUrl& name) override;
};
