#pragma once

#include "zqcolor/colorutils.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QVector>

class QDataStream;
class QDebug;
class QLinearGradient;
class QMimeData;

// Mime formats of colours in drags and on the clipboard.
inline const QString ZQCOLOR_MIME_TYPE = QStringLiteral("data/x-zqcolor");
inline const QString kZQCOLOR_NAME_MIME_TYPE = QStringLiteral("data/x-zqcolor-name");
inline const QString kZQCOLOR_VENDOR_ID_MIME_TYPE = QStringLiteral("data/x-zqcolor-vendorid");

// The one colour value of the program: RGB, HSV, CIE Yxy or the levels of a
// fixture's LED channels, with the channel layout and colour-matching profile
// those values refer to. Copied by value; the levels are implicitly shared.
//
// Alpha, RGB, saturation, value and levels are 32-bit words w meaning
// w / 0xFFFFFFFF: a 16-bit v is stored as v * 0x10001, an 8-bit b as b * 0x01010101.
class ZqColor
{
public:
    enum Spec : int { Invalid = 0, Rgb = 1, Hsv = 2, Yxy = 3, NChannel = 4 };
    enum NChannelRenderType : int { FromRgb = 0, FromXy = 1 };

    // The invalid colour (as invalidate() leaves one); inline, as colours
    // are made by the thousand in every frame.
    ZqColor() : m_config(ColorUtils::RGB), m_profile(ColorUtils::GENERIC_RGB), m_spec(Invalid), m_alpha(0xFFFFFFFFu),
                m_v{}, m_huelock(true)
    {
    }
    ZqColor(unsigned int r, unsigned int g, unsigned int b, unsigned int a);
    ZqColor(double x, double y);
    ZqColor(const QColor& color);
    ZqColor(const QString& text);
    ZqColor(const char* text);
    ZqColor(Qt::GlobalColor color);
    ZqColor(unsigned int rgb);
    ZqColor(const ZqColor&) = default;
    ZqColor& operator=(const ZqColor&) = default;
    ZqColor& operator=(const QColor& color);
    ZqColor& operator=(Qt::GlobalColor color);

    void init();
    void invalidate();
    bool isValid() const { return m_spec != Invalid; }
    Spec spec() const { return m_spec; }

    bool operator==(const ZqColor& other) const;
    bool operator!=(const ZqColor& other) const { return !(*this == other); }
    bool isBlack() const;
    bool allNChannelsBlack() const;

    ColorUtils::ChannelConfiguration getChannelConfiguration() const { return m_config; }
    ColorUtils::HuelockProfileID getHuelockProfileID() const { return m_profile; }
    void setHuelockProfileID(ColorUtils::HuelockProfileID id) { m_profile = id; }
    NChannelRenderType getNChannelRenderType() const { return NChannelRenderType(m_v.w[0]); }
    void setNChannelRenderType(NChannelRenderType type) { m_v.w[0] = quint32(type); }
    bool getNChannelHuelockEnabled() const { return m_huelock; }
    void setNChannelHuelockEnabled(bool on) { m_huelock = on; }

    // Alpha
    int alpha8() const { return int(m_alpha >> 24); }
    unsigned int alpha16() const { return m_alpha >> 16; }
    double alphaF() const { return m_alpha / 4294967295.0; }
    // alphaF() == 1.0, without the division.
    bool isOpaque() const { return m_alpha == 0xFFFFFFFFu; }
    void setAlpha8(int a);
    void setAlpha16(unsigned int a);
    void setAlphaF(double a);

    // RGB
    int red8() const;
    int green8() const;
    int blue8() const;
    unsigned int red16() const;
    unsigned int green16() const;
    unsigned int blue16() const;
    double redF() const;
    double greenF() const;
    double blueF() const;
    void getRgb16(unsigned int* r, unsigned int* g, unsigned int* b, unsigned int* a = nullptr) const;
    void getRgbF(double* r, double* g, double* b, double* a = nullptr) const;
    void setRed16(unsigned int v);
    void setGreen16(unsigned int v);
    void setBlue16(unsigned int v);
    void setRed8(int v);
    void setGreen8(int v);
    void setBlue8(int v);
    void setRedF(double v);
    void setGreenF(double v);
    void setBlueF(double v);
    void setRgb16(unsigned int r, unsigned int g, unsigned int b, unsigned int a = 0xFFFF,
                  ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    void setRgb16(unsigned int* rgb, ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    void setRgb8(int r, int g, int b, int a = 255,
                 ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    void setRgbF(double r, double g, double b, double a = 1.0,
                 ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    // The stored words themselves, for the per-node paths that keep colours
    // as words: the same colour as the reals w / 0xFFFFFFFF give, without the
    // round trip. rgbWord() is meaningful for an Rgb colour only (i 0 to 2).
    void setRgbWords(quint32 r, quint32 g, quint32 b, quint32 a, ColorUtils::HuelockProfileID profile)
    {
        m_v = Values{};
        m_config = ColorUtils::RGB;
        m_spec = Rgb;
        m_profile = profile;
        m_alpha = a;
        m_v.w[0] = r;
        m_v.w[1] = g;
        m_v.w[2] = b;
    }
    // The stored word of a real level: 0 at or below 0 (and for NaN), full at
    // or above 1, rounded to nearest between.
    static quint32 wordOfReal(double f)
    {
        if (!(f > 0.0))
            return 0;
        if (f >= 1.0)
            return 0xFFFFFFFFu;
        return quint32(f * 4294967295.0 + 0.5);
    }
    quint32 rgbWord(int i) const { return m_v.w[i]; }
    void setQColor(const QColor& color);
    QColor getQColor(bool clampToGamut = true) const;
    unsigned int rgb() const;
    unsigned int rgba() const;
    static unsigned int toRgb(const ZqColor& color) { return color.rgba(); }

    // HSV; hue in whole degrees at 8 and 16 bits, a fraction of a turn as a real, -1 for a grey
    int hue8() const;
    int hue16() const;
    double hueF() const;
    int saturation8() const;
    int value8() const;
    unsigned int saturation16() const;
    unsigned int value16() const;
    double saturationF() const;
    double valueF() const;
    void getHsv16(int* h, unsigned int* s, unsigned int* v, unsigned int* a = nullptr) const;
    void getHsvF(double* h, double* s, double* v, double* a = nullptr) const;
    void setHsv8(int h, int s, int v, int a = 255,
                 ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    void setHsv16(int h, unsigned int s, unsigned int v, unsigned int a = 0xFFFF,
                  ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    void setHsvF(double h, double s, double v, double a = 1.0,
                 ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);

    // Yxy
    double getY() const;
    double getx() const;
    double gety() const;
    void getYxy16(double* Y, double* x, double* y, unsigned int* a = nullptr) const;
    void getYxy8(double* Y, double* x, double* y, int* a = nullptr) const;
    void getYxyF(double* Y, double* x, double* y, double* a = nullptr) const;
    void setY(double v);
    void setx(double v);
    void sety(double v);
    void setYxyF(double Y, double x, double y, double a = 1.0,
                 ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    void setYxy16(double Y, double x, double y, unsigned int a = 0xFFFF,
                  ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    void setYxy8(double Y, double x, double y, int a = 255,
                 ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);

    // N-channel: exported lists hold the alpha first, then one level per channel
    void getNChannel8(QVector<int>* out, ColorUtils::ChannelConfiguration* config = nullptr,
                      ColorUtils::HuelockProfileID* profile = nullptr, bool* huelock = nullptr) const;
    void getNChannel16(QVector<unsigned int>* out, ColorUtils::ChannelConfiguration* config = nullptr,
                       ColorUtils::HuelockProfileID* profile = nullptr, bool* huelock = nullptr) const;
    void getNChannelF(QVector<double>* out, ColorUtils::ChannelConfiguration* config = nullptr,
                      ColorUtils::HuelockProfileID* profile = nullptr, bool* huelock = nullptr) const;
    void setNChannel8(const QVector<int>& values, ColorUtils::ChannelConfiguration config,
                      ColorUtils::HuelockProfileID profile, bool huelock);
    void setNChannel16(const QVector<unsigned int>& values, ColorUtils::ChannelConfiguration config,
                       ColorUtils::HuelockProfileID profile, bool huelock);
    void setNChannelF(const QVector<double>& values, ColorUtils::ChannelConfiguration config,
                      ColorUtils::HuelockProfileID profile, bool huelock);
    // Stored levels without building a list, for the per-node hot paths.
    int levelCount() const { return m_levels.size(); }
    double levelF(int i) const { return m_levels.at(i) / 4294967295.0; }

    // Static constructors: the invalid colour (with a warning) when a value is out of range
    static ZqColor fromRgb(unsigned int rgb);
    static ZqColor fromRgba(unsigned int rgba);
    static ZqColor fromRgb8(int r, int g, int b, int a = 255,
                            ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    static ZqColor fromRgb16(unsigned int r, unsigned int g, unsigned int b, unsigned int a = 0xFFFF,
                             ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    // Inline: effects make one for every node of every frame.
    static ZqColor fromRgbF(double r, double g, double b, double a = 1.0,
                            ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB)
    {
        ZqColor c;
        auto inUnit = [](double v) { return v >= 0.0 && v <= 1.0; };
        if (!inUnit(r) || !inUnit(g) || !inUnit(b) || !inUnit(a)) {
            warnRgbFOutOfRange();
            return c;
        }
        c.setRgbWords(wordOfReal(r), wordOfReal(g), wordOfReal(b), wordOfReal(a), profile);
        return c;
    }
    static ZqColor fromHsv8(int h, int s, int v, int a = 255,
                            ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    static ZqColor fromHsv16(int h, unsigned int s, unsigned int v, unsigned int a = 0xFFFF,
                             ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    static ZqColor fromHsvF(double h, double s, double v, double a = 1.0,
                            ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    static ZqColor fromxyY(double x, double y, double Y,
                           ColorUtils::HuelockProfileID profile = ColorUtils::GENERIC_RGB);
    static ZqColor fromNChannel8(const QVector<int>& values, ColorUtils::ChannelConfiguration config,
                                 ColorUtils::HuelockProfileID profile, bool huelock);
    static ZqColor fromNChannel16(const QVector<unsigned int>& values,
                                  ColorUtils::ChannelConfiguration config,
                                  ColorUtils::HuelockProfileID profile, bool huelock);
    static ZqColor fromNChannelF(const QVector<double>& values, ColorUtils::ChannelConfiguration config,
                                 ColorUtils::HuelockProfileID profile, bool huelock);

    // Range checks of the silent setters: false (and the invalid state) when out of range
    bool rangeCheck16(const QString& name, unsigned int v);
    bool rangeCheckInt(const QString& name, int v);
    bool rangeCheckReal(const QString& name, double v);

    // Spec conversions
    ZqColor convertTo(Spec spec, ColorUtils::ChannelConfiguration config,
                      ColorUtils::HuelockProfileID profile, int tristimulusVariant) const;
    ZqColor toRgb16(bool clampToGamut = true) const;
    ZqColor toHsv16() const;
    ZqColor toYxy(ColorUtils::ChannelConfiguration config, ColorUtils::HuelockProfileID profile,
                  int curveType) const;
    ZqColor toNChannel16(ColorUtils::ChannelConfiguration config, ColorUtils::HuelockProfileID profile,
                         int curveType, int tristimulusVariant) const;

    // Blending and mixing; pure functions of their arguments
    static ZqColor blend(const ZqColor& a, const ZqColor& b, double progress);
    static ZqColor doNchannelBlending(const ZqColor& left, const ZqColor& right, double progress);
    static ZqColor mix(const ZqColor& top, const ZqColor& bottom);
    static ZqColor mixColorsNChannel(const ZqColor& top, const ZqColor& bottom);
    static ZqColor premultiply(const ZqColor& color);
    static ZqColor unpremultiply(const ZqColor& color);
    static ZqColor colorFromGradient(const QLinearGradient& gradient, double position);

    // Text forms
    QString aName() const;
    void setNamedColor(const QString& text);
    QString name() const;
    QString name8() const;
    QString nameFull8() const;
    QMimeData* mimeData() const;
    static bool get_hex_rgb16(const char* text, unsigned int* out);
    static bool get_hex_rgb16(const QChar* text, int length, unsigned int* out);
    static bool get_named_rgb(const char* name, unsigned int* out);

    friend QDataStream& operator<<(QDataStream& stream, const ZqColor& color);
    // The output pipeline reads the RGB words of a colour straight.
    friend class ColorUtils;
    friend QDataStream& operator>>(QDataStream& stream, ZqColor& color);
    friend QDebug operator<<(QDebug dbg, const ZqColor& color);

private:
    // Out of line and cold, so that fromRgbF stays small enough to inline.
    Q_DECL_COLD_FUNCTION static void warnRgbFOutOfRange();
    quint32 word(int i) const { return m_v.w[i]; }
    int storedHue() const { return int(m_v.w[0]); }
    void setStoredHue(int hue) { m_v.w[0] = quint32(hue); }
    void clearValues();
    void setHexColor(const QString& hex, ColorUtils::HuelockProfileID profile);
    void setComponent16(int index, unsigned int v);
    void setComponent8(int index, int v);
    void setComponentF(int index, double v);
    void assignHsv(int hue, quint32 s, quint32 v, quint32 a, ColorUtils::HuelockProfileID profile);
    void assignYxy(double Y, double x, double y, quint32 a, ColorUtils::HuelockProfileID profile);
    bool readYxy(double* Y, double* x, double* y) const;
    void setYxyComponent(int index, double v);
    template <typename T, typename Convert>
    void exportLevels(QVector<T>* out, T alpha, Convert convert, ColorUtils::ChannelConfiguration* config,
                      ColorUtils::HuelockProfileID* profile, bool* huelock) const;
    template <typename T, typename SetAlpha, typename Convert>
    void importLevels(const QVector<T>& values, SetAlpha setAlpha, Convert convert,
                      ColorUtils::ChannelConfiguration config, ColorUtils::HuelockProfileID profile, bool huelock);
    // Reads for a getter: the colour itself when it is already in that space (or is
    // Invalid), otherwise a converted copy.
    ZqColor asRgb() const;
    ZqColor asHsv() const;

    ColorUtils::ChannelConfiguration m_config;
    ColorUtils::HuelockProfileID m_profile;
    Spec m_spec;
    quint32 m_alpha;
    union Values {
        quint32 w[6];
        double d[3];
    } m_v;
    QVector<quint32> m_levels;
    bool m_huelock;
};

QDataStream& operator<<(QDataStream& stream, const ZqColor& color);
QDataStream& operator>>(QDataStream& stream, ZqColor& color);
QDebug operator<<(QDebug dbg, const ZqColor& color);

Q_DECLARE_METATYPE(ZqColor)
