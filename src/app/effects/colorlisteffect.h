#pragma once

#include "effects/effect.h"

#include <QString>
#include <QStringList>

#include <memory>

class BranchEffectPaletteCommand;

// The base of every effect whose colours come from a palette of the project's
// palette store: the palette property and its use count, indexed colour reads,
// the swatch strip on the map with its live editing, and the palette gradients
// of the timeline block.
class ColorListEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(QString palette READ getPalette WRITE setPalette)
public:
    ColorListEffect(QObject* parent, IPanAndScale* panAndScale, const QString& typeName);
    ~ColorListEffect() override;

    int numColors() const;
    // "#00000000" outside 0 .. numColors() - 1; never wraps.
    QString getColor(int index) const;
    QStringList getColors() const;
    QStringList originalColorList() const;
    QString getPalette() const;
    QStringList usedColors() override;

    virtual void setPalette(const QString& uid);
    // The default palette of a new effect: an identical palette is reused.
    Q_INVOKABLE void setPaletteColors(const QList<ZqColor>& colors);
    // Live colour change of one swatch; no undo record.
    void setColor(int index, const QString& color);

    void setDeleted(bool deleted) override;
    QDomElement createElement(QDomDocument& doc, bool& ok, const QString& projectPath,
                              bool withPaletteColors) override;

    bool handleMousePress(QMouseEvent* event) override;
    bool handleMouseMove(QMouseEvent* event) override;
    bool handleMouseRelease(QMouseEvent* event) override;
    bool handleContextMenu(QContextMenuEvent* event) override;

    // Swatch index under a map point, n for the spot just right of the strip,
    // -1 elsewhere.
    int overSwatch(const QPointF& point, QPointF* offset = nullptr) const;
    int editSwatch() const;
    int contextSwatch() const;
    BranchEffectPaletteCommand* branchCommand() const;

    void paintTimeLineGradients(QPainter& painter, PainterInfo& info, const QRectF& rect);
    void paintTimeLineGradients(QPainter& painter, PainterInfo& info, const QRectF& rect, bool reversed);

    QString displayNameForProperty(const QString& name) override;
    EditWidgetFactoryEnum widgetFactoryForProperty(const QString& name) override;

signals:
    void appendedColor(const QString& color);
    void gotNewColorList(const QStringList& colors);

public slots:
    void appendColor(const QString& color);
    void appendColor(const ZqColor& color);
    void onEditCanceled(const QString& colorListStr);
    void onEditAccepted(const QString& oldColor, const QString& newColors);
    void onSetColor(const QString& color);
    void onSetColors(const QString& colorList);
    void onPaletteUidChanged(const QString& paletteUidStr);
    void onContextMenuDelete();
    void handlePaletteChanged(const QString& paletteUid) override;

protected:
    void paintEditDecoration_impl(QPainter& painter, const QRectF& rect) override;
    void beginEditingPalette();
    void setPaletteUidOnly(const QString& uid);

private:
    void branchPalette();
    // Gives the effect a copy of its palette as part of the step of the
    // edit under way (UndoManager::keepForStep).
    void branchPaletteForStep();

    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
