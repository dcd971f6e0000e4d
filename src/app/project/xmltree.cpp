#include "xmltree.h"

#include "zqcommon/domtext.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <array>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {
// Indexes are 32-bit: a document beyond them is refused rather than wrapped.
constexpr qsizetype kMaxIndex = std::numeric_limits<qint32>::max();
} // namespace

// Builds a tree item by item, in document order.
class XmlTreeBuilder
{
public:
    XmlTreeBuilder() : m_tree(std::make_shared<XmlTree>()) {}

    bool full() const
    {
        return qsizetype(m_tree->m_items.size()) >= kMaxIndex || qsizetype(m_tree->m_attributes.size()) >= kMaxIndex
            || m_tree->m_chars.size() >= kMaxIndex / 2;
    }

    // Room for what a text of that many bytes can hold, so the storage grows
    // without copying itself over and over; room never written costs no memory.
    void reserveFor(qsizetype bytes)
    {
        m_tree->m_chars.reserve(qMin(bytes, kMaxIndex / 2));
        m_tree->m_items.reserve(std::size_t(bytes / 32));
        m_tree->m_attributes.reserve(std::size_t(bytes / 16));
    }

    qint32 startElement(QStringView name)
    {
        XmlTree::Item item;
        item.name = nameIndex(name);
        item.begin = qint32(m_tree->m_attributes.size());
        const qint32 index = append(item);
        m_open.push_back(Open{index, -1});
        return index;
    }
    void attribute(QStringView name, QStringView value)
    {
        m_tree->m_attributes.push_back(XmlTree::Attribute{nameIndex(name), addChars(value), qint32(value.size())});
        ++m_tree->m_items[std::size_t(m_open.back().element)].count;
    }
    void endElement() { m_open.pop_back(); }
    void text(QStringView text)
    {
        if (m_open.empty() || text.isEmpty())
            return;
        XmlTree::Item item;
        item.begin = addChars(text);
        item.count = qint32(text.size());
        append(item);
    }

    // For readers that write characters straight into the tree's storage:
    // an attribute or a text of the characters from begin to the end.
    QString& storage() { return m_tree->m_chars; }
    void attributeFrom(qint32 name, qint32 begin)
    {
        const qint32 length = qint32(m_tree->m_chars.size()) - begin;
        m_tree->m_attributes.push_back(XmlTree::Attribute{name, begin, length});
        ++m_tree->m_items[std::size_t(m_open.back().element)].count;
    }
    void textFrom(qint32 begin)
    {
        const qint32 length = qint32(m_tree->m_chars.size()) - begin;
        if (m_open.empty() || length == 0)
            return;
        XmlTree::Item item;
        item.begin = begin;
        item.count = length;
        append(item);
    }
    qsizetype depth() const { return qsizetype(m_open.size()); }
    bool openIs(QStringView name) const
    {
        return !m_open.empty() && m_tree->nameOf(m_tree->m_items[std::size_t(m_open.back().element)]) == name;
    }
    bool hasRoot() const { return m_tree->m_root >= 0; }
    // Whether the element read last has an attribute of that name (its index).
    bool lastElementHasAttribute(qint32 name) const
    {
        const XmlTree::Item& e = m_tree->m_items[std::size_t(m_open.back().element)];
        for (qint32 i = e.begin, end = e.begin + e.count; i < end; ++i) {
            if (m_tree->m_attributes[std::size_t(i)].name == name)
                return true;
        }
        return false;
    }

    void doctype(QStringView name) { m_tree->m_doctypeName = name.toString(); }
    std::shared_ptr<XmlTree> finish() { return std::move(m_tree); }

    // The index of the name in the tree's names, added when new. A document
    // repeats a few names over and over: the last index found for a name of
    // its length and ends is tried before the table.
    qint32 nameIndex(QStringView name)
    {
        const std::size_t slot = name.isEmpty()
            ? 0
            : (std::size_t(name.size()) * 31u + name.front().unicode() * 7u + name.back().unicode()) % kRecentNames;
        const qint32 recent = m_recentNames[slot];
        if (recent >= 0 && m_tree->m_names[recent] == name)
            return recent;
        const auto found = m_nameIndexes.find(name);
        qint32 index = 0;
        if (found != m_nameIndexes.end()) {
            index = found->second;
        } else {
            index = qint32(m_tree->m_names.size());
            m_tree->m_names.append(name.toString());
            m_nameIndexes.emplace(QStringView(m_tree->m_names.constLast()), index);
        }
        m_recentNames[slot] = index;
        return index;
    }

private:
    struct Open
    {
        qint32 element;
        qint32 lastChild;
    };

    qint32 addChars(QStringView text)
    {
        const qint32 begin = qint32(m_tree->m_chars.size());
        m_tree->m_chars.append(text);
        return begin;
    }
    // The item as the last child of the open element, or as the root.
    qint32 append(XmlTree::Item item)
    {
        const qint32 index = qint32(m_tree->m_items.size());
        if (m_open.empty()) {
            m_tree->m_root = index;
        } else {
            Open& parent = m_open.back();
            item.parent = parent.element;
            if (parent.lastChild < 0)
                m_tree->m_items[std::size_t(parent.element)].firstChild = index;
            else
                m_tree->m_items[std::size_t(parent.lastChild)].next = index;
            parent.lastChild = index;
        }
        m_tree->m_items.push_back(item);
        return index;
    }

    std::shared_ptr<XmlTree> m_tree;
    std::vector<Open> m_open;
    struct ViewHash
    {
        std::size_t operator()(QStringView view) const { return qHash(view); }
    };
    // Names are looked up as the reader hands them out, without a copy; the
    // keys view the tree's own names, whose characters never move.
    std::unordered_map<QStringView, qint32, ViewHash> m_nameIndexes;
    static constexpr std::size_t kRecentNames = 64;
    std::array<qint32, kRecentNames> m_recentNames = filledWith(-1);

    static std::array<qint32, kRecentNames> filledWith(qint32 value)
    {
        std::array<qint32, kRecentNames> a{};
        a.fill(value);
        return a;
    }
};

namespace {

// A reader for the plain documents the program writes: UTF-8, elements with
// ASCII names outside any namespace, attributes, text with the predefined
// entities and character references, CDATA, comments, the XML declaration
// and a DOCTYPE of a name alone. It reads them about ten times faster than
// the general reader and builds the same tree. At anything else, and at any
// error, it gives up and the general reader reads the document from the
// start, with its own messages and positions.
class QuickReader
{
public:
    QuickReader(const QByteArray& text, XmlTreeBuilder& builder)
        : m_at(text.constData()), m_end(text.constData() + text.size()), m_builder(builder)
    {
    }

    bool read()
    {
        if (m_end - m_at >= 3 && uchar(m_at[0]) == 0xEF && uchar(m_at[1]) == 0xBB && uchar(m_at[2]) == 0xBF)
            m_at += 3;
        if (startsWith("<?xml") && !declaration())
            return false;
        while (m_at < m_end) {
            if (*m_at != '<') {
                if (m_builder.depth() == 0) {
                    if (!isSpace(*m_at))
                        return false;
                    ++m_at;
                    continue;
                }
                if (!text())
                    return false;
                continue;
            }
            if (startsWith("<!--")) {
                if (!comment())
                    return false;
            } else if (startsWith("<![CDATA[")) {
                if (m_builder.depth() == 0 || !cdata())
                    return false;
            } else if (startsWith("<!DOCTYPE")) {
                if (m_sawDoctype || m_builder.hasRoot() || !doctype())
                    return false;
            } else if (startsWith("</")) {
                if (!endTag())
                    return false;
            } else if (startsWith("<?") || startsWith("<!")) {
                return false; // processing instructions and declarations: the general reader
            } else {
                if (m_builder.depth() == 0 && m_builder.hasRoot())
                    return false;
                if (!startTag())
                    return false;
            }
            if (m_builder.full())
                return false;
        }
        return m_builder.hasRoot() && m_builder.depth() == 0;
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool isNameChar(char c)
    {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    bool startsWith(const char* literal) const
    {
        const char* at = m_at;
        for (; *literal; ++literal, ++at) {
            if (at >= m_end || *at != *literal)
                return false;
        }
        return true;
    }
    void skipSpace()
    {
        while (m_at < m_end && isSpace(*m_at))
            ++m_at;
    }
    // An ASCII name, without a colon, into m_name.
    bool name()
    {
        const char* start = m_at;
        if (m_at >= m_end || !isNameStart(*m_at))
            return false;
        while (m_at < m_end && isNameChar(*m_at))
            ++m_at;
        if (m_at < m_end && (uchar(*m_at) >= 0x80 || *m_at == ':'))
            return false;
        m_name.resize(m_at - start);
        char16_t* out = reinterpret_cast<char16_t*>(m_name.data());
        for (const char* c = start; c < m_at; ++c)
            *out++ = char16_t(*c);
        return true;
    }
    // Up to the terminator, which must come; the position moves past it.
    bool skipPast(const char* terminator, const char** found = nullptr)
    {
        const qsizetype n = qsizetype(qstrlen(terminator));
        for (const char* at = m_at; m_end - at >= n; ++at) {
            if (memcmp(at, terminator, size_t(n)) == 0) {
                if (found)
                    *found = at;
                m_at = at + n;
                return true;
            }
        }
        return false;
    }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, each part
    // optional but the version, in that order.
    bool declaration()
    {
        m_at += 5;
        if (m_at >= m_end || !isSpace(*m_at))
            return false;
        const char* close = nullptr;
        const char* start = m_at;
        if (!skipPast("?>", &close))
            return false;
        const QByteArray inside = QByteArray(start, close - start).simplified();
        static const char* const accepted[] = {
            "version=\"1.0\"", "version='1.0'",
        };
        QList<QByteArray> parts = inside.split(' ');
        if (parts.isEmpty() || (parts.first() != accepted[0] && parts.first() != accepted[1]))
            return false;
        parts.removeFirst();
        if (!parts.isEmpty() && parts.first().startsWith("encoding=")) {
            const QByteArray value = parts.first().mid(9).toLower();
            if (value != "\"utf-8\"" && value != "'utf-8'")
                return false;
            parts.removeFirst();
        }
        if (!parts.isEmpty() && parts.first().startsWith("standalone=")) {
            const QByteArray value = parts.first().mid(11);
            if (value != "\"yes\"" && value != "'yes'" && value != "\"no\"" && value != "'no'")
                return false;
            parts.removeFirst();
        }
        return parts.isEmpty();
    }
    bool comment()
    {
        m_at += 4;
        const char* close = nullptr;
        const char* start = m_at;
        if (!skipPast("-->", &close))
            return false;
        // "--" inside, or a '-' before the end, is the general reader's to refuse.
        for (const char* c = start; c < close; ++c) {
            if (*c == '-' && (c + 1 == close || c[1] == '-'))
                return false;
        }
        return checkedChars(start, close);
    }
    bool doctype()
    {
        m_at += 9;
        if (m_at >= m_end || !isSpace(*m_at))
            return false;
        skipSpace();
        if (!name())
            return false;
        skipSpace();
        if (m_at >= m_end || *m_at != '>')
            return false;
        ++m_at;
        m_builder.doctype(m_name);
        m_sawDoctype = true;
        return true;
    }
    bool startTag()
    {
        ++m_at;
        if (!name())
            return false;
        m_builder.startElement(m_name);
        for (;;) {
            const char* before = m_at;
            skipSpace();
            if (m_at >= m_end)
                return false;
            if (*m_at == '>') {
                ++m_at;
                return true;
            }
            if (*m_at == '/') {
                if (m_at + 1 >= m_end || m_at[1] != '>')
                    return false;
                m_at += 2;
                m_builder.endElement();
                return true;
            }
            if (m_at == before || !name() || m_name.startsWith(QLatin1String("xmlns")))
                return false;
            skipSpace();
            if (m_at >= m_end || *m_at != '=')
                return false;
            ++m_at;
            skipSpace();
            if (m_at >= m_end || (*m_at != '"' && *m_at != '\''))
                return false;
            const qint32 attributeName = m_builder.nameIndex(m_name);
            if (m_builder.lastElementHasAttribute(attributeName))
                return false;
            const char quote = *m_at++;
            const qint32 begin = qint32(m_builder.storage().size());
            if (!characters(quote, true))
                return false;
            ++m_at; // the closing quote
            m_builder.attributeFrom(attributeName, begin);
        }
    }
    bool endTag()
    {
        m_at += 2;
        if (!name() || !m_builder.openIs(m_name))
            return false;
        skipSpace();
        if (m_at >= m_end || *m_at != '>')
            return false;
        ++m_at;
        m_builder.endElement();
        return true;
    }
    bool text()
    {
        const qint32 begin = qint32(m_builder.storage().size());
        m_blank = true;
        if (!characters('<', false))
            return false;
        if (m_blank)
            m_builder.storage().truncate(begin);
        else
            m_builder.textFrom(begin);
        return true;
    }
    bool cdata()
    {
        m_at += 9;
        const char* close = nullptr;
        const char* start = m_at;
        if (!skipPast("]]>", &close) || !checkedChars(start, close))
            return false;
        QString& out = m_builder.storage();
        const qint32 begin = qint32(out.size());
        if (!appendRun(start, close))
            return false;
        normalizeLineEnds(begin);
        m_builder.textFrom(begin);
        return true;
    }
    // The characters of an attribute value up to its quote, or of a text up
    // to the next '<', into the tree's storage: references resolved, line ends
    // made '\n', and in a value every white space a space.
    bool characters(char stop, bool value)
    {
        QString& out = m_builder.storage();
        const char* run = m_at;
        while (m_at < m_end && *m_at != stop) {
            const char c = *m_at;
            if (c == '&' || c == '\r' || (value && (c == '\n' || c == '\t')) || (value && c == '<')
                || (!value && c == ']' && m_end - m_at >= 3 && m_at[1] == ']' && m_at[2] == '>')) {
                if (!appendRun(run, m_at))
                    return false;
                if (c == '<' || c == ']')
                    return false;
                if (c == '&') {
                    if (!reference())
                        return false;
                    m_blank = false; // a reference makes no white space of its text
                } else if (c == '\r') {
                    out.append(QChar(value ? ' ' : '\n'));
                    ++m_at;
                    if (m_at < m_end && *m_at == '\n')
                        ++m_at;
                } else {
                    out.append(QChar(' '));
                    ++m_at;
                }
                run = m_at;
                continue;
            }
            if (m_blank && !isSpace(c))
                m_blank = false;
            ++m_at;
        }
        if (m_at >= m_end && value)
            return false;
        return appendRun(run, m_at);
    }
    // The text between the pointers, checked, appended as it stands.
    bool appendRun(const char* from, const char* to)
    {
        if (from == to)
            return true;
        const char* c = from;
        while (c < to && ((uchar(*c) >= 0x20 && uchar(*c) < 0x80) || *c == '\n' || *c == '\t'))
            ++c;
        if (c == to) {
            m_builder.storage().append(QLatin1StringView(from, to - from));
            return true;
        }
        if (!checkedChars(from, to))
            return false;
        // fromUtf8 takes a U+FEFF at the start for a byte order mark and
        // leaves it out; a run may start anywhere in a text, where it is a
        // character like any other.
        while (to - from >= 3 && uchar(from[0]) == 0xEF && uchar(from[1]) == 0xBB && uchar(from[2]) == 0xBF) {
            m_builder.storage().append(QChar(0xFEFF));
            from += 3;
        }
        m_builder.storage().append(QString::fromUtf8(from, to - from));
        return true;
    }
    // Whether the bytes are well-formed UTF-8 of characters a document may hold.
    static bool checkedChars(const char* from, const char* to)
    {
        for (const char* c = from; c < to;) {
            const uchar b = uchar(*c);
            if (b < 0x80) {
                if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
                    return false;
                ++c;
                continue;
            }
            int more = 0;
            char32_t code = 0;
            if ((b & 0xE0) == 0xC0) {
                more = 1;
                code = b & 0x1F;
            } else if ((b & 0xF0) == 0xE0) {
                more = 2;
                code = b & 0x0F;
            } else if ((b & 0xF8) == 0xF0) {
                more = 3;
                code = b & 0x07;
            } else {
                return false;
            }
            if (to - c <= more)
                return false;
            for (int k = 1; k <= more; ++k) {
                const uchar n = uchar(c[k]);
                if ((n & 0xC0) != 0x80)
                    return false;
                code = (code << 6) | (n & 0x3F);
            }
            static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
            if (code < least[more] || (code >= 0xD800 && code <= 0xDFFF) || !ZqCommonUtils::DomText::isXmlChar(code))
                return false;
            c += more + 1;
        }
        return true;
    }
    // &lt; &gt; &amp; &apos; &quot; &#N; &#xH;
    bool reference()
    {
        const char* semicolon = m_at + 1;
        while (semicolon < m_end && semicolon - m_at <= 12 && *semicolon != ';')
            ++semicolon;
        if (semicolon >= m_end || *semicolon != ';')
            return false;
        const QByteArray body(m_at + 1, semicolon - m_at - 1);
        QString& out = m_builder.storage();
        if (body == "lt")
            out.append(QChar('<'));
        else if (body == "gt")
            out.append(QChar('>'));
        else if (body == "amp")
            out.append(QChar('&'));
        else if (body == "apos")
            out.append(QChar('\''));
        else if (body == "quot")
            out.append(QChar('"'));
        else if (body.startsWith('#') && body.size() > 1) {
            bool ok = false;
            const uint code = body.at(1) == 'x' ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
            const QByteArray digits = body.mid(body.at(1) == 'x' ? 2 : 1);
            for (char d : digits) {
                if (!(d >= '0' && d <= '9') && !(body.at(1) == 'x' && ((d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F'))))
                    ok = false;
            }
            if (!ok || digits.isEmpty() || !ZqCommonUtils::DomText::isXmlChar(char32_t(code)))
                return false;
            const char32_t c32 = char32_t(code);
            out.append(QString::fromUcs4(&c32, 1));
        } else {
            return false;
        }
        m_at = semicolon + 1;
        return true;
    }
    // '\r\n' and a lone '\r' in storage from begin become '\n'.
    void normalizeLineEnds(qint32 begin)
    {
        QString& out = m_builder.storage();
        if (!QStringView(out).mid(begin).contains(QChar('\r')))
            return;
        QString fixed = out.mid(begin);
        fixed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        fixed.replace(QChar('\r'), QChar('\n'));
        out.truncate(begin);
        out.append(fixed);
    }

    const char* m_at;
    const char* m_end;
    XmlTreeBuilder& m_builder;
    QString m_name;
    bool m_blank = true;
    bool m_sawDoctype = false;
};

} // namespace

namespace {
// The tree when the quick reader takes the text, else null.
std::shared_ptr<const XmlTree> readQuickly(const QByteArray& text)
{
    XmlTreeBuilder builder;
    builder.reserveFor(text.size());
    QuickReader quick(text, builder);
    if (!quick.read())
        return nullptr;
    return builder.finish();
}
} // namespace

std::shared_ptr<const XmlTree> XmlTree::parse(const QByteArray& text, ParseError* error)
{
    if (std::shared_ptr<const XmlTree> tree = readQuickly(text))
        return tree;
    return parseGenerally(text, error);
}

namespace {
// The encoding the XML declaration at the start of text names, empty when
// there is no declaration or it names none.
QByteArray declaredEncoding(QStringView text)
{
    if (!text.startsWith(QLatin1StringView("<?xml")) || text.size() < 6 || !text.at(5).isSpace())
        return {};
    const qsizetype close = text.indexOf(QLatin1StringView("?>"));
    if (close < 0)
        return {};
    const QStringView inside = text.first(close);
    qsizetype at = inside.indexOf(QLatin1StringView("encoding"));
    if (at < 0)
        return {};
    at += 8;
    const auto skipSpace = [&] {
        while (at < inside.size() && inside.at(at).isSpace())
            ++at;
    };
    skipSpace();
    if (at >= inside.size() || inside.at(at) != QLatin1Char('='))
        return {};
    ++at;
    skipSpace();
    if (at >= inside.size() || (inside.at(at) != QLatin1Char('"') && inside.at(at) != QLatin1Char('\'')))
        return {};
    const QChar quote = inside.at(at++);
    const qsizetype endQuote = inside.indexOf(quote, at);
    if (endQuote < 0)
        return {};
    return inside.mid(at, endQuote - at).toLatin1();
}

// The text decoded as the general reader decodes it: in the encoding a byte
// order mark or the first character shows, UTF-8 when neither does, or in
// the one the XML declaration names. Null when the bytes are not text of
// that encoding or no such encoding is known: the reader says why.
QString decodedText(const QByteArray& bytes, bool* utf8)
{
    const QStringConverter::Encoding shown =
        QStringConverter::encodingForData(bytes, u'<').value_or(QStringConverter::Utf8);
    // A declaration is short: its start is enough to read it.
    const QString start = QStringDecoder(shown)(QByteArrayView(bytes).first(qMin(bytes.size(), qsizetype(1024))));
    const QByteArray named = declaredEncoding(start);
    QStringDecoder decoder(shown);
    *utf8 = shown == QStringConverter::Utf8;
    if (!named.isEmpty()) {
        const std::optional<QStringConverter::Encoding> known = QStringConverter::encodingForName(named.constData());
        decoder = known ? QStringDecoder(*known) : QStringDecoder(named.constData());
        *utf8 = known == QStringConverter::Utf8;
    }
    if (!decoder.isValid())
        return QString();
    QString text = decoder(bytes);
    if (decoder.hasError())
        return QString();
    if (text.isNull())
        text = QLatin1StringView("");
    return text;
}

// The length of the character reference at at (after its "&#") when it names
// a character no document may hold, else 0. Beyond the last character there
// is no character to leave out: the reader refuses it.
qsizetype refusedReferenceAt(QStringView text, qsizetype at)
{
    qsizetype i = at + 2;
    const bool hex = i < text.size() && text.at(i) == QLatin1Char('x');
    if (hex)
        ++i;
    const qsizetype digits = i;
    char32_t code = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        code = code * (hex ? 16 : 10) + char32_t(digit);
        if (code > 0x10FFFF)
            return 0;
    }
    if (i == digits || i >= text.size() || text.at(i) != QLatin1Char(';'))
        return 0;
    return ZqCommonUtils::DomText::isXmlChar(code) ? 0 : i + 1 - at;
}

// The text without the characters no document may hold (control characters
// but tab, line feed and carriage return, U+FFFE, U+FFFF, a surrogate
// without its pair), whether they stand as they are or as a character
// reference; each one left out is counted in dropped. A reference stands
// for a character only in values and text: comments, CDATA sections,
// processing instructions and declarations keep theirs as written.
QString withoutRefused(const QString& text, qsizetype* dropped)
{
    const QStringView view(text);
    const qsizetype size = view.size();
    QString out;
    qsizetype run = 0; // where the characters not yet copied out start
    const auto leaveOut = [&](qsizetype at, qsizetype length) {
        if (out.isNull())
            out.reserve(size);
        out.append(view.mid(run, at - run));
        run = at + length;
        ++*dropped;
    };
    // Inside a comment, CDATA section or processing instruction, its end.
    QLatin1StringView markupEnd;
    // Inside a declaration: the depth of its brackets, from 1.
    int declaration = 0;
    for (qsizetype i = 0; i < size;) {
        const char16_t c = view.at(i).unicode();
        if (c < 0x20 || c >= 0xD800) {
            if (QChar::isHighSurrogate(c) && i + 1 < size && view.at(i + 1).isLowSurrogate()) {
                i += 2;
                continue;
            }
            if (!ZqCommonUtils::DomText::isXmlChar(c)) {
                leaveOut(i, 1);
                ++i;
                continue;
            }
        }
        if (!markupEnd.isEmpty()) {
            if (view.mid(i).startsWith(markupEnd)) {
                i += markupEnd.size();
                markupEnd = QLatin1StringView();
                continue;
            }
        } else if (declaration > 0) {
            if (c == u'[' || c == u'<')
                ++declaration;
            else if (c == u']' || c == u'>')
                --declaration;
        } else if (c == u'<') {
            const QStringView rest = view.mid(i);
            if (rest.startsWith(QLatin1StringView("<!--"))) {
                markupEnd = QLatin1StringView("-->");
                i += 4;
                continue;
            }
            if (rest.startsWith(QLatin1StringView("<![CDATA["))) {
                markupEnd = QLatin1StringView("]]>");
                i += 9;
                continue;
            }
            if (rest.startsWith(QLatin1StringView("<?"))) {
                markupEnd = QLatin1StringView("?>");
                i += 2;
                continue;
            }
            if (rest.startsWith(QLatin1StringView("<!")))
                declaration = 1;
        } else if (c == u'&' && i + 1 < size && view.at(i + 1) == QLatin1Char('#')) {
            if (const qsizetype length = refusedReferenceAt(view, i)) {
                leaveOut(i, length);
                i += length;
                continue;
            }
        }
        ++i;
    }
    if (out.isNull())
        return text;
    out.append(view.mid(run));
    return out;
}

// The document in text (bytes, or text already decoded) read by Qt's general reader.
std::shared_ptr<const XmlTree> readGenerally(QXmlStreamReader& reader, qsizetype size, XmlTree::ParseError* error)
{
    reader.setNamespaceProcessing(true);
    XmlTreeBuilder builder;
    builder.reserveFor(size);
    while (!reader.atEnd() && !reader.hasError()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            builder.startElement(reader.qualifiedName());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& a : attributes)
                builder.attribute(a.qualifiedName(), a.value());
            break;
        }
        case QXmlStreamReader::EndElement:
            builder.endElement();
            break;
        case QXmlStreamReader::DTD:
            builder.doctype(reader.dtdName());
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA() || !reader.isWhitespace())
                builder.text(reader.text());
            break;
        default:
            break;
        }
        if (builder.full())
            reader.raiseError(QStringLiteral("The document is too large"));
    }
    if (reader.hasError()) {
        if (error)
            *error = XmlTree::ParseError{reader.errorString(), reader.lineNumber(), reader.columnNumber()};
        return nullptr;
    }
    return builder.finish();
}
} // namespace

std::shared_ptr<const XmlTree> XmlTree::parseDroppingRefused(const QByteArray& text, qsizetype* dropped,
                                                             ParseError* error)
{
    *dropped = 0;
    // The quick reader takes no such character: a text it reads has none,
    // and the common file is not looked through twice.
    if (std::shared_ptr<const XmlTree> tree = readQuickly(text))
        return tree;
    // Left out of the decoded text, not of the bytes: in UTF-16 half the
    // bytes of every text are below 0x20.
    bool utf8 = false;
    QString kept;
    {
        const QString decoded = decodedText(text, &utf8);
        if (decoded.isNull())
            return parseGenerally(text, error);
        kept = withoutRefused(decoded, dropped);
    }
    if (*dropped == 0)
        return parseGenerally(text, error);
    // In UTF-8 again the text is the quick reader's as often as not; in any
    // other encoding it is read as the text it now is, whatever its
    // declaration says.
    if (utf8) {
        const QByteArray bytes = std::exchange(kept, QString()).toUtf8();
        return parse(bytes, error);
    }
    QXmlStreamReader reader(kept);
    return readGenerally(reader, kept.size(), error);
}

std::shared_ptr<const XmlTree> XmlTree::parseGenerally(const QByteArray& text, ParseError* error)
{
    QXmlStreamReader reader(text);
    return readGenerally(reader, text.size(), error);
}

namespace {
// The node after index in document order within the subtree of root, or -1;
// children are skipped when descend is false.
template <typename Items>
qint32 nextInSubtree(const Items& items, qint32 index, qint32 root, bool descend = true)
{
    if (descend && items[std::size_t(index)].firstChild >= 0)
        return items[std::size_t(index)].firstChild;
    while (index != root) {
        if (items[std::size_t(index)].next >= 0)
            return items[std::size_t(index)].next;
        index = items[std::size_t(index)].parent;
    }
    return -1;
}

QDomNode nextInDom(const QDomNode& node, const QDomNode& root)
{
    if (node.hasChildNodes())
        return node.firstChild();
    QDomNode at = node;
    while (at != root) {
        if (!at.nextSibling().isNull())
            return at.nextSibling();
        at = at.parentNode();
    }
    return QDomNode();
}
} // namespace

XmlElement XmlTree::elementFromDom(const QDomNode& node)
{
    QDomNode top = node;
    while (!top.parentNode().isNull())
        top = top.parentNode();
    if (top.isDocument())
        top = top.toDocument().documentElement();
    if (top.isNull() || !top.isElement())
        return XmlElement();

    XmlTreeBuilder builder;
    qint32 found = -1;
    // Elements still open, by their DOM node, to close them on the way up.
    std::vector<QDomNode> open;
    for (QDomNode at = top; !at.isNull(); at = nextInDom(at, top)) {
        while (!open.empty() && at.parentNode() != open.back()) {
            open.pop_back();
            builder.endElement();
        }
        if (at.isElement()) {
            const qint32 index = builder.startElement(at.nodeName());
            const QDomNamedNodeMap attributes = at.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomNode a = attributes.item(i);
                builder.attribute(a.nodeName(), a.nodeValue());
            }
            if (at == node)
                found = index;
            open.push_back(at);
        } else if (at.isText()) { // CDATA sections included
            builder.text(at.nodeValue());
        }
    }
    std::shared_ptr<const XmlTree> tree = builder.finish();
    return XmlElement(tree, found >= 0 ? found : tree->m_root);
}

XmlElement XmlTree::documentElement() const
{
    if (m_root < 0)
        return XmlElement();
    return XmlElement(shared_from_this(), m_root);
}

qint32 XmlTree::elementFrom(qint32 index, const QString& name) const
{
    for (; index >= 0; index = m_items[std::size_t(index)].next) {
        const Item& item = m_items[std::size_t(index)];
        if (item.name >= 0 && (name.isEmpty() || nameOf(item) == name))
            return index;
    }
    return -1;
}

XmlElement::XmlElement(const QDomElement& element) : XmlElement(XmlTree::elementFromDom(element)) {}

XmlElement::XmlElement(std::shared_ptr<const XmlTree> tree, qint32 index) : m_tree(std::move(tree)), m_index(index) {}

XmlElement XmlElement::at(qint32 index) const
{
    return index < 0 ? XmlElement() : XmlElement(m_tree, index);
}

QString XmlElement::tagName() const
{
    return isNull() ? QString() : m_tree->nameOf(item());
}

QString XmlElement::attribute(const QString& name, const QString& defaultValue) const
{
    if (isNull())
        return defaultValue;
    const XmlTree::Item& e = item();
    for (qint32 i = e.begin, end = e.begin + e.count; i < end; ++i) {
        const XmlTree::Attribute& a = m_tree->m_attributes[std::size_t(i)];
        if (m_tree->m_names[a.name] == name)
            return m_tree->chars(a.begin, a.length);
    }
    return defaultValue;
}

bool XmlElement::hasAttribute(const QString& name) const
{
    if (isNull())
        return false;
    const XmlTree::Item& e = item();
    for (qint32 i = e.begin, end = e.begin + e.count; i < end; ++i) {
        if (m_tree->m_names[m_tree->m_attributes[std::size_t(i)].name] == name)
            return true;
    }
    return false;
}

QString XmlElement::text() const
{
    QString text;
    if (isNull())
        return text;
    const auto& items = m_tree->m_items;
    for (qint32 i = m_index; i >= 0; i = nextInSubtree(items, i, m_index)) {
        const XmlTree::Item& at = items[std::size_t(i)];
        if (at.name < 0)
            text.append(QStringView(m_tree->m_chars).mid(at.begin, at.count));
    }
    return text;
}

XmlElement XmlElement::parentElement() const
{
    return isNull() ? XmlElement() : at(item().parent);
}

XmlElement XmlElement::firstChildElement(const QString& tagName) const
{
    return isNull() ? XmlElement() : at(m_tree->elementFrom(item().firstChild, tagName));
}

XmlElement XmlElement::nextSiblingElement(const QString& tagName) const
{
    return isNull() ? XmlElement() : at(m_tree->elementFrom(item().next, tagName));
}

QList<XmlElement> XmlElement::elementsByTagName(const QString& tagName) const
{
    QList<XmlElement> found;
    if (isNull())
        return found;
    const auto& items = m_tree->m_items;
    for (qint32 i = nextInSubtree(items, m_index, m_index); i >= 0; i = nextInSubtree(items, i, m_index)) {
        const XmlTree::Item& at = items[std::size_t(i)];
        if (at.name >= 0 && m_tree->nameOf(at) == tagName)
            found.append(XmlElement(m_tree, i));
    }
    return found;
}

QDomElement XmlElement::toDom(QDomDocument& doc, const std::function<bool(const XmlElement&)>& skipChildren) const
{
    if (isNull())
        return QDomElement();
    const auto& items = m_tree->m_items;
    QDomElement top;
    // The DOM element made for each open element of the subtree.
    std::vector<std::pair<qint32, QDomElement>> open;
    for (qint32 i = m_index; i >= 0;) {
        const XmlTree::Item& at = items[std::size_t(i)];
        while (!open.empty() && open.back().first != at.parent)
            open.pop_back();
        bool descend = false;
        if (at.name >= 0) {
            QDomElement e = doc.createElement(m_tree->nameOf(at));
            for (qint32 a = at.begin, end = at.begin + at.count; a < end; ++a) {
                const XmlTree::Attribute& attribute = m_tree->m_attributes[std::size_t(a)];
                e.setAttribute(m_tree->m_names[attribute.name], m_tree->chars(attribute.begin, attribute.length));
            }
            if (open.empty())
                top = e;
            else
                open.back().second.appendChild(e);
            descend = !(skipChildren && skipChildren(XmlElement(m_tree, i)));
            open.emplace_back(i, e);
        } else if (!open.empty()) {
            open.back().second.appendChild(doc.createTextNode(m_tree->chars(at.begin, at.count)));
        }
        i = nextInSubtree(items, i, m_index, descend);
    }
    return top;
}
