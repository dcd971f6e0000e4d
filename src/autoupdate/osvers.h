#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QDomElement;

namespace ZqCommonUtils {

class RlsVers;

// The releases of one application for one operating system, one per release type.
class OSVers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString os_name READ OS WRITE setOS)
public:
    explicit OSVers(QObject* parent = nullptr);

    QString OS() const { return m_os; }
    void setOS(const QString& os) { m_os = os; }

    // Reads one "Release" element; the first release of a type wins.
    void parseReleaseInfo(const QDomElement& element);
    // The newest release of type releaseType or a more stable one. On success
    // releaseType becomes the chosen release's type number.
    bool getLatestRevision(unsigned& releaseType, unsigned& major, unsigned& minor, unsigned& rev, unsigned& build,
                           QString& url) const;

    // The name of a type number; text stays as it was for a number outside the table.
    void convertReleaseTypeToString(unsigned releaseType, QString& text) const;
    // The number of a type name; 0 for a name outside the table.
    unsigned convertReleaseStringToType(const QString& text) const;

private:
    QString m_os;
    QHash<QString, RlsVers*> m_releases;
    QHash<unsigned, QString> m_typeNames;
};

} // namespace ZqCommonUtils
