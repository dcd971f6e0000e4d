#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QByteArray;
class QDomDocument;
class QIODevice;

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

    // False with the reason in error; after a failed upgrade step the user
    // has been told already and error stays as it was.
    bool process(QString& error);
    // -1.0 for a file without a version.
    double loadedFileVersion() const;

    // True when bytes are a well-formed project file of a version the loaders
    // read without rewriting, with at most one image list: a file nothing
    // refuses before the loaders. Read with a stream reader, without building
    // the document, so an open can let the project before go first. False
    // says only that the file must be parsed whole to know.
    static bool readsAsIs(const QByteArray& bytes);

    // The newest version this build reads, and the one it writes.
    static const QString kCurrentFileVersion;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
