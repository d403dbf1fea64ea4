#pragma once
// Cuts a received byte stream into time-stamped packets and frames outgoing payloads.
#include "link/TChange.h"
#include <QByteArray>
#include <QString>
#include <cstring>
#include <typeinfo>
#include <functional>
#include <string>

class TProtocolAutomata {
public:
    // (batch, count): the batch is reused, listeners copy what they keep.
    using TPacketsEvent = std::function<void(const TChangeArray&, int32_t)>;

    TProtocolAutomata();
    virtual ~TProtocolAutomata();

    virtual QString Name() const;
    virtual int Version() const;

    void Reset();
    // Replaces the event when its code (a caller-chosen key) differs from the current one.
    void SetPacketsEvent(const std::string& code, TPacketsEvent event);
    template <class C>
    void SetPacketsEvent(C* object, void (C::*method)(const TChangeArray&, int32_t))
    {
        SetPacketsEvent(MethodCode<C>(method), [object, method](const TChangeArray& a, int32_t n) { (object->*method)(a, n); });
    }

    // Only the first size bytes of data are used.
    void Feed(const char* data, int high, int size);
    void Feed(const QByteArray& data) { Feed(data.constData(), int(data.size()) - 1, int(data.size())); }

    // Builds a frame for payload[0..high]. Throws std::length_error for payloads the frame
    // cannot carry, instead of truncating them.
    virtual void Encode(const QByteArray& payload, int high, QByteArray& out) = 0;
    QByteArray EncodeText(const QString& text);

protected:
    virtual void DoReset();
    virtual void ProcessByte(uint8_t b) = 0;
    // Feeds n bytes in order; the same as ProcessByte on each, which framings may do faster.
    virtual void ProcessBytes(const uint8_t* bytes, int n);
    virtual TChange& NewChange();
    void AddUnframedByte(uint8_t b);

    template <class C>
    static std::string MethodCode(void (C::*method)(const TChangeArray&, int32_t))
    {
        std::string key(typeid(C).name());
        char raw[sizeof(method)];
        std::memcpy(raw, &method, sizeof(method));
        return key.append(raw, sizeof(raw));
    }

    TPacketsEvent m_packetsEvent;
    std::string m_packetsCode;
    QByteArray m_input;      // capacity grows by 256; m_inputFill bytes used
    int m_inputFill = 0;
    QByteArray m_unframed;
    int m_unframedFill = 0;
    TChangeArray m_batch;    // reused; m_batchCount entries valid
    int m_batchCount = 0;
};

class TPAQM7100 : public TProtocolAutomata {
public:
    QString Name() const override;   // "PA_QM7100"
    int Version() const override;    // 514
    void Encode(const QByteArray& payload, int high, QByteArray& out) override;

protected:
    void DoReset() override;
    void ProcessByte(uint8_t b) override;
    void ProcessBytes(const uint8_t* bytes, int n) override;
    TChange& NewChange() override;

private:
    uint8_t m_state = 0;     // 0 waiting for a length byte, 1 collecting payload
    int m_expected = 0;
    QByteArray m_payload;
    int m_payloadFill = 0;
};
