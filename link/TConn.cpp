// Placeholder until the connection threads land: keeps the registry linkable.
#include "link/TConn.h"

TConn::TConn(bool) {}
TConn::~TConn() = default;
bool TConn::Connect() { return false; }
void TConn::Disconnect(TConnStatus) {}
bool TConn::Connected() const { return false; }
void TConn::ClearBuffer() {}
void TConn::Send(const QByteArray&, int, int) {}
void TConn::Send(const QByteArray&, const QByteArray&) {}
bool TConn::Silent() const { return true; }
void TConn::SetSilent(bool) {}
void TConn::Terminate() {}
void TConn::WaitFor() {}
void TConn::SetRetryInterval(int) {}
void TConn::SetRetries(int) {}
void TConn::SetIdleTimeout(int) {}
void TConn::SetIdleCheck(bool) {}
