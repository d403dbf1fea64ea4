// The simulator's side of the data port: whatever a client sends, in any cut, interleaved with
// the fleet's ticks. Input: one byte of receiver options, then records of an op byte and
// either a length byte with the bytes the client sent or a tick step.
#include "fuzz/FuzzTarget.h"
#include "sim/TSimReceiver.h"
#include "sim/TSimSession.h"
#include <QTcpSocket>

QM_FUZZ_TARGET(sim_session)
{
    QmFuzz::TInput in(data, size);
    const uint8_t options = in.U8();
    TSimConfig config;
    config.Rbds = options & 1;
    config.StatusLog = options & 2;
    config.StatusLogSeconds = 1;
    config.MeasurementBytes = options & 4 ? 60 : 64;
    if (options & 8)
        config.Firmware = "3.10.2";
    config.AnswerVersion = !(options & 16);
    config.Refusal = options & 32 ? 4 : 0;

    TSimReceiver receiver(config, {});
    // An unconnected socket: the session answers into it, and nothing leaves the process.
    auto* socket = new QTcpSocket;
    TSimSession session(receiver, socket, false);
    int64_t now = receiver.Now();
    QByteArray sent;
    while (!in.Empty()) {
        const uint8_t op = in.U8();
        if (op & 1) {
            now += int64_t(in.U16()) * (op >> 1);
            session.Tick(now);
        } else {
            const QByteArray bytes = in.Take(in.U8());
            sent += bytes;
            session.Receive(bytes);
        }
        QM_FUZZ_CHECK(session.PacketsSent() >= 0);
    }
    // Only the receiver's password opens a session.
    QM_FUZZ_CHECK(!session.LoggedIn() || (config.Refusal == 0 && sent.contains(config.Password)));
}
