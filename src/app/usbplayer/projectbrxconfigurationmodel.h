#pragma once

#include "brxhashpropertyitem.h"
#include "selection/propertymodel.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class BriselConfiguration;
class ProjectBrxConfigurationModelItemDelegate;
template<class T>
class PropertyItem;

// One USB show player configuration as a flat two-column table, "Property"
// and "Value": what the player plays, the effect, and the effect's shown
// parameters. Every edit of a value is one undoable step, after which the
// rows are built afresh. The model owns the configuration it shows.
class ProjectBrxConfigurationModel : public PropertyModel
{
    Q_OBJECT
public:
    explicit ProjectBrxConfigurationModel(QObject* parent);
    ~ProjectBrxConfigurationModel() override;

    // Shows configuration and takes it over. False for null.
    bool setConfiguration(BriselConfiguration* configuration);
    // Builds the rows again; the shown configuration stays. False for null.
    bool removeConfiguration(BriselConfiguration* configuration);
    // Destroys the shown configuration and shows none.
    bool deleteItem();
    BriselConfiguration* getItem() const;
    int count() const { return getItem() ? 1 : 0; }
    ProjectBrxConfigurationModelItemDelegate* itemDelegate() const;

    // The shown properties as the configuration answers for them, by name,
    // and in table order under the play type's text (the only group).
    void buildPropertyNameHash(QHash<QString, BrxHashPropertyItem>& byName,
                               QHash<QString, QList<BrxHashPropertyItem>>& byGroup) const;
    // Gives the row the editor (and translater) of an editor kind; kinds
    // without an editor here leave the row as it is.
    void setWidgetFactory(PropertyItem<BriselConfiguration>* row, int kind) const;
    void updateModel();

    // The value column of an editable row. An unchanged value records
    // nothing and answers false; the rows are built afresh once the view has
    // closed its editor.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

public slots:
    void handleModelReset();
    void rebuildPropertyList();

private slots:
    // The configuration's values changed: every cell is read again.
    void handleEffectPropertiesChanged();

protected:
    PropertyItemBase* rootItem() const override;
    QString undoText() const override;

private:
    void appendRow(PropertyItem<BriselConfiguration>* root, const BrxHashPropertyItem& record);

    struct Factories;
    std::unique_ptr<Factories> m_factories;
    QPointer<BriselConfiguration> m_configuration;
    // What the rows act on: the shown configuration while rows exist.
    QList<BriselConfiguration*> m_configurations;
    std::unique_ptr<PropertyItem<BriselConfiguration>> m_root;
    ProjectBrxConfigurationModelItemDelegate* m_delegate = nullptr;
    bool m_rebuildQueued = false;
};
