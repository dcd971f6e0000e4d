#pragma once

#include "abstractconfigaction.h"

#include <memory>

// The player's chasing rainbow: a time in frames at 40 per second, an offset
// and one of four directions, all handed to the player unchanged.
class RainbowConfigAction : public AbstractConfigAction
{
    Q_OBJECT
public:
    explicit RainbowConfigAction(QObject* parent);
    ~RainbowConfigAction() override;

    quint32 time() const;
    void setTime(unsigned long frames);
    qint16 offset() const;
    void setOffset(short offset);
    // The number of directions.
    static constexpr int DirCount = 4;

    // An index into the directions. Files and player records are checked
    // where they are read: an unknown direction reads as 0.
    qint16 dir() const;
    void setDir(short dir);
    // "RGB Up", "RGB Down", "RBG Up", "RBG Down"; empty for other indexes.
    static QString dirName(int index);

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;
    QString render(bool comparison) const override;
    AbstractConfigAction* duplicate(QObject* parent) const override;
    void fillEngineState(engine_state& record) const override;
    AbstractActionEditWidget* createEditor(QWidget* parent) override;
    ActionType type() const override { return Rainbow; }

signals:
    // The rainbow has no colours to report; kept so every action answers alike.
    void colorUidChanged(const QString& uid);

public slots:
    void handle_editWidget_colorChanged(engine_hsb hsb);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
