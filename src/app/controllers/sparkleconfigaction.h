/*
 * Declares the sparkle action, whose colours are kept by the base class under an index and whose
 * two settings are kept in a private Impl, so that adding a setting leaves the class layout
 * unchanged.
 */
#pragma once

#include "colorconfigaction.h"

#include <memory>

// A foreground colour sparkling over a background colour. The density goes
// to the player unchanged; the fade is frames at 40 per second.
class SparkleConfigAction : public ColorConfigAction
{
    Q_OBJECT
public:
    explicit SparkleConfigAction(QObject* parent);
    ~SparkleConfigAction() override;

    // Index 0 is the foreground and 1 the background; render reads its colour texts in the same
    // order.
    QString fgColorUid() const { return colorUid(0); }
    void setFgColorUid(const QString& uid) { setColorUid(0, uid); }
    QString bgColorUid() const { return colorUid(1); }
    void setBgColorUid(const QString& uid) { setColorUid(1, uid); }
    qint16 density() const;
    void setDensity(short density);
    // In frames, not seconds: 3600 frames are 90 seconds.
    quint32 fade() const;
    void setFade(unsigned long frames);

    QDomElement createElement(QDomDocument& doc, bool& ok) override;
    bool loadElement(QDomElement& element, QString& error) override;
    QString render(bool comparison) const override;
    AbstractConfigAction* duplicate(QObject* parent) const override;
    void fillEngineState(engine_state& record) const override;
    AbstractActionEditWidget* createEditor(QWidget* parent) override;
    ActionType type() const override { return Sparkle; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_pimpl;
};
