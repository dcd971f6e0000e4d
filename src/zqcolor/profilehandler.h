#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class QXmlStreamAttributes;

// Takes the elements of a fixture profile document and, at the end of each
// "Profile", writes what it collected into the tristimulus records of that
// profile. Lives for one reading of the file.
class ProfileHandler
{
public:
    void startElement(const QString& qualifiedName, const QXmlStreamAttributes& attributes);
    // False stops the reading (an invalid profile index).
    bool endElement(const QString& qualifiedName);
    QString errorString() const { return QString(); }

private:
    int m_profileIndex = 0;
    QList<QVector<double>> m_channelValues;
    QList<QVector<double>> m_naturalValues;
    QStringList m_channelNames;
};
