#pragma once

#include "app/player3/citpclient.h"
#include "app/player3/wysvisclient.h"

#include <QObject>
#include <QStringList>

class Preferences;

// The one place the controllers hand their live DMX universes to visualizer
// programs: forwards each universe to the CITP client and to the multicast
// visualizer link, and switches both on and off together. Universe 0 is a
// controller's output 1, universe 1 its output 2.
class VisualizerClient : public QObject
{
    Q_OBJECT
public:
    static VisualizerClient* Instance();

    // Creates both links, enabled. Calling it again replaces the links, so two
    // pairs never compete for the same ports.
    bool initialize(const QString& peerName, const QStringList& universeNames);
    bool initialize(const QString& peerName, const QStringList& universeNames,
                    const CITPClient::Network& citpNetwork,
                    const WYSVisClient::Network& multicastNetwork);

    // Applies the user's "send DMX to visualizer" preference now and whenever
    // the preferences change.
    void followPreferences(Preferences* preferences);

    void setEnabled(bool enabled);
    bool isEnabled() const;

    void sendData(int universe, const unsigned char* data, int length) const;

private:
    VisualizerClient() = default;

    CITPClient* m_citpClient = nullptr;
    WYSVisClient* m_multicastLink = nullptr;
    bool m_enabled = false;
    QMetaObject::Connection m_preferencesConnection;
};
