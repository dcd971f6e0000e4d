// The fixture list as comma-separated text: one line per fixture, found by
// column name on the way back, so a spreadsheet may reorder, drop or add
// columns.
#include "fixturelayer.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/node.h"
#include "project/nodeprofile.h"
#include "project/nodeprofilefactory.h"
#include "undo/addfixturecommand.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/curvefactory.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QTextStream>

#include <cmath>

namespace {

const char* const kColumns[] = {
    "Serial Number", "DMX Address", "Fixture", "Supply", "IP Address", "Fixture Name", "Manufacturer",
    "X", "Y", "PortName", "NodeDMXAddresses", "NodeTypes", "HueLockProfile", "HueLockEnabled", "IO Mode",
    "Bits Per Channel", "Curve", "Fixture Curve", "Width", "Height", "Rotation",
};
const char* const kManufacturer = "Quorvel Zq";
const int kUniverse = 512;
// The IO mode that AddFixtureCommand leaves as the model has it.
const int kIOModeNotGiven = 16;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Splits a line at every comma, then joins back the quoted texts that held
// commas and drops every double quote.
QStringList splitFields(const QString& line)
{
    const QStringList parts = line.split(QLatin1Char(','));
    QStringList fields;
    const QChar quote(QLatin1Char('"'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString field = parts.at(i);
        if (field.startsWith(quote) && !field.endsWith(quote)) {
            while (++i < parts.size()) {
                field += QLatin1Char(',') + parts.at(i);
                if (parts.at(i).endsWith(quote))
                    break;
            }
        }
        field.remove(quote);
        fields.append(field);
    }
    return fields;
}

// The second pieces of "i:value;" entries, in the order they stand.
QStringList entryValues(const QString& text)
{
    QStringList values;
    for (const QString& entry : text.split(QLatin1Char(';'))) {
        if (entry.isEmpty())
            continue;
        const QStringList pieces = entry.split(QLatin1Char(':'));
        if (pieces.size() >= 2)
            values.append(pieces.at(1));
    }
    return values;
}

// Single precision, as the file's numbers are read; 0 for anything else.
double readReal(const QString& text)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    return ok && std::isfinite(v) ? double(v) : 0.0;
}

int huelockProfileForName(const QString& name)
{
    const QMap<int, QString> names = ColorUtils::huelockProfileIDNameMap();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return 0;
}

} // namespace

bool FixtureLayer::exportFixtureInfo(QIODevice& device, QString* error)
{
    if (!device.isOpen() || !device.isWritable()) {
        setError(error, tr("The fixture list cannot be written: the file is not open for writing."));
        return false;
    }
    QTextStream out(&device);
    out.setEncoding(QStringConverter::Utf8);
    if (out.status() != QTextStream::Ok) {
        setError(error, tr("The fixture list cannot be written."));
        return false;
    }

    QStringList header;
    for (const char* name : kColumns)
        header.append(QString::fromLatin1(name));
    out << header.join(QLatin1Char(',')) << '\n';

    ControllerModel* model = ControllerModel::Instance();
    for (const Fixture* f : fixtures()) {
        QString supply;
        if (!f->portUid().isEmpty()) {
            if (PowerSupplyPort* port = model->powerSupplyPort(f->portUid())) {
                if (port->getPowerSupply())
                    supply = port->getPowerSupply()->supplyName();
            }
        }
        QString addresses;
        QString types;
        for (int i = 0; i < f->nodeCount(); ++i) {
            const Node* node = f->node(i);
            if (!node)
                continue;
            addresses += QStringLiteral("%1:%2;").arg(i + 1).arg(node->address() + 1);
            const int type = node->profile() ? node->profile()->type() : f->nodeType();
            types += QStringLiteral("%1:\"%2\";").arg(i + 1).arg(NodeProfileFactory::nameForType(type));
        }
        // A fixture without nodes has no address to give.
        const QString firstAddress = f->nodeCount() > 0 ? QString::number(f->nodeAddress(0) + 1) : QString();
        const QString profile = ColorUtils::huelockProfileIDNameMap().value(f->huelockProfileIDInt());

        out << ',' << firstAddress << ',' << '"' << FixtureFactory::fixtureTypeName(f->type()) << "\"," << supply
            << ',' << ',' << '"' << f->name() << "\"," << kManufacturer << ',';
        out << f->x() << ',' << f->y() << ',' << f->portNameIndex() << ',' << addresses << ',' << types << ',';
        out << '"' << profile << "\"," << f->huelockEnabled() << ',' << '"'
            << NodeProfileFactory::nameForIOModeID(f->ioMode()) << "\"," << f->bitsPerChannel() << ',' << '"'
            << CurveFactory::nameForCurveType(f->curveType()) << "\",\""
            << CurveFactory::nameForCurveType(f->onBoardCurveType()) << "\",";
        out << f->width() << ',' << f->height() << ',' << f->rotation() << ",\n";
    }
    out.flush();
    if (out.status() != QTextStream::Ok) {
        setError(error, tr("The fixture list could not be written completely: %1").arg(device.errorString()));
        return false;
    }
    return true;
}

bool FixtureLayer::importFixtureInfo(QIODevice& device, QString* error)
{
    if (!device.isOpen() || !device.isReadable()) {
        setError(error, tr("The fixture list cannot be read: the file is not open for reading."));
        return false;
    }
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty()) {
        setError(error, tr("The fixture list is empty."));
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || bytes.contains('\0')) {
        setError(error, tr("The fixture list is not UTF-8 text."));
        return false;
    }
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }

    // The header is taken as it stands: exact names, first one wins.
    const QStringList header = lines.first().split(QLatin1Char(','));
    auto column = [&header](const char* name) { return header.indexOf(QString::fromLatin1(name)); };
    const qsizetype fixtureCol = column("Fixture");
    if (fixtureCol < 0) {
        setError(error, tr("The fixture list has no \"Fixture\" column in its first line."));
        return false;
    }
    const qsizetype addressCol = column("DMX Address"), nameCol = column("Fixture Name");
    const qsizetype supplyCol = column("Supply"), xCol = column("X"), yCol = column("Y");
    const qsizetype portCol = column("PortName"), nodeAddressesCol = column("NodeDMXAddresses");
    const qsizetype nodeTypesCol = column("NodeTypes"), curveCol = column("Curve");
    const qsizetype widthCol = column("Width"), heightCol = column("Height");
    const qsizetype profileCol = column("HueLockProfile"), enabledCol = column("HueLockEnabled");
    const qsizetype onBoardCol = column("Fixture Curve"), bitsCol = column("Bits Per Channel");
    const qsizetype ioModeCol = column("IO Mode"), rotationCol = column("Rotation");
    const qsizetype needed = 1
        + std::max({fixtureCol, addressCol, nameCol, supplyCol, xCol, yCol, portCol, nodeAddressesCol,
                    nodeTypesCol, curveCol, widthCol, heightCol, profileCol, enabledCol, onBoardCol, bitsCol,
                    ioModeCol, rotationCol});
    const bool filePositions = xCol >= 0 && yCol >= 0;
    const QStringList ioModeNames = NodeProfileFactory::nodeProfileNames();

    for (qsizetype l = 1; l < lines.size(); ++l) {
        if (lines.at(l).trimmed().isEmpty())
            continue;
        const QStringList fields = splitFields(lines.at(l));
        // A truncated line has no defined reading: it is left out.
        if (fields.size() < needed)
            continue;
        auto field = [&fields](qsizetype col) { return col >= 0 ? fields.at(col) : QString(); };

        AddFixtureCommand::Settings s;
        const QString modelName = field(fixtureCol);
        s.type = FixtureFactory::fixtureNameIndex(modelName);
        s.name = nameCol >= 0 ? field(nameCol) : modelName;
        s.supplyText = field(supplyCol);
        s.portText = field(portCol);

        bool ok = false;
        s.address = addressCol >= 0 ? field(addressCol).toInt(&ok) : -1;
        if (!ok || s.address < 1 || s.address > kUniverse)
            s.address = -1;

        // A list that misses nodes or names a place outside the universe is not applied.
        const int nodes = FixtureFactory::nodeCountForFixtureType(s.type < 0 ? 0 : s.type);
        for (const QString& value : entryValues(field(nodeAddressesCol)))
            s.nodeAddresses.append(value.toInt());
        const bool addressesFit = std::all_of(s.nodeAddresses.cbegin(), s.nodeAddresses.cend(),
                                              [](int a) { return a >= 1 && a <= kUniverse; });
        if (s.nodeAddresses.size() < nodes || !addressesFit)
            s.nodeAddresses.clear();
        // Unknown profile type names are not applied.
        for (const QString& value : entryValues(field(nodeTypesCol))) {
            const int type = NodeProfileFactory::typeForName(value);
            if (type >= 0)
                s.nodeTypes.append(type);
        }
        s.nodeType = 0;

        s.curveType = curveCol >= 0 ? CurveFactory::curveTypeFromName(field(curveCol)) : -1;
        s.onBoardCurveType = onBoardCol >= 0 ? CurveFactory::curveTypeFromName(field(onBoardCol)) : 0;
        s.huelockProfile = profileCol >= 0 ? huelockProfileForName(field(profileCol)) : 0;
        // -1 is the exported "unset": it stays unset rather than turning matching on.
        const int enabled = field(enabledCol).toInt(&ok);
        s.huelockEnabled = !ok ? 0 : enabled == -1 ? -1 : enabled != 0 ? 1 : 0;
        if (ioModeCol >= 0) {
            const qsizetype mode = ioModeNames.indexOf(field(ioModeCol));
            s.ioMode = mode >= 0 ? int(mode) : kIOModeNotGiven;
        } else {
            s.ioMode = 0;
        }
        s.bitsPerChannel = bitsCol >= 0 ? field(bitsCol).toInt(&ok) : 8;
        if (bitsCol >= 0 && !ok)
            s.bitsPerChannel = 8;
        // Sizes the model cannot hold keep the model's own.
        s.width = std::max(0.0, readReal(field(widthCol)));
        s.height = std::max(0.0, readReal(field(heightCol)));
        s.rotation = readReal(field(rotationCol));
        if (filePositions) {
            s.x = readReal(field(xCol));
            s.y = readReal(field(yCol));
        } else {
            getNextAvailPosition(s.x, s.y);
        }

        auto* add = new AddFixtureCommand(this, *this, s);
        if (!add->execute())
            delete add;
    }
    return true;
}
