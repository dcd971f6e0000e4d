#pragma once

#include "effects/effect.h"
#include "fakepanandscale.h"

#include <QStringList>

class Group;
class Show;
class ShowGroup;

// An effect class of the tests: a fixed colour from its hook, an int level
// that the map's edit widget drags, a string list, a palette and a base colour.
class TestEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel)
    Q_PROPERTY(QStringList names READ names WRITE setNames)
    Q_PROPERTY(QString palette READ palette WRITE setPalette)
    Q_PROPERTY(QString baseColor READ baseColor WRITE setBaseColor)
    Q_PROPERTY(int scratch READ level STORED false)
public:
    TestEffect(QObject* parent, IPanAndScale* map);

    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; ++levelWrites; }
    QStringList names() const { return m_names; }
    void setNames(const QStringList& names) { m_names = names; }
    QString palette() const { return m_palette; }
    void setPalette(const QString& palette) { m_palette = palette; }
    QString baseColor() const { return m_baseColor; }
    void setBaseColor(const QString& color) { m_baseColor = color; }

    int getTheme() override { return m_theme; }
    void setTheme(int theme) override { m_theme = theme; }
    QString displayNameForProperty(const QString& name) override;
    void handlePaletteChanged(const QString& paletteUid) override { paletteChanges << paletteUid; }
    void followGroupOrder() { setOrdinalFromListIndex(false); }
    QStringList imagePaths() const override { return images; }
    QDomElement createElement(QDomDocument& doc, bool& ok, const QString& projectPath,
                              bool withPaletteColors) override
    {
        QDomElement element = Effect::createElement(doc, ok, projectPath, withPaletteColors);
        if (failWriting)
            ok = false;
        return element;
    }

    ZqColor hookColor = ZqColor(Qt::red);
    bool offersLevel = true;
    bool listSupport = false;
    int levelWrites = 0;
    QStringList paletteChanges;
    QList<int> ordinals; // as the hook saw them
    QStringList images; // the image files it names, as an image fade names its two
    bool failWriting = false; // its element reports failure

protected:
    ZqColor colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under) override;
    std::optional<ZqColor> uniformColor_impl(qint64) override { return hookColor; }
    bool supportsColorAtPointList() override { return listSupport; }
    QList<EffectPropertyEditWidget::Property> propertyList_impl() override;

private:
    int m_level = 5;
    QStringList m_names;
    QString m_palette;
    QString m_baseColor;
    int m_theme = 0;
};

// A show in the show model with one row bound to a 100 x 50 group at (100, 100).
struct EffectScene
{
    EffectScene();
    ~EffectScene();
    // A test effect of the scene's show on row 0, start and duration as given.
    TestEffect* addEffect(qint64 start, qint64 duration);

    FakePanAndScale map;
    Show* show = nullptr;
    Group* group = nullptr;
    ShowGroup* row = nullptr;
};
