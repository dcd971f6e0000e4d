// The colour output pipeline: a node's colour to the bytes its fixture receives.
#include "colorutils.h"

#include "zqcolor/curve.h"
#include "zqcolor/curvefactory.h"
#include "zqcolor/iomode.h"
#include "zqcolor/iomodefactory.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcolor/zqcolor.h"

#include <QVarLengthArray>

// Renders one colour on its own: it is laid over a fresh working colour, converted, and returned
// as channelCount * bytesPerChannel bytes. A negative product gives an empty list.
QList<unsigned char> ColorUtils::updateBuffer(int curveType, int onBoardCurveType, const ZqColor& color,
                                              bool huelock, int channelCount, int bytesPerChannel,
                                              IOModeID ioMode, HuelockProfileID profile)
{
    ZqColor working(0, 0, 0, 0xFFFF);
    QVarLengthArray<unsigned char, 2 * MaxChannels> buffer(qMax(0, channelCount * bytesPerChannel));
    // passRgbThrough() writes nothing for a width other than one or two bytes, so the zeros have
    // to be there beforehand.
    std::fill(buffer.begin(), buffer.end(), 0);
    updateColor(working, color);
    convertZqColorToDMX(working, huelock, channelCount, bytesPerChannel, buffer.data(), curveType,
                        onBoardCurveType, profile, ioMode);
    return QList<unsigned char>(buffer.begin(), buffer.end());
}

// Lays incoming over current by its alpha. An opaque incoming colour, or any colour over black,
// replaces current whole, its own alpha included. Otherwise current is first brought into the
// layout of incoming, and the components are then mixed one by one.
void ColorUtils::updateColor(ZqColor& current, const ZqColor& incoming)
{
    if (current.isBlack() || incoming.alpha8() == 255) {
        current = incoming;
        return;
    }
    // Mixing by position only makes sense when both colours count their channels alike, so any
    // difference in layout, profile, spec or huelock converts current first.
    if (current.getChannelConfiguration() != incoming.getChannelConfiguration()
        || current.getHuelockProfileID() != incoming.getHuelockProfileID() || current.spec() != incoming.spec()
        || current.getNChannelHuelockEnabled() != incoming.getNChannelHuelockEnabled()) {
        current = current.convertTo(incoming.spec(), incoming.getChannelConfiguration(),
                                    incoming.getHuelockProfileID(), incoming.getNChannelHuelockEnabled() ? 0 : 1);
    }
    const double a = incoming.alphaF();
    // Level and chromaticity are mixed separately and linearly: with a = 0.25, levels 0.8 and 0.4
    // give 0.7.
    if (incoming.spec() == ZqColor::Yxy) {
        current.setYxyF(current.getY() * (1.0 - a) + incoming.getY() * a,
                        current.getx() * (1.0 - a) + incoming.getx() * a,
                        current.gety() * (1.0 - a) + incoming.gety() * a, 1.0, GENERIC_RGB);
        return;
    }
    // The channel configuration decides here, not the spec; the result is stored as 16-bit RGB
    // either way.
    if (incoming.getChannelConfiguration() == RGB) {
        // The fraction is cut off, not rounded: 1001 and 2000 at a = 0.5 give 1500.
        auto over = [a](unsigned int c, unsigned int i) { return unsigned(c * (1.0 - a) + i * a); };
        current.setRgb16(over(current.red16(), incoming.red16()), over(current.green16(), incoming.green16()),
                         over(current.blue16(), incoming.blue16()), 65535, GENERIC_RGB);
        return;
    }
    QVector<unsigned int> cur, inc;
    current.getNChannel16(&cur);
    incoming.getNChannel16(&inc);
    if (inc.size() > 1) {
        // A current colour with fewer levels than the incoming one counts the
        // missing ones as dark rather than being written past.
        if (cur.size() < inc.size())
            cur.resize(inc.size());
        // Entry 0 is not mixed and goes back as it stands in cur. That is also why a list of one
        // entry has nothing to do.
        for (int i = 1; i < inc.size(); ++i)
            cur[i] = unsigned(cur[i] * (1.0 - a) + inc[i] * a);
    }
    current.setNChannel16(cur, current.getChannelConfiguration(), GENERIC_RGB, true);
}

namespace {

// The factories are made once and live as long as the program: looked up
// once here rather than on every node.
const CurveFactory& curves()
{
    static const CurveFactory* factory = CurveFactory::Instance();
    return *factory;
}

const IOModeFactory& ioModes()
{
    static const IOModeFactory* factory = IOModeFactory::instance();
    return *factory;
}

} // namespace

// Sends red, green and blue through the curve to the first three channels. Further channels get
// the curve's output for zero, which need not be zero. A width other than one or two bytes writes
// nothing; otherwise out must hold channelCount * bytesPerChannel bytes.
void ColorUtils::passRgbThrough(const quint32* rgbWords, int channelCount, int bytesPerChannel, unsigned char* out,
                                int curveType)
{
    const Curve* curve = curves().getCurve(curveType);
    // Copied first: the output may lie anywhere, even over the colour.
    const quint32 words[3] = {rgbWords[0], rgbWords[1], rgbWords[2]};
    const int lit = channelCount < 3 ? channelCount : 3;
    if (bytesPerChannel == 1) {
        // A byte is always inside the table: no bounds to check.
        const unsigned char* lut = curve->lut8();
        unsigned char bytes[3];
        for (int k = 0; k < 3; ++k) {
            const int b = ColorUtils::byteOfWord(words[k]);
            bytes[k] = static_cast<unsigned char>(lut ? lut[b] : b);
        }
        const unsigned char dark = lut ? lut[0] : 0;
        for (int k = 0; k < lit; ++k)
            out[k] = bytes[k];
        for (int k = lit; k < channelCount; ++k)
            out[k] = dark;
    } else if (bytesPerChannel == 2) {
        for (int k = 0; k < channelCount; ++k) {
            // The full 32-bit range maps to 0..1 and then to 16 bits, cut off: the word 0x80000000
            // gives 32767, which the Linear curve sends as 127, 255.
            const double level = k < lit ? words[k] / 4294967295.0 : 0.0;
            unsigned short v;
            curve->applyCurve(static_cast<unsigned short>(level * 65535.0), &v);
            // High byte first, then the low one.
            out[2 * k] = static_cast<unsigned char>(v >> 8);
            out[2 * k + 1] = static_cast<unsigned char>(v & 0xFF);
        }
    }
}

// Writes a colour as channel bytes. RGB that the mode passes through takes the short way; the rest
// goes through fillNChannelLevels() and applyCurve(). A channel count of zero or less leaves out
// untouched.
void ColorUtils::convertZqColorToDMX(const ZqColor& color, bool huelock, int channelCount, int bytesPerChannel,
                                     unsigned char* out, int curveType, int onBoardCurveType,
                                     HuelockProfileID profile, IOModeID ioMode)
{
    if (channelCount <= 0)
        return;
    // Nearly every node of every frame: an RGB colour whose values the IO
    // mode passes straight to the channels, through the curve. The same
    // bytes as the levels and applyCurve() below give, with less work.
    if (color.spec() == ZqColor::Rgb && channelCount <= MaxChannels) {
        const IOMode* mode = ioModes().ioMode(ioMode);
        // The same test stands in RgbWordsWriter::lookUp() and, for the slower path, in
        // fillNChannelLevels(). Change them together, or the same colour gives different bytes
        // depending on the way it takes.
        if (mode && (mode->is3toN() || (mode->isNtoN() && huelock))) {
            passRgbThrough(color.m_v.w, channelCount, bytesPerChannel, out, curveType);
            return;
        }
    }
    // Out of line, so that the pass-through above does not pay for this
    // path's stack frame. The levels live on the stack.
    const auto throughLevels = [&]() Q_NEVER_INLINE {
        QVarLengthArray<double, MaxChannels> levels(channelCount);
        // fillNChannelLevels() only ever sets this to true, so it has to start as false.
        bool matched = false;
        fillNChannelLevels(levels.data(), matched, color, huelock, channelCount, profile, ioMode, true);
        // Levels solved for a chromaticity go through the on-board curve, levels handed over
        // directly through the node's own. Yxy is asked for separately because it is solved
        // without setting matched.
        if (color.spec() == ZqColor::Yxy || matched)
            applyCurve(channelCount, bytesPerChannel, levels.data(), out, onBoardCurveType, 3);
        else
            applyCurve(channelCount, bytesPerChannel, levels.data(), out, curveType, 1);
    };
    throughLevels();
}

// Looks up once what a run of colours with the same curve, mode and huelock shares, and keeps
// those three beside the result. The table still belongs to the curve; it is null for Linear, and
// then dark is 0.
void ColorUtils::RgbWordsWriter::lookUp(int curveType, IOModeID ioMode, bool huelock)
{
    m_curveType = curveType;
    m_ioMode = ioMode;
    m_huelock = huelock;
    const IOMode* mode = ioModes().ioMode(ioMode);
    m_passes = mode && (mode->is3toN() || (mode->isNtoN() && huelock));
    m_lut = curves().getCurve(curveType)->lut8();
    m_dark = m_lut ? m_lut[0] : 0;
}

// For a single colour: the writer is a temporary, so what it looks up is not carried over to the
// next call.
bool ColorUtils::rgbWordsToDMX(const quint32* words, bool huelock, int channelCount, int bytesPerChannel,
                               unsigned char* out, int curveType, IOModeID ioMode)
{
    return RgbWordsWriter().write(words, huelock, channelCount, bytesPerChannel, out, curveType, ioMode);
}

// The caller owns the returned array and must release it with delete[], even when channelCount is
// zero or less and it has no elements. matched is set only when the colour was matched, so
// initialise it to false.
double* ColorUtils::convertZqColorToNChannelF(bool& matched, ZqColor& color, bool huelock, int channelCount,
                                              HuelockProfileID profile, IOModeID ioMode, bool clipToGamut)
{
    auto* levels = new double[qMax(0, channelCount)];
    fillNChannelLevels(levels, matched, color, huelock, channelCount, profile, ioMode, clipToGamut);
    return levels;
}

// Fills the levels in one of three ways: an N-channel colour of the same profile is copied, RGB or
// HSV is passed through where the mode allows, and anything else is matched by chromaticity.
// Starting from zero keeps channels that no way reaches dark.
void ColorUtils::fillNChannelLevels(double* levels, bool& matched, const ZqColor& color, bool huelock,
                                    int channelCount, HuelockProfileID profile, IOModeID ioMode,
                                    bool clipToGamut)
{
    for (int i = 0; i < channelCount; ++i)
        levels[i] = 0.0;
    IOModeFactory* modes = IOModeFactory::instance();
    const IOMode* mode = modes->ioMode(ioMode);
    // An IO mode we do not know (a foreign value from a file) has no input
    // layout: nothing is passed through or solved, and the node stays dark.
    if (!mode)
        return;
    const ChannelConfiguration input = mode->inputChannelConfiguration();
    const bool is3toN = mode->is3toN();
    const bool isNtoN = mode->isNtoN();
    const ZqColor::Spec spec = color.spec();
    const bool rgbLike = spec == ZqColor::Rgb || spec == ZqColor::Hsv;

    // These levels were made for the same profile, so matching them again could only change a mix
    // that already fits. The shorter of the two counts limits the copy.
    if (spec == ZqColor::NChannel && isNtoN && color.getHuelockProfileID() == profile) {
        const int count = qMin(channelCount, color.levelCount());
        for (int i = 0; i < count; ++i)
            levels[i] = color.levelF(i);
        return;
    }
    if (rgbLike && (is3toN || (isNtoN && huelock))) {
        double rgb[3];
        color.getRgbF(&rgb[0], &rgb[1], &rgb[2]);
        for (int i = 0; i < qMin(3, channelCount); ++i)
            levels[i] = rgb[i];
        return;
    }

    // The two Span modes named here take variant 1 whatever huelock says. The same variant serves
    // for reading the colour and for solving it.
    const int variant = (ioMode == IO_SPAN_RGBA || ioMode == IO_SPAN_RGBW) ? 1 : gamutTypeFromHueLockEnabled(huelock);
    double target[3];
    if (spec == ZqColor::Yxy) {
        target[0] = color.getY();
        target[1] = color.getx();
        target[2] = color.gety();
    } else {
        // The colour is read with the measurements of its own profile and solved below with those
        // of the fixture's. This is what carries its appearance from one kind of fixture to
        // another.
        const HuelockProfileID own = color.getHuelockProfileID();
        convertZqColorToYxy(color,
                            TristimulusFactory::getInstance()->getTristimulus(own, color.getChannelConfiguration(),
                                                                              variant),
                            target, defaultCurveTypeForHuelockProfileID(own));
        matched = true;
    }
    // The solver writes as many channels as the input configuration has, which may be more than
    // levels can hold. It therefore works in a full-size array, and only the part that fits is
    // copied.
    double solved[MaxChannels] = {};
    convertYxyToNChannel(target, solved, input, profile, clipToGamut, variant);
    const int count = qMin(channelCount, configChannelCount(input));
    for (int i = 0; i < count; ++i)
        levels[i] = solved[i];
    // Runs last because it fades the finished levels. target still holds the chromaticity from
    // before any clipping.
    saturationBlending(target, levels, channelCount, input);
}

// Repeats the first two of three channels as the fourth and fifth: 10, 20, 30 becomes 10, 20, 30,
// 10, 20. Six bytes are three channels of two bytes and become ten. Any other size gives an empty
// list.
QList<unsigned char> ColorUtils::expandFor5Channels(QList<unsigned char>& bytes)
{
    static const int sixToTen[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
    static const int threeToFive[] = {0, 1, 2, 0, 1};
    QList<unsigned char> result;
    if (bytes.size() == 6) {
        for (int i : sixToTen)
            result.append(bytes.at(i));
    } else if (bytes.size() == 3) {
        for (int i : threeToFive)
            result.append(bytes.at(i));
    }
    return result;
}
