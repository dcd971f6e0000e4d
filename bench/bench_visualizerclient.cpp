// One live frame through the visualizer output: two 512-value universes handed
// to a connected loopback CITP peer and to a connected multicast link.
#include "app/player3/citpclient.h"
#include "app/player3/visualizerclient.h"
#include "app/player3/wysvisclient.h"
#include "support/fakevisualizer.h"
#include "support/loopbacknet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <cstdio>
#include <thread>

namespace {

// A CITP peer on its own thread that only swallows what it is sent, so the
// frame loop measures our side and never stalls on a full socket.
class DrainingPeer
{
public:
    DrainingPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            const int c = ::accept(m_listener, nullptr, nullptr);
            char buffer[65536];
            while (c >= 0) {
                const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                m_received += n;
            }
            if (c >= 0)
                ::close(c);
        });
    }
    ~DrainingPeer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable())
            m_thread.detach(); // the connection closes with the process
    }
    quint16 port() const { return m_port; }
    long long received() const { return m_received; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<long long> m_received{0};
};

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void BM_LiveFrameToBothVisualizers(benchmark::State& state)
{
    // Sockets need an application object for their event dispatcher.
    static int argc = 1;
    static char program[] = "bench_visualizerclient";
    static char* argv[] = {program, nullptr};
    static QCoreApplication app(argc, argv);

    const CITPClient::Network citpNet = FakeVisualizer::citpNetwork();
    const WYSVisClient::Network multicastNet = FakeVisualizer::multicastNetwork();
    VisualizerClient* output = VisualizerClient::Instance();
    output->initialize("Lumaplot 3", {"Output 1", "Output 2"}, citpNet, multicastNet);
    auto* citp = output->findChild<CITPClient*>();
    auto* multicast = output->findChild<WYSVisClient*>();

    DrainingPeer peer;
    QHostAddress host(QHostAddress::LocalHost);
    quint16 port = peer.port();
    QString type = "Visualizer", name = "Bench", status = "Idle";
    citp->handlePeerLocationPacket(host, port, type, name, status);

    FakeVisualizer announcer;
    announcer.sendDatagram(FakeVisualizer::visAnnouncement(
                               LoopbackNet::freeUdpPort(QHostAddress(QHostAddress::LocalHost))),
                           multicastNet.announceGroup, multicastNet.announcePort);
    const bool ready = waitFor([&] {
        auto* s = citp->findChild<QTcpSocket*>();
        return s && s->state() == QAbstractSocket::ConnectedState && multicast->isConnected();
    });
    if (!ready) {
        state.SkipWithError("visualizer links did not connect on loopback");
        return;
    }

    unsigned char out1[512], out2[512];
    for (int i = 0; i < 512; ++i) {
        out1[i] = uchar(i);
        out2[i] = uchar(255 - i);
    }
    for (auto _ : state) {
        output->sendData(0, out1, 512);
        output->sendData(1, out2, 512);
        // Lets Qt hand the buffered TCP bytes to the kernel, as the GUI loop does per frame.
        QCoreApplication::processEvents();
    }
    waitFor([&] { return peer.received() >= 542LL * 2 * state.iterations(); });
    state.counters["tcp_bytes"] = double(peer.received());
}
BENCHMARK(BM_LiveFrameToBothVisualizers)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
