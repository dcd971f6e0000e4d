#pragma once

#include "iclipboardselection.h"
#include "propertymodel.h"
#include "zqcolor/colorutils.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>

class Fixture;
class FixtureLayer;
class QAbstractItemDelegate;
template <class T>
class PropertyItem;

// The fixtures selected on the map, in the order they were selected. The
// fixture layer feeds it in batches from the fixtures' own selected flags. It
// is the model the property table shows while fixtures are selected (one row
// per property, speaking for all of them; one node row per node number) and
// the fixture layer's clipboard target. It also keeps the choice lists of its
// combo-box rows: the project's output ports and the colour modes a fixture
// offers.
class FixtureSelection : public PropertyModel, public IClipboardSelection
{
    Q_OBJECT
public:
    // The limits of the width and height rows.
    static constexpr int kMinSize = 1;
    static constexpr int kMaxSize = 2000;
    // The choices of the two curve rows, a curve type each.
    static QStringList curveChoices();

    FixtureSelection(QObject* parent, FixtureLayer& layer);
    ~FixtureSelection() override;

    // Each emits selectionChanged() when the set changed.
    void addFixture(Fixture* fixture);
    void removeFixture(Fixture* fixture);
    // A batch of additions and removals (the layer applying its fixtures'
    // selected flags): the rows are made afresh, the choice lists follow the
    // fixture added last and selectionChanged() is emitted once, at the end.
    void beginBatch();
    void endBatch();
    QList<Fixture*> fixtures() const;
    int count() const { return int(m_members.size()); }
    bool contains(Fixture* fixture) const { return m_members.contains(fixture); }
    QAbstractItemDelegate* itemDelegate() const;

    // Runs the edit's macro for every selected fixture; answers whether it ran.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The IO mode, Huelock and profile choices, taken from this fixture.
    void rebuildProfileComboBoxes(Fixture* fixture);
    // The texts of a combo-box row's choices, for the row with this name.
    QStringList choices(const QString& rowName) const;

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
    void rebuildPropertyList();
    // Every cell may have changed; the edit actions follow the selection.
    void addFixture_DPC();
    void handleControllerChanged(bool onlyAppendedNewPorts);
    void handleDragPosChanged(qreal x, qreal y);
    void handleFixtureLocationChanged(Fixture* fixture, qreal x, qreal y);
    void handleFixtureNameChanged(const QString& uid, const QString& name);
    void handleFixtureColorChanged(Fixture* fixture, const QColor& color);
    void handleFixturePortChanged(Fixture* fixture, const QString& portUid);
    void handleFixturePropertiesChanged();

signals:
    void selectionChanged();
    void portListChanged(const QStringList& portList, bool onlyAppendedNewPorts);

protected:
    PropertyItemBase* rootItem() const override;
    // An edit of the position, angle or size takes the groups the fixtures
    // leave or come under along, in the same step.
    MacroCommand* createCommand(PropertyItemBase* item, int subIndex, const QVariant& value) override;

private:
    void connectFixture(Fixture* fixture);
    // Drops from the list the fixtures a batch removed.
    void compact() const;

    struct Impl;
    std::unique_ptr<Impl> d;
    FixtureLayer& m_layer;
    // In selection order; the rows read it. During a batch it may still hold
    // fixtures already removed from the members.
    mutable QList<Fixture*> m_fixtures;
    mutable bool m_stale = false;
    QSet<Fixture*> m_members;
    int m_batch = 0;
    bool m_batchChanged = false;
    QPointer<Fixture> m_lastAdded;
};
