#pragma once

#include "usbplayer/briselconfiguration.h"
#include "usbplayer/brxeffect.h"

// A configuration, owned by the caller, that plays the effect of that type.
inline BriselConfiguration* playing(int type)
{
    auto* configuration = new BriselConfiguration(nullptr);
    configuration->setPlayType(BriselConfiguration::Effect);
    configuration->setEffect(createBrxEffect(configuration, type));
    return configuration;
}
