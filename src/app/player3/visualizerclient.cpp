/*
 * Fans each live universe out to two visualizer links that share one on/off state. initialize
 * creates the links and turns everything on, so followPreferences has to come after it for the
 * user's choice to hold. Before initialize both pointers are null, and the calls here skip them.
 */
#include "visualizerclient.h"

#include "app/shell/preferences.h"

VisualizerClient* VisualizerClient::Instance()
{
    // Lives for the whole process, like the sockets it owns.
    static VisualizerClient* instance = new VisualizerClient;
    return instance;
}

bool VisualizerClient::initialize(const QString& peerName, const QStringList& universeNames)
{
    return initialize(peerName, universeNames, CITPClient::Network(), WYSVisClient::Network());
}

bool VisualizerClient::initialize(const QString& peerName, const QStringList& universeNames,
                                  const CITPClient::Network& citpNetwork,
                                  const WYSVisClient::Network& multicastNetwork)
{
    // The old links go first so that their sockets are closed before the new ones bind; deleting
    // null on the first call does nothing.
    delete m_citpClient;
    delete m_multicastLink;
    m_enabled = true;
    m_citpClient = new CITPClient(peerName, universeNames, this, citpNetwork);
    m_multicastLink = new WYSVisClient(this, multicastNetwork);
    return true;
}

void VisualizerClient::followPreferences(Preferences* preferences)
{
    Q_ASSERT(preferences);
    // On the first call there is nothing to disconnect; later it keeps a single preferences object
    // in charge.
    disconnect(m_preferencesConnection);
    setEnabled(preferences->sendDMXToVisualizer());
    m_preferencesConnection = connect(preferences, &Preferences::prefsChanged, this,
                                      [this, preferences] {
                                          setEnabled(preferences->sendDMXToVisualizer());
                                      });
}

void VisualizerClient::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_citpClient)
        m_citpClient->setEnabled(enabled);
    if (m_multicastLink)
        m_multicastLink->setEnabled(enabled);
}

bool VisualizerClient::isEnabled() const { return m_enabled; }

void VisualizerClient::sendData(int universe, const unsigned char* data, int length) const
{
    if (!m_enabled)
        return;
    if (m_citpClient)
        m_citpClient->sendData(universe, data, length);
    if (m_multicastLink)
        m_multicastLink->sendData(universe, data, length);
}
