#pragma once

#include "logger/logpriority.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace ZqDeviceLib {

// Base of every device the library models: supplies, show players and
// fixtures. It gives each one a process-wide uid and turns the device's Qt
// properties into the library's property mechanism: list the names, read one
// (the value arrives as devicePropertyValue), ask whether one may be written.
// A device reports only upwards: its signals are relayed to its parent's.
class Device : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint32 device_uid READ uid)
    Q_PROPERTY(quint8 device_category READ categoryValue)
    Q_PROPERTY(quint16 device_product_type READ productTypeValue)
    Q_PROPERTY(QString device_name READ name)
    Q_PROPERTY(QString device_image_path READ imagePath)
    Q_PROPERTY(QString device_url READ productURL)
    Q_PROPERTY(bool device_proxy_flag READ isProxy)
    Q_PROPERTY(bool discovered READ isDiscovered WRITE setDiscovered)

public:
    enum class Category : quint8 { None = 0, Dorv = 1, Fixture = 2, RdmFixture = 3, Hybrid = 4 };
    Q_ENUM(Category)
    // Why dorvDeviceFault closed a player's link: its port failed (the
    // player was unplugged or switched off), the player left a request
    // unanswered for a whole wait, a connect found another player (or none)
    // where the chosen one was, and it on no other port, or a connect's look
    // over the other ports found it among none of the players that answered
    // while some did not answer.
    enum Fault : quint32 { LinkGoneFault = 1, SilentFault = 2, NotFoundFault = 3, NotAmongAnswersFault = 4 };

    explicit Device(QObject* parent = nullptr);
    ~Device() override;

    quint32 uid() const;
    Category rtti() const;
    void setDeviceCategory(Category category);
    void setProductType(quint32 productType);
    quint32 productType() const;
    void setImagePath(const QString& path);
    QString imagePath() const;
    void setProductURL(const QString& url);
    QString productURL() const;
    void setProxy(bool proxy);
    bool isProxy() const;
    bool isDiscovered() const;
    void setSpecialIdentifier(quint8 identifier);
    quint8 specialIdentifier() const;
    // Lets a replacement object keep the uid of the object it replaces.
    void forceUID(int uid);

    static quint32 generateUID();
    static QString formatSN(quint64 sn);
    static void validateDeviceProperty(const QString& propertyName, QVariant& value);

    // Property names from Device's own down to meta's class, base class first.
    void appendPropertiesUpToClass(QStringList& list, const QMetaObject* meta);
    // Reads one property and emits it; hardRead asks the accessors to go to
    // the hardware.
    void getProperty(const QString& propertyName, bool hardRead);
    bool isPropertyWritable(const QString& propertyName);

public slots:
    virtual void test();
    virtual void setName(const QString& name);
    // Not const: some devices ask the hardware for their name when read.
    virtual QString name();
    virtual void setDiscovered(bool discovered);
    virtual bool supportsFileTransfer();
    virtual bool supportsDirectFileTransfer();
    virtual void hardPropertyGet(const QString& propertyName);
    virtual void hardPropertySet(const QString& propertyName, const QVariant& value, quint8 flags);

signals:
    void readFixtureNodeCount(quint32 uid);
    void libraryError(quint32 errorCode, QVector<QVariant> additionalInfo, QString verboseError);
    void log(LOGPRIORITY logLevel, LOGTYPE logType, QString objectName, QString logMessage);
    void devicePropertyValue(Device::Category dc, quint32 uid, QString propertyName, QVariant propertyValue);
    void devicePropertyObjectValue(quint32 uid, QString propertyName, const QObject* value);
    void deviceError(quint32 uid, Device::Category dc, quint32 errorCode, QVector<QVariant> additionalInfo);
    void dorvDeviceFault(quint32 dorvUID, quint32 faultID);

protected:
    // Every line of the library goes out with type 2 and the object's name.
    void logLine(eLogPriority priority, const QString& text);
    // Set by getProperty; subclass accessors consult it.
    bool hardReadRequested() const;

private:
    quint8 categoryValue() const;
    quint16 productTypeValue() const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ZqDeviceLib
