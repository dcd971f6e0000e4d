#pragma once

#include "zqcolor/colorutils.h"
#include "zqcolor/zqcolor.h"

#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <vector>

class PowerSupplyPort;

// Where a node's bytes go and how its colour becomes them: the port and
// address, the profile's channel layout and curves and the fixture's colour
// settings, copied here whenever one of them changes, and the bytes of the
// last commit.
struct NodeOutput
{
    // Null when the node is not filed into a port.
    QPointer<PowerSupplyPort> port;
    int address = 0;
    ColorUtils::HuelockProfileID profile = static_cast<ColorUtils::HuelockProfileID>(-1);
    // Curve types and IO modes outside the known ones all act alike and are kept as -1.
    qint8 curveType = 0;
    qint8 onBoardCurveType = 1;
    qint8 ioMode = ColorUtils::IO_RGB;
    quint8 channels = 3;
    quint8 bytesPerChannel = 1;
    quint8 nodeBytes = 3;
    bool huelock = false;
    // Single-channel layouts send the red level alone.
    bool singleChannel = false;
    // The channel bytes of the last commit; the node profile's bytes().
    unsigned char bytes[10] = {};

    static qint8 curve(int type) { return qint8(type < 0 ? -1 : type); }
    static qint8 mode(int id) { return qint8(id >= 0 && id <= ColorUtils::IO_SPAN_RGBW ? id : -1); }
};

// What rendering a frame reads and writes of one node. Records live in
// blocks of a pool in the order their nodes were made, colours apart from
// outputs, so the per-frame walks over thousands of nodes read one record
// after another instead of chasing every node, its fixture and its profile,
// and the passes over the colours alone touch only the colours.
//
// Nearly every colour a frame lays on a node is RGB without channel levels;
// such a colour is held whole in the record's own 16 bytes (its words,
// profile and hue-lock flag). Any other colour (HSV, Yxy, levels) is kept in
// full in a slot of the block beside the record. The passes over a large
// rig, which no longer fit in the caches, then stream less than a quarter of
// what a full colour in every record took.
//
// Every node owns one record for its whole life (acquire, release); the
// record's address never changes. Nodes live on the GUI thread, and so does
// the pool.
struct NodeFrame
{
    // An opaque RGB colour's own words, red, green and blue, its profile and
    // its hue-lock flag. A record's colour is always opaque: every colour laid
    // on it is blended to full alpha.
    struct Rgb
    {
        quint32 words[3];
        qint16 profile;
        bool huelock;
    };

    // A colour made ready, once, to be laid over any number of records.
    class Paint
    {
    public:
        // Keeps a reference: the colour must outlive the paint.
        explicit Paint(const ZqColor& colour);

    private:
        friend struct NodeFrame;
        const ZqColor& m_colour;
        Rgb m_rgb = {};
        // Opaque and held whole in a record's own fields: laid by copying them.
        bool m_plain = false;
    };

    // Full forms of the records' colours for a pass that needs them one after
    // another: a run of records of one RGB colour makes it once. A commit
    // pass also keeps here what its nodes' outputs share.
    class Reader
    {
    public:
        const ZqColor& colour(const NodeFrame& frame);

    private:
        friend struct NodeFrame;
        ZqColor m_colour;
        Rgb m_rgb = {};
        bool m_made = false;
        // The outputs' channel conversion, looked up once for nodes alike.
        ColorUtils::RgbWordsWriter m_channels;
    };

    // Records that lie one after another in memory: a walk over them reads
    // nothing but the records.
    struct Run
    {
        NodeFrame* first;
        std::size_t count;
    };
    // The runs of consecutive records in frames, in its order.
    static std::vector<Run> runsOf(const std::vector<NodeFrame*>& frames);
    // Calls step on every record of the runs, in order.
    template <typename Step>
    static void forEach(const std::vector<Run>& runs, Step step)
    {
        for (const Run& run : runs) {
            NodeFrame* const end = run.first + run.count;
            for (NodeFrame* frame = run.first; frame != end; ++frame)
                step(*frame);
        }
    }

    static NodeFrame* acquire();
    static void release(NodeFrame* frame);

    // The output half of this record.
    NodeOutput& output();
    const NodeOutput& output() const { return const_cast<NodeFrame*>(this)->output(); }

    // The node's current colour.
    ZqColor colour() const;
    // The same into c, whose storage is kept where it serves: for passes that
    // read many records into one list.
    void readColour(ZqColor& c) const;

    // The start of every frame: opaque black. Like the colour's own setter,
    // it keeps the hue-lock flag and any channel levels.
    void reset()
    {
        m_stamp = epoch();
        clear();
    }
    // reset() for every record of the runs, which are in address order (as
    // runsOf() gives them for a sorted list). A block whose live records are
    // all in the runs is reset by counting its frame on: each record catches
    // up on its first use, so a frame whose rows cover every node writes
    // each record once instead of twice.
    static void resetAll(const std::vector<Run>& runs);

    // The colour laid over the current one by its alpha; the result is opaque.
    void blend(const ZqColor& c) { blend(Paint(c)); }
    void blend(const Paint& p)
    {
        refresh();
        if (!p.m_plain) {
            blendFull(p.m_colour);
            return;
        }
        if (Q_UNLIKELY(m_flags & Full))
            leaveFull();
        setRgb(p.m_rgb);
    }
    // The colour laid over the current one, which the map then shows.
    void paint(const ZqColor& c) { paint(Paint(c)); }
    void paint(const Paint& p)
    {
        blend(p);
        m_flags &= quint8(~DisplaySet);
    }
    // The current colour's 8-bit screen pixel, opaque, as its QColor gives
    // it, when the record holds the colour in its own fields; false for a
    // colour kept in full.
    bool screenRgb(quint32* rgb) const
    {
        refresh();
        if (m_flags & Full)
            return false;
        *rgb = 0xFF000000u | ((m_words[0] >> 24) << 16) | ((m_words[1] >> 24) << 8) | (m_words[2] >> 24);
        return true;
    }
    // The map shows a colour given as such rather than the current colour.
    bool displaySet() const
    {
        refresh();
        return m_flags & DisplaySet;
    }
    void setDisplaySet()
    {
        refresh();
        m_flags |= DisplaySet;
    }

    // The current colour into the output's channel bytes.
    void convert();
    // The current colour into the channel bytes and those into the port's
    // buffer at the address; nothing without a port.
    void commit();
    // The same, taking the colour's full form from the reader.
    void commit(Reader& reader);

    // The blocks the records live in: 64 KiB each, aligned to their size,
    // headed by their frame count.
    static constexpr std::size_t kBlockBytes = 65536;
    struct BlockHeader
    {
        // Counts the frames reset by counting; a record is reset up to its
        // block's count when its stamp lags behind.
        quint8 epoch = 0;
        // Records handed out and not given back.
        int live = 0;
    };

private:
    const BlockHeader& header() const
    {
        const std::uintptr_t block = reinterpret_cast<std::uintptr_t>(this) & ~std::uintptr_t(kBlockBytes - 1);
        return *reinterpret_cast<const BlockHeader*>(block);
    }
    quint8 epoch() const { return header().epoch; }
    // A reset the block counted and this record has not yet made, made now.
    // Reads go through here too: the record is its own, never constant memory.
    void refresh() const
    {
        const quint8 now = epoch();
        if (m_stamp != now) {
            auto* self = const_cast<NodeFrame*>(this);
            self->m_stamp = now;
            self->clear();
        }
    }
    // The colour to opaque black, the map to show it.
    void clear()
    {
        m_flags &= quint8(~DisplaySet);
        if (m_flags & Full) {
            resetFull();
            return;
        }
        m_words[0] = m_words[1] = m_words[2] = 0;
        m_profile = ColorUtils::GENERIC_RGB;
    }
    // The current colour's channel bytes into bytes, the colour's full form
    // taken from the reader when the record's words do not serve.
    void convertInto(Reader& reader, unsigned char* bytes);
    // The colour's channel bytes by the output's layout into bytes, which
    // hold the output's size; bytes a layout leaves alone keep their value.
    void convertInto(const ZqColor& colour, unsigned char* bytes) const;
    // The block's slot for a colour not held in the record.
    ZqColor& fullSlot();
    const ZqColor& fullSlot() const { return const_cast<NodeFrame*>(this)->fullSlot(); }
    void resetFull();
    void blendFull(const ZqColor& c);
    void leaveFull();
    // The colour in the record's own fields if it fits there, otherwise in the slot.
    void store(const ZqColor& c);

    Rgb rgb() const { return Rgb{{m_words[0], m_words[1], m_words[2]}, m_profile, bool(m_flags & Huelock)}; }
    // Compared field by field: an Rgb made of the fields on the stack and read
    // back whole would stall the compare on every record.
    bool holds(const Rgb& rgb) const
    {
        return m_words[0] == rgb.words[0] && m_words[1] == rgb.words[1] && m_words[2] == rgb.words[2]
            && m_profile == rgb.profile && bool(m_flags & Huelock) == rgb.huelock;
    }
    void setRgb(const Rgb& rgb)
    {
        m_words[0] = rgb.words[0];
        m_words[1] = rgb.words[1];
        m_words[2] = rgb.words[2];
        m_profile = rgb.profile;
        m_flags = quint8((m_flags & ~Huelock) | (rgb.huelock ? Huelock : 0));
    }

    enum Flag : quint8 {
        Huelock = 1,
        // The colour is the slot's; a new record's is the invalid colour there.
        Full = 2,
        DisplaySet = 4,
    };

    // Meaningful while the colour is not in the slot: the opaque colour's words and profile.
    quint32 m_words[3] = {};
    qint16 m_profile = 0;
    quint8 m_flags = Full | DisplaySet;
    // The block's frame count at this record's last reset.
    quint8 m_stamp = 0;
};
