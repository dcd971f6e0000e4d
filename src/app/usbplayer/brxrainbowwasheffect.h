#pragma once

#include "brxcolorwasheffect.h"

// The colour wash spread over the nodes as a rainbow width nodes wide.
class BrxRainbowWashEffect : public BrxColorWashEffect
{
    Q_OBJECT
    Q_PROPERTY(int width READ getWidth WRITE setWidth NOTIFY widthChanged)
public:
    explicit BrxRainbowWashEffect(QObject* parent);

    int getWidth() const { return m_width; }

public slots:
    void setWidth(int width);

signals:
    void widthChanged();

private:
    int m_width = 4;
};
