/*
 * Pins down how serial numbers and bare type ids are turned into product types, and what is looked
 * up from those types: predicates, names, pictures and web pages. A 32-bit serial number normally
 * yields its family from the top 8 bits, a 16-bit type from the top 16 and the "32-bit" type from
 * the top 20. Certain prefixes, values wider than 32 bits and the all-ones numbers have rules of
 * their own. The tables give one row to each such case, and a random run checks that the separate
 * answers agree.
 */
#include "devicelib/producttypeutilities.h"
#include "support/testmain.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSet>

using ZqDeviceLib::Device;
using PTU = ZqDeviceLib::ProductTypeUtilities;

namespace {
// Although it is wider than 32 bits, this value is not treated like other wide numbers: it gives
// the same types as 0xFFFFFFFF.
constexpr quint64 AllOnes = Q_UINT64_C(0xFFFFFFFFFFFFFFFF);

// Every family key a table row can name: the 8-bit families and the 16-bit ones.
QList<quint32> everyFamilyType()
{
    // The family is shifted by 12 to form a lookup key. Even the 16-bit families fit in 32 bits,
    // for example 0xFEFE becomes 0xFEFE000.
    QList<quint32> types;
    for (quint32 family = 0; family <= 0xFF; ++family)
        types << (family << 12);
    for (quint32 family : {0x2FF0u, 0x454Eu, 0x7F00u, 0x8100u, 0x8200u, 0x8300u, 0x8400u, 0xFD22u, 0xFD5Au, 0xFEFEu})
        types << (family << 12);
    return types;
}
}

class TestProductTypeUtilities : public QObject
{
    Q_OBJECT
private slots:
    void typeForms_data();
    void typeForms();
    void idOrSNTakesSmallValuesAsTypes();
    void validate_data();
    void validate();
    void genericType_data();
    void genericType();
    void familyPredicates_data();
    void familyPredicates();
    void deviceCategory();
    void proxySerialNumber_data();
    void proxySerialNumber();
    void serialNumberValidity_data();
    void serialNumberValidity();
    void randomSerialNumbersStayConsistent();

    void productName_data();
    void productName();
    void productImage_data();
    void productImage();
    void productPagesAreGroupedByFamily();
    void trimStringLookups_data();
    void trimStringLookups();
    void everyPictureIsADrawableResource();
};

void TestProductTypeUtilities::typeForms_data()
{
    QTest::addColumn<quint64>("sn");
    QTest::addColumn<quint16>("family");
    QTest::addColumn<quint16>("bits16");
    QTest::addColumn<quint32>("bits32");
    // The plain rule by shifts: 0x1A2B3C4D >> 24 is 0x1A, >> 16 is 0x1A2B and >> 12 is 0x1A2B3.
    QTest::newRow("ordinary") << Q_UINT64_C(0x1A2B3C4D) << quint16(0x1A) << quint16(0x1A2B) << quint32(0x1A2B3);
    // This prefix widens the family to 16 bits, while the other two forms still follow the plain
    // shifts.
    QTest::newRow("player prefix") << Q_UINT64_C(0xFD22ABCD) << quint16(0xFD22) << quint16(0xFD22) << quint32(0xFD22A);
    QTest::newRow("FEFE keeps its top byte") << Q_UINT64_C(0xFEFE0001) << quint16(0xFE) << quint16(0xFEFE)
                                             << quint32(0xFEFE0);
    // Here the 32-bit form stops at the 16-bit prefix. A plain shift by 12 would give 0x454E1.
    QTest::newRow("interface prefix") << Q_UINT64_C(0x454E1234) << quint16(0x454E) << quint16(0x454E)
                                      << quint32(0x454E);
    QTest::newRow("wide") << Q_UINT64_C(0x100000000) << quint16(0) << quint16(0) << quint32(0);
    // A special value: shifting 0xFFFF right by 12 would leave 0xF, yet the expected 32-bit form
    // is 0.
    QTest::newRow("0xFFFF") << Q_UINT64_C(0xFFFF) << quint16(0) << quint16(0) << quint32(0);
    QTest::newRow("no serial, 32 bits") << Q_UINT64_C(0xFFFFFFFF) << quint16(0xFF) << quint16(0xFFFF)
                                        << quint32(0xFFFFF);
    QTest::newRow("no serial, all ones") << AllOnes << quint16(0xFF) << quint16(0xFFFF) << quint32(0xFFFFF);
    QTest::newRow("supply") << Q_UINT64_C(0x2D123456) << quint16(0x2D) << quint16(0x2D12) << quint32(0x2D123);
}

void TestProductTypeUtilities::typeForms()
{
    QFETCH(quint64, sn);
    QFETCH(quint16, family);
    QFETCH(quint16, bits16);
    QFETCH(quint32, bits32);
    QCOMPARE(PTU::productTypeFromSN(sn), family);
    QCOMPARE(PTU::productType16BitsFromSN(sn), bits16);
    QCOMPARE(PTU::productType32BitsFromSN(sn), bits32);
    // A full serial number is never taken for a bare id.
    if (sn >= 0x1000000) {
        QCOMPARE(PTU::productTypeFromIDorSN(sn), family);
        QCOMPARE(PTU::productType16BitsFromIDorSN(sn), bits16);
        QCOMPARE(PTU::productType32BitsFromIDorSN(sn), bits32);
    }
}

void TestProductTypeUtilities::idOrSNTakesSmallValuesAsTypes()
{
    QCOMPARE(PTU::productTypeFromIDorSN(0x2D), quint16(0x2D));
    // For the 8-bit and 16-bit forms, 0xFFFF is the last value taken as a type. The next one,
    // 0x10000, is read as a serial number whose top byte is 0.
    QCOMPARE(PTU::productTypeFromIDorSN(0xFFFF), quint16(0xFFFF));
    QCOMPARE(PTU::productTypeFromIDorSN(0x10000), quint16(0)); // a serial number 0x00010000
    QCOMPARE(PTU::productType16BitsFromIDorSN(0xFD22), quint16(0xFD22));
    QCOMPARE(PTU::productType32BitsFromIDorSN(0x2FF14), quint32(0x2FF14));
    QCOMPARE(PTU::productType32BitsFromIDorSN(0xFFFFFF), quint32(0xFFFFFF));
    // The 32-bit form accepts types up to 0xFFFFFF. One more is a serial number, and 0x1000000 >>
    // 12 is 0x1000.
    QCOMPARE(PTU::productType32BitsFromIDorSN(0x1000000), quint32(0x1000));
}

void TestProductTypeUtilities::validate_data()
{
    QTest::addColumn<quint64>("sn");
    QTest::addColumn<qint16>("result");
    // The result is signed, so a 16-bit prefix from 0x8000 up comes back negative: 0xFD22 is
    // 64802, and 64802 - 65536 is -734. Callers have to cast to quint16 to get the prefix back.
    QTest::newRow("player") << Q_UINT64_C(0xFD220000) << qint16(-734);
    QTest::newRow("FD5A") << Q_UINT64_C(0xFD5A1234) << qint16(-678);
    QTest::newRow("FEFE") << Q_UINT64_C(0xFEFE0000) << qint16(-258);
    QTest::newRow("interface") << Q_UINT64_C(0x454E0001) << qint16(17742);
    // An ordinary number gives -1, while a wide one gives 0, so testing for -1 alone does not
    // catch both.
    QTest::newRow("ordinary") << Q_UINT64_C(0x12345678) << qint16(-1);
    QTest::newRow("wide") << Q_UINT64_C(0x100000000) << qint16(0);
    QTest::newRow("0xFFFF") << Q_UINT64_C(0xFFFF) << qint16(-1);
    QTest::newRow("all ones") << AllOnes << qint16(-1);
    QTest::newRow("32 ones") << Q_UINT64_C(0xFFFFFFFF) << qint16(-1);
}

void TestProductTypeUtilities::validate()
{
    QFETCH(quint64, sn);
    QFETCH(qint16, result);
    QCOMPARE(PTU::productTypeFromSNValidate(sn), result);
}

void TestProductTypeUtilities::genericType_data()
{
    QTest::addColumn<quint64>("sn");
    QTest::addColumn<quint32>("generic");
    QTest::newRow("trim family") << Q_UINT64_C(0x64000001) << quint32(0x1D);
    QTest::newRow("zelt corner") << Q_UINT64_C(0x2FF16000) << quint32(0x2FF10);
    QTest::newRow("tesmor line") << Q_UINT64_C(0x72150000) << quint32(0x721);
    QTest::newRow("wyra sheen line") << Q_UINT64_C(0x722F0000) << quint32(0x722);
    QTest::newRow("16-bit row") << Q_UINT64_C(0x10050000) << quint32(0x1005);
    // A missing 16-bit row gives 0, the same answer as for an unknown family or a wide number.
    QTest::newRow("1002 has no row") << Q_UINT64_C(0x10020000) << quint32(0);
    QTest::newRow("hovran") << Q_UINT64_C(0x2FF00000) << quint32(0x2FF0);
    QTest::newRow("maps to another") << Q_UINT64_C(0x20000000) << quint32(0x2D);
    QTest::newRow("maps to itself") << Q_UINT64_C(0x89ABCDEF) << quint32(0x89);
    QTest::newRow("unknown") << Q_UINT64_C(0x99000000) << quint32(0);
    // The 0x11 lies above bit 32 here, so it must not be mistaken for fixture family 0x11.
    QTest::newRow("wide") << Q_UINT64_C(0x1100000000) << quint32(0);
}

void TestProductTypeUtilities::genericType()
{
    QFETCH(quint64, sn);
    QFETCH(quint32, generic);
    QCOMPARE(PTU::genericTypeFromSN(sn), generic);
}

void TestProductTypeUtilities::familyPredicates_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<bool>("fixture");
    QTest::addColumn<bool>("dorv");
    QTest::addColumn<bool>("hybrid");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("dravic");
    QTest::addColumn<bool>("simpleChain");
    //                                  fixture dorv  hybrid trim  dravic simple
    QTest::newRow("fixture") << 0x11000u << true << false << false << false << false << false;
    // The low 12 bits are filled in to show that they do not affect the family's answer.
    QTest::newRow("fixture range") << 0x45ABCu << true << false << false << false << false << false;
    QTest::newRow("family 0") << 0x00123u << true << false << false << false << false << false;
    QTest::newRow("zelt") << 0x2FF14u << true << false << false << false << false << false;
    QTest::newRow("tesmor line") << 0x72140u << true << false << false << false << false << false;
    QTest::newRow("supply") << 0x21000u << false << true << false << false << false << false;
    QTest::newRow("chain supply") << 0x30000u << false << true << false << false << true << true;
    QTest::newRow("ethernet chain") << 0x4E000u << false << true << false << false << true << true;
    // The trim rows are hybrid, trim and dravic at once but not simple chains. The kestova row
    // shows that a hybrid need not be trim.
    QTest::newRow("trim supply") << 0x1D000u << false << false << true << true << true << false;
    QTest::newRow("trim string") << 0x6B000u << false << false << true << true << true << false;
    QTest::newRow("kestova zrt") << 0x89000u << false << false << true << false << false << false;
    // This form is one hex digit shorter than the 0xFD22000 used for the picture lookup, and
    // isDorvDevice has to accept it.
    QTest::newRow("player, 24 bits") << 0xFD2200u << false << true << false << false << false << false;
    QTest::newRow("unknown") << 0x99000u << false << false << false << false << false << false;
}

void TestProductTypeUtilities::familyPredicates()
{
    QFETCH(quint32, type);
    QFETCH(bool, fixture);
    QFETCH(bool, dorv);
    QFETCH(bool, hybrid);
    QFETCH(bool, trim);
    QFETCH(bool, dravic);
    QFETCH(bool, simpleChain);
    QCOMPARE(PTU::isFixtureDevice(type), fixture);
    QCOMPARE(PTU::isDorvDevice(type), dorv);
    QCOMPARE(PTU::isHybridDevice(type), hybrid);
    QCOMPARE(PTU::isTrimDevice(type), trim);
    QCOMPARE(PTU::isDravicDorv(type), dravic);
    QCOMPARE(PTU::isSimpleDravicChainDorv(type), simpleChain);
}

void TestProductTypeUtilities::deviceCategory()
{
    QCOMPARE(PTU::deviceCategoryFromIDorSN(0x11000000), Device::Category::Fixture);
    QCOMPARE(PTU::deviceCategoryFromIDorSN(0x21000000), Device::Category::None);
    // A bare 32-bit type is looked up as it stands.
    QCOMPARE(PTU::deviceCategoryFromIDorSN(0x2FF14), Device::Category::Fixture);
    // Supplies and hybrids are not recognised here.
    QCOMPARE(PTU::deviceCategoryFromIDorSN(0x64000000), Device::Category::None);
}

void TestProductTypeUtilities::proxySerialNumber_data()
{
    QTest::addColumn<quint64>("idOrSN");
    QTest::addColumn<quint64>("sn");
    // A bare id is filled up with F digits to 8 hex digits, so 0x2D gains six and 0xFD22 gains
    // four. The interface prefix is filled up to 12 digits instead.
    QTest::newRow("supply id") << Q_UINT64_C(0x2D) << Q_UINT64_C(0x2DFFFFFF);
    QTest::newRow("fixture id") << Q_UINT64_C(0x1A) << Q_UINT64_C(0x1AFFFFFF);
    QTest::newRow("16-bit id") << Q_UINT64_C(0xFD22) << Q_UINT64_C(0xFD22FFFF);
    QTest::newRow("interface pads to 12") << Q_UINT64_C(0x454E) << Q_UINT64_C(0x454EFFFFFFFF);
    QTest::newRow("full serial unchanged") << Q_UINT64_C(0x1A2B3C4D) << Q_UINT64_C(0x1A2B3C4D);
    // Zero counts as one hex digit, so seven F digits follow it and the result is 0x0FFFFFFF
    // rather than 0xFFFFFFFF.
    QTest::newRow("zero") << Q_UINT64_C(0) << Q_UINT64_C(0x0FFFFFFF);
    QTest::newRow("all ones unchanged") << AllOnes << AllOnes;
}

void TestProductTypeUtilities::proxySerialNumber()
{
    QFETCH(quint64, idOrSN);
    QFETCH(quint64, sn);
    QCOMPARE(PTU::proxySNFromIDorSN(idOrSN), sn);
}

void TestProductTypeUtilities::serialNumberValidity_data()
{
    QTest::addColumn<quint64>("sn");
    QTest::addColumn<bool>("valid");
    // Top byte 0x0A is refused although type 0 passes below, so the rule is not a simple lower
    // limit on the top byte.
    QTest::newRow("top byte below 0x10") << Q_UINT64_C(0x0A2B3C4D) << false;
    QTest::newRow("16-bit type") << Q_UINT64_C(0xFD22ABCD) << false;
    QTest::newRow("ordinary") << Q_UINT64_C(0x1A2B3C4D) << true;
    QTest::newRow("type 0") << Q_UINT64_C(0x00123456) << true;
    QTest::newRow("wide") << Q_UINT64_C(0x100000000) << true;
    QTest::newRow("all ones") << AllOnes << false;
    QTest::newRow("8-bit id") << Q_UINT64_C(0x2D) << true;
    QTest::newRow("16-bit id") << Q_UINT64_C(0x123) << false;
}

void TestProductTypeUtilities::serialNumberValidity()
{
    QFETCH(quint64, sn);
    QFETCH(bool, valid);
    QCOMPARE(PTU::isSNValid(sn), valid);
}

// The fixed seed repeats the same numbers in each run, so a failure can be reproduced.
void TestProductTypeUtilities::randomSerialNumbersStayConsistent()
{
    // Serial numbers come from the hardware: any 64-bit value must give an
    // answer, and the answers must agree with each other.
    QRandomGenerator random(24);
    for (int i = 0; i < 20000; ++i) {
        quint64 sn = random.generate64();
        if (i % 2)
            sn &= 0xFFFFFFFF; // half of them the maker's 32-bit kind
        const quint32 type32 = PTU::productType32BitsFromSN(sn);
        const quint16 family = PTU::productTypeFromSN(sn);
        // Wide numbers have no type but still count as valid. All ones is left out because it
        // keeps family 0xFF and is not valid.
        if (sn >> 32 && sn != AllOnes) {
            QCOMPARE(family, quint16(0));
            QCOMPARE(type32, quint32(0));
            QVERIFY(PTU::isSNValid(sn));
        } else if ((sn >> 16) != 0x454E && (sn >> 24) != 0xFD && sn != 0xFFFF) {
            // Both sides come down to the top byte of the serial number. The excluded prefixes
            // break that equality: 0x454E has a shorter 32-bit form, and under 0xFD the family can
            // be 16 bits wide.
            QCOMPARE(quint32(family), type32 >> 12);
        }
        // The results of these calls are dropped on purpose: the point is that they return for
        // arbitrary input.
        PTU::productType16BitsFromSN(sn);
        PTU::genericTypeFromSN(sn);
        PTU::deviceCategoryFromIDorSN(sn);
        const quint64 proxy = PTU::proxySNFromIDorSN(sn);
        QVERIFY(proxy >= sn); // padding only ever adds digits
        PTU::productNameFromType(type32);
        PTU::productImageFromType(type32);
        PTU::productURLFromType(type32);
    }
}

void TestProductTypeUtilities::productName_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QString>("name");
    // Names can depend on different numbers of leading digits. The zelt rows need all 20 bits,
    // 0x10050 is found through 0x1005, and 0x2D123 through its family 0x2D alone.
    QTest::newRow("zelt straight 4") << 0x2FF10u << "Zelt Straight 4 feet";
    QTest::newRow("zelt straight 4.5") << 0x2FF14u << "Zelt Straight 4.5 feet";
    QTest::newRow("zelt corner 4.5") << 0x2FF18u << "Zelt Corner 4.5 feet";
    QTest::newRow("16-bit key") << 0x10050u << "Umbrisk";
    QTest::newRow("1002 has no name") << 0x10020u << "Unknown Device";
    QTest::newRow("hovran dorv") << 0x2FF0Fu << "Hovran Dorv";
    QTest::newRow("tesmor EV") << 0x72100u << "Tesmor EV Dynafil";
    QTest::newRow("tesmor QVN") << 0x72130u << "Tesmor QVN Dynafil";
    QTest::newRow("tesmor MV") << 0x72140u << "Tesmor MV Dynafil";
    QTest::newRow("tesmor MV top") << 0x721F0u << "Tesmor MV Dynafil";
    QTest::newRow("sheen QVN") << 0x72210u << "Wyra Sheen QVN Dynafil";
    QTest::newRow("sheen EV/MV") << 0x72220u << "Wyra Sheen EV/MV Dynafil";
    QTest::newRow("family") << 0x2D123u << "Dorv-155x";
    QTest::newRow("two blanks kept") << 0x8A000u << "Wyra Niche MV  Dynafil / Wyra Weld Dynafil";
    QTest::newRow("16-bit family") << 0x8300000u << "Elvi Span Dynafil";
    QTest::newRow("unknown") << 0x99000u << "Unknown Device";
}

void TestProductTypeUtilities::productName()
{
    QFETCH(quint32, type);
    QFETCH(QString, name);
    QCOMPARE(PTU::productNameFromType(type), name);
}

void TestProductTypeUtilities::productImage_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QString>("picture");
    QTest::newRow("supply family") << 0x2D123u << "dorv150dorv500.png";
    // Having a name does not imply having a picture: this type is called "Umbrisk" in the name
    // table, but its picture is empty.
    QTest::newRow("16-bit key") << 0x10050u << "";
    QTest::newRow("zelt") << 0x2FF10u << "";
    QTest::newRow("tesmor line") << 0x72100u << "";
    QTest::newRow("tesmor family") << 0x72000u << "tesmor.png";
    // The family is taken by a shift of 12, so 0xFD22 is read as family 0xF. The player is found
    // when its key is written 0xFD22000.
    QTest::newRow("player as 16 bits") << 0xFD22u << "";
    QTest::newRow("player family") << 0xFD22000u << "os3.png";
    QTest::newRow("trim supply") << 0x1D000u << "";
    QTest::newRow("trim string") << 0x6F000u << "dfaccent.png";
    QTest::newRow("unknown") << 0x99000u << "";
}

void TestProductTypeUtilities::productImage()
{
    QFETCH(quint32, type);
    QFETCH(QString, picture);
    QCOMPARE(PTU::productImageFromType(type), picture);
}

void TestProductTypeUtilities::productPagesAreGroupedByFamily()
{
    // Families in one inner list share a page, and different lists must have different pages. A
    // new family with a page has to be added here, or the final loop fails once everyFamilyType
    // includes it.
    const QList<QList<quint32>> groups = {
        {0x20, 0x2D, 0x75}, {0x21, 0x2E}, {0x30, 0x31, 0x35, 0x39, 0x3A, 0x49, 0x4E}, {0x3F},
        {0x4B, 0x53, 0x67, 0x69}, {0x4F, 0x62}, {0x5B}, {0x60, 0x63}, {0x64, 0x65, 0x66, 0x6B, 0x6C, 0x6D, 0x6F},
        {0x6A}, {0x72}, {0x80}, {0x89}, {0x454E}, {0x7F00}, {0x8100, 0x8400}, {0x8200}, {0xFD22}, {0xFEFE}};
    QSet<QString> pages;
    QSet<quint32> withPage;
    for (const QList<quint32>& group : groups) {
        const QString page = PTU::productURLFromType(group.first() << 12);
        QVERIFY2(page.startsWith(QLatin1String("https://")), qPrintable(page));
        for (quint32 family : group) {
            // Filling the low 12 bits shows that a full type leads to the same page as its bare
            // family key.
            QCOMPARE(PTU::productURLFromType((family << 12) | 0xABC), page);
            withPage.insert(family << 12);
        }
        pages.insert(page);
    }
    // The set merges equal pages, so matching sizes prove that no two groups lead to the same
    // address.
    QCOMPARE(pages.size(), groups.size());
    for (quint32 type : everyFamilyType()) {
        if (!withPage.contains(type))
            QVERIFY2(PTU::productURLFromType(type).isEmpty(), qPrintable(QString::number(type, 16)));
    }
    // Only the family key counts.
    QVERIFY(PTU::productURLFromType(0x2D).isEmpty());
}

void TestProductTypeUtilities::trimStringLookups_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("page");
    // The trim supply family 0x1D shares the name of the trim strings but has neither picture nor
    // page.
    QTest::newRow("trim supply") << 0x1D000u << "Elvi Trim Dynafil" << "" << false;
    QTest::newRow("trim string") << 0x64000u << "Elvi Trim Dynafil" << "dfaccent.png" << true;
    QTest::newRow("last trim string") << 0x6FFFFu << "Elvi Trim Dynafil" << "dfaccent.png" << true;
    // 0x6A lies between the trim families 0x66 and 0x6B, so a plain range test from 0x64 to 0x6F
    // would wrongly include it.
    QTest::newRow("between trim families") << 0x6A000u << "Unknown Device" << "" << false;
    QTest::newRow("other") << 0x11000u << "Unknown Device" << "" << false;
}

void TestProductTypeUtilities::trimStringLookups()
{
    QFETCH(quint32, type);
    QFETCH(QString, name);
    QFETCH(QString, picture);
    QFETCH(bool, page);
    QCOMPARE(PTU::customProductNameFromType(type), name);
    QCOMPARE(PTU::customProductImageFromType(type), picture);
    // A trim string's page is its family's own.
    QCOMPARE(PTU::customProductURLFromType(type), page ? PTU::productURLFromType(0x64000) : QString());
}

void TestProductTypeUtilities::everyPictureIsADrawableResource()
{
    QSet<QString> pictures;
    for (quint32 type : everyFamilyType()) {
        const QString picture = PTU::productImageFromType(type);
        if (!picture.isEmpty())
            pictures.insert(picture);
    }
    // The number of distinct pictures is fixed, so adding or dropping one in the lookup means
    // changing this figure too.
    QCOMPARE(pictures.size(), 13);
    for (const QString& picture : std::as_const(pictures)) {
        // A QImage is null both when the resource is missing and when it cannot be decoded, so one
        // check covers both.
        const QImage image(QStringLiteral(":/devices/") + picture);
        QVERIFY2(!image.isNull(), qPrintable(picture));
    }
}

LP_TEST_MAIN(TestProductTypeUtilities)
#include "tst_producttypeutilities.moc"
