#pragma once
// Shared by the Fb*.cpp files only: a status object per use and an owning handle for Firebird
// interfaces. Not included by headers, so Firebird's interface header stays out of the rest.
#include "registry/FbEnvironment.h"
#include <firebird/Interface.h>
#include <utility>

// A status wrapper that throws Firebird::FbException; the owner turns it into FbError.
class FbStatus {
public:
    FbStatus()
        : m_status(FbEnvironment::Instance().Master()->getStatus())
        , m_wrapper(m_status)
    {
    }
    ~FbStatus() { m_status->dispose(); }
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;

    Firebird::ThrowStatusWrapper* get() { return &m_wrapper; }

private:
    Firebird::IStatus* m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
};

// Owns one reference of a Firebird interface. Calls that end an object on success (detach,
// commit, free, close) also drop the reference: after such a call use Forget().
template <class T>
class FbRef {
public:
    FbRef() = default;
    explicit FbRef(T* p) : m_p(p) {}
    ~FbRef() { Reset(); }
    FbRef(FbRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    FbRef& operator=(FbRef&& o) noexcept
    {
        if (this != &o) {
            Reset();
            m_p = std::exchange(o.m_p, nullptr);
        }
        return *this;
    }
    FbRef(const FbRef&) = delete;
    FbRef& operator=(const FbRef&) = delete;

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void Reset(T* p = nullptr)
    {
        if (m_p) {
            if constexpr (requires(T* t) { t->release(); })
                m_p->release();
            else
                m_p->dispose(); // builders are disposable, not reference counted
        }
        m_p = p;
    }
    void Forget() { m_p = nullptr; }

private:
    T* m_p = nullptr;
};

// Runs f, turning Firebird's exception into FbError with the given context.
template <class F>
auto FbGuard(const QString& context, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException& e) {
        throw FbEnvironment::Instance().MakeError(e.getStatus(), context);
    }
}
