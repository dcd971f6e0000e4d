#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QObject>
#include <QStringList>

// Reads and writes colour library elements. Reading reports every list and
// colour through signals, so whoever listens decides where they land: a list
// item for the project file, the library model for user and preset files.
// Keeps no state between calls.
class LP3ProjectHelper : public QObject
{
    Q_OBJECT
public:
    explicit LP3ProjectHelper(QObject* parent = nullptr);

    // Walks every "ColorLibrary" element of the document. Colours of an
    // unnamed list in files older than 0.96 are also handed back as old
    // presets (their uids, the first 12 only). Problems leave their text in
    // error; reading goes on, and the answer is true.
    bool loadDocument(QDomDocument& document, QString& error, double version, QStringList& oldPresets);

    // A "ColorLibrary" element (not attached) with one "Color" per position
    // of the five lists, which must be of equal length.
    QDomElement createElement(QDomDocument& document, bool& ok, const QStringList& uids,
                              const QStringList& names, const QStringList& values,
                              const QStringList& originatingPresets, const QStringList& vendorIds);

signals:
    void insertColor(QString uid, QString name, QString valueString, QString originatingPreset,
                     const QString& listName, const QString& vendorId);
    void insertList(const QString& listName, bool isUserLibrary);
    void foundOldPreset(const QString& uid);
};
