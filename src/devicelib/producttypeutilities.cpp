/*
 * Turns a serial number or a bare product id into a product type, and answers from fixed tables
 * how a type is named and classed and which picture and page belong to it. Missing and wide
 * numbers leave by early returns; the rest are shifted right, so that 0x72134567 gives the types
 * 0x72, 0x7213 and 0x72134. The name, class, picture and page tables take the last form and shift
 * it further, with longer keys tried before shorter ones where both exist. The functions depend on
 * their argument alone, so calls need no order. The tables are separate: a new product may need an
 * entry in several of them.
 */
#include "producttypeutilities.h"

#include <initializer_list>

namespace ZqDeviceLib {

namespace {

// With all 64 bits set this value is also wider than 32 bits, which is why hasNoSerialNumber has
// to be asked before isWide.
constexpr quint64 NoSerialNumber = Q_UINT64_C(0xFFFFFFFFFFFFFFFF);
constexpr quint64 NoSerialNumber32 = Q_UINT64_C(0x00000000FFFFFFFF);
// Compared with the top 16 bits of a serial number. It is below 0x8000, so it stays positive as a
// qint16, unlike 0xFD22, 0xFD5A and 0xFEFE.
constexpr quint32 UsbDmxInterfacePrefix = 0x454E;

bool hasNoSerialNumber(quint64 sn) { return sn == NoSerialNumber || sn == NoSerialNumber32; }
bool isWide(quint64 sn) { return (sn >> 32) != 0; }
// The cast drops bits 32 and up before the shift, so the result is bits 16 to 31: 0x72134567 gives
// 0x7213.
quint32 top16(quint64 sn) { return static_cast<quint32>(sn) >> 16; }

// A plain scan: the key lists may stand in any order, and a repeated key does no harm.
bool oneOf(quint32 value, std::initializer_list<quint32> keys)
{
    for (quint32 key : keys) {
        if (key == value)
            return true;
    }
    return false;
}

// Both ends belong to the range.
bool inRange(quint32 value, quint32 first, quint32 last) { return value >= first && value <= last; }

// The four kinds of key of the 32-bit tables.
bool isZeltType(quint32 type) { return oneOf(type, {0x2FF10, 0x2FF14, 0x2FF16, 0x2FF18}); }
// Drops the low 12 bits: 0x72134 gives 0x72. A type below 0x1000 gives 0, so the short family form
// 0x72 is not a usable argument here.
quint32 familyKey(quint32 type) { return type >> 12; }

// The seven families of isTrimStringFamily plus 0x1D. A new string family has to go into both
// lists, and into the switches and lists below that spell these families out.
bool isTrimFamily(quint32 family) { return oneOf(family, {0x1D, 0x64, 0x65, 0x66, 0x6B, 0x6C, 0x6D, 0x6F}); }
bool isTrimStringFamily(quint32 family) { return oneOf(family, {0x64, 0x65, 0x66, 0x6B, 0x6C, 0x6D, 0x6F}); }
// The trim strings proper: their own range of types, not the 0x1D supplies.
bool isTrimStringType(quint32 type) { return isTrimStringFamily(type >> 12); }

// The 16-bit keys (type >> 4) and 12-bit keys (type >> 8) that have a table
// row of their own, which the family rows must not shadow.
bool hasOwn16BitRow(quint32 key16) { return key16 == 0x1001 || inRange(key16, 0x1003, 0x100B) || key16 == 0x2FF0; }
// Both keys lie inside family 0x72, so a lookup that must tell them from the rest of that family
// has to ask this before it looks at the family.
bool hasOwn12BitRow(quint32 key12) { return key12 == 0x721 || key12 == 0x722; }

// Product pages. One site constant, so moving the pages means one edit.
const QString& productSite()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid
    // for callers.
    static const QString site = QStringLiteral("https://www.tavrin.example/products/");
    return site;
}

// The site text ends in a slash, so page is given without a leading one.
QString productPage(const char* page) { return productSite() + QLatin1String(page); }

QString trimStringPage() { return productPage("elvi-trim-dynafil"); }

// Gives lower-case digits with no prefix and no leading zeros: 0x05 becomes "5". Both
// proxySNFromIDorSN and isSNValid depend on this form.
QString hexText(quint64 value) { return QString::number(value, 16); }

} // namespace

qint16 ProductTypeUtilities::productTypeFromSNValidate(quint64 sn)
{
    // Must stay ahead of the width test: all ones would otherwise count as a wide number and give
    // 0 instead of -1.
    if (hasNoSerialNumber(sn))
        return -1;
    if (isWide(sn))
        return 0;
    if (sn == 0xFFFF)
        return -1;
    const quint32 prefix = top16(sn);
    // The inner cast keeps the 16-bit pattern and the outer one reads it as signed: 0x454E gives
    // 17742, 0xFD22 gives -734 and 0xFEFE gives -258. Casting the result back to quint16 restores
    // the prefix.
    if (oneOf(prefix, {UsbDmxInterfacePrefix, 0xFD22, 0xFD5A, 0xFEFE}))
        return static_cast<qint16>(static_cast<quint16>(prefix));
    return -1;
}

quint16 ProductTypeUtilities::productTypeFromSN(quint64 sn)
{
    // Only 0 (wide) and 0x454E survive as positive; the other prefixes read
    // negative and take the general rule, which keeps 0xFDxx and cuts 0xFEFE to 0xFE.
    const qint16 validated = productTypeFromSNValidate(sn);
    if (validated >= 0)
        return static_cast<quint16>(validated);
    // A missing number reaches this point too, since its -1 is negative. Its low half is all ones,
    // so it gives type 0xFF, which has no row in the tables.
    const quint32 low = static_cast<quint32>(sn);
    const quint32 topByte = low >> 24;
    // 0x72134567 gives 0x72 and 0xFD221234 gives 0xFD22; numbers with top byte 0xFD need 16 bits
    // to be told apart.
    return static_cast<quint16>(topByte == 0xFD ? low >> 16 : topByte);
}

quint16 ProductTypeUtilities::productTypeFromIDorSN(quint64 idOrSN)
{
    // Below the limit an id and a serial number cannot be told apart, and the id reading wins:
    // 0xFFFF comes back as type 0xFFFF, although productTypeFromSN would give 0 for it.
    return idOrSN < 0x10000 ? static_cast<quint16>(idOrSN) : productTypeFromSN(idOrSN);
}

quint16 ProductTypeUtilities::productType16BitsFromSN(quint64 sn)
{
    // Keeps a missing number (0xFFFF) apart from a wide one (0). A number below 0x10000 also ends
    // as 0, by the shift.
    if (hasNoSerialNumber(sn))
        return 0xFFFF;
    if (isWide(sn))
        return 0;
    return static_cast<quint16>(top16(sn));
}

quint16 ProductTypeUtilities::productType16BitsFromIDorSN(quint64 idOrSN)
{
    return idOrSN < 0x10000 ? static_cast<quint16>(idOrSN) : productType16BitsFromSN(idOrSN);
}

quint32 ProductTypeUtilities::productType32BitsFromSN(quint64 sn)
{
    // Equals 0xFFFFFFFF >> 12, so both forms of a missing number end in the same type. Without
    // this test the 64-bit form would count as wide and give 0.
    if (hasNoSerialNumber(sn))
        return 0xFFFFF;
    if (isWide(sn) || sn == 0xFFFF)
        return 0;
    // The prefix is returned by itself and the digits after it are dropped: 0x454E1234 gives
    // 0x454E, not 0x454E1.
    if (top16(sn) == UsbDmxInterfacePrefix)
        return UsbDmxInterfacePrefix;
    return static_cast<quint32>(sn) >> 12;
}

quint32 ProductTypeUtilities::productType32BitsFromIDorSN(quint64 idOrSN)
{
    // The limit is 24 bits here, against 16 in the two narrower functions, because a five-digit
    // type such as 0x72134 has to pass through unchanged. The smallest value read as a serial
    // number is 0x01000000, which gives 0x1000.
    return idOrSN < 0x1000000 ? static_cast<quint32>(idOrSN) : productType32BitsFromSN(idOrSN);
}

// Looks from the longest key to the shortest, and the result has the width of the row that
// matched: 0x2FF14000 gives 0x2FF10, 0x10031234 gives 0x1003, 0x72134567 gives 0x721 and
// 0x64000000 gives 0x1D. Missing and wide numbers match no row and give 0.
quint32 ProductTypeUtilities::genericTypeFromSN(quint64 sn)
{
    // Without this step the four types would fall to family 0x2F, which has no case below, and
    // come out as unknown.
    if (isZeltType(productType32BitsFromSN(sn)))
        return 0x2FF10;

    const quint32 type16 = productType16BitsFromSN(sn);
    // Has to precede the family switch: 0x72 has a case there, which would merge 0x721 and 0x722
    // into the general family.
    if (hasOwn12BitRow(type16 >> 4))
        return type16 >> 4;
    if (hasOwn16BitRow(type16))
        return type16;

    const quint32 family = productTypeFromSN(sn);
    // Each case group returns one of its own members. The groups of two or more families recur in
    // productNameFromType, where each shares one name, so a family moved here should be moved
    // there as well.
    switch (family) {
    case 0x11: case 0x12: case 0x14: case 0x15: case 0x1A: case 0x1B: case 0x1C:
    case 0x26: case 0x27: case 0x37: case 0x38: case 0x3F:
        return 0x11;
    case 0x17: case 0x46: case 0x47: case 0x48: case 0x59:
        return 0x17;
    case 0x19: case 0x1E: case 0x29: case 0x2B: case 0x53:
        return 0x19;
    case 0x1D: case 0x64: case 0x65: case 0x66: case 0x6B: case 0x6C: case 0x6D: case 0x6F:
        return 0x1D;
    case 0x1F: case 0x2A: case 0x2C: case 0x4B:
        return 0x1F;
    case 0x20: case 0x2D:
        return 0x2D;
    case 0x22: case 0x23: case 0x33: case 0x34: case 0x51: case 0x76:
        return 0x22;
    case 0x25: case 0x54: case 0x77:
        return 0x25;
    case 0x28: case 0x50: case 0x79:
        return 0x28;
    case 0x32: case 0x67: case 0x68: case 0x69: case 0x78:
        return 0x78;
    case 0x36: case 0x4C:
        return 0x36;
    case 0x3C: case 0x43:
        return 0x3C;
    case 0x41: case 0x58:
        return 0x41;
    case 0x42: case 0x71:
        return 0x42;
    case 0x45: case 0x57: case 0x5A:
        return 0x45;
    case 0x4A: case 0x87:
        return 0x87;
    case 0x5B: case 0x61:
        return 0x5B;
    // These families stand for themselves. They are listed so that the default can keep 0 for
    // unknown ones.
    case 0x13: case 0x16: case 0x39: case 0x40: case 0x4D: case 0x4E: case 0x55: case 0x56:
    case 0x5E: case 0x5F: case 0x62: case 0x72: case 0x80: case 0x85: case 0x86: case 0x89:
    case 0x8A: case 0x2FF0: case 0x7F00: case 0x8100: case 0x8200: case 0x8300: case 0x8400:
        return family;
    default:
        return 0;
    }
}

Device::Category ProductTypeUtilities::deviceCategoryFromIDorSN(quint64 idOrSN)
{
    // A wide number becomes type 0, whose family key 0 is in the fixture list, so such ids come
    // out as fixtures.
    return isFixtureDevice(productType32BitsFromIDorSN(idOrSN)) ? Device::Category::Fixture
                                                                : Device::Category::None;
}

bool ProductTypeUtilities::isFixtureDevice(quint32 type)
{
    if (isZeltType(type))
        return true;
    const quint32 key16 = type >> 4;
    if (key16 == 0x1001 || inRange(key16, 0x1003, 0x1009) || key16 == 0x100B)
        return true;
    if (hasOwn12BitRow(type >> 8))
        return true;
    const quint32 family = familyKey(type);
    // Key 0x00 takes in the types below 0x1000, among them the 0 of a wide number. The ranges at
    // the end leave out 0x49, 0x4E and 0x4F, which belong to isDorvDevice.
    return oneOf(family, {0x00, 0x10, 0x11, 0x12, 0x14, 0x15, 0x16, 0x17, 0x19, 0x1A, 0x1B, 0x1C, 0x1E,
                          0x1F, 0x22, 0x23, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x32, 0x33,
                          0x34, 0x36, 0x37, 0x38, 0x3C, 0x3F, 0x4A, 0x4B, 0x4C, 0x4D, 0x5E, 0x5F, 0x61,
                          0x67, 0x68, 0x69, 0x71, 0x72, 0x76, 0x77, 0x78, 0x79, 0x7D, 0x7E, 0x80, 0x85,
                          0x86, 0x87, 0x8A, 0x8100, 0x8200, 0x8300, 0x8400})
        || inRange(family, 0x40, 0x48) || inRange(family, 0x50, 0x5B);
}

bool ProductTypeUtilities::isDorvDevice(quint32 type)
{
    if (oneOf(type >> 8, {UsbDmxInterfacePrefix, 0xFD22, 0xFD5A, 0xFEFE}))
        return true;
    // None of these families is in the fixture list, but the two lists do not cover everything:
    // 0x13, 0x89 and the trim families are in neither. "Not a fixture" must therefore not be read
    // as true here.
    return oneOf(familyKey(type), {0x20, 0x21, 0x2D, 0x2E, 0x30, 0x31, 0x35, 0x39, 0x3A, 0x49, 0x4E, 0x4F,
                                   0x60, 0x62, 0x63, 0x6A, 0x6E, 0x75, 0x2FF0, 0x7F00});
}

bool ProductTypeUtilities::isTrimDevice(quint32 type)
{
    return isTrimFamily(familyKey(type));
}

bool ProductTypeUtilities::isHybridDevice(quint32 type)
{
    // Adds 0x89 to the trim families, so this holds wherever isTrimDevice does.
    return isTrimFamily(familyKey(type)) || familyKey(type) == 0x89;
}

bool ProductTypeUtilities::isDravicDorv(quint32 type)
{
    // The union of the trim families and the list in isSimpleDravicChainDorv, written out in full.
    // A family added to either of those has to be added here too.
    return oneOf(familyKey(type), {0x1D, 0x30, 0x31, 0x49, 0x4E, 0x4F, 0x60, 0x62, 0x63, 0x64, 0x65, 0x66,
                                   0x6A, 0x6B, 0x6C, 0x6D, 0x6F});
}

bool ProductTypeUtilities::isSimpleDravicChainDorv(quint32 type)
{
    return oneOf(familyKey(type), {0x30, 0x31, 0x49, 0x4E, 0x4F, 0x60, 0x62, 0x63, 0x6A});
}

quint64 ProductTypeUtilities::proxySNFromIDorSN(quint64 idOrSN)
{
    // Eight digits make a 32-bit number and twelve a 48-bit one: 0x72 becomes 0x72FFFFFF, 0x72134
    // becomes 0x72134FFF and 0x454E becomes 0x454EFFFFFFFF. Text that already has the width is
    // left alone.
    const int width = productTypeFromIDorSN(idOrSN) == UsbDmxInterfacePrefix ? 12 : 8;
    // Leading zeros are not part of the text, so id 5 pads to 0x5FFFFFFF and id 0 to 0x0FFFFFFF.
    QString text = hexText(idOrSN);
    if (text.size() < width)
        text.append(QString(width - text.size(), QLatin1Char('f')));
    // At most 16 hex digits: always fits.
    return text.toULongLong(nullptr, 16);
}

// 0x72134567 has type 0x72 and its text opens with "72", so it passes. A top byte below 0x10 gives
// a one-digit type: for 0x05123456 the texts are "51" and "5", and the answer is false.
bool ProductTypeUtilities::isSNValid(quint64 sn)
{
    if (sn == NoSerialNumber)
        return false;
    // Type 0 covers wide numbers and also 32-bit ones whose top byte is 0, such as 0x00123456.
    // They have no type digits to compare and are accepted.
    const quint16 type = productTypeFromIDorSN(sn);
    if (type == 0)
        return true;
    // The serial number's text must open with the type's own digits; a 16-bit
    // type has four and can never match two.
    return hexText(sn).left(2) == hexText(type);
}

// Tries the whole type, then type >> 4, type >> 8 and the family, and the first hit wins. The
// order matters for 0x72134, which would otherwise get the general name of family 0x72. Without a
// hit the result is the text "Unknown Device", not an empty string.
QString ProductTypeUtilities::productNameFromType(quint32 type)
{
    switch (type) {
    case 0x2FF10: return QStringLiteral("Zelt Straight 4 feet");
    case 0x2FF14: return QStringLiteral("Zelt Straight 4.5 feet");
    case 0x2FF16: return QStringLiteral("Zelt Corner 4 feet");
    case 0x2FF18: return QStringLiteral("Zelt Corner 4.5 feet");
    default: break;
    }

    switch (type >> 4) {
    case 0x1001: return QStringLiteral("Wyra Flare");
    case 0x1003: return QStringLiteral("Ambrel Dynafil");
    case 0x1004: return QStringLiteral("Elvi Niche MV / Elvi Weld PC Precision Dimming");
    case 0x1005: return QStringLiteral("Umbrisk");
    case 0x1006: return QStringLiteral("VeltaNiche QNV");
    case 0x1007: return QStringLiteral("Dynafil Power Module-20/30 RGB/WYRA");
    case 0x1008: return QStringLiteral("NQV Tranqel Pro");
    case 0x1009: return QStringLiteral("Ulvo Cirrel");
    case 0x100A: return QStringLiteral("NQV Bridge");
    case 0x100B: return QStringLiteral("VeltaNiche EV");
    case 0x2FF0: return QStringLiteral("Hovran Dorv");
    default: break;
    }

    // Bits 4 to 7 tell the variants of these two lines apart.
    const quint32 variant = (type >> 4) & 0xF;
    // 0x72215 has variant 1 and takes the first name; variants 2 to 15 take the second.
    if ((type >> 8) == 0x722)
        return variant <= 1 ? QStringLiteral("Wyra Sheen QVN Dynafil") : QStringLiteral("Wyra Sheen EV/MV Dynafil");
    if ((type >> 8) == 0x721) {
        if (variant == 0)
            return QStringLiteral("Tesmor EV Dynafil");
        // For 0x72134, type >> 8 is 0x721 and the variant is 3, which is the last one with the QVN
        // name; 0x72140 has variant 4 and takes the MV name.
        return variant <= 3 ? QStringLiteral("Tesmor QVN Dynafil") : QStringLiteral("Tesmor MV Dynafil");
    }

    // Reached by types without a longer key. In family 0x72 that is, for example, 0x72300, which
    // gets the plain family name.
    switch (familyKey(type)) {
    case 0x11: case 0x12: case 0x14: case 0x15: case 0x1A: case 0x1B: case 0x1C:
    case 0x26: case 0x27: case 0x37: case 0x38: case 0x3F:
        return QStringLiteral("Velta Niche");
    case 0x13: return QStringLiteral("PCA-000640/1/2/3/4");
    case 0x16: return QStringLiteral("Nimbra");
    case 0x17: case 0x46: case 0x47: case 0x48: case 0x59:
        return QStringLiteral("Wyra MR");
    case 0x19: case 0x1E: case 0x29: case 0x2B: case 0x53:
        return QStringLiteral("Ambrel 6");
    case 0x1D: case 0x64: case 0x65: case 0x66: case 0x6B: case 0x6C: case 0x6D: case 0x6F:
        return QStringLiteral("Trim Dynafil");
    case 0x1F: case 0x2A: case 0x2C: case 0x4B:
        return QStringLiteral("Ambrel 12");
    case 0x20: case 0x2D:
        return QStringLiteral("Dorv-155x");
    case 0x22: case 0x23: case 0x33: case 0x34: case 0x51: case 0x76:
        return QStringLiteral("Ondrix");
    case 0x25: case 0x54: case 0x77:
        return QStringLiteral("Kestova");
    case 0x28: case 0x50: case 0x79:
        return QStringLiteral("Nimbra 2");
    case 0x32: case 0x67: case 0x68: case 0x69: case 0x78:
        return QStringLiteral("Ambrel");
    case 0x36: case 0x4C:
        return QStringLiteral("Drusane");
    case 0x39: return QStringLiteral("Tranqel Ethernet");
    case 0x3C: case 0x43:
        return QStringLiteral("Velta MR");
    case 0x40: return QStringLiteral("Wyra Nimbra");
    case 0x41: case 0x58:
        return QStringLiteral("Wyra Cast");
    case 0x42: case 0x71:
        return QStringLiteral("Wyra Flare");
    case 0x45: case 0x57: case 0x5A:
        return QStringLiteral("Wyra Profile");
    case 0x4A: case 0x87:
        return QStringLiteral("Ambrel Dynafil");
    case 0x4D: return QStringLiteral("VKD C-301");
    case 0x4E: return QStringLiteral("sDorv-470dv Ethernet");
    case 0x55: return QStringLiteral("VKD L-301");
    case 0x56: return QStringLiteral("VKD C-302");
    case 0x5B: case 0x61:
        return QStringLiteral("Wyra Niche");
    case 0x5E: return QStringLiteral("Wyra Flare Dynafil");
    case 0x5F: return QStringLiteral("QMF");
    case 0x62: return QStringLiteral("sDorv-470dv 7.5V");
    case 0x72: return QStringLiteral("Tesmor Dynafil");
    case 0x7D: case 0x85:
        return QStringLiteral("Velta Niche MV Dynafil / Tormel Dynafil");
    case 0x7E: case 0x8A:
        return QStringLiteral("Wyra Niche MV  Dynafil / Wyra Weld Dynafil");
    case 0x80: return QStringLiteral("Ambrel ZRT");
    case 0x86: return QStringLiteral("Mini Ondrix PC");
    case 0x89: return QStringLiteral("Kestova ZRT");
    case 0x2FF0: return QStringLiteral("Hovran Tranqel Pro");
    case 0x7F00: return QStringLiteral("Tranqel Pro");
    case 0x8100: return QStringLiteral("Parvane Dynafil");
    case 0x8200: return QStringLiteral("Wyra Span Dynafil");
    case 0x8300: return QStringLiteral("Elvi Span Dynafil");
    case 0x8400: return QStringLiteral("RGBAW Span Dynafil");
    default:
        return QStringLiteral("Unknown Device");
    }
}

QString ProductTypeUtilities::productImageFromType(quint32 type)
{
    // The fixture lines with rows of their own have no picture.
    if (isZeltType(type) || hasOwn16BitRow(type >> 4) || hasOwn12BitRow(type >> 8))
        return QString();

    // The test above keeps 0x72134 from reaching the 0x72 case and taking its picture, while
    // 0x72334 does get it. An empty result means that there is no picture.
    switch (familyKey(type)) {
    case 0x20: case 0x21: case 0x2D: case 0x2E: case 0x75:
        return QStringLiteral("dorv150dorv500.png");
    case 0x30: case 0x31: case 0x35: case 0x49:
        return QStringLiteral("dorv60dorvN.png");
    case 0x39: case 0x3A:
        return QStringLiteral("tranqel.png");
    case 0x4E: return QStringLiteral("sdorv60.png");
    case 0x4F: case 0x60: case 0x62: case 0x63: case 0x6A:
        return QStringLiteral("sdorv480.png");
    case 0x64: case 0x65: case 0x66: case 0x6B: case 0x6C: case 0x6D: case 0x6F:
        return QStringLiteral("dfaccent.png");
    case 0x72: return QStringLiteral("tesmor.png");
    case 0x89: return QStringLiteral("kestova.png");
    case 0x454E: return QStringLiteral("enttec.png");
    case 0x7F00: return QStringLiteral("tranqelpro.png");
    case 0x8100: case 0x8200: case 0x8300: case 0x8400:
        return QStringLiteral("parvane.png");
    case 0xFD22: return QStringLiteral("os3.png");
    case 0xFEFE: return QStringLiteral("quarnel.png");
    default:
        return QString();
    }
}

// Goes by the family alone, without the early exit of productImageFromType: 0x72134 has no picture
// but does get the page of family 0x72. The result is empty for a type without a page, so callers
// have to test for that.
QString ProductTypeUtilities::productURLFromType(quint32 type)
{
    switch (familyKey(type)) {
    case 0x20: case 0x2D: case 0x75:
        return productPage("dorv-155x");
    case 0x21: case 0x2E:
        return productPage("dorv-500");
    case 0x30: case 0x31: case 0x35: case 0x39: case 0x3A: case 0x49: case 0x4E:
        return productPage("dorv-60");
    case 0x3F: return productPage("velta-niche");
    case 0x4B: case 0x53: case 0x67: case 0x69:
        return productPage("ambrel");
    case 0x4F: case 0x62:
        return productPage("sdorv-470");
    case 0x5B: return productPage("wyra-niche");
    case 0x60: case 0x63:
        return productPage("sdorv-480");
    case 0x64: case 0x65: case 0x66: case 0x6B: case 0x6C: case 0x6D: case 0x6F:
        return trimStringPage();
    case 0x6A: return productPage("sdorv-480-ethernet");
    case 0x72: return productPage("tesmor-dynafil");
    case 0x80: return productPage("ambrel-zrt");
    case 0x89: return productPage("kestova-zrt");
    case 0x454E: return productPage("usb-dmx-interface");
    case 0x7F00: return productPage("tranqel-pro");
    case 0x8100: case 0x8400:
        return productPage("parvane-dynafil");
    case 0x8200: return productPage("wyra-span-dynafil");
    case 0xFD22: return productPage("ostrel3");
    // This page lies outside the common site, so the row holds a whole address and does not follow
    // a change in productSite.
    case 0xFEFE: return QStringLiteral("https://www.quarnel.example/");
    default:
        return QString();
    }
}

QString ProductTypeUtilities::customProductNameFromType(quint32 type)
{
    // Takes in family 0x1D, while the picture and page functions below accept just the string
    // families: a 0x1D type gets this name with an empty picture and page.
    return isTrimFamily(familyKey(type)) ? QStringLiteral("Elvi Trim Dynafil") : QStringLiteral("Unknown Device");
}

QString ProductTypeUtilities::customProductImageFromType(quint32 type)
{
    return isTrimStringType(type) ? QStringLiteral("dfaccent.png") : QString();
}

QString ProductTypeUtilities::customProductURLFromType(quint32 type)
{
    return isTrimStringType(type) ? trimStringPage() : QString();
}

} // namespace ZqDeviceLib
