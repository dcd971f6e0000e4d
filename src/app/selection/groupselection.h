#pragma once

#include "iclipboardselection.h"
#include "propertymodel.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <memory>

class Group;
class GroupLayer;
class QAbstractItemDelegate;

// The groups selected on the map, in the order they were selected: the
// group layer's clipboard target (copy, paste, duplicate, cut, delete,
// select all) and the model the property table shows while groups are
// selected.
class GroupSelection : public PropertyModel, public IClipboardSelection
{
    Q_OBJECT
public:
    // The limits of the width and height rows, and of the position rows.
    static constexpr int kMinSize = 10;
    static constexpr int kMaxSize = 10000;
    static double maximumX();
    static double maximumY();

    explicit GroupSelection(GroupLayer& layer);
    ~GroupSelection() override;

    void addGroup(Group* group);
    void removeGroup(Group* group);
    void clear();
    QList<Group*> listGroups() const { return m_groups; }
    QStringList listGroupUids() const;
    int count() const { return m_groups.size(); }
    bool contains(Group* group) const { return m_groups.contains(group); }
    // The delegate the property table uses with this model.
    QAbstractItemDelegate* itemDelegate() const;

    // Set while the layer's Duplicate runs: the paste is named "Duplicate group".
    void setDuplicateGroup(bool duplicate) { m_duplicate = duplicate; }
    // Successful pastes since the last copy; pasted groups move that many
    // grid steps further.
    int pasteCount() const { return m_pasteCount; }
    // The list ordered by the active show's rows (the lowest row last); the
    // selection order when no show is active.
    QList<Group*> arrangeGroupSelectionByRow(QList<Group*> groups) const;

    void handleCut() override;
    void handleCopy() override;
    void handlePaste() override;
    void handleDelete() override;
    void handleSelectAll() override;
    bool hasItems() override;
    bool hasItemsSelected() override;
    bool hasActiveItems() override;
    bool pasteSupports(const QMimeData* data) override;

public slots:
    // The rows again: the debug row and the position limits follow the preferences.
    void rebuildPropertyList();
    void handleDragPosChanged(qreal x, qreal y);
    void handleGroupLocationChanged(Group* group, qreal x, qreal y);
    void handleGroupDimensionsChanged(Group* group, qreal width, qreal height);
    void handleGroupNameChanged(const QString& uid, const QString& name);
    void handleGroupColorChanged(Group* group, const QColor& color);

protected:
    PropertyItemBase* rootItem() const override;

private:
    struct Rows;
    std::unique_ptr<Rows> d;
    GroupLayer& m_layer;
    QList<Group*> m_groups;
    int m_pasteCount = 0;
    bool m_duplicate = false;
};
