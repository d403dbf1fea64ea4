/*
 * Wraps a TCustomFTP so a test can drive it step by step from its main thread. The constructor
 * sets host, port and credentials and hooks the client's callbacks into lists of states, errors,
 * commands, replies and transfers. The waiting methods spin until a condition holds or the
 * connection has ended. A test calls LogIn first, then queues commands on ftp and waits for their
 * outcome with Settle or NextTransfer.
 */
#pragma once
// Drives a TCustomFTP from a test's main thread and keeps everything it reports.
#include "logs/TCustomFTP.h"
#include "support/Wait.h"
#include <QStringList>
#include <memory>
#include <vector>

namespace qmtest {

struct FtpTransfer {
    QByteArray data;
    int64_t tag = -1;
    int kind = 0;
    QString path;
    bool complete = false;
};

class FtpRecorder {
public:
    FtpRecorder(const QString& host, int port, const QString& user, const QString& password)
        : ftp(std::make_unique<TCustomFTP>())
    {
        ftp->SetHost(host);
        ftp->SetPort(port);
        ftp->SetUserName(user);
        ftp->SetPassword(password);
        ftp->OnState = [this](TCustomFTP* f, uint8_t s) {
            states.push_back(s);
            // Only the fsError state adds to errors, with the text the client reports at that
            // moment.
            if (s == fsError)
                errors << f->ErrorText();
        };
        // Commands and replies are stored trimmed, as Latin-1 text.
        ftp->OnCommand = [this](TCustomFTP*, const TFTPCommand& c) { commands << QString::fromLatin1(c.Data.trimmed()); };
        ftp->OnReply = [this](TCustomFTP*, const QByteArray& r) { replies << QString::fromLatin1(r.trimmed()); };
        ftp->OnData = [this](TCustomFTP*, const QByteArray& d, int64_t tag, int kind, const QString& path, bool complete) {
            transfers.push_back({d, tag, kind, path, complete});
        };
    }

    // Connects and waits until the log-in dialogue has run: idle, with a passive port.
    bool LogIn(int ms = 20000)
    {
        ftp->Connect();
        // Ended stops the wait early when the connection drops, and the final Ready check turns
        // that case into false.
        return WaitUntil([&] { return Ready() || Ended(); }, ms) && Ready();
    }
    bool Ready() const { return ftp->Connected() && ftp->PassiveReady() && !ftp->Busy(); }
    bool Ended() const { return ftp->State() == fsDisconnected; }
    bool Saw(uint8_t s) const { return std::find(states.begin(), states.end(), s) != states.end(); }
    // Waits for the next transfer report.
    const FtpTransfer* NextTransfer(int ms = 20000)
    {
        const size_t before = transfers.size();
        if (!WaitUntil([&] { return transfers.size() > before || Ended(); }, ms) || transfers.size() == before)
            return nullptr;
        // The pointer points into transfers, so a later report that grows the vector can move it;
        // read it before waiting again.
        return &transfers[before];
    }
    // Waits until every queued command has had its reply.
    bool Settle(int ms = 20000)
    {
        // Returns false when the connection ended, even when that ending is why it stopped being
        // busy.
        return WaitUntil([&] { return !ftp->Busy() || Ended(); }, ms) && !Ended();
    }
    bool WaitEnded(int ms = 20000) { return WaitUntil([&] { return Ended(); }, ms); }

    std::unique_ptr<TCustomFTP> ftp;
    std::vector<uint8_t> states;
    QStringList errors, commands, replies;
    std::vector<FtpTransfer> transfers;
};

} // namespace qmtest
