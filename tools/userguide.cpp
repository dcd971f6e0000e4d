// Typesets the user guide at build time: reads the guide's Markdown text and
// writes it as a paginated PDF, which Help Contents opens.
//
//   userguide <guide.md> <output.pdf>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstdio>

namespace {

int fail(const QString& text)
{
    std::fprintf(stderr, "userguide: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Typesetting needs fonts but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: userguide <guide.md> <output.pdf>"));

    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1: %2").arg(source.fileName(), source.errorString()));
    const QString text = QString::fromUtf8(source.readAll());
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("%1 is empty").arg(source.fileName()));

    const QString target = args.at(2);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return fail(QStringLiteral("cannot make the folder of %1").arg(target));
    QPdfWriter pdf(target);
    pdf.setTitle(QStringLiteral("Lumaplot 3 User Guide"));
    pdf.setCreator(QStringLiteral("Lumaplot 3"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                  QPageLayout::Millimeter));

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setMarkdown(text);
    // A table that runs over a page repeats its header row on the next.
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setHeaderRowCount(1);
            table->setFormat(format);
        }
    }
    // Without a page size of its own the document is laid out on the
    // printable area of each page, and the pages are numbered.
    document.print(&pdf);
    return QFileInfo(target).size() > 0 ? 0 : fail(QStringLiteral("nothing was written to %1").arg(target));
}
