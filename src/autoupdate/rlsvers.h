#pragma once

#include <QObject>
#include <QString>

namespace ZqCommonUtils {

// One release of an application for one operating system: its type name
// ("Alpha", "Beta", "RC", "Gold"), its version and its download page.
class RlsVers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString release_type READ ReleaseType WRITE setReleaseType)
    Q_PROPERTY(unsigned major_number READ Major WRITE setMajor)
    Q_PROPERTY(unsigned minor_number READ Minor WRITE setMinor)
    Q_PROPERTY(unsigned rev_number READ Rev WRITE setRev)
    Q_PROPERTY(unsigned build_number READ Build WRITE setBuild)
    Q_PROPERTY(QString url_string READ URL WRITE setURL)
public:
    explicit RlsVers(QObject* parent = nullptr);

    QString ReleaseType() const { return m_releaseType; }
    void setReleaseType(const QString& type) { m_releaseType = type; }
    unsigned Major() const { return m_major; }
    void setMajor(unsigned value) { m_major = value; }
    unsigned Minor() const { return m_minor; }
    void setMinor(unsigned value) { m_minor = value; }
    unsigned Rev() const { return m_rev; }
    void setRev(unsigned value) { m_rev = value; }
    unsigned Build() const { return m_build; }
    void setBuild(unsigned value) { m_build = value; }
    QString URL() const { return m_url; }
    void setURL(const QString& url) { m_url = url; }

    // Copies the type, the numbers and the address; the parent stays.
    RlsVers& operator=(const RlsVers& other);
    // Major, minor and rev decide in that order; the build only when they are equal.
    bool isNewerThan(const RlsVers& other) const;

private:
    QString m_releaseType;
    unsigned m_major = 0;
    unsigned m_minor = 0;
    unsigned m_rev = 0;
    unsigned m_build = 0;
    QString m_url;
};

} // namespace ZqCommonUtils
