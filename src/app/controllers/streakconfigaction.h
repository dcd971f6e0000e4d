#pragma once

#include "colorconfigaction.h"

#include <memory>

// A foreground colour streaking over a background colour: a time in frames
// at 40 per second and a width the player takes unchanged.
class StreakConfigAction : public ColorConfigAction
{
    Q_OBJECT
public:
    explicit StreakConfigAction(QObject* parent);
    ~StreakConfigAction() override;

    QString fgColorUid() const { return colorUid(0); }
    void setFgColorUid(const QString& uid) { setColorUid(0, uid); }
    QString bgColorUid() const { return colorUid(1); }
    void setBgColorUid(const QString& uid) { setColorUid(1, uid); }
    quint32 time() const;
    void setTime(unsigned long frames);
    qint16 width() const;
    void setWidth(short width);

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;
    QString render(bool comparison) const override;
    AbstractConfigAction* duplicate(QObject* parent) const override;
    void fillEngineState(engine_state& record) const override;
    AbstractActionEditWidget* createEditor(QWidget* parent) override;
    ActionType type() const override { return Streak; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
