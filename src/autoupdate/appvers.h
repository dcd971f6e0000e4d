#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QDomElement;

namespace ZqCommonUtils {

class OSVers;

// The releases of one application, per operating system.
class AppVers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString app_name READ App WRITE setApp)
public:
    explicit AppVers(QObject* parent = nullptr);

    QString App() const { return m_app; }
    void setApp(const QString& app) { m_app = app; }

    // Reads one "OS" element; the first of a name wins.
    void parseOSInfo(const QDomElement& element);
    // The newest suitable release for "Mac", the one system the program looks at.
    bool getLatestRevision(unsigned& releaseType, unsigned& major, unsigned& minor, unsigned& rev, unsigned& build,
                           QString& url) const;

private:
    QString m_app;
    QHash<QString, OSVers*> m_systems;
};

} // namespace ZqCommonUtils
