#include "nodeframe.h"

#include "controllers/powersupplyport.h"
#include "nodeprofile.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// One block of records: the colours, then the outputs at the same places.
// Blocks are aligned to their size, so a colour finds its output from its
// own address alone.
constexpr int kRecords = 512;
struct Block
{
    NodeFrame frames[kRecords];
    NodeOutput outputs[kRecords];
};
constexpr std::size_t kBlockBytes = 65536;
static_assert(sizeof(Block) <= kBlockBytes, "a block outgrew its alignment");
static_assert((kBlockBytes & (kBlockBytes - 1)) == 0, "blocks align to a power of two");

Block* blockOf(const NodeFrame* frame)
{
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(frame) & ~std::uintptr_t(kBlockBytes - 1));
}

// Blocks never move; freed records are handed out again before a new block
// is begun, from the front of the freed ones. Once every record is free (the
// project closed), the blocks go back to the allocator: kept, they would pin
// pages in the middle of the freed project's memory for as long as the
// program runs.
class NodeFramePool
{
public:
    NodeFrame* acquire()
    {
        if (m_free.empty()) {
            void* memory = std::aligned_alloc(kBlockBytes, kBlockBytes);
            Q_CHECK_PTR(memory);
            Block* block = new (memory) Block;
            m_blocks.push_back(block);
            for (int i = kRecords - 1; i >= 0; --i)
                m_free.push_back(block->frames + i);
        }
        NodeFrame* frame = m_free.back();
        m_free.pop_back();
        return frame;
    }

    void release(NodeFrame* frame)
    {
        *frame = NodeFrame();
        frame->output() = NodeOutput();
        m_free.push_back(frame);
        if (m_free.size() == m_blocks.size() * std::size_t(kRecords))
            releaseBlocks();
    }

private:
    void releaseBlocks()
    {
        std::vector<NodeFrame*>().swap(m_free);
        for (Block* block : m_blocks) {
            block->~Block();
            std::free(block);
        }
        std::vector<Block*>().swap(m_blocks);
    }

    std::vector<Block*> m_blocks;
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

NodeOutput& NodeFrame::output()
{
    Block* block = blockOf(this);
    return block->outputs[this - block->frames];
}

void NodeFrame::convert()
{
    NodeOutput& out = output();
    if (out.singleChannel)
        NodeProfile::singleChannelBytes(colour, out.bytesPerChannel, out.curveType, out.bytes);
    else
        ColorUtils::convertZqColorToDMX(colour, out.huelock, out.channels, out.bytesPerChannel, out.bytes,
                                        out.curveType, out.onBoardCurveType, out.profile,
                                        static_cast<ColorUtils::IOModeID>(out.ioMode));
}

void NodeFrame::commit()
{
    NodeOutput& out = output();
    PowerSupplyPort* port = out.port.data();
    if (!port)
        return;
    convert();
    port->setBufferValue(out.address, out.bytes, out.nodeBytes);
}
