/*
 * Gives an independent answer to what an effect should show, for comparison with what it does
 * show. make() picks a subclass of Definition by type id; frame() then asks it for the nodes' own
 * colours, through colours() or choices(), lays the fades over them and lays the result on black
 * as often as layings() says. near() compares a shown colour with an expected one within a
 * tolerance. The kinds built on Simulated keep state and a seeded random generator between calls,
 * so their frames have to be asked for in the order, and with the nodes, that the effect itself is
 * given.
 */
#pragma once

#include "effects/colorlisteffect.h"
#include "effects/effect.h"
#include "groups/group.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/orderednode.h"
#include "shows/show.h"
#include "video/videoabstractionlayer.h"
#include "zqcolor/zqcolor.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"
#include "zqcommon/randomsource.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// The colours each kind of effect gives the nodes of its group, worked out
// plainly from the kind's definition: the effect is only asked for its
// property values and palette, never for a colour. A frame's colours are the
// effect's own colours with the effect's fades laid over them and laid on
// black nodes as a frame lays them.
namespace EffectDefinitions {

// The colour as the library holds it. Chase alone reads its palette through screen() instead,
// which passes the colour through the picker's conversion for the screen, so the two are not
// interchangeable in a definition.
inline ZqColor library(const QString& reference)
{
    return ZqColorLibrary::Instance()->get(reference);
}

inline ZqColor screen(const QString& reference)
{
    return ZqColor(ZqColorPickerLib::ZqColorPickerUtils::getScreenRepresentationColor(reference));
}

inline ZqColor screen(const ZqColor& colour)
{
    return ZqColor(ZqColorPickerLib::ZqColorPickerUtils::getScreenRepresentationColor(colour));
}

// Whether two colours agree to within the given number of 8-bit steps in
// every channel; why not, when they do not.
inline bool near(const ZqColor& shown, const ZqColor& expected, double steps, QString* why)
{
    double a[4];
    double b[4];
    shown.getRgbF(&a[0], &a[1], &a[2], &a[3]);
    expected.getRgbF(&b[0], &b[1], &b[2], &b[3]);
    // Half a step of a 16-bit channel either way is the same colour.
    const double allowed = steps / 255.0 + 1.0 / 65535.0;
    // Channels run from 0 to 1 here, so a tolerance of 1 step allows 1/255 + 1/65535, about
    // 0.00394. The first channel further off ends the check, and the message then lists all four
    // in 8-bit steps. On a match why is left as it was, so a caller may reuse the string.
    for (int i = 0; i < 4; ++i) {
        if (std::abs(a[i] - b[i]) > allowed) {
            if (why)
                *why = QStringLiteral("shows rgba(%1, %2, %3, %4), the definition gives rgba(%5, %6, %7, %8)")
                           .arg(a[0] * 255, 0, 'f', 2)
                           .arg(a[1] * 255, 0, 'f', 2)
                           .arg(a[2] * 255, 0, 'f', 2)
                           .arg(a[3] * 255, 0, 'f', 2)
                           .arg(b[0] * 255, 0, 'f', 2)
                           .arg(b[1] * 255, 0, 'f', 2)
                           .arg(b[2] * 255, 0, 'f', 2)
                           .arg(b[3] * 255, 0, 'f', 2);
            return false;
        }
    }
    return true;
}

// What every kind shares: the effect's time, its fades, the group's
// geometry and the laying of a colour on a node.
class Definition
{
public:
    // Keeps references, not copies: the effect, the group and the map have to outlive the
    // definition, and a property changed later is seen by the kinds that read it frame by frame.
    Definition(Effect& effect, Group& group, MapWidget& map) : m_effect(effect), m_group(group), m_map(map) {}
    virtual ~Definition() = default;

    // The colours a frame may leave on each covered node, in group order:
    // one, or a few where the definition leaves a rounding open.
    QVector<QVector<ZqColor>> frame(qint64 f, const QList<OrderedNode*>& nodes)
    {
        // Asked for once per frame, because in the simulated kinds this call moves the simulation
        // on and draws random numbers. The result can be empty although there are nodes: Streak
        // answers so where it leaves a case undefined, and a caller has to check for that before
        // indexing.
        const QVector<QVector<ZqColor>> own = choices(f, nodes);
        QVector<QVector<ZqColor>> out;
        out.reserve(own.size());
        for (const QVector<ZqColor>& node : own) {
            QVector<ZqColor> shown;
            for (const ZqColor& c : node)
                shown << laid(faded(f, c));
            out << shown;
        }
        return out;
    }

protected:
    // The effect's own colour of each covered node at the frame (kinds
    // that answer choices() need not).
    virtual QVector<ZqColor> colours(qint64, const QList<OrderedNode*>&) { return {}; }
    // The same where a node may show one of several colours.
    virtual QVector<QVector<ZqColor>> choices(qint64 f, const QList<OrderedNode*>& nodes)
    {
        QVector<QVector<ZqColor>> out;
        for (const ZqColor& c : colours(f, nodes))
            out << QVector<ZqColor>{c};
        return out;
    }
    // How often the frame lays the colour on the node: once where the group
    // asks for all colours at once, twice (set, then painted) otherwise.
    virtual int layings() const { return 1; }

    static QVector<ZqColor> allOf(const ZqColor& c, qsizetype count) { return QVector<ZqColor>(count, c); }

    Effect& effect() const { return m_effect; }
    Group& group() const { return m_group; }
    MapWidget& map() const { return m_map; }
    QVariant property(const char* name) const { return m_effect.property(name); }
    double scale(double v) const { return m_map.scale(v); }

    // The palette of a colour-list effect.
    int colourCount() const { return static_cast<ColorListEffect&>(m_effect).numColors(); }
    QString colourName(int i) const { return static_cast<ColorListEffect&>(m_effect).getColor(i); }

    // The segment of the effect's repeats the frame lies in.
    int repeatNumber(qint64 f) const
    {
        // A segment is the effect's length, both end frames counted, divided by the repeats.
        // Frames 0 to 99 with 4 repeats give a length of 25, so frame 49 lies in segment 1 (49 /
        // 25 = 1.96) and frame 50 in segment 2. The start frame and anything before it count as
        // segment 0.
        const double s = double(m_effect.startFrame());
        const double e = double(m_effect.endFrame());
        if (e - s <= 0 || double(f) - s <= 0)
            return 0;
        const double length = (e - s + 1.0) / double(m_effect.effectRepeat());
        return length == 0.0 ? 0 : int(std::trunc((double(f) - s) / length));
    }
    // How far the frame lies through its segment, 0 to 1.
    double progress(qint64 f) const
    {
        // Runs from 0 on a segment's first frame to 1 on its last, hence the 1 taken off b. With
        // frames 0 to 99 and 4 repeats, segment 1 goes from 25 to 49, and frame 37 gives 12 / 24 =
        // 0.5; frame 50 starts again at 0.
        const double s = double(m_effect.startFrame());
        const double e = double(m_effect.endFrame());
        if (e - s <= 0)
            return 0.0;
        const double length = (e - s + 1.0) / double(m_effect.effectRepeat());
        const int n = repeatNumber(f);
        const double a = n * length + s;
        const double b = (n + 1) * length + s - 1.0;
        const double p = (double(f) - a) / (b - a);
        // A segment one frame long has a equal to b, and 0 / 0 is not a number. It has to be
        // caught before the clamp, since std::min(1.0, p) would turn it into 1.
        if (std::isnan(p))
            return 0.0;
        return std::max(0.0, std::min(1.0, p));
    }

    // A node's centre in map units.
    static QPointF centre(const Node* node)
    {
        return QPointF(node->x() + 0.5 * node->width(), node->y() + 0.5 * node->height());
    }
    // The node's centre from the group's corner, in map units.
    QPointF mapPoint(const Node* node) const { return centre(node) - QPointF(m_group.x(), m_group.y()); }
    // The same in pixels of the map view at its zoom.
    QPointF apparentPoint(const Node* node) const
    {
        // Both points go through the map's conversion before the subtraction, so an offset that
        // the map adds to both drops out and the zoom remains.
        return m_map.toApparentCoords(centre(node)) - m_map.toApparentCoords(QPointF(m_group.x(), m_group.y()));
    }

private:
    // The fade colour laid over the effect's colour at the start and the end.
    ZqColor faded(qint64 f, const ZqColor& c) const
    {
        // The weight w is the share of the effect's own colour: with a fade-in of 10 frames, the
        // start frame shows the fade colour alone and the frame 4 later shows 0.4 of the effect.
        // Where the fades overlap, the fade-in wins. A fade of length 0 fails its test for frames
        // inside the effect, so the division by that length is not reached.
        const qint64 t = f - m_effect.startFrame();
        const qint64 u = m_effect.endFrame() - f;
        QString fade;
        double w = 0;
        if (t < m_effect.fadeIn()) {
            fade = m_effect.fadeInColor();
            w = double(t) / double(m_effect.fadeIn());
        } else if (u < m_effect.fadeOut()) {
            fade = m_effect.fadeOutColor();
            w = double(u) / double(m_effect.fadeOut());
        } else {
            return c;
        }
        return ZqColor::unpremultiply(ZqColor::blend(ZqColor::premultiply(library(fade)), c, w));
    }
    // On a black node: an opaque colour replaces it, another is mixed over
    // it by its alpha and made opaque, each time it is laid.
    ZqColor laid(const ZqColor& c) const
    {
        // The number of layings matters for colours that are not opaque: white at half alpha
        // leaves the black node at 0.5 after one laying and at 0.75 after two. An opaque colour
        // gives the same result either way.
        ZqColor node(Qt::black);
        for (int i = 0; i < layings(); ++i) {
            if (c.isOpaque()) {
                node = c;
            } else {
                node = ZqColor::mix(c, node);
                node.setAlphaF(1.0);
            }
        }
        return node;
    }

    Effect& m_effect;
    Group& m_group;
    MapWidget& m_map;
};

// Chasing effect: bands of the palette across the group along the angle,
// one palette width apart, moving one width per repeat.
class Chase : public Definition
{
public:
    using Definition::Definition;

protected:
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        const int n = colourCount();
        if (n == 0)
            return allOf(ZqColor(Qt::black), nodes.size());
        QVector<ZqColor> out;
        QLinearGradient gradient;
        // The colours stand at i / n and the first one returns at 1.0, so the gradient joins up
        // with itself: three colours stand at 0, 1/3 and 2/3. Without the closing stop, the last
        // colour would run flat to the end and then jump.
        for (int i = 0; i < n; ++i)
            gradient.setColorAt(i * (1.0 / n), screen(colourName(i)).getQColor(true));
        gradient.setColorAt(1.0, screen(colourName(0)).getQColor(true));
        const double p = progress(f);
        const double rp = scale(property("repeat").toDouble());
        const double w = std::ceil(scale(group().width()));
        const double h = std::ceil(scale(group().height()));
        const double a = property("angle").toDouble() * 0.0174532925;
        for (const OrderedNode* on : nodes) {
            const QPointF point = apparentPoint(on->getNode());
            const double x = std::trunc(point.x());
            const double y = std::trunc(point.y());
            // The point's place along the turned axis, measured about the group's centre; at angle
            // 0 this is x itself. The loop needs a repeat width above 0 to end. With a width of
            // 100, a place of 250 comes down to 50.
            double v = (x - w / 2) * std::cos(a) - (y - h / 2) * std::sin(a) + w / 2;
            while (v > rp)
                v -= rp;
            const double t = rp - v > 0 ? (rp - v) / rp : 0.0;
            double c = t + p;
            // Brings back into range both what progress adds and what a negative place adds. With
            // a width of 100, a place of -30 gives t = 1.3, and progress 0.2 makes 1.5, which is
            // read at 0.5.
            while (c > 1)
                c -= 1;
            out << ZqColor::colorFromGradient(gradient, c);
        }
        return out;
    }
};

// Chasing node effect: the palette along the group's order, a phase per
// place from a painted ramp, moving one palette width per repeat.
class ChasingNode : public Definition
{
public:
    using Definition::Definition;

protected:
    int layings() const override { return 2; }
    // The ramp is the platform painter's, which an implementation may
    // compute itself to within one 8-bit level: the levels either side of
    // the painted one are taken as well.
    QVector<QVector<ZqColor>> choices(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        const int n = colourCount();
        if (n == 0)
            return QVector<QVector<ZqColor>>(nodes.size(), {ZqColor(Qt::black)});
        QVector<QVector<ZqColor>> out;
        const bool reverseColours = property("reverseColors").toBool();
        QVector<ZqColor> list;
        for (int i = 0; i < n; ++i)
            list << library(colourName(reverseColours ? n - 1 - i : i));
        // The first colour closes the circle, so the list is one longer than the palette and step
        // is 1 / n. With three colours, m is 4 and step is 1/3.
        list << list.first();
        // The phase of each place: the red of a ramp from black to white,
        // painted one palette width long, repeating.
        const double rp = scale(property("repeat").toDouble());
        const int width = group().numberOfNodes();
        // At least one pixel wide, because an image of width 0 is null and cannot be painted on.
        QImage strip(std::max(width, 1), 1, QImage::Format_ARGB32);
        strip.fill(Qt::transparent);
        {
            QPainter painter(&strip);
            // No stops are set, and Qt then runs from black at the start point to white at the end
            // point. So the red falls along the order by default and rises when the effect is
            // reversed.
            QLinearGradient ramp = property("reverseEffect").toBool() ? QLinearGradient(0, 0, rp, 0)
                                                                       : QLinearGradient(rp, 0, 0, 0);
            ramp.setSpread(QGradient::RepeatSpread);
            painter.setBrush(ramp);
            painter.setPen(Qt::NoPen);
            painter.drawRect(strip.rect());
        }
        const double p = progress(f);
        const int m = int(list.size());
        const double step = 1.0 / (m - 1);
        auto colour = [&](int red) {
            // Progress is added to the phase and the sum wrapped at 1. With three colours, red 127
            // and progress 0.5, t is about 0.998, k is 2 and the colour is almost wholly the
            // closing first one. At exactly 1, k is the last entry; the remainder in the blend
            // then keeps the next index inside the list.
            double t = red / 255.0 + p;
            while (t > 1)
                t -= 1;
            const int k = std::max(0, std::min(m - 1, int(std::trunc(t / step))));
            const double within = std::max(0.0, std::min(1.0, (t - k * step) / step));
            return ZqColor::blend(list.at(k), list.at((k + 1) % m), within);
        };
        for (int x = 0; x < nodes.size(); ++x) {
            // Places beyond the strip have no painted pixel and take a phase of 0, with no
            // neighbours to allow for.
            const int red = x < width ? qRed(strip.pixel(x, 0)) : 0;
            QVector<ZqColor> near{colour(red)};
            if (x < width) {
                // The painted level comes first in the list. At 0 or 255 one neighbour is clamped
                // back to it and the same colour is listed twice, which does no harm to a search
                // for a match.
                near << colour(std::max(0, red - 1)) << colour(std::min(255, red + 1));
            }
            out << near;
        }
        return out;
    }
};

// Sweep effect: a band of the palette, led by a fade from the background,
// crossing the group along the angle during each repeat.
class Sweep : public Definition
{
public:
    using Definition::Definition;

protected:
    int layings() const override { return 2; }
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        const int n = colourCount();
        if (n == 0)
            return allOf(ZqColor(Qt::black), nodes.size());
        QVector<ZqColor> out;
        const double angle = property("angle").toDouble();
        // The angle turned the other way round and brought to whole degrees from 0 to 359: 30
        // becomes 330, and 0 stays 0. This value chooses the quarter; sweep keeps the fraction of
        // a degree for the slopes.
        const int a = (int(360 - angle) + 360) % 360;
        const double absCos = std::abs(std::cos(a * M_PI / 180));
        const double absSin = std::abs(std::sin(a * M_PI / 180));
        const double sweep = (360 - angle) * M_PI / 180;
        const double w = scale(group().width());
        const double h = scale(group().height());
        const double fb = property("bgFadePercentage").toDouble() / 100;
        // The gradient's ends across the box of twice the group's size.
        QPointF p0, p1;
        // The four straight directions are taken from a table, because one of the two slopes used
        // for the others would divide by zero there. Their ends lie in the middles of opposite
        // sides of the doubled box.
        if (a == 0 || a == 90 || a == 180 || a == 270) {
            const QPointF ends[4][2] = {{QPointF(0, h), QPointF(2 * w, h)},
                                        {QPointF(w, 0), QPointF(w, 2 * h)},
                                        {QPointF(2 * w, h), QPointF(0, h)},
                                        {QPointF(w, 2 * h), QPointF(w, 0)}};
            p0 = ends[a / 90][0];
            p1 = ends[a / 90][1];
        } else {
            QPointF k0, k1;
            if (a < 90) {
                k0 = QPointF(0, 0);
                k1 = QPointF(2 * w, 2 * h);
            } else if (a < 180) {
                k0 = QPointF(2 * w, 0);
                k1 = QPointF(0, 2 * h);
            } else if (a < 270) {
                k0 = QPointF(2 * w, 2 * h);
                k1 = QPointF(0, 0);
            } else {
                k0 = QPointF(0, 2 * h);
                k1 = QPointF(2 * w, 0);
            }
            // m1 is the slope of the gradient's line through the centre (w, h) and m2 that of the
            // lines square to it. project() finds where the square line through a corner meets the
            // gradient's line, so that the gradient just spans the box. With w = h = 100 and 45
            // degrees, the slopes are 1 and -1 and the ends are (0, 0) and (200, 200).
            const double m1 = std::sin(sweep) / std::cos(sweep);
            const double m2 = -std::cos(sweep) / std::sin(sweep);
            auto project = [&](const QPointF& k) {
                const double x = (w * m1 - m2 * k.x() + k.y() - h) / (m1 - m2);
                return QPointF(x, (x - w) * m1 + h);
            };
            p0 = project(k0);
            p1 = project(k1);
        }
        const double length = std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
        const QString background = property("backgroundColor").toString();
        const QColor bg = ZqColorLibrary::Instance()->getQColor(background);
        QLinearGradient gradient;
        // The palette fills the second half of the gradient, each colour taking 0.5 / n of it.
        // edge is half the width of the blend between two colours: with two colours and a fade of
        // 50 percent, 0.5 * 0.25 * 0.5 = 0.0625 to either side.
        const double step = 0.5 / n;
        double edge = (property("fadePercentage").toDouble() / 100) * step * 0.5;
        // Two stops at one position would replace each other in the gradient, so a fade of 0 is
        // given a sliver of width to keep a sharp change between both colours.
        if (edge == 0)
            edge = 0.001;
        auto colour = [&](int i) {
            QColor c = ZqColorLibrary::Instance()->getQColor(colourName(i));
            if (!property("transparentFg").toBool())
                c = ZqColor::mix(ZqColor(c), ZqColor(bg)).getQColor(true);
            return c;
        };
        // Background up to 0.5 - fb / 2, then the fade into the first colour at 0.501. With a
        // background fade of 40 percent the fade runs from 0.3; with 0 it starts at 0.5, and the
        // extra 0.001 keeps the two stops apart.
        gradient.setColorAt(0, bg);
        gradient.setColorAt(0.5 - fb / 2, bg);
        gradient.setColorAt(0.501, colour(0));
        for (int i = 1; i < n; ++i) {
            const double b = 0.501 + i * step;
            gradient.setColorAt(b - edge, colour(i - 1));
            gradient.setColorAt(b + edge, colour(i));
        }
        gradient.setColorAt(1.0, colour(n - 1));
        const double p = progress(f);
        const double u = 1 - p;
        // How far the gradient is shifted against the group, for an axis read from its far side
        // (A) and from its near side (B). Take a = 0: at progress 0 the points read below (1 - fb)
        // / 2, all background, and at progress 1 they read from about the middle on, all palette.
        // The factor 1 + fb gives the leading fade room to start outside the group.
        auto A = [&](double v) { return u * (1 + fb) * v; };
        auto B = [&](double v) { return p * v - u * fb * v; };
        QPointF d;
        if (a <= 90)
            d = QPointF(A(w), A(h));
        else if (a <= 180)
            d = QPointF(B(w), A(h));
        else if (a <= 270)
            d = QPointF(B(w), B(h));
        else
            d = QPointF(A(w), B(h));
        for (const OrderedNode* on : nodes) {
            const QPointF q = apparentPoint(on->getNode()) + d;
            // Held inside the doubled box, from 0 to one pixel short of its size, so that a shift
            // past an edge repeats the edge colour.
            int x = std::max(0, int(q.x()));
            int y = std::max(0, int(q.y()));
            if (x >= 2 * w)
                x = int(2 * w - 1);
            if (y >= 2 * h)
                y = int(2 * h - 1);
            int X, Y;
            // The axes are mirrored by quarter, so that X and Y count from the corner where the
            // gradient begins. Adding their shares along the direction and dividing by length
            // gives the position from 0 to 1: in a box of 200 by 200 at 45 degrees, (100, 100)
            // gives 141.4 / 282.8 = 0.5.
            if (a <= 90) {
                X = int(2 * w - x - 1);
                Y = int(2 * h - y - 1);
            } else if (a <= 180) {
                X = x;
                Y = int(2 * h - y - 1);
            } else if (a <= 270) {
                X = x;
                Y = y;
            } else {
                X = int(2 * w - x - 1);
                Y = y;
            }
            out << ZqColor::colorFromGradient(gradient, (X * absCos + Y * absSin) / length);
        }
        return out;
    }
};

// Sweep node effect: the background, a fade and the palette's bands laid
// along the order, read further along as the repeat goes on.
class SweepNode : public Definition
{
public:
    using Definition::Definition;

protected:
    int layings() const override { return 2; }
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        const int n = colourCount();
        if (n == 0)
            return allOf(ZqColor(Qt::black), nodes.size());
        QVector<ZqColor> out;
        const double fb = property("bgFadePercentage").toDouble() / 100;
        const double nA = group().orderNumberOfActiveNodes();
        const ZqColor bg = library(property("backgroundColor").toString());
        const bool reverseColours = property("reverseColors").toBool();
        auto fg = [&](int i) {
            ZqColor c = library(colourName(reverseColours ? n - 1 - i : i));
            return property("transparentFg").toBool() ? c : ZqColor::mix(c, bg);
        };
        QVector<ZqColor> list;
        // The list holds nA places of background, fb * nA of fade and nA of palette. With 10
        // places and a fade of 50 percent it has 25 entries: 0 to 9, 10 to 14 and 15 to 24.
        // Without a fade the middle branch is not entered, so its division by fb * nA does no
        // harm.
        const double count = (2 + fb) * nA;
        for (int x = 0; x < count; ++x) {
            if (x < nA) {
                list << bg;
            } else if (x < (1 + fb) * nA) {
                const double t = std::max(0.0, std::min(1.0, (x - nA) / (fb * nA)));
                list << ZqColor::blend(bg, fg(0), t);
            } else {
                // rel counts places into the palette part and k is the band it falls in. With 10
                // places, two colours and a fade of 40 percent, a band is 5 long and half is 1:
                // rel 1 to 4 is the first colour, and rel 5 is an even mix of both, (5 - 4) / 2 =
                // 0.5. The outer ends of the first and last bands have no neighbour and blend with
                // themselves, so they stay solid.
                const double rel = x - (1 + fb) * nA;
                const double band = nA / n;
                const int k = std::max(0, std::min(n - 1, int((rel / nA) / (1.0 / n))));
                const ZqColor c = fg(k);
                const double fade = (property("fadePercentage").toDouble() / 100) * band;
                const double half = fade / 2;
                if (rel >= k * band + half && rel <= (k + 1) * band - half) {
                    list << c;
                } else if (rel > (k + 1) * band - half) {
                    const ZqColor next = k + 1 < n ? fg(k + 1) : c;
                    const double t = std::max(0.0, std::min(1.0, (rel - ((k + 1) * band - half)) / fade));
                    list << ZqColor::blend(c, next, t);
                } else if (rel >= k * band) {
                    const ZqColor previous = k > 0 ? fg(k - 1) : c;
                    const double t = std::max(0.0, std::min(1.0, (rel - (k * band - half)) / fade));
                    list << ZqColor::blend(previous, c, t);
                } else {
                    list << list.last();
                }
            }
        }
        const double p = progress(f);
        // The shift of the window of nA places that is read from the list. At progress 0 it covers
        // the background alone. With 10 places and a fade of 50 percent it has moved by 16.5 at
        // progress 1, into the palette, and the clamp to the last entry catches what reaches past
        // the end.
        const double s = (nA + 1) * (fb + 1) * p;
        const bool byNumber = group().rowColumnMode() || group().reuseExistingOrder();
        for (int i = 0; i < nodes.size(); ++i) {
            // Order numbers start at 1, places at 0. In the modes that go by number, several nodes
            // may share one number and so read the same entry; otherwise the position in the list
            // decides.
            const int o = byNumber ? nodes.at(i)->getOrderNumber() - 1 : i;
            // Unreversed, the first place reads furthest ahead, so the colours arrive at the start
            // of the order and move towards its end.
            double x = property("reverseEffect").toBool() ? o + s : (nA - 1) - o + s;
            if (p >= 0.95)
                x = std::ceil(x);
            const int k = std::min(int(x), int(list.size()) - 1);
            out << list.at(k);
        }
        return out;
    }
};

// Streak effect: streaks of the palette, fading in at their heads and out
// at their tails, running along the order over the background.
class Streak : public Definition
{
public:
    using Definition::Definition;

protected:
    int layings() const override { return 2; }
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        const int n = colourCount();
        if (n == 0)
            return allOf(ZqColor(Qt::black), nodes.size());
        QVector<ZqColor> out;
        // The equal repeats of the framework: wrapping without a loop is not
        // defined here.
        if (property("wrap").toBool() && !property("loop").toBool())
            return out;
        const int w = property("streakWidth").toInt();
        const int c = property("streakCount").toInt();
        const bool reverse = property("reverse").toBool();
        const bool wrap = property("wrap").toBool();
        const bool loopMode = wrap && property("loop").toBool();
        const bool leading = property("leadingEdge").toBool();
        const bool trailing = property("trailingEdge").toBool();
        const int nA = group().orderNumberOfActiveNodes();
        const int nNodes = group().numberOfNodes();
        const bool reuse = group().rowColumnMode() || group().reuseExistingOrder();
        const ZqColor bg = library(property("backgroundColor").toString());
        const double p = reverse ? 1 - progress(f) : progress(f);
        const int cE = std::max(c, 1);
        // Streaks are spread evenly: with 20 places and two streaks of 4, the gap is (20 - 8) / 2
        // = 6. extra is then 3 + 10 = 13, so the head travels 33 places and can run past the end
        // while the streaks behind it are still crossing.
        const double gap = double(nA - cE * w) / cE;
        const int extra = int((w - 1) + (w + double(nA - c * w) / c) * (c - 1));
        const double travel = loopMode ? nA : extra + nA;
        const double pos = p * travel;
        // One past the leading place of the last streak. In the loop mode the head starts w - 1
        // places further on, unless reversed.
        const int head = int(std::ceil(pos)) + (loopMode && !reverse ? w - 1 : 0);
        // How far the streak has moved into its next place. The ends of a streak are faded by frac
        // and inv, so that it glides between nodes instead of jumping from one to the next.
        // Running in reverse swaps the two shares.
        double frac = std::fmod(pos, 1.0);
        if (reverse)
            frac = 1 - frac;
        const double inv = 1 - frac;
        // One entry per order number where nodes share numbers, otherwise one per node; what no
        // streak covers stays background.
        QVector<ZqColor> work(reuse ? nA : nNodes, bg);
        const double denom = w == 1 ? 1 : w - 1;
        const bool leadFlag = inv < 1 || (loopMode && head == w);
        const bool trailFlag = inv > 0 || (loopMode && head == travel);
        auto fadeTo = [&](ZqColor& col, double x) { col = ZqColor::blend(bg, col, x); };
        for (int k = 0; k < cE; ++k) {
            // The first place of streak k, counted back from the head. With 20 places, two streaks
            // of 4 and a head of 17, the streaks begin at 3 and 13, a width and a gap apart.
            const int i0 = int((head - (cE - k) * w) - (cE - k - 1) * gap);
            for (int j = 0; j < w; ++j) {
                const int i = i0 + j;
                // The place within the streak counted from its leading end, whichever way it runs,
                // so the first palette colour leads in both directions.
                const int cpos = reverse ? j : w - 1 - j;
                ZqColor col;
                // A streak no longer than the palette takes one colour per place. A longer one
                // spreads the palette over its length: with width 5 and three colours, place 1
                // gives fp = 0.5, halfway from the first colour to the second, and place 4 gives
                // 2, the last colour, with nothing after it to blend in.
                if (w <= n) {
                    col = library(colourName(cpos));
                } else {
                    const double fp = (n - 1) * cpos / denom;
                    const int ci = int(fp);
                    col = library(colourName(ci));
                    if (ci < n - 1)
                        col = ZqColor::blend(library(colourName(ci + 1)), col, 1 - (fp - ci));
                }
                // The place on a scale from 0 at the leading end to 999 at the trailing end,
                // tested below for the two ends. A streak of width 1 gives 0 while being both ends
                // at once, which is why the tests for the trailing end name it separately.
                const int e = int(float(cpos / denom) * 999.0f);
                auto leadingRule = [&] {
                    // On a whole position frac is 0 and inv is 1. Taking inv there leaves the
                    // leading place in full colour, where a plain frac would make it vanish for a
                    // frame.
                    if (!reverse)
                        fadeTo(col, frac > 0 ? frac : inv);
                    else
                        fadeTo(col, trailFlag ? frac : inv);
                };
                auto trailingRule = [&] {
                    if (!reverse)
                        fadeTo(col, leadFlag ? inv : frac);
                    else
                        fadeTo(col, inv > 0 ? inv : frac);
                };
                if (leading && !trailing && e == 0) {
                    leadingRule();
                } else if (!leading && trailing && (e > 998 || w == 1)) {
                    trailingRule();
                } else if (leading && trailing) {
                    if (e > 998 || w == 1) {
                        // With both edges on, a single place first fades as a trailing end and
                        // then once more by frac, so it fades both in and out as it passes.
                        trailingRule();
                        if (w == 1)
                            fadeTo(col, frac);
                    } else if (e == 0) {
                        leadingRule();
                    }
                }
                if (!property("transparentFg").toBool())
                    col = ZqColor::mix(col, bg);
                if (i >= 0 && i < nA)
                    work[i] = col;
                // Wrapping and looping are not defined here: what leaves the
                // sequence is dropped.
            }
        }
        if (!reuse)
            return work;
        // Nodes look up their colour by order number, which counts from 1. A node numbered outside
        // 1 to nA keeps the background.
        out.fill(bg, nNodes);
        for (int i = 0; i < nodes.size(); ++i) {
            const int m = nodes.at(i)->getOrderNumber();
            if (m >= 1 && m <= nA)
                out[i] = work.at(m - 1);
        }
        return out;
    }
};

// Burst effect: rings of the palette travelling out from the focal point,
// read from a painted repeating radial ramp.
class Burst : public Definition
{
public:
    using Definition::Definition;

protected:
    int layings() const override { return 2; }
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        const int n = colourCount();
        if (n == 0)
            return allOf(ZqColor(Qt::black), nodes.size());
        QVector<ZqColor> out;
        const int w = int(std::ceil(scale(group().width())));
        const int h = int(std::ceil(scale(group().height())));
        QImage position(w, h, QImage::Format_ARGB32);
        {
            // The block ends the painter before the pixels are read below.
            QPainter painter(&position);
            painter.fillRect(QRect(0, 0, w, h), Qt::transparent);
            QRadialGradient ramp(QPointF(w / 2.0 + scale(property("centerX").toDouble()),
                                         h / 2.0 + scale(property("centerY").toDouble())),
                                 scale(property("radius").toDouble()),
                                 QPointF(w / 2.0 + scale(property("focalPointX").toDouble()),
                                         h / 2.0 + scale(property("focalPointY").toDouble())));
            // White at the focal point and black at the radius, repeated outwards, so the red of a
            // pixel tells its phase within its ring.
            ramp.setColorAt(0, Qt::white);
            ramp.setColorAt(1, Qt::black);
            ramp.setSpread(QGradient::RepeatSpread);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ramp);
            painter.drawRect(position.rect());
        }
        // c0, then the palette backwards to c1, then c0 again.
        QVector<ZqColor> list;
        for (int i = 0; i < n; ++i)
            list.prepend(library(colourName(i)));
        list.prepend(library(colourName(0)));
        const int m = int(list.size());
        const double step = 1.0 / (m - 1);
        const double p = property("reverse").toBool() ? 1 - progress(f) : progress(f);
        for (const OrderedNode* on : nodes) {
            const QPointF point = apparentPoint(on->getNode());
            // Rounded to the nearest pixel, while Chase cuts the fraction off. A point outside the
            // picture reads phase 0.
            const int x = int(std::floor(point.x() + 0.5));
            const int y = int(std::floor(point.y() + 0.5));
            const double v = position.valid(x, y) ? qRed(position.pixel(x, y)) / 255.0 : 0.0;
            // The phase falls from the focal point outwards, so as progress rises the same sum is
            // met further out and the rings travel outwards; reversed, they close in. With three
            // colours step is 1/3: a phase of 0.8 and progress 0.5 wrap to 0.3, giving k = 0 and t
            // = 0.9, near the end of the first blend.
            double g = v + p;
            while (g > 1)
                g -= 1;
            const int k = std::max(0, std::min(m - 1, int(g / step)));
            const double t = std::max(0.0, std::min(1.0, (g - k * step) / step));
            const ZqColor c = ZqColor::unpremultiply(ZqColor::blend(list.at(k), list.at((k + 1) % m), t));
            // Laid over the node's colour, black at the frame's start.
            out << ZqColor::mix(c, ZqColor(Qt::black));
        }
        return out;
    }
};

// Spiral effect: arms of the palette turning about the centre, read from a
// table of 1,024 colours by the phase of the point.
class Spiral : public Definition
{
public:
    using Definition::Definition;

protected:
    int layings() const override { return 2; }
    // The angle about the centre may be an approximation of atan2: a point
    // on the edge between two table entries may read either.
    QVector<QVector<ZqColor>> choices(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        const int n = colourCount();
        if (n == 0)
            return QVector<QVector<ZqColor>>(nodes.size(), {ZqColor(Qt::transparent)});
        QVector<QVector<ZqColor>> out;
        const double twoPi = 2 * 3.14159265;
        const int arms = property("armCount").toInt();
        QLinearGradient gradient(0, 0, 1024, 1);
        gradient.setSpread(QGradient::RepeatSpread);
        auto colour = [&](int i) { return ZqColorLibrary::Instance()->getQColor(colourName(i)); };
        if (n == 1) {
            gradient.setColorAt(0, colour(0));
            gradient.setColorAt(1, colour(0));
        } else {
            // One turn holds the whole palette once per arm: two arms of two colours stand at 0,
            // 0.25, 0.5 and 0.75. The first colour returns at 1.0, so the last arm runs into the
            // first without a seam.
            for (int arm = 0; arm < arms; ++arm) {
                for (int i = 0; i < n; ++i)
                    gradient.setColorAt(double(i) / (arms * n) + double(arm) / arms, colour(i));
            }
            gradient.setColorAt(1.0, colour(0));
        }
        QVector<ZqColor> table;
        for (int k = 0; k < 1024; ++k)
            table << ZqColor::colorFromGradient(gradient, k / 1024.0);
        const double p = property("reverse").toBool() ? 1 - progress(f) : progress(f);
        const double rot = (1 - p) * twoPi;
        const double r = scale(property("radius").toDouble());
        const double cx = scale(group().width() * 0.5 + property("centerX").toDouble());
        const double cy = scale(group().height() * 0.5 + property("centerY").toDouble());
        for (const OrderedNode* on : nodes) {
            const QPointF point = apparentPoint(on->getNode());
            const double dx = cx - point.x();
            const double dy = cy - point.y();
            // A distance of one radius turns the phase by one radian, which bends the arms. The
            // extra full turn outweighs the angle from atan2, at most half a turn, so the phase
            // stays positive and the remainder below cannot be negative.
            const double phase = rot + twoPi + (std::sqrt(dx * dx + dy * dy) / r - std::atan2(dx, dy));
            // Phase in thousandths, brought into one turn and spread over the table: 7.5 gives
            // 7500 % 6283 = 1217 and then entry 198. The highest remainder, 6282, gives 1023, so
            // the index fits the table.
            const int k = int(double(int(phase * 1000) % 6283) / (1000 * twoPi) * 1024);
            QVector<ZqColor> near;
            for (int j : {k, k - 1, k + 1})
                near << table.at(std::max(0, std::min(1023, j)));
            out << near;
        }
        return out;
    }
};

// What the kinds that simulate share: a generator seeded like the effect's.
class Simulated : public Definition
{
public:
    Simulated(Effect& effect, Group& group, MapWidget& map, quint64 seed)
        : Definition(effect, group, map), m_random(ZqCommonUtils::RandomSource::seeded(seed))
    {
    }

protected:
    // Draws have to come in the same order and number as the effect's: one more or one fewer
    // changes whatever is drawn after it. The fractions below stop short of the whole, r1000() at
    // 0.999 and steps4096() one step before the length.
    int draw() { return m_random->next(); }
    int below(int n) { return m_random->below(n); }
    // A fraction in thousandths.
    double r1000() { return double(draw() % 1000) / 1000; }
    // A place across a length in 4,096 steps.
    double steps4096(double length) { return (draw() % 4096) * (1.0 / 4096) * length; }

private:
    std::unique_ptr<ZqCommonUtils::RandomSource> m_random;
};

// Ripple effect: one ring per palette colour growing from a random centre
// over the background, thinning and fading, restarting when grown out.
// The ripples live from frame to frame and draw their numbers from a
// generator seeded like the effect's.
class Ripple : public Simulated
{
public:
    Ripple(Effect& effect, Group& group, MapWidget& map, quint64 seed) : Simulated(effect, group, map, seed)
    {
        // There is a ripple for each palette colour at this moment, so the palette should keep its
        // size while the definition is in use. Size and maximum start equal, which makes restart()
        // treat the ripples as grown out.
        for (int i = 0; i < colourCount(); ++i)
            m_ripples.push_back(One{i, -1, -1, -1, 0, 0, -1});
    }

protected:
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        QVector<ZqColor> out;
        // Asked node by node, each question with the ripples as the one before left them.
        const QRectF rect = group().getPainterPath().boundingRect();
        for (const OrderedNode* on : nodes)
            out << colour(f, apparentPoint(on->getNode()), rect);
        return out;
    }

private:
    // size is the ring's outer diameter, growing from 0 towards maximum by growth per frame; delay
    // holds the ripple back until it has been counted down; x and y are the centre in pixels from
    // the group's corner.
    struct One
    {
        int colour;
        double size, maximum, delay, x, y, growth;
    };

    void restart(const QRectF& rect, bool forced)
    {
        const double b = std::max(rect.height(), rect.width());
        // Growth follows the group's longer side b: velocity 1 and b = 240 give 10 pixels per
        // frame. A change of velocity or group size restarts all ripples, grown out or not.
        const double g = property("velocity").toDouble() * b / 24;
        if (g != m_lastGrowth) {
            m_lastGrowth = g;
            forced = true;
        }
        for (One& r : m_ripples) {
            if (r.size < r.maximum && !forced)
                continue;
            r.size = 0;
            // From three to seven times b, in whole steps. The draws go maximum, delay where there
            // is one, then x and y, and must stay in that order. For b = 240 the delay is below 60
            // after a ripple has grown out and below 360 on a forced staggered start.
            r.maximum = (draw() % 5) * b + 3 * b;
            if (!forced)
                r.delay = below(int(std::trunc(0.25 * b)));
            else if (property("staggerRippleCreation").toBool())
                r.delay = below(int(std::trunc(1.5 * b)));
            else
                r.delay = 0;
            r.growth = g;
            r.x = steps4096(rect.width());
            r.y = steps4096(rect.height());
        }
    }

    ZqColor colour(qint64 f, const QPointF& q, const QRectF& rect)
    {
        const ZqColor bg = library(property("backgroundColor").toString());
        ZqColor result = bg;
        if (colourCount() == 0)
            return result;
        const qint64 start = effect().startFrame();
        // A new run begins at the start frame, or when time jumps back by more than three quarters
        // of the effect. A jump as long as the effect or longer is instead counted from the start
        // frame.
        const bool forced = f == start || m_lastFrame - f > 0.75 * effect().duration();
        double delta = f - m_lastFrame;
        if (delta >= effect().endFrame() - start)
            delta = f - start;
        if (f == start) {
            m_lastFrame = 0;
            delta = 0;
        }
        // On the start frame this is forced for each node asked, so the ripples are drawn anew
        // once per node there, and the number of nodes decides how many random numbers are used
        // up.
        restart(rect, forced);
        // The first node asked at a new frame moves the ripples on; the others then see a delta of
        // 0 and only look. That first node is coloured from the sizes before the growth and the
        // rest from those after it, so the order of the nodes matters.
        const bool advancing = delta != 0;
        if (advancing)
            m_lastFrame = f;
        const double b = std::max(rect.height(), rect.width());
        for (One& r : m_ripples) {
            // A waiting ripple is not drawn. Its delay shrinks by one growth per new frame,
            // however many frames were skipped, while the size below grows by growth times delta.
            if (r.delay > 0) {
                if (advancing)
                    r.delay -= r.growth;
                continue;
            }
            const double s = r.size;
            if (s != 0 && q.x() >= r.x - s / 2 && q.x() <= r.x + s / 2 && q.y() >= r.y - s / 2
                && q.y() <= r.y + s / 2) {
                ZqColor c = library(colourName(r.colour));
                // The ripple pales as it grows: at a size of 3b it keeps about 62 percent of its
                // alpha, and at 7b about 21 percent.
                c.setAlpha16(unsigned(std::trunc(c.alpha16() * (1 - std::sin(s / (3 * b) * 0.39269908125)))));
                // The colour under the effect is the black of the frame's start.
                c = ZqColor::mix(c, property("transparentFg").toBool() ? ZqColor(Qt::black) : bg);
                // ring is the inner edge of the band as a share of the outer radius, d the point's
                // distance on the same scale, and v the middle of the band, where w peaks at 1.
                // With ring 0.5, v is 0.75 and d = 0.6 gives 0.1 / 0.25 = 0.4. restart() has just
                // replaced the ripples that reached their maximum, so ring stays below 1 and the
                // divisors above 0.
                const double ring = s / r.maximum;
                const double d = std::hypot(q.x() - r.x, q.y() - r.y) / (s / 2);
                const double v = (1 - ring) * 0.5 + ring;
                double w = 0;
                if (d >= ring && d <= 1)
                    w = d <= v ? (d - ring) / (v - ring) : (1 - d) / (1 - v);
                double cr, cg, cb, ca;
                c.getRgbF(&cr, &cg, &cb, &ca);
                result = ZqColor::mix(ZqColor::fromRgbF(cr * w, cg * w, cb * w, ca * w), result);
            }
            if (advancing) {
                r.size += r.growth * delta;
                // Going back in time makes delta negative. A ripple that shrinks past nothing is
                // given a new place and the size it would have had growing since frame 0.
                if (r.size < 0) {
                    r.x = steps4096(rect.width());
                    r.y = steps4096(rect.height());
                    r.size = r.growth * f;
                }
            }
        }
        return result;
    }

    std::vector<One> m_ripples;
    double m_lastFrame = 0;
    double m_lastGrowth = -1;
};

// Coloured bars effect: one bar of each palette colour at a random place
// across the group for a random while, the narrower over the wider.
class ColouredBars : public Simulated
{
public:
    ColouredBars(Effect& effect, Group& group, MapWidget& map, quint64 seed) : Simulated(effect, group, map, seed)
    {
        for (int i = 0; i < colourCount(); ++i)
            m_bars.push_back(Bar{i, 0, QRectF()});
    }

protected:
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        if (colourCount() == 0)
            return allOf(ZqColor(Qt::black), nodes.size());
        QVector<ZqColor> out;
        const ZqColor bg = library(property("backgroundColor").toString());
        for (const OrderedNode* on : nodes) {
            // The first node asked at a new frame moves the bars on for all nodes. The last frame
            // starts as 0, so frame 0 does not move them: the bars are still empty there and the
            // background shows.
            if (double(f) != m_lastFrame)
                advance(f, std::ceil(scale(group().width())), std::ceil(scale(group().height())));
            const double x = apparentPoint(on->getNode()).x();
            ZqColor c = bg;
            // The bars are sorted widest first, so walking backwards finds the narrowest one
            // covering the point, and that one wins. A bar includes its left edge but not its
            // right.
            for (auto bar = m_bars.rbegin(); bar != m_bars.rend(); ++bar) {
                if (bar->rect.x() <= x && x < bar->rect.x() + bar->rect.width()) {
                    const ZqColor under = property("transparentFg").toBool() ? ZqColor(Qt::black) : bg;
                    c = ZqColor::mix(library(colourName(bar->colour)), under);
                    break;
                }
            }
            out << c;
        }
        return out;
    }

private:
    struct Bar
    {
        int colour;
        int life;
        QRectF rect;
    };

    void advance(qint64 f, double width, double height)
    {
        double delta = std::abs(double(f) - m_lastFrame);
        if (delta >= double(effect().endFrame() - effect().startFrame()))
            delta = double(f - effect().startFrame());
        m_lastFrame = double(f);
        for (Bar& bar : m_bars) {
            // A spent bar draws its life, then its two ends, in that order. The life is reduced in
            // the same step, so going frame by frame a life of 5 shows for five frames, and a life
            // of 0 still for one.
            if (bar.life < 1) {
                bar.life = below(30);
                const double x1 = steps4096(width);
                const double x2 = steps4096(width);
                bar.rect = QRectF(std::min(x1, x2), 0, std::abs(x1 - x2), height);
            }
            bar.life = int(bar.life - delta);
        }
        // The sorted order is also the order in which the bars draw their numbers next time, so
        // the sort affects later frames and not just which bar lies on top.
        std::sort(m_bars.begin(), m_bars.end(),
                  [](const Bar& a, const Bar& b) { return a.rect.width() > b.rect.width(); });
    }

    std::vector<Bar> m_bars;
    double m_lastFrame = 0;
};

// Particle effect: particles of the palette's colours rising through the
// group along the angle, growing smaller and fainter, jittering sideways,
// over the background. One step of the field per new frame.
class Particles : public Simulated
{
public:
    using Simulated::Simulated;

protected:
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        if (colourCount() == 0)
            return allOf(ZqColor(Qt::black), nodes.size());
        QVector<ZqColor> out;
        const ZqColor bg = library(property("backgroundColor").toString());
        for (const OrderedNode* on : nodes) {
            // The first node of a new frame takes the field one step on, however many frames were
            // skipped. Frame 0 counts as seen already, so it has no particles and shows the bare
            // background.
            if (f != m_lastFrame) {
                m_lastFrame = f;
                update(QRectF(0, 0, int(std::ceil(scale(group().width()))), int(std::ceil(scale(group().height())))));
                step();
            }
            const ZqColor c = sample(apparentPoint(on->getNode()));
            // The colour beneath is the black of the frame's start.
            const ZqColor ground = ZqColor::mix(bg, ZqColor(Qt::black));
            if (!property("transparentFg").toBool()) {
                out << ZqColor::mix(c, ground);
            } else {
                // With a transparent foreground the particles cut holes instead of adding colour:
                // the background keeps its colour and loses as much alpha as the particles have at
                // the point.
                ZqColor cut = ground;
                double r, g, b, alpha;
                c.getRgbF(&r, &g, &b, &alpha);
                cut.setAlphaF(1 - alpha);
                out << cut;
            }
        }
        return out;
    }

private:
    struct Particle
    {
        double x = 0, y = 0;
        int speed = 0;
        double baseSize = 0, size = 0, alpha = 0, decayFactor = 0;
        int colour = 0;
    };

    void spawn(Particle& p, double depth)
    {
        // Four draws in fixed order: x, depth, size and decay. x is a share of the width. y is
        // negative, below the group's lower edge: with a height of 100 and depth 2, as far down as
        // 199.8, so that particles come up spread out in time.
        p.x = r1000();
        p.y = -(r1000() * m_area.height() * m_height * depth);
        p.baseSize = m_size + r1000() * m_size;
        // Larger particles rise faster. Size 0.25 in a group 200 wide gives a base size from 0.25
        // to just under 0.5 and a speed of 50 to 99, which step() turns into 5 to 9.9 pixels per
        // frame at velocity 1.
        p.speed = int(p.baseSize * m_area.width());
        p.size = 0;
        p.alpha = 0.75;
        p.decayFactor = r1000() * m_decay;
        // Counted over all spawns, so the palette is dealt out in turn, from the second colour
        // when there are several. There has to be at least one colour; colours() returns early
        // without a palette.
        ++m_spawns;
        p.colour = m_spawns % int(m_colours.size());
    }

    void respawnAll()
    {
        for (Particle& p : m_particles)
            spawn(p, 2);
    }

    void update(const QRectF& area)
    {
        QStringList names;
        for (int i = 0; i < colourCount(); ++i)
            names << colourName(i);
        // The colours are brought up to date before anything can spawn, because spawn() takes a
        // remainder by their number.
        if (names != m_names) {
            m_names = names;
            m_colours.clear();
            for (const QString& name : std::as_const(names))
                m_colours << ZqColorLibrary::Instance()->getQColor(name);
        }
        bool turn = false;
        const double angle = property("angle").toDouble();
        if (!m_angleSet || angle != m_angle) {
            m_angleSet = true;
            m_angle = angle;
            turn = true;
        }
        auto respawnOnChange = [this](double& kept, double value) {
            if (kept != value) {
                kept = value;
                respawnAll();
            }
        };
        // Velocity, size and height start the field afresh when changed, while jitter, decay and
        // fade act on the particles as they fly. Each respawn draws numbers for all particles, so
        // these calls must keep their order. On the first update there are no particles yet and
        // they draw nothing.
        respawnOnChange(m_velocity, property("velocity").toDouble());
        respawnOnChange(m_size, property("size").toDouble());
        m_jitter = property("jitter").toInt();
        m_decay = property("decay").toDouble();
        m_fade = property("fade").toDouble();
        respawnOnChange(m_height, property("height").toDouble());
        auto differs = [](double a, double b) {
            // Relative to the smaller value, so pixel sizes that differ by rounding alone count as
            // equal. Against 0, any difference counts.
            return std::abs(a - b) > 1e-12 * std::min(std::abs(a), std::abs(b));
        };
        if (differs(area.x(), m_area.x()) || differs(area.y(), m_area.y()) || differs(area.width(), m_area.width())
            || differs(area.height(), m_area.height()) || m_area.isNull()) {
            m_area = area;
            respawnAll();
            turn = true;
        }
        // A density of 0.1 makes 50 particles. A change of number rebuilds the whole field,
        // starting up to three heights down instead of two, so that a new field fills gradually.
        const int count = int(property("density").toDouble() * 500);
        if (count != int(m_particles.size())) {
            m_particles.assign(size_t(count), Particle());
            for (Particle& p : m_particles)
                spawn(p, 3);
        }
        if (turn) {
            // An angle of 90 leaves the field unturned, rising straight up. The offset makes the
            // group's centre map onto itself, so the field turns about the centre and not about
            // the corner; m_area has to be current by now.
            m_rotation = QTransform().rotate(angle > 0 ? angle - 90 : angle + 270);
            const QPointF turned = m_rotation.mapRect(m_area).center();
            m_offset = m_rotation.inverted().map(m_area.center() - turned);
        }
    }

    void step()
    {
        for (Particle& p : m_particles) {
            p.y += p.speed * m_velocity / 10;
            // The share of its climb a particle has done. Halfway up, a decay factor of 0.6 leaves
            // 70 percent of the base size. Particles still below the edge move but neither fade
            // nor draw a number.
            const double rel = p.y / (m_height * m_area.height());
            p.size = (1 - p.decayFactor * rel) * p.baseSize;
            if (p.y < 0 || p.size <= 0 || rel < 0)
                continue;
            if (rel > 1) {
                spawn(p, 2);
            } else {
                p.alpha = (1 - rel * m_fade) * 0.75;
                // A draw is taken even when jitter is 0, so the setting does not shift the numbers
                // that follow. Jitter 5 moves a particle by at most 0.005 of the width per step.
                p.x += (m_jitter / 1000.0) * ((double(draw() % 2000) - 1000) / 1000);
            }
        }
    }

    ZqColor sample(const QPointF& point) const
    {
        const QPointF q = m_rotation.map(point + m_offset);
        ZqColor sum(Qt::transparent);
        bool any = false;
        for (const Particle& p : m_particles) {
            const double d = p.size * m_area.width();
            const double cx = m_area.width() * p.x;
            // y counts upwards from the lower edge while pixels count down, hence the subtraction.
            // The added diameter keeps a particle that is just entering out of sight below the
            // edge.
            const double cy = m_area.height() - p.y + d;
            if (!QRectF(cx - d / 2, cy - d / 2, d, d).contains(q))
                continue;
            // This is the squared distance, set against the squared radius: halfway to the rim a
            // particle keeps 1 - 0.25 = 0.75 of its alpha. In the corners of its square the value
            // turns negative and is held at 0. Later particles lie over earlier ones.
            const double distance = (q.x() - cx) * (q.x() - cx) + (q.y() - cy) * (q.y() - cy);
            const double k = std::max(0.0, (1 - distance / ((d / 2) * (d / 2))) * p.alpha);
            QColor c = m_colours.at(p.colour);
            c.setAlpha(int(c.alpha() * k));
            sum = ZqColor::mix(ZqColor(c), sum);
            any = true;
        }
        return any ? ZqColor::unpremultiply(sum) : ZqColor(Qt::transparent);
    }

    qint64 m_lastFrame = 0;
    std::vector<Particle> m_particles;
    QStringList m_names;
    QVector<QColor> m_colours;
    int m_spawns = 0;
    QRectF m_area;
    bool m_angleSet = false;
    double m_angle = 0;
    // The field starts with the properties' defaults.
    double m_velocity = 1.0, m_size = 0.25, m_decay = 0.75, m_fade = 1.0, m_height = 1.0;
    int m_jitter = 5;
    QTransform m_rotation;
    QPointF m_offset;
};

// Sparkle effect: a share of the nodes lit at random, each flashing to a
// random palette colour and fading back into the background.
class Sparkles : public Simulated
{
public:
    using Simulated::Simulated;

protected:
    int layings() const override { return 2; }
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        if (colourCount() == 0)
            return allOf(ZqColor(Qt::black), nodes.size());
        QVector<ZqColor> out;
        for (int i = 0; i < nodes.size(); ++i) {
            // The first node of a new frame steps and renders the whole field, and the others read
            // that picture. The last frame starts as -1, so frame 0 counts as new.
            if (f != m_lastFrame) {
                const qint64 d = std::abs(f - m_lastFrame);
                const qint64 u = d < effect().endFrame() - effect().startFrame() ? d : f - effect().startFrame();
                // A long jump is cut to twice the fade time. With a fade of 15, a sparkle lasts at
                // most 14 steps of delay and 15 of life, so 30 steps are enough to replace those
                // that were lit before.
                const qint64 steps = std::min<qint64>(u, 2 * property("fade").toInt());
                m_lastFrame = f;
                update();
                const int n = group().numberOfNodes();
                countNodes(n);
                if (n > 0) {
                    for (qint64 k = 0; k < steps; ++k)
                        step();
                    m_shown = render();
                }
            }
            out << (i < m_shown.size() ? m_shown.at(i) : ZqColor(Qt::black));
        }
        return out;
    }

private:
    struct Sparkle
    {
        ZqColor colour;
        int delay = 0;
        int life = 0;
    };

    void reset()
    {
        m_active.clear();
        for (Sparkle& s : m_sparkles)
            s.life = 0;
    }

    void update()
    {
        QStringList names;
        for (int i = 0; i < colourCount(); ++i)
            names << colourName(i);
        m_names = names;
        m_background = property("backgroundColor").toString();
        const double density = property("density").toDouble();
        if (density != m_density) {
            m_density = density;
            reset();
        }
        const int lifetime = property("fade").toInt();
        if (lifetime != m_lifetime) {
            // At least 1, because render() divides by it.
            m_lifetime = lifetime > 0 ? lifetime : 1;
            reset();
        }
    }

    void countNodes(int n)
    {
        // A changed number of nodes clears the lit list as well, since its indices refer to the
        // old field.
        if (n != int(m_sparkles.size())) {
            m_active.clear();
            m_sparkles.assign(size_t(n), Sparkle());
        }
        if (int(n * m_density) > 0)
            m_maxDelay = m_lifetime;
    }

    ZqColor randomColour()
    {
        if (m_names.isEmpty())
            return library(m_background);
        return library(m_names.at(below(int(m_names.size()))));
    }

    void step()
    {
        // Works on a copy, because entries are erased from m_active during the loop.
        const std::vector<int> lit = m_active;
        for (int index : lit) {
            Sparkle& s = m_sparkles[size_t(index)];
            // The delay is used up first, and the life does not shrink meanwhile, so a new sparkle
            // shows its full colour until its delay ends and then begins to fade.
            const int delay = s.delay--;
            if (delay > 0)
                continue;
            const int life = s.life--;
            if (life <= 1)
                m_active.erase(std::find(m_active.begin(), m_active.end(), index));
        }
        // Tops the list up to the wanted share: 100 nodes at density 0.25 hold 25 entries. A node
        // may be picked again while lit; it then counts twice here and runs down twice as fast.
        // The draws go index, colour, delay.
        while (double(m_sparkles.size()) * m_density > double(m_active.size())) {
            const int index = int(double(m_sparkles.size()) * r1000());
            Sparkle& s = m_sparkles[size_t(index)];
            s.colour = randomColour();
            s.delay = int(r1000() * m_maxDelay);
            s.life = m_lifetime;
            m_active.push_back(index);
        }
    }

    QVector<ZqColor> render() const
    {
        const ZqColor bg = library(m_background);
        QVector<ZqColor> out;
        for (const Sparkle& s : m_sparkles) {
            // A sparkle picked again while lit runs out with the second of its
            // entries below 0: it goes dark then, rather than staying lit at
            // full colour until it happens to be picked again.
            if (s.life <= 0) {
                out << bg;
                continue;
            }
            // The share of the sparkle's own colour: with a lifetime of 15, life 15 shows it in
            // full and life 5 a third of it over the background.
            const double t = std::max(0.0, std::min(1.0, double(s.life) / m_lifetime));
            ZqColor c = ZqColor::unpremultiply(ZqColor::blend(s.colour, bg, t));
            if (!property("transparentFg").toBool())
                c = ZqColor::mix(c, bg);
            out << c;
        }
        return out;
    }

    qint64 m_lastFrame = -1;
    std::vector<Sparkle> m_sparkles;
    // Indices into m_sparkles of the lit nodes, in the order picked. An index can stand here more
    // than once.
    std::vector<int> m_active;
    QStringList m_names;
    QString m_background = QStringLiteral("#000000");
    int m_lifetime = 15;
    int m_maxDelay = 0;
    double m_density = 0;
    QVector<ZqColor> m_shown;
};

// Text effect: the text in the palette's colours on the background,
// rendered at a fixed level of detail, softened, scaled to the group's
// height and scrolled from the right edge to the left in each repeat.
class Text : public Definition
{
public:
    using Definition::Definition;

protected:
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        const int n = colourCount();
        if (n == 0)
            return allOf(ZqColor(Qt::black), nodes.size());
        QVector<ZqColor> out;
        const QString background = property("backgroundColor").toString();
        const ZqColor bg = library(background);
        const double w = group().width();
        const double h = group().height();
        const QImage picture = textPicture(h, bg);
        const double p = progress(f);
        const QPointF shift(property("centerX").toDouble(), property("centerY").toDouble());
        for (const OrderedNode* on : nodes) {
            const QPointF point = mapPoint(on->getNode()) - shift;
            // Scrolls over the picture's width plus the group's, so the text enters at the right
            // and leaves at the left. With a group 100 wide and a picture 300 wide, the point at
            // 40 reads column -60 at progress 0, 140 at 0.5 and 340 at 1; the first and last lie
            // off the picture and show the background.
            const int column = int(std::trunc((point.x() - w) + std::ceil((picture.width() + w) * p)));
            // Centres the picture vertically: a picture taller than the group loses equally at top
            // and bottom, a lower one has background around it.
            const int row = int(std::trunc(point.y() + (picture.height() - h) * 0.5));
            out << (picture.valid(column, row) ? ZqColor::fromRgba(picture.pixel(column, row)) : bg);
        }
        return out;
    }

private:
    QImage textPicture(double height, const ZqColor& bg) const
    {
        const QString text = property("text").toString();
        QFont font(property("fontFamily").toString());
        const int pixelSize = std::max(1, int(property("textDetail").toDouble() * 60));
        font.setPixelSize(pixelSize);
        font.setWeight(QFont::Bold);
        const QFontMetrics metrics(font);
        const QRect bounds = metrics.boundingRect(text);
        // Room around the letters for the blur, and also the blur's radius: 60 pixel letters with
        // a soften radius of 1 get 12 pixels. Without it the softened edges would be cut off.
        const int margin = int(pixelSize * (property("softenRadius").toDouble() / 5.0));
        QImage work(bounds.width() + 2 * margin, bounds.height() + 2 * margin, QImage::Format_ARGB32);
        work.fill(0);
        const int n = colourCount();
        const bool clear = property("transparentFg").toBool();
        QPainter painter(&work);
        painter.fillRect(work.rect(), bg.getQColor(true));
        painter.setFont(font);
        const QPoint origin(margin, work.height() - margin - metrics.descent());
        // With a transparent foreground the letters are first cut out of the background, so their
        // colours are drawn on nothing and keep their own alpha. Otherwise the colours are laid
        // over the background.
        if (clear) {
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.setBrush(QBrush(Qt::black));
            painter.setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawText(origin, text);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // A single colour is set as a plain one, because the gradient's stops divide by n - 1.
        if (n == 1) {
            const QColor c = ZqColorLibrary::Instance()->getQColor(colourName(0));
            QBrush brush = painter.brush();
            brush.setColor(c);
            painter.setBrush(brush);
            QPen pen = painter.pen();
            pen.setColor(c);
            painter.setPen(pen);
        } else {
            QLinearGradient gradient(0, 0, work.width(), 0);
            for (int i = 0; i < n; ++i) {
                QColor c = ZqColorLibrary::Instance()->getQColor(colourName(i));
                if (!clear)
                    c = ZqColor::mix(ZqColor(c), ZqColor(bg.getQColor(true))).getQColor(true);
                gradient.setColorAt(double(i) / (n - 1), c);
            }
            painter.setBrush(gradient);
            painter.setPen(QPen(QBrush(gradient), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        }
        painter.drawText(origin, text);
        // The painter has to let go of the picture before soften() reads and writes its pixels.
        painter.end();
        soften(work, margin);
        const int target = int(height * property("textHeight").toDouble());
        return work.scaledToHeight(target, property("smoothTransform").toBool() ? Qt::SmoothTransformation
                                                                                 : Qt::FastTransformation);
    }

    // One box blur: each pixel the mean, byte by byte, of the 2r x 2r
    // pixels from r - 1 before it to r after it that lie in the picture.
    static void soften(QImage& image, int r)
    {
        if (r <= 0)
            return;
        // Reads from the unblurred copy, so that pixels already written do not feed into their
        // neighbours.
        const QImage before = image;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                int sum[4] = {0, 0, 0, 0};
                int count = 0;
                // With r = 2, column x averages x - 1 to x + 2, and at the left edge the three
                // columns that exist. The pixel itself is always in the range, so count is at
                // least 1.
                for (int v = y - r + 1; v <= y + r; ++v) {
                    for (int u = x - r + 1; u <= x + r; ++u) {
                        if (!before.valid(u, v))
                            continue;
                        const QRgb px = before.pixel(u, v);
                        sum[0] += qAlpha(px);
                        sum[1] += qRed(px);
                        sum[2] += qGreen(px);
                        sum[3] += qBlue(px);
                        ++count;
                    }
                }
                image.setPixel(x, y, qRgba(sum[1] / count, sum[2] / count, sum[3] / count, sum[0] / count));
            }
        }
    }
};

// Image fade effect: the start picture moving and resizing into the end
// rectangle while it cross-fades into the end picture.
class ImageFade : public Definition
{
public:
    ImageFade(Effect& effect, Group& group, MapWidget& map) : Definition(effect, group, map)
    {
        // The pictures are loaded and softened once, here, so a path or soften radius changed
        // later is not followed.
        m_start = softened(picture(property("startImage").toString()));
        const QString end = property("endImage").toString();
        if (!end.isEmpty()) {
            // Without an end picture the start fades into a clear one of its own size, or stays as
            // it is and just moves and resizes.
            m_end = softened(picture(end));
        } else if (property("fadeToTransparent").toBool()) {
            m_end = QImage(m_start.size(), QImage::Format_ARGB32);
            m_end.fill(0);
        } else {
            m_end = m_start;
        }
    }

protected:
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        const int startW = size(property("startWidth").toInt(), property("startHeight").toInt(), m_start, true);
        const int startH = size(property("startWidth").toInt(), property("startHeight").toInt(), m_start, false);
        const int endW = size(property("endWidth").toInt(), property("endHeight").toInt(), m_end, true);
        const int endH = size(property("endWidth").toInt(), property("endHeight").toInt(), m_end, false);
        const double p = progress(f);
        // Both pictures are stretched over one and the same rectangle, which slides and grows in a
        // straight line from the start values to the end values.
        const double w = startW + (endW - startW) * p;
        const double h = startH + (endH - startH) * p;
        const double left = property("startX").toInt() * (1 - p) + property("endX").toInt() * p;
        const double top = property("startY").toInt() * (1 - p) + property("endY").toInt() * p;
        const bool startCounts = property("startWidth").toInt() != 0 && property("startHeight").toInt() != 0;
        QVector<ZqColor> out;
        for (const OrderedNode* on : nodes) {
            // Nothing shows in an empty rectangle; this also keeps sample() from dividing by 0.
            if (w == 0 || h == 0) {
                out << ZqColor::fromRgba(0);
                continue;
            }
            const QPointF point = mapPoint(on->getNode());
            const QRgb s = startCounts ? sample(m_start, point, left, top, w, h) : 0;
            const QRgb e = sample(m_end, point, left, top, w, h);
            // Channels are cut to whole steps, not rounded: 200 and 101 at progress 0.5 give 150.5
            // and so 150.
            auto mixed = [p](int a, int b) { return int(std::trunc(a * (1 - p) + b * p)); };
            out << ZqColor::fromRgba(qRgba(mixed(qRed(s), qRed(e)), mixed(qGreen(s), qGreen(e)),
                                           mixed(qBlue(s), qBlue(e)), mixed(qAlpha(s), qAlpha(e))));
        }
        return out;
    }

private:
    static QImage picture(const QString& path)
    {
        QImage image(path);
        // Brought to 32 bits per pixel, which softened() relies on when it reads scan lines as
        // QRgb.
        return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
    }

    // The width or height of a rectangle in map units: as stored, or the
    // picture's own where -1 stands for it.
    static int size(int width, int height, const QImage& picture, bool wanted)
    {
        if (!picture.isNull() && picture.width() != 0 && picture.height() != 0) {
            if (width == -1 && height == -1)
                return wanted ? picture.width() : picture.height();
            // One side given keeps the picture's proportions: a picture of 200 by 100 with height
            // 50 becomes 100 wide.
            if (width == -1)
                return wanted ? int(double(height) / picture.height() * picture.width()) : height;
            if (height == -1)
                return wanted ? width : int(double(width) / picture.width() * picture.height());
        }
        return wanted ? width : height;
    }

    static QRgb sample(const QImage& picture, const QPointF& point, double left, double top, double w, double h)
    {
        // Maps the point from the rectangle to the picture's pixels; outside it the result is
        // clear. A null picture has a width of 0, so no point falls inside it.
        const double sx = (point.x() - left) / w * picture.width();
        if (sx < 0)
            return 0;
        const double sy = (point.y() - top) / h * picture.height();
        if (sy < 0 || sx >= picture.width() || sy >= picture.height())
            return 0;
        return picture.pixel(int(sx), int(sy));
    }

    // The two-sided exponential blur: four passes, down, right, up and
    // left, each byte following a running value at a step weight c / q.
    QImage softened(QImage image) const
    {
        const float radius = float(property("softenRadius").toDouble());
        if (radius <= 0 || image.isNull())
            return image;
        // c is held at 16 and q is at least 16, so a step moves the running value by no more than
        // the whole difference. When both are 16 it jumps straight to the pixel and nothing blurs.
        const float c = std::min(16.0f, float(-4 * std::log(double(radius / 10000.0f)) - 35.841362));
        const double q = std::max(16.0, std::min(image.width(), image.height()) / 10.0);
        auto run = [&](int count, int length, auto at) {
            for (int line = 0; line < count; ++line) {
                QRgb& first = at(line, 0);
                int acc[4];
                // The running values count in sixteenths of a level to keep fractions between
                // pixels, and start from the line's first pixel, which stays unchanged. From 0 to
                // a byte of 255 with c = 8 and q = 16, the value goes to 2040, written as 127.
                for (int b = 0; b < 4; ++b)
                    acc[b] = int((first >> (8 * b)) & 0xff) * 16;
                for (int i = 1; i < length; ++i) {
                    QRgb& px = at(line, i);
                    QRgb result = 0;
                    for (int b = 0; b < 4; ++b) {
                        const int byte = int((px >> (8 * b)) & 0xff);
                        acc[b] = int(std::trunc(acc[b] + double(float(byte * 16 - acc[b]) * c) / q));
                        result |= QRgb((acc[b] >> 4) & 0xff) << (8 * b);
                    }
                    px = result;
                }
            }
        };
        const int w = image.width();
        const int h = image.height();
        auto pixel = [&image](int x, int y) -> QRgb& { return reinterpret_cast<QRgb*>(image.scanLine(y))[x]; };
        // Each pass works on the result of the one before, so their order counts. The passes back,
        // up and left, undo the one-sided smear of the first two.
        run(w, h, [&](int x, int i) -> QRgb& { return pixel(x, i); });
        run(h, w, [&](int y, int i) -> QRgb& { return pixel(i, y); });
        run(w, h, [&](int x, int i) -> QRgb& { return pixel(x, h - 1 - i); });
        run(h, w, [&](int y, int i) -> QRgb& { return pixel(w - 1 - i, y); });
        return image;
    }

    QImage m_start;
    QImage m_end;
};

// Video effect: the movie's frame of the show's time stretched over the
// video rectangle; black outside it and after the out time.
class Video : public Definition
{
public:
    Video(Effect& effect, Group& group, MapWidget& map) : Definition(effect, group, map), m_layer(nullptr)
    {
        QString error;
        // Loaded once, here, so a path changed later is not followed.
        m_layer.loadFile(property("videoPath").toString(), error);
    }

protected:
    QVector<ZqColor> colours(qint64 f, const QList<OrderedNode*>& nodes) override
    {
        const qint64 s = effect().startFrame();
        const qint64 e = effect().endFrame();
        const int repeats = std::max(1, effect().effectRepeat());
        // Takes the finished repeats off the frame, so the movie starts over in each. Frames 0 to
        // 99 with 4 repeats put frame 50 in segment 2: 50 - 2 * 24.75 = 0.5, cut to 0.
        const double at = std::trunc(double(f) - repeatNumber(f) * double(e - s) / repeats);
        const double seconds = (at - s) / effect().show()->frameRate();
        // At 24 frames per second, 48 frames in are 2 seconds; with a playback rate of 2 and an in
        // time of 1 the movie is read at 5 seconds. Past the out time the picture stays null, and
        // a null picture has no valid pixel, so all nodes turn black.
        const double t = property("playbackRate").toDouble() * seconds + property("inTime").toDouble();
        QImage picture;
        if (t <= property("outTime").toDouble())
            m_layer.getFrame(float(t), picture);
        const double x0 = property("startX").toInt();
        const double y0 = property("startY").toInt();
        const double w = property("startWidth").toInt();
        const double h = property("startHeight").toInt();
        QVector<ZqColor> out;
        for (const OrderedNode* on : nodes) {
            const QPointF point = mapPoint(on->getNode());
            const int column = int(std::trunc(picture.width() / w * (point.x() - x0)));
            const int row = int(std::trunc(picture.height() / h * (point.y() - y0)));
            out << (picture.valid(column, row) ? ZqColor::fromRgba(picture.pixel(column, row))
                                               : ZqColor::fromRgba(0xff000000u));
        }
        return out;
    }

private:
    VideoAbstractionLayer m_layer;
};

// The definition of the effect's kind (its type id); null for a kind not
// defined here. Kinds that draw random numbers are given a generator seeded
// with seed, and draw the same numbers from one of their own.
inline std::unique_ptr<Definition> make(int type, Effect& effect, Group& group, MapWidget& map, quint64 seed)
{
    // Set the effect up before calling this: Ripple and ColouredBars read the palette in their
    // constructors, ImageFade and Video their files. A new kind needs a case here, or its callers
    // get null.
    switch (type) {
    case 2:
        return std::make_unique<Streak>(effect, group, map);
    case 3:
        return std::make_unique<Chase>(effect, group, map);
    case 5:
        return std::make_unique<ColouredBars>(effect, group, map, seed);
    case 6:
        return std::make_unique<Ripple>(effect, group, map, seed);
    case 7:
        return std::make_unique<Particles>(effect, group, map, seed);
    case 8:
        return std::make_unique<Sparkles>(effect, group, map, seed);
    case 9:
        return std::make_unique<Burst>(effect, group, map);
    case 10:
        return std::make_unique<ImageFade>(effect, group, map);
    case 13:
        return std::make_unique<Sweep>(effect, group, map);
    case 14:
        return std::make_unique<Spiral>(effect, group, map);
    case 15:
        return std::make_unique<Text>(effect, group, map);
    case 18:
        return std::make_unique<Video>(effect, group, map);
    case 20:
        return std::make_unique<ChasingNode>(effect, group, map);
    case 23:
        return std::make_unique<SweepNode>(effect, group, map);
    default:
        return nullptr;
    }
}

} // namespace EffectDefinitions
