#pragma once

class QMimeData;

// What a layer shows its own input state machine: the machine is given this
// view, never the layer itself.
class ILayer
{
public:
    enum Alignment { AlignTop, AlignBottom, AlignLeft, AlignRight, AlignHorizontalCenter, AlignVerticalCenter };

    virtual ~ILayer() = default;
    // Whether the layer takes a drag that carries this data.
    virtual bool acceptDragNDropMimeType(const QMimeData& data) = 0;
};
