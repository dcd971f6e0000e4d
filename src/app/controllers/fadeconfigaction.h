#pragma once

#include "colorconfigaction.h"

#include <memory>

// The player's crossfade from a start to an end colour. Fade and hold are
// frames at 40 per second; the offset goes to the player unchanged.
class FadeConfigAction : public ColorConfigAction
{
    Q_OBJECT
public:
    explicit FadeConfigAction(QObject* parent);
    ~FadeConfigAction() override;

    QString startColorUid() const { return colorUid(0); }
    void setStartColorUid(const QString& uid) { setColorUid(0, uid); }
    QString endColorUid() const { return colorUid(1); }
    void setEndColorUid(const QString& uid) { setColorUid(1, uid); }
    quint32 fade() const;
    void setFade(unsigned long frames);
    quint32 hold() const;
    void setHold(unsigned long frames);
    quint32 offset() const;
    void setOffset(unsigned long offset);

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;
    QString render(bool comparison) const override;
    AbstractConfigAction* duplicate(QObject* parent) const override;
    void fillEngineState(engine_state& record) const override;
    AbstractActionEditWidget* createEditor(QWidget* parent) override;
    ActionType type() const override { return Fade; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
