#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringEncoder>
#include <QStringList>

// Lists as spreadsheets read and save them again: the cells of a
// comma-separated text, written back in the forms spreadsheets use in other
// locales and as "Unicode text".

// The cells of a list as a spreadsheet reads them: a quoted cell without
// its quotes, a doubled quote inside it as one; a bare cell as it stands.
inline QList<QStringList> spreadsheetCells(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != '"')
                cell += c;
            else if (i + 1 < text.size() && text.at(i + 1) == '"')
                cell += text.at(++i);
            else
                quoted = false;
        } else if (c == '"' && cell.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',' || c == '\n') {
            row << cell;
            cell.clear();
            wasQuoted = false;
            if (c == '\n') {
                rows << row;
                row.clear();
            }
        } else {
            cell += c;
        }
    }
    return rows;
}

// The cells written again as a spreadsheet writes them: separated by
// separator, quoted where a cell holds the separator, a quote or a line end,
// or every text when quoteTexts; with a decimal comma where asked.
inline QString spreadsheetText(const QList<QStringList>& rows, QChar separator, bool quoteTexts,
                               bool decimalComma, const QString& lineEnd)
{
    QString text;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (QString cell : row) {
            bool number = false;
            cell.toDouble(&number);
            if (number && decimalComma)
                cell.replace('.', ',');
            const bool quote = (quoteTexts && !number && !cell.isEmpty()) || cell.contains(separator)
                || cell.contains('"') || cell.contains('\n') || cell.contains('\r');
            cells << (quote ? '"' + QString(cell).replace("\"", "\"\"") + '"' : cell);
        }
        text += cells.join(separator) + lineEnd;
    }
    return text;
}

// The text in that encoding, with its byte order mark.
inline QByteArray encoded(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}
