#pragma once

#include "ipixmapfactory.h"
#include "itranslater.h"
#include "iwidgetfactory.h"
#include "undo/macrocommand.h"
#include "zqcolorpicker/itranslaterlib.h"

#include <QCoreApplication>
#include <QDebug>
#include <QList>
#include <QLocale>
#include <QPixmap>
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class Command;
class QObject;

// What a property model and its item delegate need of a row, whatever the
// type of the objects it edits.
class PropertyItemBase
{
public:
    PropertyItemBase(const QString& name, const QString& toolTip, const QVariant& minimum, const QVariant& maximum)
        : m_name(name), m_toolTip(toolTip), m_minimum(minimum), m_maximum(maximum)
    {
    }
    virtual ~PropertyItemBase() = default;
    PropertyItemBase(const PropertyItemBase&) = delete;
    PropertyItemBase& operator=(const PropertyItemBase&) = delete;

    QString name() const { return m_name; }
    QString toolTip() const { return m_toolTip; }
    QVariant minimum() const { return m_minimum; }
    QVariant maximum() const { return m_maximum; }

    Qt::ItemFlags nameFlags() const { return m_nameFlags; }
    Qt::ItemFlags valueFlags() const { return m_valueFlags; }
    void setNameFlags(Qt::ItemFlags flags) { m_nameFlags = flags; }
    void setValueFlags(Qt::ItemFlags flags) { m_valueFlags = flags; }
    // Read-only rows: selectable, neither enabled nor editable.
    void setReadOnly() { m_valueFlags = Qt::ItemIsSelectable; }

    IWidgetFactory* editorFactory() const { return m_editorFactory; }
    void setEditorFactory(IWidgetFactory* factory) { m_editorFactory = factory; }
    ITranslater* translater() const { return m_translater; }
    ZqColorPickerLib::ITranslaterLib* colorTranslater() const { return m_colorTranslater; }
    // A row has at most one of the two translaters.
    void setTranslater(ITranslater* translater)
    {
        m_translater = translater;
        m_colorTranslater = nullptr;
    }
    void setColorTranslater(ZqColorPickerLib::ITranslaterLib* translater)
    {
        m_colorTranslater = translater;
        m_translater = nullptr;
    }
    // For factories that are their own translaters.
    template<class Factory>
    void setEditorAndTranslater(Factory* factory)
    {
        setEditorFactory(factory);
        setTranslater(factory);
    }
    IPixmapFactory* pixmapFactory() const { return m_pixmapFactory; }
    void setPixmapFactory(IPixmapFactory* factory) { m_pixmapFactory = factory; }
    QString pixmapKey() const { return m_pixmapKey; }
    void setPixmapKey(const QString& key) { m_pixmapKey = key; }

    // The name side of one table row.
    virtual QVariant d(int role, int subIndex)
    {
        Q_UNUSED(subIndex)
        return role == Qt::DisplayRole ? QVariant(m_name) : QVariant();
    }
    // The table rows this row occupies.
    virtual int count() { return 1; }

    // Through the row family, for code that does not know the object type.
    virtual QVariant value(int role, int subIndex) = 0;
    virtual int tableRowCount() const = 0;
    virtual PropertyItemBase* tableRow(int row, int& subIndex) const = 0;
    virtual PropertyItemBase* parentRow() const = 0;
    virtual MacroCommand* createCommand(QObject* parent, int subIndex, const QVariant& value) = 0;

    QPixmap createPixmap(const QVariant& value) const
    {
        return m_pixmapFactory ? m_pixmapFactory->createPixmap(m_pixmapKey, value) : QPixmap();
    }

    // The first table row this row occupies under its parent; -1 for the root.
    int firstTableRow() const;
    // Drops what this row and the rows under it kept of the objects' values:
    // a value, or the list of objects, changed.
    virtual void forgetMerged() {}

protected:
    QVariant toEdit(const QVariant& value) const
    {
        if (m_translater)
            return m_translater->toEdit(value);
        return m_colorTranslater ? m_colorTranslater->toEdit(value) : value;
    }
    QVariant toDisplay(const QVariant& value) const
    {
        if (m_translater)
            return m_translater->toDisplay(value);
        return m_colorTranslater ? m_colorTranslater->toDisplay(value) : value;
    }
    QVariant fromEdit(const QVariant& value) const
    {
        if (m_translater)
            return m_translater->fromEdit(value);
        return m_colorTranslater ? m_colorTranslater->fromEdit(value) : value;
    }
    // A cell whose objects disagree: empty text to show and to edit, and no
    // answer for any other role, so that no kind of row draws a check box,
    // a font or a picture for it.
    static QVariant mixedValue(int role)
    {
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(QString()) : QVariant();
    }

private:
    QString m_name;
    QString m_toolTip;
    Qt::ItemFlags m_nameFlags = Qt::ItemIsEnabled;
    Qt::ItemFlags m_valueFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    IWidgetFactory* m_editorFactory = nullptr;
    IPixmapFactory* m_pixmapFactory = nullptr;
    QString m_pixmapKey;
    ITranslater* m_translater = nullptr;
    ZqColorPickerLib::ITranslaterLib* m_colorTranslater = nullptr;
    QVariant m_minimum;
    QVariant m_maximum;
};

// A typed formula: "=" with an optional operator (+, -, * or /) and a number,
// applied to each object's own value.
struct PropertyFormula
{
    enum class Kind { None, Valid, Refused };
    // None when the text is no formula; Refused for an operand that is not a
    // number or a division by 0.
    static PropertyFormula parse(const QVariant& edited);
    // The new value for an object currently holding current; false when the
    // result is no finite number.
    bool apply(const QVariant& current, double& result) const;

    Kind kind = Kind::None;
    QChar op;
    double operand = 0.0;

private:
    double applyTo(double value) const;
};

// One row of a property model, speaking for all selected objects at once:
// reading merges their values, an edit is one macro command with one child
// per object. Used as is for the invisible root.
template<class T>
class PropertyItem : public PropertyItemBase
{
public:
    PropertyItem(const QString& name, PropertyItem<T>* parent, QList<T*>& objects, const QString& toolTip,
                 const QVariant& minimum, const QVariant& maximum)
        : PropertyItemBase(name, toolTip, minimum, maximum), m_objects(objects), m_parent(parent)
    {
    }
    ~PropertyItem() override { qDeleteAll(m_children); }

    // Takes the row over; rows show in the order they are appended.
    void appendChild(PropertyItem<T>* child) { m_children.append(child); }
    QList<PropertyItem<T>*> children() const { return m_children; }
    PropertyItem<T>* parent() const { return m_parent; }
    QList<T*>& objects() const { return m_objects; }

    virtual int numRows(T* object)
    {
        Q_UNUSED(object)
        return 1;
    }
    virtual QVariant v_impl(T* object, int subIndex)
    {
        Q_UNUSED(object)
        Q_UNUSED(subIndex)
        return QVariant();
    }
    virtual Command* createSetValueCommand_impl(T* object, QObject* parent, int subIndex, QVariant value)
    {
        Q_UNUSED(object)
        Q_UNUSED(parent)
        Q_UNUSED(subIndex)
        Q_UNUSED(value)
        return nullptr;
    }

    // Resolves a table row under this row to the child that occupies it and
    // the child's sub-row.
    void getSubIndex(int row, PropertyItem<T>*& item, int& subIndex) const
    {
        item = nullptr;
        subIndex = 0;
        int before = 0;
        for (PropertyItem<T>* child : m_children) {
            if (!child) {
                qDebug() << "PropertyItem::getSubIndex childItem = NULL";
                return;
            }
            const int rows = child->count();
            if (row >= before && row < before + rows) {
                item = child;
                subIndex = row - before;
                return;
            }
            before += rows;
        }
        qDebug() << "PropertyItem::getSubIndex subIndex not found!";
    }

    int childCount() const
    {
        int rows = 0;
        for (PropertyItem<T>* child : m_children)
            rows += child ? child->count() : 0;
        return rows;
    }

    // Set on the root, for all its rows: each row works out its merged values
    // for every sub-row in one pass over the objects when first read and keeps
    // them until forgetMerged(). Only for a model that calls forgetMerged()
    // whenever a value or its list of objects changes; without it every read
    // walks the objects again.
    void setKeepsMerged(bool keep) { m_keepsMerged = keep; }
    bool keepsMerged() const { return m_parent ? m_parent->keepsMerged() : m_keepsMerged; }
    void forgetMerged() override
    {
        m_merged.clear();
        m_mergedKnown = false;
        for (PropertyItem<T>* child : m_children) {
            if (child)
                child->forgetMerged();
        }
    }

    // The objects' values at one sub-row: the first object's value, and
    // whether another one differs.
    struct Merged
    {
        QVariant value;
        bool any = false;
        bool mixed = false;
    };
    Merged merge(int subIndex)
    {
        Merged m;
        for (T* object : m_objects) {
            if (numRows(object) <= subIndex)
                continue;
            take(m, v_impl(object, subIndex));
            if (m.mixed)
                break;
        }
        return m;
    }

    // The merged value: an empty cell when the objects disagree (the tool tip
    // still shows), "Nothing Selected" when no object has this sub-row.
    QVariant v(int role, int subIndex)
    {
        const Merged m = keepsMerged() ? kept(subIndex) : merge(subIndex);
        if (m.mixed && role != Qt::ToolTipRole)
            return mixedValue(role);
        const QVariant result = m.any ? m.value : QVariant(QStringLiteral("Nothing Selected"));
        switch (role) {
        case Qt::DecorationRole:
            return QVariant(createPixmap(result));
        case Qt::ToolTipRole:
            return toolTip();
        case Qt::DisplayRole:
            return toDisplay(result);
        case Qt::EditRole:
            return toEdit(result);
        default:
            return QVariant();
        }
    }

    // One macro for all selected objects; never null, possibly empty.
    MacroCommand* createSetValueCommand(QObject* parent, int subIndex, QVariant value)
    {
        auto* macro = new MacroCommand(parent, true);
        const PropertyFormula formula = PropertyFormula::parse(value);
        // A formula that cannot be worked out changes no object at all.
        if (formula.kind == PropertyFormula::Kind::Refused)
            return macro;
        const QVariant converted = fromEdit(value);
        for (T* object : m_objects) {
            QVariant newValue = converted;
            // A formula works in stored units: it bypasses the translater.
            if (formula.kind == PropertyFormula::Kind::Valid) {
                double result = 0.0;
                if (!formula.apply(v_impl(object, subIndex), result))
                    continue;
                newValue = result;
            }
            if (Command* command = createSetValueCommand_impl(object, parent, subIndex, newValue))
                macro->addCommand(command);
        }
        return macro;
    }

    QVariant value(int role, int subIndex) override { return v(role, subIndex); }
    int tableRowCount() const override { return childCount(); }
    PropertyItemBase* tableRow(int row, int& subIndex) const override
    {
        PropertyItem<T>* item = nullptr;
        getSubIndex(row, item, subIndex);
        return item;
    }
    PropertyItemBase* parentRow() const override { return m_parent; }
    MacroCommand* createCommand(QObject* parent, int subIndex, const QVariant& value) override
    {
        return createSetValueCommand(parent, subIndex, value);
    }

private:
    static void take(Merged& m, QVariant value)
    {
        if (!m.any) {
            m.value = std::move(value);
            m.any = true;
        } else if (value != m.value) {
            m.mixed = true;
        }
    }
    // Every sub-row's merged value, worked out together: one pass over the
    // objects, each asked only for the sub-rows not yet found mixed.
    const Merged& kept(int subIndex)
    {
        if (!m_mergedKnown) {
            for (T* object : m_objects) {
                const int rows = numRows(object);
                if (int(m_merged.size()) < rows)
                    m_merged.resize(std::size_t(rows));
                for (int sub = 0; sub < rows; ++sub) {
                    Merged& m = m_merged[std::size_t(sub)];
                    if (!m.mixed)
                        take(m, v_impl(object, sub));
                }
            }
            m_mergedKnown = true;
        }
        static const Merged none;
        return subIndex >= 0 && std::size_t(subIndex) < m_merged.size() ? m_merged[std::size_t(subIndex)] : none;
    }

    QList<PropertyItem<T>*> m_children;
    QList<T*>& m_objects;
    PropertyItem<T>* m_parent;
    bool m_keepsMerged = false;
    bool m_mergedKnown = false;
    std::vector<Merged> m_merged;
};

// A row bound to a getter of T and a command factory of T taking the value.
// Without a command factory the row is read-only.
template<class T, class V>
class StaticPropertyItem : public PropertyItem<T>
{
public:
    using Getter = std::function<V(const T&)>;
    using CommandFactory = std::function<Command*(T&, QObject*, const V&)>;

    StaticPropertyItem(const QString& name, PropertyItem<T>* parent, QList<T*>& objects, const QString& toolTip,
                       const QVariant& minimum, const QVariant& maximum, Getter getter,
                       CommandFactory factory = CommandFactory())
        : PropertyItem<T>(name, parent, objects, toolTip, minimum, maximum),
          m_getter(std::move(getter)),
          m_factory(std::move(factory))
    {
        if (!m_factory)
            this->setReadOnly();
    }

    QVariant v_impl(T* object, int) override { return QVariant::fromValue(m_getter(*object)); }
    Command* createSetValueCommand_impl(T* object, QObject* parent, int, QVariant value) override
    {
        return m_factory ? m_factory(*object, parent, value.value<V>()) : nullptr;
    }

private:
    Getter m_getter;
    CommandFactory m_factory;
};

// A row that stands for one table row per sub-item of the objects (one per
// node of a fixture). Its name holds "%1" for the sub-item's number.
template<class T, class V>
class DynamicPropertyItem : public PropertyItem<T>
{
public:
    using Getter = std::function<V(const T&, int)>;
    using CountGetter = std::function<int(const T&)>;
    using CommandFactory = std::function<Command*(T&, QObject*, int, const V&)>;

    DynamicPropertyItem(const QString& name, PropertyItem<T>* parent, QList<T*>& objects, const QString& toolTip,
                        const QVariant& minimum, const QVariant& maximum, Getter getter, CountGetter countGetter,
                        CommandFactory factory = CommandFactory())
        : PropertyItem<T>(name, parent, objects, toolTip, minimum, maximum),
          m_getter(std::move(getter)),
          m_countGetter(std::move(countGetter)),
          m_factory(std::move(factory))
    {
        if (!m_factory)
            this->setReadOnly();
    }

    QVariant d(int role, int subIndex) override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        return PropertyItemBase::name().arg(subIndex + 1);
    }
    int numRows(T* object) override
    {
        Q_ASSERT_X(object, "DynamicPropertyItem::numRows", "NULL != obj");
        return m_countGetter(*object);
    }
    // The largest sub-item count among the objects; kept with the merged
    // values where the root keeps them.
    int count() override
    {
        if (m_countKnown)
            return m_count;
        int rows = 0;
        for (T* object : this->objects())
            rows = std::max(rows, numRows(object));
        if (this->keepsMerged()) {
            m_count = rows;
            m_countKnown = true;
        }
        return rows;
    }
    void forgetMerged() override
    {
        m_countKnown = false;
        PropertyItem<T>::forgetMerged();
    }
    QVariant v_impl(T* object, int subIndex) override { return QVariant::fromValue(m_getter(*object, subIndex)); }
    Command* createSetValueCommand_impl(T* object, QObject* parent, int subIndex, QVariant value) override
    {
        return m_factory ? m_factory(*object, parent, subIndex, value.value<V>()) : nullptr;
    }

private:
    Getter m_getter;
    CountGetter m_countGetter;
    CommandFactory m_factory;
    int m_count = 0;
    bool m_countKnown = false;
};
