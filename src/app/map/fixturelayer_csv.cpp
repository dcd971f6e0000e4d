// The fixture list as comma-separated text: one row per fixture, its texts
// quoted as spreadsheets quote them, found by column name on the way back,
// so a spreadsheet may reorder, drop or add columns.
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
#include "undo/fixturemacrocommand.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/curvefactory.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const char* const kColumns[] = {
    "Serial Number", "DMX Address", "Fixture", "Supply", "IP Address", "Fixture Name", "Manufacturer",
    "X", "Y", "PortName", "NodeDMXAddresses", "NodeTypes", "HueLockProfile", "HueLockEnabled", "IO Mode",
    "Bits Per Channel", "Curve", "Fixture Curve", "Width", "Height", "Rotation",
};
const char* const kManufacturer = "Quorvel Zq";
const int kUniverse = 512;
// How often a long import tells its progress.
const int kRowsPerProgress = 256;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A row left out: named while there is room, counted always.
template <typename Why>
void report(FixtureLayer::ImportNotes& notes, qsizetype row, Why why)
{
    ++notes.skippedRows;
    if (notes.skipped.size() < FixtureLayer::ImportNotes::kNamedRows)
        notes.skipped.append(FixtureLayer::tr("Row %1: %2").arg(row).arg(why()));
}

// Turns a device's text mode off for a while.
class TextModeOff
{
public:
    explicit TextModeOff(QIODevice& device) : m_device(device), m_was(device.isTextModeEnabled())
    {
        m_device.setTextModeEnabled(false);
    }
    ~TextModeOff() { m_device.setTextModeEnabled(m_was); }
    TextModeOff(const TextModeOff&) = delete;
    TextModeOff& operator=(const TextModeOff&) = delete;

private:
    QIODevice& m_device;
    const bool m_was;
};

// Bytes 0x80 to 0x9f of Windows-1252; the five it leaves undefined stay
// the control characters Latin-1 has there.
const char16_t kWindows1252[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};

void appendWindows1252(QString& text, const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += b >= 0x80 && b < 0xa0 ? QChar(kWindows1252[b - 0x80]) : QChar(b);
    }
}

// Whether the last bytes of a UTF-8 text stop inside a character.
bool endsInsideCharacter(const QByteArray& tail)
{
    for (qsizetype i = tail.size() - 1; i >= 0; --i) {
        const auto b = static_cast<unsigned char>(tail.at(i));
        if ((b & 0xc0) == 0x80)
            continue;
        const qsizetype length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
        return tail.size() - i < length;
    }
    return false;
}

// What reading the list's bytes as text came to.
enum class TextRead
{
    Text,
    ZeroBytes,  // zero bytes without a byte order mark: no text, or text in a form not marked
    NotUnicode, // marked as UTF-16 or UTF-32, but not that
};

// A list marked as UTF-16 or UTF-32 by its byte order mark ("Unicode text"
// of spreadsheets), read a piece at a time. Its mark is not part of the text.
TextRead readMarkedText(QIODevice& device, QStringConverter::Encoding encoding, QByteArray bytes, qint64 size,
                        QString& text)
{
    const qint64 unit = encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE ? 4 : 2;
    const qint64 piece = 1 << 20;
    text.reserve(qsizetype(size / unit));
    QStringDecoder decoder(encoding);
    qint64 total = 0;
    for (; !bytes.isEmpty(); bytes = device.read(piece)) {
        total += bytes.size();
        text += decoder.decode(bytes);
    }
    // A text cut inside a character, or holding a zero character, is not
    // what its mark says.
    if (decoder.hasError() || total % unit != 0 || text.contains(QChar(0)))
        return TextRead::NotUnicode;
    return TextRead::Text;
}

// The list's text: by its byte order mark when it has one (UTF-8, UTF-16 or
// UTF-32, either byte order); else UTF-8, or else Windows-1252, as
// spreadsheets save it in the Windows code page (every byte is a character
// there). Read a piece at a time, so that a long list is held once, as text.
TextRead readText(QIODevice& device, QString& text)
{
    // Text mode would drop every carriage return, those inside names too;
    // the reader takes the line ends of every system itself.
    const TextModeOff binary(device);
    const qint64 start = device.pos();
    const bool rewinds = !device.isSequential();
    const qint64 piece = 1 << 20;
    const qint64 size = rewinds ? std::max<qint64>(0, device.size() - start) : 0;
    // Enough of the start for the longest mark, also from a device that gives little at a time.
    QByteArray first = device.read(piece);
    for (QByteArray more; first.size() < 4 && !(more = device.read(piece)).isEmpty();)
        first += more;
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(first);
    if (marked && *marked != QStringConverter::Utf8)
        return readMarkedText(device, *marked, first, size, text);
    text.reserve(qsizetype(size));

    QStringDecoder utf8(QStringDecoder::Utf8);
    QByteArray kept; // what a device that cannot go back has given, for a second reading
    QByteArray tail;
    for (QByteArray bytes = first; !bytes.isEmpty(); bytes = device.read(piece)) {
        if (bytes.contains('\0'))
            return TextRead::ZeroBytes;
        text += utf8.decode(bytes);
        tail = (tail + bytes.right(3)).right(3);
        if (!rewinds)
            kept += bytes;
    }
    if (!utf8.hasError() && !endsInsideCharacter(tail))
        return TextRead::Text;
    text.clear();
    text.reserve(rewinds ? qsizetype(size) : kept.size());
    if (!rewinds) {
        appendWindows1252(text, kept);
        return TextRead::Text;
    }
    device.seek(start);
    for (QByteArray bytes = device.read(piece); !bytes.isEmpty(); bytes = device.read(piece))
        appendWindows1252(text, bytes);
    return TextRead::Text;
}

// A text cell as spreadsheets write and read it: between double quotes, a
// double quote inside written twice; line breaks stay inside the quotes.
QString quoted(const QString& text)
{
    QString cell = text;
    cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

// A cell the list writes bare (the supply), quoted only when it would
// otherwise break its line, so that ordinary names are written as before.
QString bareOrQuoted(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return quoted(text);
    }
    return text;
}

// Lists of old put text between quotes raw: a line of theirs is split at
// every separator, the quoted texts that held one are joined back and every
// double quote is dropped.
QStringList splitOldLine(const QString& line, QChar separator)
{
    const QStringList parts = line.split(separator);
    QStringList fields;
    const QChar quote(QLatin1Char('"'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString field = parts.at(i);
        if (field.startsWith(quote) && !field.endsWith(quote)) {
            while (++i < parts.size()) {
                field += separator + parts.at(i);
                if (parts.at(i).endsWith(quote))
                    break;
            }
        }
        field.remove(quote);
        fields.append(field);
    }
    return fields;
}

// Reads the list's text one record (one spreadsheet row) at a time. A line
// ends at a line feed, a carriage return, or both together; cells are
// separated by the separator the list's first line uses.
class RecordReader
{
public:
    explicit RecordReader(const QString& text, QChar separator = QLatin1Char(','))
        : m_text(text), m_separator(separator)
    {
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    qsizetype position() const { return m_pos; }

    // The next record's cells; blank when its line holds nothing but spaces.
    // A line that is no record of the spreadsheets' form is read as lists
    // of old were, up to its line end.
    QStringList next(bool& blank)
    {
        const qsizetype lineEnd = endOfLine(m_pos);
        blank = std::all_of(m_text.cbegin() + m_pos, m_text.cbegin() + lineEnd, [](QChar c) { return c.isSpace(); });
        QStringList fields;
        if (!blank && readQuotedRecord(fields))
            return fields;
        const QString line = blank ? QString() : m_text.mid(m_pos, lineEnd - m_pos);
        m_pos = afterLineEnd(lineEnd);
        return blank ? QStringList() : splitOldLine(line, m_separator);
    }

private:
    static bool isLineEnd(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

    qsizetype endOfLine(qsizetype from) const
    {
        const qsizetype n = m_text.size();
        while (from < n && !isLineEnd(m_text.at(from)))
            ++from;
        return from;
    }

    // The place after the line end at i (a carriage return and a line feed together are one).
    qsizetype afterLineEnd(qsizetype i) const
    {
        if (i < m_text.size() && m_text.at(i) == QLatin1Char('\r') && i + 1 < m_text.size()
            && m_text.at(i + 1) == QLatin1Char('\n'))
            return i + 2;
        return i + 1;
    }

    bool lineEndsAt(qsizetype i) const { return i >= m_text.size() || isLineEnd(m_text.at(i)); }

    // The record at the current place as spreadsheets write it: a quoted
    // cell holds a doubled quote as one, may go on over line breaks and ends
    // at a quote followed by a separator or the line's end. A single quote
    // followed by anything else, or a quote never closed, is a list of old:
    // false, and the place stays.
    bool readQuotedRecord(QStringList& fields)
    {
        const QChar quote(QLatin1Char('"'));
        const qsizetype n = m_text.size();
        qsizetype i = m_pos;
        for (;;) {
            QString field;
            if (i < n && m_text.at(i) == quote) {
                for (++i;; ++i) {
                    if (i >= n)
                        return false;
                    if (m_text.at(i) != quote) {
                        field += m_text.at(i);
                    } else if (i + 1 < n && m_text.at(i + 1) == quote) {
                        field += quote;
                        ++i;
                    } else {
                        break;
                    }
                }
                ++i;
                if (!lineEndsAt(i) && m_text.at(i) != m_separator)
                    return false;
            } else {
                // A bare cell ends at the next separator or line end; its quotes
                // are dropped, as they always were (the node types hold some).
                const qsizetype start = i;
                while (i < n && m_text.at(i) != m_separator && !isLineEnd(m_text.at(i)))
                    ++i;
                field = m_text.mid(start, i - start);
                field.remove(quote);
            }
            fields.append(field);
            if (i < n && m_text.at(i) == m_separator) {
                ++i;
                continue;
            }
            m_pos = afterLineEnd(i);
            return true;
        }
    }

    const QString& m_text;
    const QChar m_separator;
    qsizetype m_pos = 0;
};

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

// What one number cell shows of its list's decimal mark.
enum class NumberForm
{
    Plain,        // no mark (or no number in any reading)
    Point,        // "12.5", "1,234.5": a decimal point, commas grouping thousands
    Comma,        // "1234,5", "0,25", "1.234,5": a decimal comma, points grouping thousands
    Grouped,      // "1,234": commas grouping thousands, or a decimal comma before three digits
    PointGrouped, // "1.020": points grouping thousands, or a decimal point before three digits
};

// A number of a list separated by tabs, where spreadsheets write a decimal
// point or comma as their locale has it, and group thousands with commas.
NumberForm numberForm(const QString& number)
{
    static const QRegularExpression grouped(
        QStringLiteral("^[+-]?\\d{1,3}(?:,\\d{3})+(\\.\\d*)?(?:[eE][+-]?\\d+)?$"));
    const QChar comma(QLatin1Char(','));
    const QChar point(QLatin1Char('.'));
    bool ok = false;
    if (!number.contains(comma)) {
        number.toFloat(&ok);
        return number.contains(point) && ok ? NumberForm::Point : NumberForm::Plain;
    }
    const QRegularExpressionMatch match = grouped.match(number);
    if (match.hasMatch())
        return match.hasCaptured(1) ? NumberForm::Point : NumberForm::Grouped;
    if (number.contains(point) || number.count(comma) != 1)
        return NumberForm::Plain;
    QString(number).replace(comma, point).toFloat(&ok);
    return ok ? NumberForm::Comma : NumberForm::Plain;
}

// Whether the number reads with a decimal comma and points grouping
// thousands, or with a decimal point and commas grouping thousands.
bool readsWith(const QString& number, bool decimalComma)
{
    // Spreadsheets group from the first digit on: "1.234.567", never "0.123"
    // or "1234.567". A digit comes before any exponent.
    static const QRegularExpression commaForm(
        QStringLiteral("^(?=[^eE]*\\d)[+-]?(?:[1-9]\\d{0,2}(?:\\.\\d{3})+|\\d*)(?:,\\d*)?(?:[eE][+-]?\\d+)?$"));
    static const QRegularExpression pointForm(
        QStringLiteral("^(?=[^eE]*\\d)[+-]?(?:[1-9]\\d{0,2}(?:,\\d{3})+|\\d*)(?:\\.\\d*)?(?:[eE][+-]?\\d+)?$"));
    return (decimalComma ? commaForm : pointForm).match(number).hasMatch();
}

// A number of a list separated by semicolons, a decimal-comma spreadsheet's:
// what it shows of its mark is what it can be read as.
NumberForm semicolonNumberForm(const QString& number)
{
    const bool asComma = readsWith(number, true);
    const bool asPoint = readsWith(number, false);
    if (asComma && asPoint) {
        // Only "1,234" and "1.020" read both ways, and differently.
        if (number.contains(QLatin1Char(',')))
            return NumberForm::Grouped;
        return number.contains(QLatin1Char('.')) ? NumberForm::PointGrouped : NumberForm::Plain;
    }
    return asComma ? NumberForm::Comma : asPoint ? NumberForm::Point : NumberForm::Plain;
}

// What the numbers of a list separated by semicolons or tabs show of its
// decimal mark.
struct ListNumbers
{
    bool semicolons = false;
    bool point = false; // some number has a decimal point
    bool comma = false; // some number has a decimal comma

    NumberForm form(const QString& number) const
    {
        return semicolons ? semicolonNumberForm(number) : numberForm(number);
    }
};

// The marks the number cells of every row in the columns given show.
ListNumbers listNumbers(const QString& text, QChar separator, const QList<qsizetype>& columns)
{
    ListNumbers list;
    list.semicolons = separator == QLatin1Char(';');
    RecordReader records(text, separator);
    bool blank = false;
    records.next(blank); // the header
    while (!records.atEnd() && !(list.point && list.comma)) {
        const QStringList fields = records.next(blank);
        for (const qsizetype col : columns) {
            if (col < 0 || col >= fields.size())
                continue;
            const NumberForm form = list.form(fields.at(col).trimmed());
            list.point = list.point || form == NumberForm::Point;
            list.comma = list.comma || form == NumberForm::Comma;
        }
    }
    return list;
}

// What a real number cell of the file reads as.
enum class RealRead
{
    Number,
    NotANumber,
    Ambiguous, // "1,234" or "1.020" in a list whose numbers do not settle its decimal mark
};

// A real number of the file, in single precision as the file's numbers are
// read; anything that is no finite number is refused. In a comma-separated
// list a number has a decimal point and no comma. In one separated by tabs,
// a comma is a decimal comma or groups thousands as the cell shows it, or
// else as the list's other numbers show: a decimal point anywhere makes it a
// thousands separator, a decimal comma anywhere a decimal comma, both or
// neither leave it unsettled. A list separated by semicolons comes from a
// spreadsheet of a decimal-comma locale: its commas are decimal commas and
// its points group thousands ("1.020" is 1020), unless some number of the
// list has a decimal point ("12.5", "1,234.5"): then "1.020" is 1.02 and
// "1,234" is 1234, and where the list shows a decimal comma as well, neither
// is settled.
RealRead readReal(const QString& text, double& value, const std::optional<ListNumbers>& list)
{
    QString number = text.trimmed();
    if (list) {
        NumberForm form = list->form(number);
        if (form == NumberForm::Grouped || form == NumberForm::PointGrouped) {
            if (list->semicolons ? !list->point : list->comma && !list->point)
                form = NumberForm::Comma;
            else if (list->point && !list->comma)
                form = NumberForm::Point;
        }
        switch (form) {
        case NumberForm::Plain: break;
        case NumberForm::Point: number.remove(QLatin1Char(',')); break;
        case NumberForm::Comma:
            number.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
            break;
        case NumberForm::Grouped:
        case NumberForm::PointGrouped: return RealRead::Ambiguous;
        }
    }
    bool ok = false;
    const float v = number.toFloat(&ok);
    if (!ok || !std::isfinite(v))
        return RealRead::NotANumber;
    value = double(v);
    return RealRead::Number;
}

// The IO mode of that name; where two modes share it, the one the
// colour-matching profile offers. -1 for a name no mode has.
int ioModeForName(const QStringList& names, const QString& name, int profile)
{
    const QList<ColorUtils::IOModeID> offered =
        ColorUtils::ioModesForHuelockProfileID(static_cast<ColorUtils::HuelockProfileID>(profile));
    int first = -1;
    for (int mode = 0; mode < names.size(); ++mode) {
        if (names.at(mode) != name)
            continue;
        if (offered.contains(static_cast<ColorUtils::IOModeID>(mode)))
            return mode;
        if (first < 0)
            first = mode;
    }
    return first;
}

// -1 for a name no profile has.
int huelockProfileForName(const QString& name)
{
    const QMap<int, QString> names = ColorUtils::huelockProfileIDNameMap();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

// The value of one line's cell in the column of that name; empty cells and
// missing columns are "not given".
struct Line
{
    const QStringList& fields;
    const QStringList& header;
    // Unset in a comma-separated list.
    std::optional<ListNumbers> numbers;
    QStringList bad; // "column "value"" of each cell that cannot be read

    QString text(qsizetype col) const { return col >= 0 ? fields.at(col) : QString(); }
    bool given(qsizetype col) const { return !text(col).trimmed().isEmpty(); }
    void refuse(qsizetype col)
    {
        bad.append(QStringLiteral("%1 \"%2\"").arg(header.at(col), text(col)));
    }
    // A given real number, refused when it is none or below the minimum.
    bool real(qsizetype col, double& value, double minimum = -std::numeric_limits<double>::infinity())
    {
        if (!given(col))
            return false;
        switch (readReal(text(col), value, numbers)) {
        case RealRead::Number: break;
        case RealRead::NotANumber: refuse(col); return false;
        case RealRead::Ambiguous:
            // Never guessed: 1,234 read as 1.234 places a fixture silently wrong.
            if (numbers->semicolons && !text(col).contains(QLatin1Char(',')))
                bad.append(FixtureLayer::tr("%1 \"%2\" (its point may mark decimals or thousands; the list's "
                                            "numbers show both a decimal point and a decimal comma)")
                               .arg(header.at(col), text(col)));
            else if (numbers->semicolons)
                bad.append(FixtureLayer::tr("%1 \"%2\" (its comma may mark decimals or thousands; the list's "
                                            "numbers show both a decimal point and a decimal comma)")
                               .arg(header.at(col), text(col)));
            else
                bad.append(FixtureLayer::tr("%1 \"%2\" (its comma may mark decimals or thousands; no other number "
                                            "of the list shows which)")
                               .arg(header.at(col), text(col)));
            return false;
        }
        if (value < minimum) {
            refuse(col);
            return false;
        }
        return true;
    }
    // A given whole number within [low, high], refused otherwise.
    bool whole(qsizetype col, int& value, int low, int high)
    {
        if (!given(col))
            return false;
        bool ok = false;
        const int v = text(col).trimmed().toInt(&ok);
        if (!ok || v < low || v > high) {
            refuse(col);
            return false;
        }
        value = v;
        return true;
    }
};

// The place of the column of that name, whatever its letter case; the
// first one wins. -1 when there is none.
qsizetype columnOf(const QStringList& header, const QString& name)
{
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (header.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// How many of the list's own column names the cells hold.
int knownColumns(const QStringList& cells)
{
    int count = 0;
    for (const char* name : kColumns)
        count += columnOf(cells, QString::fromLatin1(name)) >= 0 ? 1 : 0;
    return count;
}

// Why a first line without a "Fixture" column gives no fixtures, in words
// that say what to change.
QString noFixtureColumn(const QStringList& header, bool blank)
{
    const QString needed = FixtureLayer::tr("The first line must name the columns, one of them \"Fixture\" with "
                                            "each fixture's model, separated by commas, semicolons or tabs.");
    if (blank || header.isEmpty())
        return FixtureLayer::tr("The fixture list has no \"Fixture\" column: its first line is blank. %1").arg(needed);
    // A long line is named by its start.
    auto shown = [](const QString& name) {
        const qsizetype most = 60;
        return QLatin1Char('"') + (name.size() > most ? name.left(most) + QChar(0x2026) : name) + QLatin1Char('"');
    };
    if (header.size() == 1 && header.first().contains(QLatin1String("fixture"), Qt::CaseInsensitive)) {
        return FixtureLayer::tr("The fixture list has no \"Fixture\" column: its first line was read as one "
                                "column, %1, with no comma, semicolon or tab between names. %2")
            .arg(shown(header.first()), needed);
    }
    QStringList names;
    for (qsizetype i = 0; i < header.size() && i < 6; ++i)
        names << shown(header.at(i));
    if (header.size() > names.size())
        names << FixtureLayer::tr("and %1 more").arg(header.size() - names.size());
    return FixtureLayer::tr("The fixture list has no \"Fixture\" column: its first line names %1. %2")
        .arg(names.join(QStringLiteral(", ")), needed);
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
    // In the project file's order, so that the same project exports the same file.
    for (const Fixture* f : fixturesInUidOrder()) {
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

        out << ',' << firstAddress << ',' << quoted(FixtureFactory::fixtureTypeName(f->type())) << ','
            << bareOrQuoted(supply) << ',' << ',' << quoted(f->name()) << ',' << kManufacturer << ',';
        out << f->x() << ',' << f->y() << ',' << f->portNameIndex() << ',' << addresses << ',' << types << ',';
        out << quoted(profile) << ',' << f->huelockEnabled() << ','
            << quoted(NodeProfileFactory::nameForIOModeID(f->ioMode())) << ',' << f->bitsPerChannel() << ','
            << quoted(CurveFactory::nameForCurveType(f->curveType())) << ','
            << quoted(CurveFactory::nameForCurveType(f->onBoardCurveType())) << ',';
        out << f->width() << ',' << f->height() << ',' << f->rotation() << ",\n";
    }
    out.flush();
    if (out.status() != QTextStream::Ok) {
        setError(error, tr("The fixture list could not be written completely: %1").arg(device.errorString()));
        return false;
    }
    return true;
}

bool FixtureLayer::importFixtureInfo(QIODevice& device, QString* error, ImportNotes* notesOut,
                                     ImportProgress* progress)
{
    ImportNotes notes;
    if (!device.isOpen() || !device.isReadable()) {
        setError(error, tr("The fixture list cannot be read: the file is not open for reading."));
        return false;
    }
    QString text;
    switch (readText(device, text)) {
    case TextRead::Text: break;
    case TextRead::ZeroBytes:
        setError(error, tr("The fixture list is not text: it holds zero bytes, and no mark at its start says it is "
                           "UTF-16 or UTF-32 text. Save it from the spreadsheet as CSV, or as Unicode text."));
        return false;
    case TextRead::NotUnicode:
        setError(error, tr("The fixture list is marked as UTF-16 or UTF-32 text at its start, but it is not such "
                           "text throughout: it may have been cut short. Save it from the spreadsheet again."));
        return false;
    }
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); })) {
        setError(error, tr("The fixture list is empty."));
        return false;
    }
    // The first line names the columns, separated by commas, or by the
    // semicolons or tabs spreadsheets write in other locales and as "Unicode
    // text": the separator is the one that splits that line into the most
    // names the list knows, the comma where they split it alike. Names are
    // matched whatever their letter case; the first one wins.
    QChar separator = QLatin1Char(',');
    QStringList header;
    int known = -1;
    for (const QChar candidate : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')}) {
        RecordReader probe(text, candidate);
        bool blank = false;
        const QStringList names = probe.next(blank);
        const int count = knownColumns(names);
        if (count > known) {
            known = count;
            separator = candidate;
            header = names;
        }
    }
    RecordReader records(text, separator);
    bool blankHeader = false;
    records.next(blankHeader);
    auto column = [&header](const char* name) { return columnOf(header, QString::fromLatin1(name)); };
    const qsizetype fixtureCol = column("Fixture");
    if (fixtureCol < 0) {
        setError(error, noFixtureColumn(header, blankHeader));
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
    // The marks inside a number of a list separated by semicolons or tabs
    // mean what the list's other numbers show.
    std::optional<ListNumbers> numbers;
    if (separator != QLatin1Char(','))
        numbers = listNumbers(text, separator, {xCol, yCol, widthCol, heightCol, rotationCol});
    const QStringList ioModeNames = NodeProfileFactory::nodeProfileNames();
    const int supplyPorts = int(Fixture::projectSupplyPorts().size());

    // Every line that reads is one fixture of one step; each runs at once, so
    // that the next line's free position and addresses follow from it.
    auto* macro = new FixtureMacroCommand(this, this, true);
    macro->setDescription(tr("Import Fixtures"));
    macro->open();
    // Rows count as a spreadsheet shows them: a name over two lines is one row.
    for (qsizetype r = 2; !records.atEnd(); ++r) {
        if (progress && r % kRowsPerProgress == 0 && !progress->advance(records.position(), text.size())) {
            macro->close(false);
            delete macro;
            setError(error, QString());
            return false;
        }
        bool blank = false;
        const QStringList fields = records.next(blank);
        if (blank)
            continue;
        // A truncated line has no defined reading: it is left out.
        if (fields.size() < needed) {
            report(notes, r, [&] { return tr("only %1 of %2 columns").arg(fields.size()).arg(needed); });
            continue;
        }
        Line line{fields, header, numbers, {}};

        AddFixtureCommand::Settings s;
        const QString modelName = line.text(fixtureCol);
        s.type = FixtureFactory::fixtureNameIndex(modelName);
        if (s.type < 0) {
            // Past the rows named, a row of no model needs no more reading.
            if (notes.skipped.size() >= ImportNotes::kNamedRows) {
                ++notes.skippedRows;
                continue;
            }
            line.refuse(fixtureCol);
        }
        s.name = nameCol >= 0 ? line.text(nameCol) : modelName;
        s.supplyText = line.text(supplyCol);
        // The port column holds the place of the fixture's port among the
        // supply ports of the project's own outputs, as the export writes it.
        // A number past them is read as an output, as lists of old did.
        s.portText = line.text(portCol);
        bool ok = false;
        const int port = s.portText.trimmed().toInt(&ok);
        if (ok && port >= 1 && port <= supplyPorts)
            s.supplyPortPosition = port;

        s.address = -1;
        line.whole(addressCol, s.address, 1, kUniverse);

        // A list that misses nodes is not applied; a place outside the universe is refused.
        const int nodes = FixtureFactory::nodeCountForFixtureType(s.type < 0 ? 0 : s.type);
        bool addressesRead = true;
        for (const QString& value : entryValues(line.text(nodeAddressesCol))) {
            const int a = value.trimmed().toInt(&ok);
            addressesRead = addressesRead && ok && a >= 1 && a <= kUniverse;
            s.nodeAddresses.append(a);
        }
        if (!addressesRead)
            line.refuse(nodeAddressesCol);
        if (s.nodeAddresses.size() < nodes || !addressesRead)
            s.nodeAddresses.clear();
        for (const QString& value : entryValues(line.text(nodeTypesCol))) {
            // A spreadsheet that saves the list again quotes the whole cell
            // and keeps the quotes around the names.
            const int type = NodeProfileFactory::typeForName(QString(value).remove(QLatin1Char('"')));
            if (type < 0) {
                line.refuse(nodeTypesCol);
                break;
            }
            s.nodeTypes.append(type);
        }
        s.nodeType = 0;

        // Curves by name (the writer leaves a curve it has no name for empty).
        auto curve = [&line](qsizetype col, int& type) {
            if (!line.given(col))
                return;
            type = CurveFactory::curveTypeFromName(line.text(col));
            if (type < 0)
                line.refuse(col);
        };
        s.curveType = -1;
        curve(curveCol, s.curveType);
        // An empty cell keeps the model's curve; no column at all gives curve 0.
        s.onBoardCurveType = onBoardCol >= 0 ? -1 : 0;
        curve(onBoardCol, s.onBoardCurveType);
        s.huelockProfile = 0;
        if (line.given(profileCol) && (s.huelockProfile = huelockProfileForName(line.text(profileCol))) < 0)
            line.refuse(profileCol);
        // -1 is the exported "unset": it stays unset rather than turning matching on.
        int enabled = 0;
        s.huelockEnabled = 0;
        if (line.whole(enabledCol, enabled, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
            s.huelockEnabled = enabled == -1 ? -1 : enabled != 0 ? 1 : 0;
        // No column is RGB In/Out. An empty cell, or the writer's "Unknown
        // Mode" for a mode it has no name for, is the profile's own mode, as
        // a new fixture of the profile has it.
        s.ioMode = ioModeCol >= 0 ? int(ColorUtils::defaultIOModeIDForHuelockProfileID(
                                        static_cast<ColorUtils::HuelockProfileID>(std::max(0, s.huelockProfile))))
                                  : 0;
        if (line.given(ioModeCol) && line.text(ioModeCol) != NodeProfileFactory::nameForIOModeID(-1)) {
            const int mode = ioModeForName(ioModeNames, line.text(ioModeCol), s.huelockProfile);
            if (mode < 0)
                line.refuse(ioModeCol);
            else
                s.ioMode = mode;
        }
        s.bitsPerChannel = 8;
        line.whole(bitsCol, s.bitsPerChannel, 1, 64);
        // A size of 0 keeps the model's own; a negative one is refused.
        line.real(widthCol, s.width, 0.0);
        line.real(heightCol, s.height, 0.0);
        line.real(rotationCol, s.rotation);
        const bool hasX = filePositions && line.real(xCol, s.x);
        const bool hasY = filePositions && line.real(yCol, s.y);

        if (!line.bad.isEmpty()) {
            report(notes, r, [&] { return line.bad.join(QStringLiteral(", ")); });
            continue;
        }
        if (!hasX || !hasY)
            getNextAvailPosition(s.x, s.y);

        auto* add = new AddFixtureCommand(this, *this, s);
        if (!macro->run(add)) {
            report(notes, r, [&] { return add->getLastError(); });
            delete add;
            continue;
        }
        ++notes.imported;
        if (add->patch() == AddFixtureCommand::Patch::Missing)
            ++notes.notInProject;
        else if (add->patch() == AddFixtureCommand::Patch::NoRoom)
            ++notes.noRoom;
    }
    const bool any = macro->commandCount() > 0;
    macro->close(true);
    if (!any)
        delete macro;
    if (notesOut)
        *notesOut = notes;
    return true;
}
