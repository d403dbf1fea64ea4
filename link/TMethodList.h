#pragma once
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

// A listener list of method references (code plus object).
// Toggle rule: adding a reference whose code is already listed clears that entry (the last
// match; objects are not compared), otherwise the reference is appended. Cleared entries keep
// their slot and are skipped by Dispatch, so registering twice unregisters.
template <typename... Args>
class TMethodList {
public:
    using Fn = std::function<void(Args...)>;

    struct Entry {
        std::string code; // empty = cleared
        const void* object = nullptr;
        Fn fn;
    };

    template <class C>
    static std::string CodeOf(void (C::*method)(Args...))
    {
        std::string key(typeid(C).name());
        key.push_back('#');
        char raw[sizeof(method)];
        std::memcpy(raw, &method, sizeof(method));
        key.append(raw, sizeof(raw));
        return key;
    }

    template <class C>
    void Toggle(C* object, void (C::*method)(Args...))
    {
        Toggle(CodeOf(method), object, [object, method](Args... a) { (object->*method)(a...); });
    }

    // For references that are not member functions: `code` names the handler.
    void Toggle(const std::string& code, const void* object, Fn fn)
    {
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            if (it->code == code) {
                *it = Entry{};
                return;
            }
        }
        m_entries.push_back(Entry{code, object, std::move(fn)});
    }

    // Listeners may toggle entries while being called; each slot is read when its turn comes.
    template <typename... A>
    void Dispatch(A&&... args) const
    {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].code.empty())
                continue;
            Fn fn = m_entries[i].fn;
            fn(args...);
        }
    }

    void Clear() { m_entries.clear(); }
    int Count() const { return int(m_entries.size()); }
    int ActiveCount() const
    {
        int n = 0;
        for (const auto& e : m_entries)
            n += e.code.empty() ? 0 : 1;
        return n;
    }
    bool Empty() const { return ActiveCount() == 0; }
    const Entry& At(int i) const { return m_entries[size_t(i)]; }

private:
    std::vector<Entry> m_entries;
};
