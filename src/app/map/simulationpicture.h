#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

class IPanAndScale;
class Node;
struct NodeFrame;
class QPainter;

// The nodes of a playing show as the map draws them, kept from frame to
// frame. Drawing tens of thousands of outlined, antialiased nodes through the
// painter every frame costs far more than working out their colours, yet
// between frames only the colours change. So the nodes are drawn through the
// painter once for the visible part of the map, with every fill black and
// again with every fill white: the difference gives, for each pixel, how
// much of it the fill colour of the node on top decides, and the black
// drawing what the outlines and the partly covered edges add. A frame then
// only sets the pixels of the nodes whose colour changed and lays the
// picture over the map in one go. A pixel shared by the fills of two nodes
// takes the colour of the node drawn last.
//
// The picture belongs to one view: the visible rectangle, the zoom and the
// layout of the nodes; any change of them draws it again.
class SimulationPicture
{
public:
    explicit SimulationPicture(IPanAndScale& map);

    // Draws the nodes, given in painting order, in their display colours over
    // the visible rectangle (in the painter's coordinates), as drawing each
    // node with a light grey pen and a brush of its colour would. layout
    // changes whenever node positions, sizes, shapes or the zoom may have.
    // False, drawing nothing, for an empty rectangle or a painter that is
    // turned or scaled: such a painter is drawn on node by node.
    bool paint(QPainter& painter, const QRect& visible, const std::vector<Node*>& nodes, quint64 layout);
    // Forgets the picture and its memory.
    void clear();

    // How many nodes the picture holds and how many it drew again in the last
    // frame, for tests and measurements.
    int visibleNodeCount() const { return int(m_nodes.size()); }
    int changedNodeCount() const { return m_changed; }

private:
    struct Key
    {
        QRect visible;
        qreal pixelRatio = 0;
        double scale = 0;
        quint64 layout = 0;
        std::size_t nodeCount = 0;
        const void* firstNode = nullptr;
        bool antialiased = true;
        bool operator==(const Key& other) const;
    };
    // One pixel a node's fill shows in: where in the picture, how much, and
    // what the black-filled drawing shows there (kept beside it, as a frame
    // reads it for every such pixel).
    struct Pixel
    {
        quint32 offset;
        quint32 weight; // 1 to 255
        quint32 base;
    };
    // Pixels side by side in a row that show the fill alone, over black:
    // they take the fill colour as it is, the bulk of a node's pixels.
    struct Run
    {
        quint32 offset;
        quint32 length;
    };

    void build(const Key& key, const std::vector<Node*>& nodes);
    void drawNode(QPainter& painter, const Node& node) const;
    // The screen colour of node i, premultiplied and opaque.
    quint32 colourOf(std::size_t i) const;
    // Each node's pixels split into its runs and the rest.
    void gatherRuns();

    IPanAndScale& m_map;
    Key m_key;
    bool m_built = false;
    // The visible nodes in painting order, and their frame records.
    std::vector<Node*> m_nodes;
    std::vector<const NodeFrame*> m_frames;
    // The colour each visible node was last drawn in; 0 before the first frame.
    std::vector<quint32> m_colours;
    // Each node's pixels: those of node i from m_first[i] to m_first[i + 1].
    std::vector<quint32> m_first;
    std::vector<Pixel> m_pixels;
    // Each node's runs: those of node i from m_firstRun[i] to m_firstRun[i + 1].
    std::vector<quint32> m_firstRun;
    std::vector<Run> m_runs;
    // The picture as last drawn.
    QImage m_picture;
    int m_changed = 0;
};
