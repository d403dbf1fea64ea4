/*
 * Talks to the simulated receivers' status port over a raw socket: the client sends the word
 * Status in two writes and reads a 13-byte reply. The first test builds the expected reply by
 * hand: the mode, the data and FTP ports big-endian, and the serial padded with zeros. It then
 * shows the mode byte going from 1 to 2 while a data-port session is open, and back to 1 after it
 * closes. The second test checks that three receivers each answer on their own status port, with
 * their own serial and data port.
 */
#include "SimClient.h"
#include <gtest/gtest.h>

using namespace simtest;

namespace {

// A raw status-port client: sends "Status" (possibly in pieces) and collects the reply bytes.
class StatusClient {
public:
    bool Connect(uint16_t port, int ms = 5000)
    {
        // The handler appends every read, so a reply split across several reads comes together in
        // reply.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { reply += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Waits for either end state, so a refused connection returns false at once instead of
        // after the full wait.
        return qmtest::WaitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState; }, ms)
            && socket.state() == QAbstractSocket::ConnectedState;
    }
    QByteArray Ask(int ms = 5000)
    {
        reply.clear();
        // The word goes out in two writes 20 ms apart, which checks that the receiver joins a
        // request that arrives in pieces.
        socket.write("Sta");
        socket.flush();
        qmtest::Spin(20);
        socket.write("tus");
        socket.flush();
        // The reply is returned as it is after the wait, shorter than 13 bytes if time ran out.
        qmtest::WaitUntil([&] { return reply.size() >= 13; }, ms);
        return reply;
    }
    QTcpSocket socket;
    QByteArray reply;
};

TEST(SimStatusPort, ReplyTellsModePortsAndSerialAndShowsTheSessionAsMonitorMode)
{
    TSimConfig c = Receiver("LOG42");
    c.Mode = 1;
    SimFleetHolder holder({c});
    ASSERT_TRUE(holder.Start());
    const uint16_t data = holder.fleet->DataPort(0);
    StatusClient status;
    ASSERT_TRUE(status.Connect(holder.fleet->StatusPort(0)));

    QByteArray expected(13, '\0');
    expected[0] = 1;
    expected[1] = char(data >> 8);
    expected[2] = char(data & 0xFF);
    const uint16_t ftp = holder.fleet->FtpPort(0);
    ASSERT_NE(ftp, 0);
    expected[3] = char(ftp >> 8);
    expected[4] = char(ftp & 0xFF);
    // The serial fills five bytes from offset 5; the last three of the 13 stay zero.
    expected.replace(5, 5, "LOG42");
    EXPECT_EQ(status.Ask(), expected);

    SimClient session;
    uint8_t code = 0;
    ASSERT_TRUE(session.LogIn(data, "secret99", &code));
    ASSERT_EQ(code, 2);
    // Same status connection, asked again: busy in Monitor Mode while the session lasts.
    EXPECT_EQ(uint8_t(status.Ask().at(0)), 2);
    session.Close();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return !holder.fleet->Snapshot(0).Connected; }));
    EXPECT_EQ(uint8_t(status.Ask().at(0)), 1);
}

TEST(SimStatusPort, ManyReceiversEachOnTheirOwnPorts)
{
    SimFleetHolder holder({Receiver("R1"), Receiver("R2"), Receiver("R3")});
    ASSERT_TRUE(holder.Start());
    for (int i = 0; i < 3; ++i) {
        StatusClient status;
        ASSERT_TRUE(status.Connect(holder.fleet->StatusPort(i)));
        const QByteArray reply = status.Ask();
        ASSERT_EQ(reply.size(), 13);
        // Bytes 5 to 12 hold the serial, here two characters and six zeros.
        EXPECT_EQ(reply.mid(5), QByteArray("R") + QByteArray::number(i + 1) + QByteArray(6, '\0'));
        EXPECT_EQ((uint8_t(reply[1]) << 8) | uint8_t(reply[2]), holder.fleet->DataPort(i));
    }
}

} // namespace
