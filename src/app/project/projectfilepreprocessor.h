#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QByteArray;
class QDomDocument;
class QIODevice;
class XmlElement;

// Turns the bytes of a project file into a document the current loaders
// understand: parses it, checks the root and the file version, and rewrites
// files older than 0.92 in place, one version step after another. One
// preprocessor per opened file.
class ProjectFilePreprocessor : public QObject
{
    Q_OBJECT
public:
    ProjectFilePreprocessor(QDomDocument& document, QIODevice& device, QObject* parent = nullptr);
    ~ProjectFilePreprocessor() override;

    // What lies below elements of these names stays out of the document: its
    // readers take it from the parsed file (fileRoot), held compactly. The
    // elements themselves, with their attributes, are in the document.
    void setReadCompactly(const QSet<QString>& tagNames);

    // False with the reason in error; after a failed upgrade step the user
    // has been told already and error stays as it was.
    bool process(QString& error);
    // -1.0 for a file without a version.
    double loadedFileVersion() const;
    // The root of the file as parsed, null before a parse.
    XmlElement fileRoot() const;
    // How many characters no document may hold the file carried, left out
    // while parsing it (files saved before their writer left them out).
    qsizetype droppedCharacters() const;

    // The newest version this build reads, and the one it writes.
    static const QString kCurrentFileVersion;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
