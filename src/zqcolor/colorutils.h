#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QVector>

class Tristimulus;
class ZqColor;

// The colour science of the program: enumerations of channel layouts, profiles
// and IO modes, the profile queries, the matching of a chromaticity onto a
// fixture's LED channels, the output curves and the output pipeline.
// Everything is static; the instance only exists because callers ask for one.
class ColorUtils
{
public:
    // Fixed underlying types: these values come from files as plain integers,
    // and any integer must be a legal value of the enumeration.
    enum ChannelConfiguration : int {
        NoConfiguration = 0,
        RGB = 1,
        RGBAW = 2,
        RGBW = 3,
        SingleChannel = 4,
        RGBWW = 5,
        RGBA = 6
    };

    enum HuelockProfileID : int {
        GENERIC_RGB = 0,
        FENROW_FLARE_ZRT = 1,
        SPECTRANE_CIRREL = 2,
        GENERIC_RGBW = 3,
        SINGLE_CHANNEL = 4,
        TESMOR_MV4_RGBA = 5,
        TESMOR_MV4_RGBW = 6,
        UMBRISK_RGB_CLASS = 7,
        KESTOVA_TR4_RGBA = 8,
        KESTOVA_TR4_RGBW = 9,
        AMBREL_RGB_GEN4 = 10,
        AMBREL_RGBA_GEN4 = 11,
        AMBREL_RGBW_GEN4 = 12,
        FLARE_SPECTRANE_GEN4 = 13,
        VESSRA_RGBA = 14,
        VESSRA_RGBW = 15,
        VESSRA_SPECTRANE = 16,
        ONDRIX_RGB_GEN2 = 17,
        ONDRIX_RGBA_GEN2 = 18,
        ONDRIX_RGBW_GEN2 = 19,
        BURST_SPECTRANE_DYNAFIL = 20,
        SPAN_4CH_RGBA = 21,
        SPAN_4CH_RGBW = 22,
        GENERIC_RGBA = 23,
        GENERIC_RGBAW = 24,
        TENSILELITE_RGBA = 31,
        TENSILELITE_RGBW = 32,
        TENSILELITE_SPECTRANE = 33,
        TESMOR_SPECTRANE_DYNAFIL = 34,
        TORVANELITE_RGBA = 35,
        TORVANELITE_RGBW = 36,
        TORVANELITE_SPECTRANE = 37,
        LAST_PROFILE_ID = 37
    };

    enum IOModeID : int {
        IO_RGB = 0,
        IO_RGBA = 1,
        IO_RGBW = 2,
        IO_RGBAW = 3,
        IO_RGBWW = 4,
        IO_RGB_TO_RGBA = 5,
        IO_RGB_TO_RGBW = 6,
        IO_RGB_TO_RGBAW = 7,
        IO_RGB_TO_RGBWW = 8,
        IO_SINGLE_CHANNEL = 9,
        IO_RGB_TO_SPECTRANE = 10,
        IO_SPECTRANE = 11,
        IO_SPAN_RGB_TO_RGBA = 12,
        IO_SPAN_RGB_TO_RGBW = 13,
        IO_SPAN_RGBA = 14,
        IO_SPAN_RGBW = 15
    };

    enum HueLockMode : int { Disabled = 0, Enabled = 1 };

    // Largest channel count of any configuration; level arrays on the stack use it.
    static constexpr int MaxChannels = 5;

    static ColorUtils* getInstance();

    // --- Output pipeline: a node's colour to its channel bytes -------------
    static QList<unsigned char> updateBuffer(int curveType, int onBoardCurveType, const ZqColor& color,
                                             bool huelock, int channelCount, int bytesPerChannel,
                                             IOModeID ioMode, HuelockProfileID profile);
    static void updateColor(ZqColor& current, const ZqColor& incoming);
    static void convertZqColorToDMX(const ZqColor& color, bool huelock, int channelCount, int bytesPerChannel,
                                    unsigned char* out, int curveType, int onBoardCurveType,
                                    HuelockProfileID profile, IOModeID ioMode);
    // convertZqColorToDMX for an opaque RGB colour of these words, when the
    // IO mode passes RGB through: the same bytes, without a colour. False,
    // with nothing written, when the mode does not pass it through.
    static bool rgbWordsToDMX(const quint32* words, bool huelock, int channelCount, int bytesPerChannel,
                              unsigned char* out, int curveType, IOModeID ioMode);
    // rgbWordsToDMX for node after node, as a frame's commit makes it: the IO
    // mode and curve are looked up again only where a node's differ from the
    // last node's, and the usual 8-bit layouts are written here inline.
    class RgbWordsWriter
    {
    public:
        bool write(const quint32* words, bool huelock, int channelCount, int bytesPerChannel, unsigned char* out,
                   int curveType, IOModeID ioMode)
        {
            if (channelCount <= 0)
                return true;
            if (channelCount > MaxChannels)
                return false;
            quint32 rgb = 0;
            if (!write(words, huelock, curveType, ioMode, &rgb))
                return false;
            if (bytesPerChannel != 1) {
                passRgbThrough(words, channelCount, bytesPerChannel, out, curveType);
                return true;
            }
            const int lit = channelCount < 3 ? channelCount : 3;
            for (int k = 0; k < lit; ++k)
                out[k] = static_cast<unsigned char>(rgb >> (8 * k));
            for (int k = lit; k < channelCount; ++k)
                out[k] = m_dark;
            return true;
        }
        // The same for three 8-bit channels, packed red in the lowest byte:
        // kept in a register, where bytes written to memory one by one and
        // read back together would wait for every write to land.
        bool write(const quint32* words, bool huelock, int curveType, IOModeID ioMode, quint32* rgb)
        {
            if (curveType != m_curveType || ioMode != m_ioMode || huelock != m_huelock)
                lookUp(curveType, ioMode, huelock);
            if (!m_passes)
                return false;
            rgb8(words, rgb);
            return true;
        }

    private:
        void lookUp(int curveType, IOModeID ioMode, bool huelock);
        void rgb8(const quint32* words, quint32* rgb) const
        {
            quint32 packed = 0;
            for (int k = 2; k >= 0; --k) {
                const int b = byteOfWord(words[k]);
                packed = packed << 8 | quint32(m_lut ? m_lut[b] : b);
            }
            *rgb = packed;
        }

        int m_curveType = -1;
        int m_ioMode = -2; // no mode's number: the first node looks up
        bool m_huelock = false;
        bool m_passes = false;
        const unsigned char* m_lut = nullptr;
        unsigned char m_dark = 0;
    };

    // lround(w / 4294967295.0 * 255.0), the 8-bit level of a colour word, in
    // integers: the real value never lies within 1e-10 of a half, far more
    // than the rounding of the two real operations, so both give the same
    // byte (as a check over all 2^32 words confirms) without a division per
    // channel.
    static int byteOfWord(quint32 w)
    {
        constexpr quint64 full = 4294967295u;
        return int((quint64(w) * 510u + full) / (2u * full));
    }
    // The caller owns the returned array (delete[]).
    static double* convertZqColorToNChannelF(bool& matched, ZqColor& color, bool huelock, int channelCount,
                                             HuelockProfileID profile, IOModeID ioMode, bool clipToGamut);
    static QList<unsigned char> expandFor5Channels(QList<unsigned char>& bytes);

    // --- Profile and IO mode queries -------------------------------------
    static int configChannelCount(ChannelConfiguration config);
    static QString nameForChannelConfiguration(ChannelConfiguration config);
    static int gamutTypeFromHueLockEnabled(bool huelock);
    static QList<HuelockProfileID> huelockProfileIDList(bool includeSingleChannel);
    static QList<QString> huelockProfileIDNameList(bool includeSingleChannel);
    static QMap<int, QString> huelockProfileIDNameMap();
    static QString huelockProfileIDName(HuelockProfileID id);
    static ChannelConfiguration nChannelConfigurationForHuelockProfileID(HuelockProfileID id);
    static int defaultCurveTypeForHuelockProfileID(HuelockProfileID id);
    static IOModeID defaultIOModeIDForHuelockProfileID(HuelockProfileID id);
    static bool defaultHueLockEnabled(HuelockProfileID id, int ioMode);
    static QList<IOModeID> ioModesForHuelockProfileID(HuelockProfileID id);

    // --- Levels to Yxy and Yxy to levels ----------------------------------
    static void convertZqColorToYxy(const ZqColor& color, Tristimulus* tristimulus, double* out,
                                    int curveType);
    static void convertZqColorToYxy(const ZqColor& color, double* out);
    static void convertXYZtoYxy(const double* XYZ, double* out);
    static void convertYxyToNChannel(double* Yxy, double* out, ChannelConfiguration config,
                                     HuelockProfileID profile, bool clipToGamut, int variant);
    static void gaussianEliminationTwoByThree(const double m[2][3], double& first, double& second);
    static bool validateDimmingRatio(const QVector<double>& levels);
    static void saturationBlending(double* Yxy, double* levels, int channelCount,
                                   ChannelConfiguration config);
    static void ConvertYxyToYuv(double* Yxy, double* out);
    static double minDistance(QPointF v, QPointF w, QPointF p, QPointF& closest);

    // --- Output curves and pre-compensation --------------------------------
    static void applyCurve(int count, int bytesPerChannel, double* levels, unsigned char* out,
                           int curveType, int mode);
    static void applyCurve16(int count, double* levels, unsigned short* out, int curveType,
                             int mode);
    static void convertYxyToNChannelAndApplyCurve(double* Yxy, unsigned short* out,
                                                  ChannelConfiguration config,
                                                  HuelockProfileID profile, int curveType,
                                                  bool clipToGamut, int variant);
    static void nChannelFToPWM(double* levels, unsigned short* out, int count);

    static unsigned char pwm16ToMNormDLinearRes8(unsigned short pwm);
    static unsigned char pwm16ToMNormDNormRes8(unsigned short pwm);
    static unsigned short pwm16ToMNormDNormRes16(unsigned short pwm);
    static unsigned char pwm16ToMNormDTungstenRes8(unsigned short pwm);
    static unsigned short pwm16ToMNormDTungstenRes16(unsigned short pwm);

    static void pwmToMNormDLinearRes8(unsigned short* in, unsigned char* out, int count);
    static void pwmToMNormDLinearRes16(unsigned short* in, unsigned short* out, int count);
    static void pwmToMNormDNormRes8(unsigned short* in, unsigned char* out, int count);
    static void pwmToMNormDNormRes16(unsigned short* in, unsigned short* out, int count);
    static void pwmToMNormDTungstenRes8(unsigned short* in, unsigned char* out, int count);
    static void pwmToMNormDTungstenRes16(unsigned short* in, unsigned short* out, int count);

    static float quadraticSolver(float a, float b, float c, float value, float maximum);
    static unsigned char lut16BitToBit(unsigned short value);
    static double dmx16ToSquareLawDimRatio(unsigned short value);
    static double dmx16ToTungstenDimRatio(unsigned short value);

private:
    ColorUtils() = default;
    // The channel bytes of an RGB colour passed through the IO mode unchanged.
    static void passRgbThrough(const quint32* rgbWords, int channelCount, int bytesPerChannel, unsigned char* out,
                               int curveType);
    static void fillNChannelLevels(double* levels, bool& matched, const ZqColor& color, bool huelock,
                                   int channelCount, HuelockProfileID profile, IOModeID ioMode,
                                   bool clipToGamut);
};

// Small plane-vector helpers of the gamut geometry.
double length_squared(QPointF a, QPointF b);
double distance(QPointF a, QPointF b);
double dot(QPointF a, QPointF b);
