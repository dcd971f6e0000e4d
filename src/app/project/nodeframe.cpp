#include "nodeframe.h"

#include "controllers/powersupplyport.h"
#include "nodeprofile.h"

#include <memory>
#include <vector>

namespace {

// Records come in blocks that never move; freed records are handed out again
// before a new block is begun.
class NodeFramePool
{
public:
    NodeFrame* acquire()
    {
        if (m_free.empty()) {
            m_blocks.emplace_back(new NodeFrame[kBlockSize]);
            NodeFrame* block = m_blocks.back().get();
            // Handed out from the front of the block: the last pushed goes first.
            for (int i = kBlockSize - 1; i >= 0; --i)
                m_free.push_back(block + i);
        }
        NodeFrame* frame = m_free.back();
        m_free.pop_back();
        return frame;
    }

    void release(NodeFrame* frame)
    {
        *frame = NodeFrame();
        m_free.push_back(frame);
    }

private:
    static constexpr int kBlockSize = 1024;
    std::vector<std::unique_ptr<NodeFrame[]>> m_blocks;
    std::vector<NodeFrame*> m_free;
};

// Never destroyed: nodes that outlive static destruction still give their records back.
NodeFramePool& pool()
{
    static NodeFramePool* instance = new NodeFramePool;
    return *instance;
}

} // namespace

NodeFrame* NodeFrame::acquire()
{
    return pool().acquire();
}

void NodeFrame::release(NodeFrame* frame)
{
    if (frame)
        pool().release(frame);
}

void NodeFrame::convert()
{
    if (singleChannel)
        NodeProfile::singleChannelBytes(colour, bytesPerChannel, curveType, bytes);
    else
        ColorUtils::convertZqColorToDMX(colour, huelock, channels, bytesPerChannel, bytes, curveType,
                                        onBoardCurveType, profile, ioMode);
}

void NodeFrame::commit()
{
    PowerSupplyPort* target = port.data();
    if (!target)
        return;
    convert();
    target->setBufferValue(address, bytes, nodeBytes);
}
