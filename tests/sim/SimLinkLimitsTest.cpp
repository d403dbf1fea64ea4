// How the simulated receiver treats clients at the edges of its one data link: one that comes
// back at once after closing, and one that never reads.
#include "SimClient.h"
#include "link/PacketCommands.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace simtest;

namespace {

// A blocking client socket that only ever writes: it reads nothing back.
class DeafClient {
public:
    explicit DeafClient(uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~DeafClient() { ::close(m_fd); }
    DeafClient(const DeafClient&) = delete;
    DeafClient& operator=(const DeafClient&) = delete;

    bool Connected() const { return m_connected; }
    bool Send(const QByteArray& payload)
    {
        QByteArray frame;
        m_automaton.Encode(payload, int(payload.size()) - 1, frame);
        return ::send(m_fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) == frame.size();
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    TPAQM7100 m_automaton;
};

class SimLinkLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        holder = std::make_unique<SimFleetHolder>(QList<TSimConfig>{Receiver()});
        ASSERT_TRUE(holder->Start());
    }
    uint16_t DataPort() const { return holder->fleet->DataPort(0); }
    std::unique_ptr<SimFleetHolder> holder;
};

} // namespace

// The close of the last link and the next connection can reach the receiver in the same turn;
// the next one is the only session and must be served.
TEST_F(SimLinkLimits, ImmediateReconnectAfterACloseIsAccepted)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        {
            DeafClient first(DataPort());
            ASSERT_TRUE(first.Connected());
            ASSERT_TRUE(first.Send(BuildRequest(RequestSerial)));
            ASSERT_TRUE(qmtest::WaitUntil([&] { return holder->fleet->Snapshot(0).Connected; }, 10000));
        } // closed here; the next connect follows at once
        SimClient next;
        uint8_t code = 0;
        ASSERT_TRUE(next.LogIn(DataPort(), "secret99", &code));
        EXPECT_EQ(code, 2);
        next.Close();
        ASSERT_TRUE(qmtest::WaitUntil([&] { return !holder->fleet->Snapshot(0).Connected; }, 10000));
    }
    EXPECT_TRUE(holder->Lines().filter(QStringLiteral("refused")).isEmpty()) << holder->Lines().join('\n').toStdString();
}

// A client that asks and never reads is dropped once the receiver's buffer is full, instead of
// growing it without bound.
TEST_F(SimLinkLimits, ClientThatNeverReadsIsDropped)
{
    DeafClient deaf(DataPort());
    ASSERT_TRUE(deaf.Connected());
    ASSERT_TRUE(deaf.Send(BuildRequest(RequestSerial)));
    ASSERT_TRUE(deaf.Send(TLoginPacket{"secret99"}.Build()));
    ASSERT_TRUE(holder->WaitLine(QStringLiteral("login accepted"), 10000));
    // Every request is answered with all the settings sections: megabytes in all.
    for (int i = 0; i < 3000 && deaf.Send(BuildRequest(RequestSettings)); ++i) {
    }
    EXPECT_TRUE(holder->WaitLine(QStringLiteral("client dropped"), 30000)) << holder->Lines().mid(0, 20).join('\n').toStdString();
    EXPECT_TRUE(qmtest::WaitUntil([&] { return !holder->fleet->Snapshot(0).Connected; }, 10000));

    // The receiver serves the next client.
    SimClient next;
    uint8_t code = 0;
    ASSERT_TRUE(next.LogIn(DataPort(), "secret99", &code));
    EXPECT_EQ(code, 2);
}
