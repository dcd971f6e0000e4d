#include "nodeframe.h"

#include "controllers/powersupplyport.h"
#include "nodeprofile.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// One block of records: its header, the colours, then the outputs and the
// slots for full colours at the same places. Blocks are aligned to their
// size, so a record finds its header, output and slot from its own address
// alone.
constexpr std::size_t kBlockBytes = NodeFrame::kBlockBytes;
constexpr int kRecords = int((kBlockBytes - sizeof(NodeFrame::BlockHeader))
                             / (sizeof(NodeFrame) + sizeof(NodeOutput) + sizeof(ZqColor)));
struct Block
{
    NodeFrame::BlockHeader header;
    NodeFrame frames[kRecords];
    NodeOutput outputs[kRecords];
    ZqColor colours[kRecords];
};
static_assert(sizeof(NodeFrame) <= 16, "a record outgrew the bytes the passes over a rig stream");
static_assert(sizeof(Block) <= kBlockBytes, "a block outgrew its alignment");
static_assert((kBlockBytes & (kBlockBytes - 1)) == 0, "blocks align to a power of two");
static_assert(offsetof(Block, header) == 0, "a record finds its block's header at the block's start");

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
        ++blockOf(frame)->header.live;
        return frame;
    }

    void release(NodeFrame* frame)
    {
        *frame = NodeFrame();
        frame->output() = NodeOutput();
        Block* block = blockOf(frame);
        block->colours[frame - block->frames] = ZqColor();
        --block->header.live;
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

std::vector<NodeFrame::Run> NodeFrame::runsOf(const std::vector<NodeFrame*>& frames)
{
    std::vector<Run> runs;
    for (NodeFrame* frame : frames) {
        if (!runs.empty() && runs.back().first + runs.back().count == frame)
            ++runs.back().count;
        else
            runs.push_back(Run{frame, 1});
    }
    return runs;
}

void NodeFrame::resetAll(const std::vector<Run>& runs)
{
    // At most this many frames are counted on before every record of the
    // block is reset in a pass: no stamp then lags so far that the count,
    // going round, meets it again.
    constexpr int kCountedFrames = 128;
    std::size_t i = 0;
    while (i < runs.size()) {
        Block* block = blockOf(runs[i].first);
        // The runs in this block, and how many of its records they hold (a
        // record listed twice counted once).
        std::size_t end = i;
        int listed = 0;
        const NodeFrame* reached = nullptr;
        for (; end < runs.size() && blockOf(runs[end].first) == block; ++end) {
            const NodeFrame* first = runs[end].first;
            const NodeFrame* last = first + runs[end].count;
            if (reached && first < reached)
                first = reached;
            if (last > first) {
                listed += int(last - first);
                reached = last;
            }
        }
        // A block holding records of nodes not listed (a deleted fixture an
        // undo keeps, another map's nodes) has the listed ones reset in turn.
        const bool counted = listed == block->header.live;
        if (counted)
            ++block->header.epoch;
        if (!counted || block->header.epoch % kCountedFrames == 0) {
            for (std::size_t r = i; r < end; ++r) {
                NodeFrame* const stop = runs[r].first + runs[r].count;
                for (NodeFrame* frame = runs[r].first; frame != stop; ++frame)
                    frame->reset();
            }
        }
        i = end;
    }
}

NodeFrame* NodeFrame::acquire()
{
    NodeFrame* frame = pool().acquire();
    // Reset as of its block's count: a count made before it was handed out is not its own.
    frame->m_stamp = frame->epoch();
    return frame;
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

ZqColor& NodeFrame::fullSlot()
{
    Block* block = blockOf(this);
    return block->colours[this - block->frames];
}

namespace {

// Whether the colour is all in a record's own fields: opaque RGB without
// levels, of a profile the record's field holds.
bool fitsRecord(const ZqColor& c)
{
    return c.spec() == ZqColor::Rgb && c.getChannelConfiguration() == ColorUtils::RGB && c.levelCount() == 0
        && c.isOpaque() && c.getHuelockProfileID() == qint16(c.getHuelockProfileID());
}

NodeFrame::Rgb rgbOf(const ZqColor& c)
{
    return NodeFrame::Rgb{{c.rgbWord(0), c.rgbWord(1), c.rgbWord(2)}, qint16(c.getHuelockProfileID()),
                          c.getNChannelHuelockEnabled()};
}

// The opaque colour whose own fields these are, made into c, which has no levels.
void makeColour(ZqColor& c, const NodeFrame::Rgb& rgb)
{
    c.setRgbWords(rgb.words[0], rgb.words[1], rgb.words[2], 0xFFFFFFFFu,
                  static_cast<ColorUtils::HuelockProfileID>(rgb.profile));
    c.setNChannelHuelockEnabled(rgb.huelock);
}

} // namespace

NodeFrame::Paint::Paint(const ZqColor& colour) : m_colour(colour)
{
    if (!fitsRecord(colour))
        return;
    m_rgb = rgbOf(colour);
    m_plain = true;
}

const ZqColor& NodeFrame::Reader::colour(const NodeFrame& frame)
{
    frame.refresh();
    if (frame.m_flags & Full)
        return frame.fullSlot();
    if (!m_made || !frame.holds(m_rgb)) {
        m_rgb = frame.rgb();
        makeColour(m_colour, m_rgb);
        m_made = true;
    }
    return m_colour;
}

ZqColor NodeFrame::colour() const
{
    ZqColor c;
    readColour(c);
    return c;
}

void NodeFrame::readColour(ZqColor& c) const
{
    refresh();
    if (m_flags & Full) {
        c = fullSlot();
        return;
    }
    // makeColour sets every field but the levels.
    if (c.levelCount() != 0)
        c = ZqColor();
    makeColour(c, rgb());
}

void NodeFrame::store(const ZqColor& c)
{
    if (!fitsRecord(c)) {
        fullSlot() = c;
        m_flags |= Full;
        return;
    }
    if (m_flags & Full)
        leaveFull();
    setRgb(rgbOf(c));
}

void NodeFrame::leaveFull()
{
    // The slot lets go of any levels it held.
    fullSlot() = ZqColor();
    m_flags &= quint8(~Full);
}

void NodeFrame::resetFull()
{
    ZqColor& c = fullSlot();
    c.setRgb8(0, 0, 0, 255, ColorUtils::GENERIC_RGB);
    // Black without levels is the record's own again.
    if (!fitsRecord(c))
        return;
    leaveFull();
    setRgb(Rgb{{0, 0, 0}, ColorUtils::GENERIC_RGB, c.getNChannelHuelockEnabled()});
}

void NodeFrame::blendFull(const ZqColor& c)
{
    if (c.isOpaque()) {
        store(c); // what the mix and the opaque alpha give
        return;
    }
    ZqColor mixed = ZqColor::mix(c, colour());
    mixed.setAlphaF(1.0);
    store(mixed);
}

void NodeFrame::convert()
{
    Reader reader;
    convertInto(reader, output().bytes);
}

void NodeFrame::convertInto(Reader& reader, unsigned char* bytes)
{
    // A colour held in the record goes to the bytes from its words where the
    // layout passes RGB straight through, as the colour itself would.
    refresh();
    const NodeOutput& out = output();
    if (!(m_flags & Full) && !out.singleChannel
        && reader.m_channels.write(m_words, out.huelock, out.channels, out.bytesPerChannel, bytes, out.curveType,
                                   static_cast<ColorUtils::IOModeID>(out.ioMode)))
        return;
    convertInto(reader.colour(*this), bytes);
}

void NodeFrame::convertInto(const ZqColor& colour, unsigned char* bytes) const
{
    const NodeOutput& out = output();
    if (out.singleChannel)
        NodeProfile::singleChannelBytes(colour, out.bytesPerChannel, out.curveType, bytes);
    else
        ColorUtils::convertZqColorToDMX(colour, out.huelock, out.channels, out.bytesPerChannel, bytes,
                                        out.curveType, out.onBoardCurveType, out.profile,
                                        static_cast<ColorUtils::IOModeID>(out.ioMode));
}

void NodeFrame::commit()
{
    Reader reader;
    commit(reader);
}

void NodeFrame::commit(Reader& reader)
{
    NodeOutput& out = output();
    PowerSupplyPort* port = out.port.data();
    if (!port)
        return;
    refresh();
    // Nearly every node: its words through the curve to three 8-bit channels,
    // held in a register from the words to the port.
    quint32 rgb = 0;
    if (!(m_flags & Full) && !out.singleChannel && out.channels == 3 && out.nodeBytes == 3
        && reader.m_channels.write(m_words, out.huelock, out.curveType, static_cast<ColorUtils::IOModeID>(out.ioMode),
                                   &rgb)) {
        const auto r = static_cast<unsigned char>(rgb), g = static_cast<unsigned char>(rgb >> 8),
                   b = static_cast<unsigned char>(rgb >> 16);
        if (out.bytes[0] != r || out.bytes[1] != g || out.bytes[2] != b) {
            out.bytes[0] = r;
            out.bytes[1] = g;
            out.bytes[2] = b;
        }
        port->setBufferRgb(out.address, r, g, b);
        return;
    }
    // Converted aside and stored only when they differ: a node whose colour
    // holds from frame to frame leaves its output untouched, and on a large
    // rig its record is not written back to memory every frame.
    unsigned char bytes[sizeof(out.bytes)];
    std::memcpy(bytes, out.bytes, sizeof(bytes));
    convertInto(reader, bytes);
    if (std::memcmp(bytes, out.bytes, sizeof(bytes)) != 0)
        std::memcpy(out.bytes, bytes, sizeof(bytes));
    port->setBufferValue(out.address, bytes, out.nodeBytes);
}
