// The text, mime and stream forms of ZqColor.
#include "zqcolor.h"

#include <QDataStream>
#include <QMimeData>
#include <QStringList>
#include <QtDebug>

#include <cmath>
#include <cstring>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A component that is not made of hexadecimal digits reads as a value above
// 16 bits, which the callers report as out of range.
constexpr unsigned int kBadComponent = 0x10000;

// Reads count digits, two or four, as a 16-bit value. Two digits are multiplied by 257 to fill the
// range: "ff" gives 255 * 257 = 65535 and "80" gives 128 * 257 = 32896. No good input can pass
// 65535, so a larger result can only be kBadComponent.
unsigned int component(const char* digits, int count)
{
    unsigned int v = 0;
    for (int i = 0; i < count; ++i) {
        const int d = hexDigit(digits[i]);
        if (d < 0)
            return kBadComponent;
        v = v * 16 + unsigned(d);
    }
    return count == 2 ? v * 257 : v;
}

bool allIn16(const unsigned int* v)
{
    return v[0] <= 65535 && v[1] <= 65535 && v[2] <= 65535 && v[3] <= 65535;
}

} // namespace

// Writes the text that setNamedColor reads back: tag, configuration, profile, then the values,
// split by semicolons. An Hsv colour is converted and goes out under the aRgb tag. A spec without
// a case here gives an empty string, which setNamedColor takes as invalid.
QString ZqColor::aName() const
{
    switch (m_spec) {
    case Rgb:
    case Hsv: {
        const ZqColor c = toRgb16(true);
        // Four groups of four digits make 16, the length get_hex_rgb16 reads as having a leading
        // alpha. Of each 32-bit word the upper half is written.
        return QString::asprintf("aRgb;%d;%d;#%04x%04x%04x%04x", int(c.m_config), int(c.m_profile),
                                 c.alpha16(), c.word(0) >> 16, c.word(1) >> 16, c.word(2) >> 16);
    }
    case Yxy:
        // asprintf formats numbers in the C locale: a point whatever the user's settings.
        return QString::asprintf("aYxy;%d;%d;%u;%f;%f;%f", int(m_config), int(m_profile), alpha16(),
                                 m_v.d[0], m_v.d[1], m_v.d[2]);
    case NChannel: {
        QString text = QString::asprintf("aNchannel;%d;%d;%u", int(m_config), int(m_profile), alpha16());
        for (quint32 level : m_levels)
            text += QString::asprintf(";%u", level >> 16);
        // Word 0 comes back as the render type in setNamedColor, followed by the huelock flag.
        // With four levels the text has 4 + 4 + 2 = 10 fields.
        text += QString::asprintf(";%u;%u", unsigned(word(0)), m_huelock ? 1u : 0u);
        return text;
    }
    default:
        return QString();
    }
}

// Failure leaves the colour invalid, in one of two ways: text that is too long or lacks the
// leading # fails quietly, while a wrong digit count, for one, comes back as components out of
// range and is logged.
void ZqColor::setHexColor(const QString& hex, ColorUtils::HuelockProfileID profile)
{
    unsigned int v[4] = {0, 0, 0, 0};
    if (hex.size() >= 18 || !get_hex_rgb16(hex.constData(), int(hex.size()), v)) {
        invalidate();
    } else if (!allIn16(v)) {
        qWarning("ZqColor::setRgb16: RGB parameters out of range");
        invalidate();
    } else {
        // v holds alpha first, but setRgbWords takes it last. Multiplying by 0x10001 repeats the
        // 16 bits in both halves of the word, so 0x8000 becomes 0x80008000 and a shift right by 16
        // gives the value back exactly.
        setRgbWords(v[1] * 0x10001u, v[2] * 0x10001u, v[3] * 0x10001u, v[0] * 0x10001u, profile);
    }
}

// Tries the semicolon forms of aName first, then # with hex digits, then the names QColor knows.
// Text with semicolons but an unknown tag, or an aRgb text whose last field lacks the #, falls
// through to the later tests.
void ZqColor::setNamedColor(const QString& text)
{
    if (text.isEmpty()) {
        invalidate();
        return;
    }
    if (text.contains(QLatin1Char(';'))) {
        const QStringList fields = text.split(QLatin1Char(';'));
        if (fields.size() < 4) {
            invalidate();
            return;
        }
        m_config = ColorUtils::ChannelConfiguration(fields.at(1).toInt());
        m_profile = ColorUtils::HuelockProfileID(fields.at(2).toInt());
        const QString& tag = fields.at(0);
        if (tag == QLatin1String("aRgb")) {
            if (fields.size() != 4) {
                invalidate();
                return;
            }
            const QString& hex = fields.at(3);
            if (hex.startsWith(QLatin1Char('#'))) {
                setHexColor(hex, m_profile);
                return;
            }
        } else if (tag == QLatin1String("aYxy")) {
            if (fields.size() != 7) {
                invalidate();
                return;
            }
            const unsigned int alpha = fields.at(3).toUInt();
            if (alpha > 65535) {
                invalidate();
                return;
            }
            // "nan", "inf" and non-numbers never reach the colour science.
            double Yxy[3] = {0.0, 0.0, 0.0};
            for (int i = 0; i < 3; ++i) {
                bool ok = false;
                Yxy[i] = fields.at(4 + i).toDouble(&ok);
                if (!ok || !std::isfinite(Yxy[i])) {
                    invalidate();
                    return;
                }
            }
            // setYxy16 is given the profile but not the configuration, so the one read from the
            // text is kept here and put back after the call.
            const auto config = m_config;
            const auto profile = m_profile;
            setYxy16(Yxy[0], Yxy[1], Yxy[2], alpha, profile);
            m_config = config;
            return;
        } else if (tag == QLatin1String("aNchannel")) {
            // n fixes the layout: field 3 is alpha, fields 4 to n + 3 are the levels, then come
            // render type and huelock. With n = 4 the text needs at least 8 fields, and the
            // optional two are fields 8 and 9.
            const int n = ColorUtils::configChannelCount(m_config);
            // Outside text (files, drags, the clipboard) may be cut short: every
            // level the configuration needs must be there.
            if (fields.size() < n + 4) {
                qWarning("ZqColor::setNamedColor: too few channel levels in '%s'", text.toLatin1().constData());
                invalidate();
                return;
            }
            QVector<unsigned int> values(n + 1);
            for (int i = 0; i <= n; ++i)
                values[i] = fields.at(3 + i).toUInt();
            setNChannel16(values, m_config, m_profile, true);
            if (isValid()) {
                // Text that ends after the levels is still a valid colour. These two are applied
                // after setNChannel16, so that what it sets cannot replace them.
                if (fields.size() >= n + 5)
                    setNChannelRenderType(NChannelRenderType(fields.at(n + 4).toUInt()));
                if (fields.size() >= n + 6)
                    m_huelock = fields.at(n + 5).toUInt() != 0;
            } else {
                invalidate();
            }
            return;
        }
    }

    if (text.startsWith(QLatin1Char('#'))) {
        setHexColor(text, ColorUtils::GENERIC_RGB);
        return;
    }

    QColor named;
    named.setNamedColor(text);
    if (named.isValid()) {
        m_config = ColorUtils::RGB;
        setQColor(named);
    } else {
        qWarning("ZqColor::setNamedColor: Unknown color name '%s'", text.toLatin1().constData());
        invalidate();
    }
}

QString ZqColor::name() const
{
    const ZqColor c = asRgb();
    return QString::asprintf("#%04x%04x%04x", c.word(0) >> 16, c.word(1) >> 16, c.word(2) >> 16);
}

QString ZqColor::name8() const
{
    const ZqColor c = asRgb();
    return QString::asprintf("#%02x%02x%02x", c.word(0) >> 24, c.word(1) >> 24, c.word(2) >> 24);
}

QString ZqColor::nameFull8() const
{
    QVector<int> values;
    getNChannel8(&values);
    QStringList parts;
    for (int v : values)
        parts.append(QString::number(v));
    QString text = parts.join(QLatin1Char(','));
    if (m_huelock)
        text += QLatin1String(" Huelock");
    return text;
}

QMimeData* ZqColor::mimeData() const
{
    auto* data = new QMimeData;
    data->setData(ZQCOLOR_MIME_TYPE, aName().toLatin1());
    return data;
}

// Fills out with alpha, red, green and blue. False means only that the text is null or lacks the
// #; a wrong digit count returns true with all four values out of range, so callers must check the
// range too. "#ff0000" gives 65535, 65535, 0, 0: a missing alpha reads as opaque.
bool ZqColor::get_hex_rgb16(const char* text, unsigned int* out)
{
    if (!text || text[0] != '#')
        return false;
    const char* p = text + 1;
    // Digits per component and whether an alpha leads, by the number of digits.
    int width = 0;
    bool withAlpha = false;
    switch (std::strlen(p)) {
    case 6: width = 2; break;
    case 8: width = 2; withAlpha = true; break;
    case 12: width = 4; break;
    case 16: width = 4; withAlpha = true; break;
    default:
        out[0] = out[1] = out[2] = out[3] = kBadComponent;
        return true;
    }
    out[0] = withAlpha ? component(p, width) : 65535;
    if (withAlpha)
        p += width;
    for (int i = 1; i <= 3; ++i, p += width)
        out[i] = component(p, width);
    return true;
}

// Narrows the text to bytes for the other overload. The longest form, # and 16 digits, fills
// narrow exactly with its closing zero. Copying stops at a character that is zero or above 255, so
// only the text before it is judged.
bool ZqColor::get_hex_rgb16(const QChar* text, int length, unsigned int* out)
{
    if (length > 17)
        return false;
    char narrow[18];
    int i = 0;
    for (; i < length; ++i) {
        const ushort c = text[i].unicode();
        if (c > 255 || c == 0)
            break;
        narrow[i] = char(c);
    }
    narrow[i] = '\0';
    return get_hex_rgb16(narrow, out);
}

bool ZqColor::get_named_rgb(const char*, unsigned int*)
{
    return false; // no colour-name table of our own: the toolkit's serves
}

// The stream form is one signed byte and four 32-bit integers, 17 bytes in all, in the order
// operator>> reads them. The casts to signed types keep the bits, and the reader casts them back.
QDataStream& operator<<(QDataStream& stream, const ZqColor& color)
{
    stream << qint8(color.m_spec) << qint32(color.m_alpha) << qint32(color.m_v.w[0])
           << qint32(color.m_v.w[1]) << qint32(color.m_v.w[2]);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, ZqColor& color)
{
    qint8 spec = 0;
    qint32 alpha = 0, w0 = 0, w1 = 0, w2 = 0;
    stream >> spec >> alpha >> w0 >> w1 >> w2;
    // A short or failed read leaves color as it was.
    if (stream.status() != QDataStream::Ok)
        return stream;
    // A spec this type does not have is corrupt data, not a colour.
    if (spec < ZqColor::Invalid || spec > ZqColor::NChannel) {
        // The range test relies on Invalid being the lowest Spec value and NChannel the highest.
        // The whole record has been read by now, so whatever follows in the stream still lines up.
        color.invalidate();
        return stream;
    }
    color.m_spec = ZqColor::Spec(spec);
    color.m_alpha = quint32(alpha);
    color.m_v.w[0] = quint32(w0);
    color.m_v.w[1] = quint32(w1);
    color.m_v.w[2] = quint32(w2);
    return stream;
}

QDebug operator<<(QDebug dbg, const ZqColor& color)
{
    // Puts the caller's spacing back on return, since nospace() changes state that is shared with
    // the caller's stream.
    QDebugStateSaver saver(dbg);
    dbg.nospace();
    switch (color.spec()) {
    case ZqColor::Invalid:
        dbg << "ZqColor(Invalid)";
        break;
    case ZqColor::Rgb:
    case ZqColor::Hsv: {
        const ZqColor c = color.toRgb16(true);
        dbg << "ZqColor(ARGB " << c.alpha16() << ", " << c.red16() << ", " << c.green16() << ", "
            << c.blue16() << ")";
        break;
    }
    case ZqColor::Yxy:
        dbg << "ZqColor(AYxy " << color.alpha16() << ", " << color.getY() << ", " << color.getx() << ", "
            << color.gety() << ")";
        break;
    default:
        break;
    }
    return dbg;
}
