#pragma once

#include "zqdmx/zqdmx.h"

#include <QString>

// Puts the fixtures on a line into programming mode (start code 0x7A). The six
// bytes of the access code the fixtures expect come from the setting
// devicelib/fixtureAccessCode (12 hex digits) rather than from the program;
// without a valid setting the packet has no payload and hasAccessCode() is
// false, and it must not be sent.
class ZqDMX_AdvancedModeEntry : public ZqDMX
{
    Q_OBJECT
public:
    static constexpr unsigned char StartCode = 0x7A;
    static constexpr int AccessCodeLength = 6;

    explicit ZqDMX_AdvancedModeEntry(QObject* parent = nullptr);

    // Reads the access code from the settings into the payload; false when the
    // setting is missing or not 12 hex digits.
    bool setMagicNumber();
    bool hasAccessCode() const { return m_hasAccessCode; }

    static QString accessCodeSettingKey();

private:
    bool m_hasAccessCode = false;
};
