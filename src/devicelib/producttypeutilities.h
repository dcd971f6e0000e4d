#pragma once

#include "devicelib/device.h"

#include <QString>
#include <QtGlobal>

namespace ZqDeviceLib {

// What a serial number says about its device. The maker's serial numbers are
// 32-bit with the product coded in their top bits; all ones and 0xFFFFFFFF mean
// "no serial number", and values wider than 32 bits (RDM ids) carry no product.
//
// A product type comes in three widths: the family form (top byte, or the top
// 16 bits for the 0xFD and 0x454E prefixes), the 16-bit form and the 32-bit
// form (the top 20 bits). Tables keyed by the 32-bit form try the whole type,
// then type >> 4, type >> 8 and the family key type >> 12.
//
// The "IDorSN" functions also take a bare product id: a value small enough to
// be a type is taken as one.
class ProductTypeUtilities
{
public:
    ProductTypeUtilities() = delete;

    static quint16 productTypeFromSN(quint64 sn);
    static quint16 productTypeFromIDorSN(quint64 idOrSN);
    static quint16 productType16BitsFromSN(quint64 sn);
    static quint16 productType16BitsFromIDorSN(quint64 idOrSN);
    static quint32 productType32BitsFromSN(quint64 sn);
    static quint32 productType32BitsFromIDorSN(quint64 idOrSN);
    // -1 for no serial number or an ordinary one, 0 for a wide one, or one of
    // the 16-bit prefixes 0x454E, 0xFD22, 0xFD5A, 0xFEFE read as signed.
    static qint16 productTypeFromSNValidate(quint64 sn);
    // The representative type of the product's family, 0 when unknown.
    static quint32 genericTypeFromSN(quint64 sn);
    static Device::Category deviceCategoryFromIDorSN(quint64 idOrSN);

    // Each takes a type in its 32-bit form.
    static bool isFixtureDevice(quint32 type);
    static bool isDorvDevice(quint32 type);
    static bool isHybridDevice(quint32 type);
    static bool isTrimDevice(quint32 type);
    static bool isDravicDorv(quint32 type);
    static bool isSimpleDravicChainDorv(quint32 type);

    // The serial number a device created before it is found carries: the id
    // padded on the right with F digits to a full serial number.
    static quint64 proxySNFromIDorSN(quint64 idOrSN);
    static bool isSNValid(quint64 sn);

    // Display name, picture file name (in the ":/devices/" resources) and
    // product page of a type in its 32-bit form.
    static QString productNameFromType(quint32 type);
    static QString productImageFromType(quint32 type);
    static QString productURLFromType(quint32 type);
    // The same for the trim strings, named after their string, not their supply.
    static QString customProductNameFromType(quint32 type);
    static QString customProductImageFromType(quint32 type);
    static QString customProductURLFromType(quint32 type);
};

} // namespace ZqDeviceLib
