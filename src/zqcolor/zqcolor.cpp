/*
 * Holds one colour as RGB, HSV, Yxy or a list of n-channel levels, and converts between these
 * forms. m_spec tells how m_v and m_levels are to be read; alpha, RGB components and channel
 * levels are 32-bit words whatever precision the caller used. Setters test their input, then store
 * through setRgbWords(), assignHsv(), assignYxy() or importLevels(); a refused value turns the
 * whole colour invalid. Getters for another form convert a temporary and leave the object as it
 * was. Conversions into n-channel levels pass through Yxy, with measured data fetched from
 * TristimulusFactory.
 */
#include "zqcolor.h"

#include "zqcolor/tristimulusfactory.h"

#include <QtDebug>

#include <cmath>

namespace {

// Full scale of a 32-bit word; toReal() maps it to exactly 1.0, and it is the alpha of an opaque
// colour.
constexpr quint32 kFull = 0xFFFFFFFFu;

// Repeats the byte four times, so 0x80 becomes 0x80808080 and 255 becomes full scale. A shift
// right by 24 gives the same byte back, which keeps 8-bit round trips exact. The caller must have
// tested or bounded b to 0..255.
quint32 from8(int b)
{
    return quint32(b) * 0x01010101u;
}

// Repeats the 16-bit value in both halves: 0x1234 becomes 0x12341234, and 65535 becomes kFull.
// Shifting right by 16 restores v exactly, provided v was no larger than 65535.
quint32 from16(unsigned int v)
{
    return quint32(v) * 0x10001u;
}

// Reals outside 0..1 only reach here where no range test is specified; they
// are held at the nearest end rather than wrapped.
quint32 fromReal(double f)
{
    return ZqColor::wordOfReal(f);
}

// Divides by 2^32 - 1 rather than 2^32 so that a full word reads as exactly 1.0.
double toReal(quint32 w)
{
    return w / 4294967295.0;
}

bool in8(int v)
{
    return v >= 0 && v <= 255;
}

// The argument is unsigned, so a negative number passed by a caller arrives as a huge value and
// fails this single test.
bool in16(unsigned int v)
{
    return v <= 65535;
}

// NaN fails both comparisons and is therefore refused like a number outside the range.
bool inUnit(double v)
{
    return v >= 0.0 && v <= 1.0;
}

// Equal within a relative tolerance of 1e-12.
bool fuzzyEqual(double a, double b)
{
    // The tolerance scales with the smaller magnitude, so when either side is 0 only exact
    // equality passes. toHsv16() therefore adds 1.0 to both sides before it tests a difference
    // against zero.
    return std::fabs(a - b) * 1000000000000. <= std::min(std::fabs(a), std::fabs(b));
}

} // namespace

// ---------------------------------------------------------------------------
// Construction, validity, equality

ZqColor::ZqColor(unsigned int r, unsigned int g, unsigned int b, unsigned int a)
{
    // invalidate() has to come before init(): it leaves m_huelock true, and init() then sets it to
    // false while the spec stays Invalid until a setter succeeds.
    invalidate();
    init();
    setRgb16(r, g, b, a, ColorUtils::GENERIC_RGB);
}

// Builds a Yxy colour from chromaticity alone, with Y fixed at 1.0 and alpha full. x and y are
// stored without a range test, unlike in fromxyY().
ZqColor::ZqColor(double x, double y)
{
    invalidate();
    init();
    m_spec = Yxy;
    m_v.d[0] = 1.0;
    m_v.d[1] = x;
    m_v.d[2] = y;
}

ZqColor::ZqColor(const QColor& color)
{
    invalidate();
    init();
    setQColor(color);
}

ZqColor::ZqColor(const QString& text)
{
    invalidate();
    // Only the flag needs resetting here, since invalidate() has already set the configuration and
    // profile that init() would assign.
    m_huelock = false;
    setNamedColor(text);
}

ZqColor::ZqColor(const char* text)
    : ZqColor(QString::fromLatin1(text))
{
}

ZqColor::ZqColor(Qt::GlobalColor color)
{
    invalidate();
    *this = color;
}

// Reads the number as 0xRRGGBB and ignores the top byte; alpha is set to full. fromRgba() is the
// way in when the top byte carries alpha.
ZqColor::ZqColor(unsigned int rgb)
{
    invalidate();
    init();
    setRgbWords(from8((rgb >> 16) & 0xFF), from8((rgb >> 8) & 0xFF), from8(rgb & 0xFF), kFull,
                ColorUtils::GENERIC_RGB);
}

ZqColor& ZqColor::operator=(const QColor& color)
{
    m_profile = ColorUtils::GENERIC_RGB;
    setRgb8(color.red(), color.green(), color.blue(), color.alpha(), ColorUtils::GENERIC_RGB);
    return *this;
}

// Goes through QColor so that alpha is taken over too: Qt::transparent arrives with alpha 0. The
// n-channel levels are dropped first because an RGB colour has no use for them.
ZqColor& ZqColor::operator=(Qt::GlobalColor color)
{
    const QRgb argb = QColor(color).rgba();
    m_levels.clear();
    m_huelock = false;
    setRgbWords(from8(qRed(argb)), from8(qGreen(argb)), from8(qBlue(argb)), from8(qAlpha(argb)),
                ColorUtils::GENERIC_RGB);
    return *this;
}

// Sets only configuration, profile and flag; it does not touch spec, alpha or values, so it is no
// substitute for invalidate().
void ZqColor::init()
{
    m_config = ColorUtils::RGB;
    m_profile = ColorUtils::GENERIC_RGB;
    m_huelock = false;
}

void ZqColor::warnRgbFOutOfRange()
{
    qWarning("ZqColor::fromRgbF: RGB parameters out of range");
}

// The common landing place for refused input. It wipes values, levels and alpha as well as the
// spec, so nothing of the former colour survives; a caller that wants to keep it must test its
// input first.
void ZqColor::invalidate()
{
    m_config = ColorUtils::RGB;
    m_profile = ColorUtils::GENERIC_RGB;
    m_spec = Invalid;
    m_alpha = kFull;
    clearValues();
    m_levels.clear();
    m_huelock = true;
}

void ZqColor::clearValues()
{
    for (quint32& w : m_v.w)
        w = 0;
}

// Compares the stored form, not the visible colour: the same red held as Rgb and as Hsv is
// unequal. Alpha, profile, configuration and m_huelock must agree as well.
bool ZqColor::operator==(const ZqColor& other) const
{
    if (m_spec != other.m_spec || m_alpha != other.m_alpha)
        return false;
    switch (m_spec) {
    case Rgb:
        if (word(0) != other.word(0) || word(1) != other.word(1) || word(2) != other.word(2))
            return false;
        break;
    case Hsv:
        // Hue is compared round the circle, since setHsvF() stores 1.0 as 36000 while 0.0 is
        // stored as 0, and both mean the same angle.
        if (word(0) % 36000u != other.word(0) % 36000u || word(1) != other.word(1)
            || word(2) != other.word(2))
            return false;
        break;
    case Yxy:
        if (!(m_v.d[0] == other.m_v.d[0] && m_v.d[1] == other.m_v.d[1] && m_v.d[2] == other.m_v.d[2]))
            return false;
        break;
    case NChannel:
        // The first word matters here too, because importLevels() keeps it for a colour that was
        // already n-channel; equal levels alone do not make two such colours equal.
        if (m_levels != other.m_levels || word(0) != other.word(0))
            return false;
        break;
    default:
        return false; // an invalid colour equals nothing, not even itself
    }
    return m_profile == other.m_profile && m_config == other.m_config && m_huelock == other.m_huelock;
}

// Tests each form directly, without converting. For Hsv a zero value is enough whatever hue and
// saturation say, and for Yxy a zero Y is enough. An invalid colour is not black, although its
// words are zero.
bool ZqColor::isBlack() const
{
    switch (m_spec) {
    case Rgb: return word(0) == 0 && word(1) == 0 && word(2) == 0;
    case Hsv: return word(2) == 0;
    case Yxy: return m_v.d[0] == 0.0;
    case NChannel: return allNChannelsBlack();
    default: return false;
    }
}

// An empty list of levels counts as black, as the loop then finds nothing lit.
bool ZqColor::allNChannelsBlack() const
{
    for (quint32 level : m_levels) {
        if (level != 0)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Alpha

void ZqColor::setAlpha8(int a)
{
    if (!in8(a)) {
        qWarning("ZqColor::setAlpha8: alpha parameter out of range");
        invalidate();
        return;
    }
    m_alpha = from8(a);
}

void ZqColor::setAlpha16(unsigned int a)
{
    if (!in16(a)) {
        invalidate();
        return;
    }
    m_alpha = from16(a);
}

void ZqColor::setAlphaF(double a)
{
    if (!inUnit(a)) {
        invalidate();
        return;
    }
    m_alpha = fromReal(a);
}

// ---------------------------------------------------------------------------
// RGB

ZqColor ZqColor::asRgb() const
{
    return (m_spec == Rgb || m_spec == Invalid) ? *this : toRgb16(true);
}

ZqColor ZqColor::asHsv() const
{
    return (m_spec == Hsv || m_spec == Invalid) ? *this : toHsv16();
}

// Each use converts the whole colour again when it is not Rgb. Code that needs several components
// should call getRgb16() or getRgbF(), which convert once.
#define LP_RGB_WORD(i) ((m_spec == Rgb || m_spec == Invalid) ? word(i) : toRgb16(true).word(i))

// Narrower reads keep the top bits and do not round: a component set as 0x12FF at 16 bits reads as
// 0x12 at 8 bits.
int ZqColor::red8() const { return int(LP_RGB_WORD(0) >> 24); }
int ZqColor::green8() const { return int(LP_RGB_WORD(1) >> 24); }
int ZqColor::blue8() const { return int(LP_RGB_WORD(2) >> 24); }
unsigned int ZqColor::red16() const { return LP_RGB_WORD(0) >> 16; }
unsigned int ZqColor::green16() const { return LP_RGB_WORD(1) >> 16; }
unsigned int ZqColor::blue16() const { return LP_RGB_WORD(2) >> 16; }
double ZqColor::redF() const { return toReal(LP_RGB_WORD(0)); }
double ZqColor::greenF() const { return toReal(LP_RGB_WORD(1)); }
double ZqColor::blueF() const { return toReal(LP_RGB_WORD(2)); }

#undef LP_RGB_WORD

void ZqColor::getRgb16(unsigned int* r, unsigned int* g, unsigned int* b, unsigned int* a) const
{
    // The three component pointers are required, and if one is null none of the outputs is
    // written, alpha included. The alpha pointer may be null.
    if (!r || !g || !b)
        return;
    const ZqColor c = asRgb();
    *r = c.word(0) >> 16;
    *g = c.word(1) >> 16;
    *b = c.word(2) >> 16;
    if (a)
        *a = c.alpha16();
}

void ZqColor::getRgbF(double* r, double* g, double* b, double* a) const
{
    if (!r || !g || !b)
        return;
    if (m_spec == Rgb || m_spec == Invalid) {
        *r = toReal(word(0));
        *g = toReal(word(1));
        *b = toReal(word(2));
        if (a)
            *a = alphaF();
        return;
    }
    // The recursion ends after one step, because the converted colour is Rgb and takes the branch
    // above.
    toRgb16(true).getRgbF(r, g, b, a);
}

// A single component: an Rgb colour takes the one word; any other colour
// becomes Rgb with the other two components read at the same precision.
void ZqColor::setComponent16(int index, unsigned int v)
{
    // On failure the check has already invalidated the colour, so returning is all that is left to
    // do.
    if (!rangeCheck16(QStringLiteral("ZqColor::setRgb16"), v))
        return;
    if (m_spec == Rgb) {
        m_v.w[index] = from16(v);
        return;
    }
    // The three components are read before setRgb16() overwrites the values they are derived from.
    // After invalidate() they read as 0 and alpha as full, so setting red to 65535 then yields
    // opaque pure red.
    unsigned int c[3] = {red16(), green16(), blue16()};
    c[index] = v;
    setRgb16(c[0], c[1], c[2], alpha16(), m_profile);
}

void ZqColor::setComponent8(int index, int v)
{
    if (!rangeCheckInt(QStringLiteral("ZqColor::setRgb8"), v))
        return;
    if (m_spec == Rgb) {
        m_v.w[index] = from8(v);
        return;
    }
    int c[3] = {red8(), green8(), blue8()};
    c[index] = v;
    setRgb8(c[0], c[1], c[2], alpha8(), m_profile);
}

void ZqColor::setComponentF(int index, double v)
{
    if (!rangeCheckReal(QStringLiteral("ZqColor::setRgbF"), v))
        return;
    if (m_spec == Rgb) {
        m_v.w[index] = fromReal(v);
        return;
    }
    double c[3] = {redF(), greenF(), blueF()};
    c[index] = v;
    setRgbF(c[0], c[1], c[2], alphaF(), m_profile);
}

void ZqColor::setRed16(unsigned int v) { setComponent16(0, v); }
void ZqColor::setGreen16(unsigned int v) { setComponent16(1, v); }
void ZqColor::setBlue16(unsigned int v) { setComponent16(2, v); }
void ZqColor::setRed8(int v) { setComponent8(0, v); }
void ZqColor::setGreen8(int v) { setComponent8(1, v); }
void ZqColor::setBlue8(int v) { setComponent8(2, v); }
void ZqColor::setRedF(double v) { setComponentF(0, v); }
void ZqColor::setGreenF(double v) { setComponentF(1, v); }
void ZqColor::setBlueF(double v) { setComponentF(2, v); }

void ZqColor::setRgb16(unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                       ColorUtils::HuelockProfileID profile)
{
    // One bad component rejects the set as a whole; the others are not stored, and the colour
    // becomes invalid instead of keeping its old value.
    if (!in16(r) || !in16(g) || !in16(b) || !in16(a)) {
        qWarning("ZqColor::setRgb16: RGB parameters out of range");
        invalidate();
        return;
    }
    setRgbWords(from16(r), from16(g), from16(b), from16(a), profile);
}

// rgb must point to at least three values; alpha is taken as full.
void ZqColor::setRgb16(unsigned int* rgb, ColorUtils::HuelockProfileID profile)
{
    setRgb16(rgb[0], rgb[1], rgb[2], 0xFFFF, profile);
}

void ZqColor::setRgb8(int r, int g, int b, int a, ColorUtils::HuelockProfileID profile)
{
    if (!in8(r) || !in8(g) || !in8(b) || !in8(a)) {
        qWarning("ZqColor::setRgb8: RGB parameters out of range");
        invalidate();
        return;
    }
    setRgbWords(from8(r), from8(g), from8(b), from8(a), profile);
}

void ZqColor::setRgbF(double r, double g, double b, double a, ColorUtils::HuelockProfileID profile)
{
    if (!inUnit(r) || !inUnit(g) || !inUnit(b) || !inUnit(a)) {
        qWarning("ZqColor::setRgbF: RGB parameters out of range");
        invalidate();
        return;
    }
    setRgbWords(fromReal(r), fromReal(g), fromReal(b), fromReal(a), profile);
}

void ZqColor::setQColor(const QColor& color)
{
    setRgb8(color.red(), color.green(), color.blue(), color.alpha(), ColorUtils::GENERIC_RGB);
}

// clampToGamut only has an effect on Yxy and n-channel colours. The Hsv branch of toRgb16() never
// reads it, and Rgb is returned without conversion.
QColor ZqColor::getQColor(bool clampToGamut) const
{
    const ZqColor c = (m_spec == Rgb || m_spec == Invalid) ? *this
                      : m_spec == Hsv                      ? toRgb16(true)
                                                           : toRgb16(clampToGamut);
    return QColor(int(c.word(0) >> 24), int(c.word(1) >> 24), int(c.word(2) >> 24), c.alpha8());
}

unsigned int ZqColor::rgb() const
{
    const ZqColor c = asRgb();
    // Alpha is forced to 0xFF here whatever the colour holds; rgba() packs the real one in the
    // same 0xAARRGGBB layout.
    return 0xFF000000u | ((c.word(0) >> 24) << 16) | ((c.word(1) >> 24) << 8) | (c.word(2) >> 24);
}

unsigned int ZqColor::rgba() const
{
    const ZqColor c = asRgb();
    return (m_alpha & 0xFF000000u) | ((c.word(0) >> 24) << 16) | ((c.word(1) >> 24) << 8)
           | (c.word(2) >> 24);
}

// ---------------------------------------------------------------------------
// HSV

int ZqColor::hue16() const
{
    const ZqColor c = asHsv();
    const int hue = c.storedHue();
    if (hue == -1)
        return -1;
    return qMin((hue + 50) / 100, 359);
}

int ZqColor::hue8() const
{
    return hue16();
}

// Gives the hue as a fraction of the full circle, so 9000 reads as 0.25. A stored 36000 reads as
// 1.0, which preserves what setHsvF() was given.
double ZqColor::hueF() const
{
    const int hue = asHsv().storedHue();
    return hue == -1 ? -1.0 : hue / 36000.0;
}

int ZqColor::saturation8() const { return int(asHsv().word(1) >> 24); }
int ZqColor::value8() const { return int(asHsv().word(2) >> 24); }
unsigned int ZqColor::saturation16() const { return asHsv().word(1) >> 16; }
unsigned int ZqColor::value16() const { return asHsv().word(2) >> 16; }
double ZqColor::saturationF() const { return toReal(asHsv().word(1)); }
double ZqColor::valueF() const { return toReal(asHsv().word(2)); }

// Hue is cut to whole degrees here, whereas hue16() rounds: a stored 12075 gives 120 from this
// method and 121 from that one. A stored 36000 wraps to 0.
void ZqColor::getHsv16(int* h, unsigned int* s, unsigned int* v, unsigned int* a) const
{
    if (!h || !s || !v)
        return;
    const ZqColor c = asHsv();
    const int hue = c.storedHue();
    *h = hue == -1 ? -1 : (hue % 36000) / 100;
    *s = c.word(1) >> 16;
    *v = c.word(2) >> 16;
    if (a)
        *a = c.alpha16();
}

void ZqColor::getHsvF(double* h, double* s, double* v, double* a) const
{
    if (!h || !s || !v)
        return;
    const ZqColor c = asHsv();
    const int hue = c.storedHue();
    *h = hue == -1 ? -1.0 : hue / 36000.0;
    *s = toReal(c.word(1));
    *v = toReal(c.word(2));
    if (a)
        *a = c.alphaF();
}

// Stores without testing. The caller must pass hue in hundredths of a degree, or -1 for a grey,
// and saturation, value and alpha as full 32-bit words.
void ZqColor::assignHsv(int hue, quint32 s, quint32 v, quint32 a, ColorUtils::HuelockProfileID profile)
{
    clearValues();
    m_config = ColorUtils::RGB;
    m_spec = Hsv;
    m_profile = profile;
    m_alpha = a;
    setStoredHue(hue);
    m_v.w[1] = s;
    m_v.w[2] = v;
}

void ZqColor::setHsv8(int h, int s, int v, int a, ColorUtils::HuelockProfileID profile)
{
    // 360 is accepted and folded to 0 below, while fromHsv8() refuses it. -1 must bypass the
    // folding, as it means that there is no hue and not an angle.
    if (!(h == -1 || (h >= 0 && h <= 360)) || !in8(s) || !in8(v) || !in8(a)) {
        qWarning("ZqColor::setHsv8: HSV parameters out of range");
        invalidate();
        return;
    }
    assignHsv(h == -1 ? -1 : (h % 360) * 100, from8(s), from8(v), from8(a), profile);
}

void ZqColor::setHsv16(int h, unsigned int s, unsigned int v, unsigned int a,
                       ColorUtils::HuelockProfileID profile)
{
    if (h > 65535 || !in16(s) || !in16(v) || !in16(a)) {
        qWarning("ZqColor::setHsv16: HSV parameters out of range");
        invalidate();
        return;
    }
    // Hues above a full turn are folded rather than refused: 725 degrees becomes 5 and is stored
    // as 500.
    assignHsv(h == -1 ? -1 : (h % 360) * 100, from16(s), from16(v), from16(a), profile);
}

void ZqColor::setHsvF(double h, double s, double v, double a, ColorUtils::HuelockProfileID profile)
{
    if (!(h == -1.0 || inUnit(h)) || !inUnit(s) || !inUnit(v) || !inUnit(a)) {
        qWarning("ZqColor::setHsvF: HSV parameters out of range");
        invalidate();
        return;
    }
    // Adding 0.5 rounds to the nearest hundredth of a degree. 0.25 is stored as 9000, and 1.0 as
    // 36000 without wrapping; operator== and toRgb16() both allow for that.
    assignHsv(h == -1.0 ? -1 : int(h * 36000.0 + 0.5), fromReal(s), fromReal(v), fromReal(a), profile);
}

// ---------------------------------------------------------------------------
// Yxy

#define LP_YXY_VALUE(i)                                                                            \
    ((m_spec == Yxy || m_spec == Invalid)                                                          \
         ? m_v.d[i]                                                                                \
         : toYxy(ColorUtils::NoConfiguration, ColorUtils::HuelockProfileID(-1), -1).m_v.d[i])

// For a colour of another form each of these runs a full conversion; readYxy() fetches the three
// values with one. The arguments NoConfiguration, -1 and -1 tell toYxy() to use the colour's own
// configuration and profile and that profile's default curve.
double ZqColor::getY() const { return LP_YXY_VALUE(0); }
double ZqColor::getx() const { return LP_YXY_VALUE(1); }
double ZqColor::gety() const { return LP_YXY_VALUE(2); }

#undef LP_YXY_VALUE

// Returns false and writes nothing if one of the pointers is null, so a caller can tell whether
// the values were filled in.
bool ZqColor::readYxy(double* Y, double* x, double* y) const
{
    if (!Y || !x || !y)
        return false;
    const ZqColor c = toYxy(ColorUtils::NoConfiguration, ColorUtils::HuelockProfileID(-1), -1);
    *Y = c.m_v.d[0];
    *x = c.m_v.d[1];
    *y = c.m_v.d[2];
    return true;
}

void ZqColor::getYxy16(double* Y, double* x, double* y, unsigned int* a) const
{
    // Alpha is written only when the other three were. getYxy8() and getYxyF() write it regardless
    // of what readYxy() returned.
    if (readYxy(Y, x, y) && a)
        *a = alpha16();
}

void ZqColor::getYxy8(double* Y, double* x, double* y, int* a) const
{
    readYxy(Y, x, y);
    if (a)
        *a = alpha8();
}

void ZqColor::getYxyF(double* Y, double* x, double* y, double* a) const
{
    readYxy(Y, x, y);
    if (a)
        *a = alphaF();
}

// One of Y, x, y: a Yxy colour takes the one double; any other colour becomes
// Yxy with the other two read through the conversion, alpha kept at 16 bits.
void ZqColor::setYxyComponent(int index, double v)
{
    if (!rangeCheckReal(QStringLiteral("ZqColor::setYxy"), v))
        return;
    if (m_spec == Yxy) {
        m_v.d[index] = v;
        return;
    }
    // All three values are read while the old form is still in place; assignYxy() clears them. The
    // new value replaces one of the three, and the profile is kept.
    double c[3] = {getY(), getx(), gety()};
    c[index] = v;
    assignYxy(c[0], c[1], c[2], from16(alpha16()), m_profile);
}

void ZqColor::setY(double v) { setYxyComponent(0, v); }
void ZqColor::setx(double v) { setYxyComponent(1, v); }
void ZqColor::sety(double v) { setYxyComponent(2, v); }

// Stores the numbers as given, without a range test, and leaves m_config alone; a caller that
// needs another configuration must set it itself, as toYxy() does on its result.
void ZqColor::assignYxy(double Y, double x, double y, quint32 a, ColorUtils::HuelockProfileID profile)
{
    clearValues();
    m_spec = ZqColor::Yxy;
    m_profile = profile;
    m_alpha = a;
    m_v.d[0] = Y;
    m_v.d[1] = x;
    m_v.d[2] = y;
}

void ZqColor::setYxyF(double Y, double x, double y, double a, ColorUtils::HuelockProfileID profile)
{
    // Only alpha is tested here. Y, x and y are taken as they come, whereas fromxyY() and the
    // single-component setters hold them to 0..1.
    if (!inUnit(a))
        invalidate();
    else
        assignYxy(Y, x, y, fromReal(a), profile);
}

void ZqColor::setYxy16(double Y, double x, double y, unsigned int a, ColorUtils::HuelockProfileID profile)
{
    if (!in16(a))
        invalidate();
    else
        assignYxy(Y, x, y, from16(a), profile);
}

// Multiplying by 257 repeats the byte in 16 bits: 255 becomes 65535 and 128 becomes 0x8080. A
// negative alpha is passed on as 0x10000, one above the range, so that setYxy16() refuses it; 256
// * 257 = 65792 is refused in the same way.
void ZqColor::setYxy8(double Y, double x, double y, int a, ColorUtils::HuelockProfileID profile)
{
    setYxy16(Y, x, y, a < 0 ? 0x10000u : unsigned(a) * 257u, profile);
}

// ---------------------------------------------------------------------------
// N-channel

template <typename T, typename Convert>
void ZqColor::exportLevels(QVector<T>* out, T alpha, Convert convert, ColorUtils::ChannelConfiguration* config,
                           ColorUtils::HuelockProfileID* profile, bool* huelock) const
{
    // out must not be null; the assertion is compiled out when QT_NO_DEBUG is defined. The
    // remaining pointers are optional.
    Q_ASSERT(out);
    // Alpha takes index 0 and channel i goes to index i + 1, the layout importLevels() reads back.
    // The spec is not tested, so a colour without levels yields a list holding only its alpha.
    out->resize(m_levels.size() + 1);
    (*out)[0] = alpha;
    for (int i = 0; i < m_levels.size(); ++i)
        (*out)[i + 1] = convert(m_levels.at(i));
    if (config)
        *config = m_config;
    if (profile)
        *profile = m_profile;
    if (huelock)
        *huelock = m_huelock;
}

void ZqColor::getNChannel8(QVector<int>* out, ColorUtils::ChannelConfiguration* config,
                           ColorUtils::HuelockProfileID* profile, bool* huelock) const
{
    exportLevels(out, alpha8(), [](quint32 w) { return int(w >> 24); }, config, profile, huelock);
}

void ZqColor::getNChannel16(QVector<unsigned int>* out, ColorUtils::ChannelConfiguration* config,
                            ColorUtils::HuelockProfileID* profile, bool* huelock) const
{
    exportLevels(out, alpha16(), [](quint32 w) { return unsigned(w >> 16); }, config, profile, huelock);
}

void ZqColor::getNChannelF(QVector<double>* out, ColorUtils::ChannelConfiguration* config,
                           ColorUtils::HuelockProfileID* profile, bool* huelock) const
{
    exportLevels(out, alphaF(), toReal, config, profile, huelock);
}

// The alpha goes in first (its setter may leave the invalid state); levels,
// configuration, profile and flag are written all the same. An n-channel colour
// keeps its render type; another colour's words mean something else, so it
// starts from FromRgb. Levels beyond a precision's range are held at its ends.
template <typename T, typename SetAlpha, typename Convert>
void ZqColor::importLevels(const QVector<T>& values, SetAlpha setAlpha, Convert convert,
                           ColorUtils::ChannelConfiguration config, ColorUtils::HuelockProfileID profile,
                           bool huelock)
{
    Q_ASSERT(!values.isEmpty());
    // Repeats the asserted condition because assertions vanish in release builds, and values.at(0)
    // below needs at least one entry.
    if (values.isEmpty()) {
        invalidate();
        return;
    }
    // Must be decided before m_spec is overwritten, since the old spec tells whether the first
    // word already holds a render type worth keeping.
    if (m_spec != NChannel)
        clearValues();
    m_spec = NChannel;
    // Runs after m_spec is set, so that an invalidate() inside the setter is not undone, and
    // before the levels are filled, because invalidate() would clear them.
    setAlpha(values.at(0));
    m_levels.resize(values.size() - 1);
    for (int i = 1; i < values.size(); ++i)
        m_levels[i - 1] = convert(values.at(i));
    m_config = config;
    m_profile = profile;
    m_huelock = huelock;
}

void ZqColor::setNChannel8(const QVector<int>& values, ColorUtils::ChannelConfiguration config,
                           ColorUtils::HuelockProfileID profile, bool huelock)
{
    // Alpha goes through the same bounding as the levels, so an 8-bit alpha of 300 is held at 255
    // and does not invalidate the colour. The 16-bit and real versions use the checking alpha
    // setters instead.
    const auto level = [](int v) { return from8(qBound(0, v, 255)); };
    importLevels(values, [&](int a) { m_alpha = level(a); }, level, config, profile, huelock);
}

void ZqColor::setNChannel16(const QVector<unsigned int>& values, ColorUtils::ChannelConfiguration config,
                            ColorUtils::HuelockProfileID profile, bool huelock)
{
    importLevels(values, [this](unsigned a) { setAlpha16(a); }, [](unsigned v) { return from16(qMin(v, 65535u)); },
                 config, profile, huelock);
}

void ZqColor::setNChannelF(const QVector<double>& values, ColorUtils::ChannelConfiguration config,
                           ColorUtils::HuelockProfileID profile, bool huelock)
{
    importLevels(values, [this](double a) { setAlphaF(a); }, fromReal, config, profile, huelock);
}

// ---------------------------------------------------------------------------
// Static constructors

ZqColor ZqColor::fromRgb(unsigned int rgb)
{
    return fromRgb8((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255, ColorUtils::GENERIC_RGB);
}

ZqColor ZqColor::fromRgba(unsigned int rgba)
{
    return fromRgb8((rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF, (rgba >> 24) & 0xFF,
                    ColorUtils::GENERIC_RGB);
}

ZqColor ZqColor::fromRgb8(int r, int g, int b, int a, ColorUtils::HuelockProfileID profile)
{
    // On a range failure the default-constructed colour is returned untouched; the static
    // constructors for 16 bits, HSV and xyY do the same.
    ZqColor c;
    if (!in8(r) || !in8(g) || !in8(b) || !in8(a)) {
        qWarning("ZqColor::fromRgb: RGB parameters out of range");
        return c;
    }
    c.setRgbWords(from8(r), from8(g), from8(b), from8(a), profile);
    return c;
}

ZqColor ZqColor::fromRgb16(unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                           ColorUtils::HuelockProfileID profile)
{
    ZqColor c;
    if (!in16(r) || !in16(g) || !in16(b) || !in16(a)) {
        qWarning("ZqColor::fromRgb16: RGB parameters out of range");
        return c;
    }
    c.setRgbWords(from16(r), from16(g), from16(b), from16(a), profile);
    return c;
}

ZqColor ZqColor::fromHsv8(int h, int s, int v, int a, ColorUtils::HuelockProfileID profile)
{
    ZqColor c;
    // The upper limit is 359, so the hue needs no folding and is only scaled to hundredths of a
    // degree.
    if (h < -1 || h > 359 || !in8(s) || !in8(v) || !in8(a))
        qWarning("ZqColor::fromHsv: HSV parameters out of range");
    else
        c.assignHsv(h == -1 ? -1 : h * 100, from8(s), from8(v), from8(a), profile);
    return c;
}

ZqColor ZqColor::fromHsv16(int h, unsigned int s, unsigned int v, unsigned int a,
                           ColorUtils::HuelockProfileID profile)
{
    ZqColor c;
    if (h < -1 || h > 359 || !in16(s) || !in16(v) || !in16(a))
        qWarning("ZqColor::fromHsv: HSV parameters out of range");
    else
        c.assignHsv(h == -1 ? -1 : h * 100, from16(s), from16(v), from16(a), profile);
    return c;
}

ZqColor ZqColor::fromHsvF(double h, double s, double v, double a, ColorUtils::HuelockProfileID profile)
{
    ZqColor c;
    if (!(h == -1.0 || inUnit(h)) || !inUnit(s) || !inUnit(v) || !inUnit(a))
        qWarning("ZqColor::fromHsvF: HSV parameters out of range");
    else
        c.assignHsv(h == -1.0 ? -1 : int(h * 36000.0 + 0.5), fromReal(s), fromReal(v), fromReal(a), profile);
    return c;
}

// Takes its arguments in the order x, y, Y, while assignYxy() wants Y first. Alpha is full.
ZqColor ZqColor::fromxyY(double x, double y, double Y, ColorUtils::HuelockProfileID profile)
{
    ZqColor c;
    if (!inUnit(x) || !inUnit(y) || !inUnit(Y))
        qWarning("ZqColor::fromxyY: xyY parameters out of range");
    else
        c.assignYxy(Y, x, y, kFull, profile);
    return c;
}

ZqColor ZqColor::fromNChannel8(const QVector<int>& values, ColorUtils::ChannelConfiguration config,
                               ColorUtils::HuelockProfileID profile, bool huelock)
{
    ZqColor c;
    // The setter does the checking, so an empty list comes back as an invalid colour.
    c.setNChannel8(values, config, profile, huelock);
    return c;
}

ZqColor ZqColor::fromNChannel16(const QVector<unsigned int>& values, ColorUtils::ChannelConfiguration config,
                                ColorUtils::HuelockProfileID profile, bool huelock)
{
    ZqColor c;
    c.setNChannel16(values, config, profile, huelock);
    return c;
}

ZqColor ZqColor::fromNChannelF(const QVector<double>& values, ColorUtils::ChannelConfiguration config,
                               ColorUtils::HuelockProfileID profile, bool huelock)
{
    ZqColor c;
    c.setNChannelF(values, config, profile, huelock);
    return c;
}

// Test and consequence in one: a false result means that the colour has already been invalidated,
// and the caller must not write to it any more.
bool ZqColor::rangeCheck16(const QString&, unsigned int v)
{
    if (in16(v))
        return true;
    invalidate();
    return false;
}

bool ZqColor::rangeCheckInt(const QString&, int v)
{
    if (in8(v))
        return true;
    invalidate();
    return false;
}

bool ZqColor::rangeCheckReal(const QString&, double v)
{
    if (inUnit(v))
        return true;
    invalidate();
    return false;
}

// ---------------------------------------------------------------------------
// Conversions

ZqColor ZqColor::convertTo(Spec spec, ColorUtils::ChannelConfiguration config,
                           ColorUtils::HuelockProfileID profile, int tristimulusVariant) const
{
    // With the same form requested, config, profile and variant are not looked at. N-channel is
    // excepted, because the same form may still need other channels or another profile;
    // toNChannel16() decides that.
    if (spec == m_spec && spec != NChannel)
        return *this;
    switch (spec) {
    case Rgb: return toRgb16(true);
    case Hsv: return toHsv16();
    case Yxy: return toYxy(config, profile, -1);
    case NChannel: return toNChannel16(config, profile, -1, tristimulusVariant);
    default: return ZqColor();
    }
}

// Despite the name, an Hsv colour is converted at full 32-bit precision; only the Yxy and
// n-channel paths pass through 16-bit levels. Alpha is carried over unchanged.
ZqColor ZqColor::toRgb16(bool clampToGamut) const
{
    if (m_spec == Invalid || m_spec == Rgb)
        return *this;
    ZqColor result;
    quint32 r = 0, g = 0, b = 0;
    if (m_spec == Hsv) {
        const double s = toReal(word(1));
        const double v = toReal(word(2));
        // Without saturation the hue has no effect, so all components equal the value word, copied
        // without a trip through floating point.
        if (word(1) == 0) {
            r = g = b = word(2);
        } else {
            int hue = storedHue();
            // Only -1 (a grey) is expected below zero; anything else is taken round the circle.
            hue = hue == -1 ? 0 : ((hue % 36000) + 36000) % 36000;
            // Splits the circle into six sectors of 60 degrees: i is the sector and f the position
            // in it. For hue 9000 with s = v = 1, h is 1.5, i is 1 and f is 0.5, so P = 0 and Q is
            // half scale, giving red half, green full and blue 0. The folding above keeps i at 5
            // or less; 36000 becomes 0.
            const double h = hue / 6000.0;
            const int i = int(h);
            const double f = h - i;
            // Adding 0.5 rounds to nearest. The largest case, 4294967295.5, still truncates to
            // 0xFFFFFFFF, so full scale does not overflow the word.
            const quint32 P = quint32((1.0 - s) * v * 4294967295.0 + 0.5);
            const quint32 Q = quint32((1.0 - s * f) * v * 4294967295.0 + 0.5);
            const quint32 T = quint32((1.0 - s * (1.0 - f)) * v * 4294967295.0 + 0.5);
            const quint32 V = quint32(v * 4294967295.0 + 0.5);
            switch (i) {
            case 0: r = V; g = T; b = P; break;
            case 1: r = Q; g = V; b = P; break;
            case 2: r = P; g = V; b = T; break;
            case 3: r = P; g = Q; b = V; break;
            case 4: r = T; g = P; b = V; break;
            default: r = V; g = P; b = Q; break;
            }
        }
    } else if (m_spec == Yxy || m_spec == NChannel) {
        double yxy[3];
        // Three entries suffice because both calls below ask for the RGB configuration.
        unsigned short levels[3] = {0, 0, 0};
        if (m_spec == Yxy) {
            yxy[0] = m_v.d[0];
            yxy[1] = m_v.d[1];
            yxy[2] = m_v.d[2];
            // A Yxy colour is always rendered with the generic RGB profile, although the result
            // keeps m_profile as its label.
            ColorUtils::convertYxyToNChannelAndApplyCurve(yxy, levels, ColorUtils::RGB, ColorUtils::GENERIC_RGB,
                                                          0, clampToGamut, 0);
        } else {
            ColorUtils::convertZqColorToYxy(*this, yxy);
            // The flag picks the variant, and the colour's own profile is used only for variant 1;
            // for variant 0 the generic RGB profile takes its place.
            const int variant = ColorUtils::gamutTypeFromHueLockEnabled(m_huelock);
            ColorUtils::convertYxyToNChannelAndApplyCurve(
                yxy, levels, ColorUtils::RGB, variant == 1 ? m_profile : ColorUtils::GENERIC_RGB, 0,
                clampToGamut, variant);
        }
        r = from16(levels[0]);
        g = from16(levels[1]);
        b = from16(levels[2]);
    }
    result.setRgbWords(r, g, b, m_alpha, m_profile);
    result.m_huelock = true;
    return result;
}

ZqColor ZqColor::toHsv16() const
{
    if (m_spec == Invalid || m_spec == Hsv)
        return *this;
    // Yxy and n-channel colours take the detour through RGB; the second call then finds an Rgb
    // colour and goes on below.
    if (m_spec != Rgb)
        return toRgb16(true).toHsv16();
    const double r = toReal(word(0)), g = toReal(word(1)), b = toReal(word(2));
    const double max = std::max(r, std::max(g, b));
    const double min = std::min(r, std::min(g, b));
    const double delta = max - min;
    ZqColor result;
    result.m_spec = Hsv;
    result.m_alpha = m_alpha;
    result.m_config = m_config;
    result.m_profile = m_profile;
    result.m_huelock = true;
    result.m_v.w[2] = quint32(max * 4294967295.0 + 0.5);
    // Tests for a grey. It also guards the divisions below: black has max and delta both 0 and
    // ends here with hue -1 and saturation 0.
    if (fuzzyEqual(1.0 + delta, 1.0)) {
        result.setStoredHue(-1);
        result.m_v.w[1] = 0;
    } else {
        result.m_v.w[1] = quint32(delta / max * 4294967295.0 + 0.5);
        double hue;
        // The largest component selects the third of the circle, and the difference of the other
        // two moves the hue within it. For (0, 1, 0.5) green leads, so 2 + 0.5 = 2.5, then 150
        // degrees, stored as 15000.
        if (fuzzyEqual(r, max))
            hue = (g - b) / delta;
        else if (fuzzyEqual(g, max))
            hue = 2.0 + (b - r) / delta;
        else
            hue = 4.0 + (r - g) / delta;
        hue *= 60.0;
        // Only the red case can go negative: (1, 0, 0.5) gives -0.5, then -30, and becomes 330
        // degrees. Rounding may later reach 36000, which the readers treat as a full turn.
        if (hue < 0.0)
            hue += 360.0;
        result.setStoredHue(int(hue * 100.0 + 0.5));
    }
    return result;
}

ZqColor ZqColor::toYxy(ColorUtils::ChannelConfiguration config, ColorUtils::HuelockProfileID profile,
                       int curveType) const
{
    // A colour that is already Yxy is returned whole, with its own configuration and profile; the
    // arguments play no part.
    if (m_spec == Invalid || m_spec == Yxy)
        return *this;
    // The placeholders are resolved in this order because the default curve depends on the profile
    // finally chosen.
    if (config == ColorUtils::NoConfiguration)
        config = m_config;
    if (profile == -1)
        profile = m_profile;
    if (curveType == -1)
        curveType = ColorUtils::defaultCurveTypeForHuelockProfileID(profile);
    double yxy[3];
    TristimulusFactory* factory = TristimulusFactory::getInstance();
    // Hsv is reduced to RGB first and always uses variant 0, while the other forms take the
    // variant from their m_huelock flag.
    if (m_spec == Hsv) {
        ColorUtils::convertZqColorToYxy(toRgb16(true), factory->getTristimulus(profile, config, 0), yxy,
                                        curveType);
    } else {
        ColorUtils::convertZqColorToYxy(
            *this,
            factory->getTristimulus(profile, config, ColorUtils::gamutTypeFromHueLockEnabled(m_huelock)),
            yxy, curveType);
    }
    ZqColor result;
    result.m_spec = Yxy;
    result.m_config = config;
    result.m_profile = m_profile;
    result.m_alpha = m_alpha;
    result.m_huelock = true;
    result.m_v.d[0] = yxy[0];
    result.m_v.d[1] = yxy[1];
    result.m_v.d[2] = yxy[2];
    return result;
}

ZqColor ZqColor::toNChannel16(ColorUtils::ChannelConfiguration config, ColorUtils::HuelockProfileID profile,
                              int curveType, int tristimulusVariant) const
{
    if (m_spec == Invalid)
        return *this;
    // Returning early spares the levels a round trip through Yxy, which would requantise them to
    // 16 bits. curveType is not part of the comparison.
    if (m_spec == NChannel && m_config == config && m_profile == profile
        && ColorUtils::gamutTypeFromHueLockEnabled(m_huelock) == tristimulusVariant)
        return *this;
    // Generic n-channel colours are first turned into RGB. The recursion goes one level deep,
    // since the intermediate colour is Rgb and matches neither test.
    if (m_spec == NChannel && m_profile == ColorUtils::GENERIC_RGB)
        return toRgb16(true).toNChannel16(config, profile, curveType, tristimulusVariant);

    TristimulusFactory* factory = TristimulusFactory::getInstance();
    double yxy[3] = {0.0, 0.0, 0.0};
    NChannelRenderType renderType = FromRgb;
    switch (m_spec) {
    case Rgb:
    case Hsv:
        // The source data come from this colour's own profile and configuration, but the variant
        // is the one requested for the target.
        ColorUtils::convertZqColorToYxy(m_spec == Rgb ? *this : toRgb16(true),
                                        factory->getTristimulus(m_profile, m_config, tristimulusVariant), yxy,
                                        ColorUtils::defaultCurveTypeForHuelockProfileID(m_profile));
        break;
    case Yxy:
        yxy[0] = m_v.d[0];
        yxy[1] = m_v.d[1];
        yxy[2] = m_v.d[2];
        // Records that the levels came from a chromaticity, not from RGB. A converted n-channel
        // colour hands its own render type on instead, so the origin survives repeated
        // conversions.
        renderType = FromXy;
        break;
    default: // NChannel of a profile of its own
        ColorUtils::convertZqColorToYxy(
            *this,
            factory->getTristimulus(m_profile, m_config, ColorUtils::gamutTypeFromHueLockEnabled(m_huelock)),
            yxy, ColorUtils::defaultCurveTypeForHuelockProfileID(m_profile));
        renderType = getNChannelRenderType();
        break;
    }
    const int n = ColorUtils::configChannelCount(config);
    // Sized for the largest configuration, so the conversion has room whatever config is; only the
    // first n levels are copied out.
    unsigned short levels[ColorUtils::MaxChannels] = {};
    // The default curve is that of the target profile. The curve used to read the source above
    // belongs to m_profile and may differ.
    if (curveType == -1)
        curveType = ColorUtils::defaultCurveTypeForHuelockProfileID(profile);
    ColorUtils::convertYxyToNChannelAndApplyCurve(yxy, levels, config, profile, curveType, true,
                                                  tristimulusVariant);
    ZqColor result;
    result.m_spec = NChannel;
    result.m_config = config;
    result.m_profile = profile;
    result.m_alpha = m_alpha;
    // Keeps flag and variant in step: variant 0 stands for m_huelock true. The early return above
    // relies on this to recognise a colour already rendered for the requested variant.
    result.m_huelock = tristimulusVariant == 0;
    result.setNChannelRenderType(renderType);
    result.m_levels.resize(n);
    for (int i = 0; i < n; ++i)
        result.m_levels[i] = from16(levels[i]);
    return result;
}
