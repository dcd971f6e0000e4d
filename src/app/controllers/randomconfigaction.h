#pragma once

#include "abstractconfigaction.h"

#include <memory>

// The player's random colours: hold and fade in frames at 40 per second, an
// offset and a count, all handed to the player unchanged.
class RandomConfigAction : public AbstractConfigAction
{
    Q_OBJECT
public:
    explicit RandomConfigAction(QObject* parent);
    ~RandomConfigAction() override;

    quint32 hold() const;
    void setHold(unsigned long frames);
    quint32 fade() const;
    void setFade(unsigned long frames);
    qint16 offset() const;
    void setOffset(short offset);
    qint16 count() const;
    void setCount(short count);

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;
    QString render(bool comparison) const override;
    AbstractConfigAction* duplicate(QObject* parent) const override;
    void fillEngineState(engine_state& record) const override;
    AbstractActionEditWidget* createEditor(QWidget* parent) override;
    ActionType type() const override { return Random; }

signals:
    // The player picks the colours; kept so every action answers alike.
    void colorUidChanged(const QString& uid);

public slots:
    void handle_editWidget_colorChanged(engine_hsb hsb);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
