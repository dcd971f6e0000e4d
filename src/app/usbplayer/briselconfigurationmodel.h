#pragma once

#include <QAbstractListModel>
#include <QDomElement>
#include <QPointer>
#include <QSize>

class BriselConfiguration;
class ControllerBrxConfigurationModel;
class ProjectBrxConfigurationModel;
class ProjectBrxConfigurationModelItemDelegate;
class QDomDocument;

namespace ZqCommonUtils {
class Timer;
}

// Where the USB show player's two configurations live: the project's, saved
// with the project's own controller, and a connected player's, each shown by
// a property tree of its own (lhs and rhs) that owns it. Bursts of changes
// are merged into one rebuild of the project's tree 33 ms after the last.
class BriselConfigurationModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static BriselConfigurationModel* Instance();

    // As many rows as the project's tree; no view shows this model's data.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Installs a new default project configuration.
    void initConfigurationList();
    // Replaces (and destroys) the project configuration. False for null.
    bool setItem(BriselConfiguration* configuration);
    BriselConfiguration* getItem() const;
    BriselConfiguration* getControllerItem() const;
    QString uid() const;
    QString index2controllerItemUid(const QModelIndex& index) const;
    // Destroys the project configuration until the next setItem.
    void clear();
    // Stops following the project configuration's changes; it stays.
    void clearItem();
    void setControllerItem(BriselConfiguration* configuration);
    // Only while connected.
    void clearControllerItem();
    void setControllerConnected(bool connected);
    bool controllerConnected() const { return m_controllerConnected; }
    QSize viewSize() const { return QSize(1000, 24); }

    ProjectBrxConfigurationModel* lhs() const { return m_lhs; }
    ControllerBrxConfigurationModel* rhs() const { return m_rhs; }
    ProjectBrxConfigurationModelItemDelegate* lhsItemDelegate() const;
    ProjectBrxConfigurationModelItemDelegate* rhsItemDelegate() const;

    QDomElement createElement(QDomDocument& doc, bool& ok);
    bool loadElement(QDomElement& parent, QString& error);
    // Files before 0.3 have no player configuration.
    bool loadElement(QDomElement& parent, QString& error, double fileVersion);

signals:
    void cleared();
    void itemSet(QString uid);

public slots:
    void layoutChanged_DPC();
    void handle_item_propertyChanged();
    void handle_request_layoutChanged_DPC();

private:
    explicit BriselConfigurationModel(QObject* parent);
    void emitRowsChanged();
    void watch(BriselConfiguration* configuration, bool on);

    QString m_elementName;
    QPointer<BriselConfiguration> m_item;
    QPointer<BriselConfiguration> m_controllerItem;
    ZqCommonUtils::Timer* m_layoutTimer;
    bool m_controllerConnected = false;
    ProjectBrxConfigurationModel* m_lhs;
    ControllerBrxConfigurationModel* m_rhs;
};
