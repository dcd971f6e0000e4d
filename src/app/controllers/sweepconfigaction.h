/*
 * Declares the sweep action as two colours held by the base class plus one time of its own behind
 * a private Impl.
 */
#pragma once

#include "colorconfigaction.h"

#include <memory>

// A foreground colour sweeping over a background colour for a time in
// frames at 40 per second.
class SweepConfigAction : public ColorConfigAction
{
    Q_OBJECT
public:
    explicit SweepConfigAction(QObject* parent);
    // Declared here and defined in the source file, because Impl is incomplete in this header.
    ~SweepConfigAction() override;

    // Index 0 is the foreground and index 1 the background, in all four colour accessors.
    QString fgColorUid() const { return colorUid(0); }
    void setFgColorUid(const QString& uid) { setColorUid(0, uid); }
    QString bgColorUid() const { return colorUid(1); }
    void setBgColorUid(const QString& uid) { setColorUid(1, uid); }
    quint32 time() const;
    // Stored as 32 bits, the width time() returns.
    void setTime(unsigned long frames);

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;
    QString render(bool comparison) const override;
    AbstractConfigAction* duplicate(QObject* parent) const override;
    void fillEngineState(engine_state& record) const override;
    AbstractActionEditWidget* createEditor(QWidget* parent) override;
    ActionType type() const override { return Sweep; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
