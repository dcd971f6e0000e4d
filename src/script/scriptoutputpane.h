#pragma once

#include <QTextEdit>

// The console's output pane. Markup that a script writes there may name
// local files, images and style sheets, which Qt reads on the window's
// thread while it builds and lays out the text: the pane reads only regular
// files of a bounded size itself, never a device, a FIFO, a socket or a
// folder (/dev/zero never ends, a FIFO waits for a writer), and shows
// anything else as a missing image; the program's own resources and data:
// URLs hold nothing to wait for. Qt never reads a file the markup names
// itself: an image is never answered with a null one, which Qt would read
// by its name.
class ScriptOutputPane : public QTextEdit
{
    Q_OBJECT
public:
    explicit ScriptOutputPane(QWidget* parent = nullptr);

    // Asked by the pane's document, and by any other that has the pane as its parent.
    QVariant loadResource(int type, const QUrl& name) override;
};
