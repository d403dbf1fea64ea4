#pragma once
// One fuzz target per parser of outside bytes. The same entry function is built two ways:
// with clang's libFuzzer (scripts/fuzz) and, in the normal test build, registered by name so
// that tests/fuzz replays the seed corpus and every regression input through it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <QByteArray>

namespace QmFuzz {

using TEntry = void (*)(const uint8_t* data, size_t size);
// Replay build only: remembers the entry under the target's folder name.
bool Register(const char* name, TEntry entry);

// Reads an input front to back; past the end every read yields zeros or empty bytes, so a
// target never has to check lengths before it asks.
class TInput {
public:
    TInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_pos >= m_size; }
    size_t Left() const { return m_size - m_pos; }
    uint8_t U8() { return Empty() ? 0 : m_data[m_pos++]; }
    uint16_t U16() { return uint16_t(U8() << 8 | U8()); }
    bool Bool() { return (U8() & 1) != 0; }
    QByteArray Take(size_t n)
    {
        n = n < Left() ? n : Left();
        QByteArray b(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(n));
        m_pos += n;
        return b;
    }
    QByteArray Rest() { return Take(Left()); }
    // A piece that ends before the next separator byte, so that a corpus of several packets
    // stays readable as plain bytes (the separator is consumed).
    QByteArray Piece(uint8_t separator)
    {
        size_t end = m_pos;
        while (end < m_size && m_data[end] != separator)
            ++end;
        QByteArray b = Take(end - m_pos);
        U8();
        return b;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

[[noreturn]] inline void Fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

} // namespace QmFuzz

// A wrong result is a finding as much as a crash: abort so both fuzzers and replays see it.
#define QM_FUZZ_CHECK(cond) ((cond) ? (void)0 : QmFuzz::Fail(#cond, __FILE__, __LINE__))

#if defined(QM_LIBFUZZER)
#define QM_FUZZ_TARGET(name)                                                                        \
    static void QmFuzzOne(const uint8_t* data, size_t size);                                        \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                         \
    {                                                                                               \
        QmFuzzOne(data, size);                                                                      \
        return 0;                                                                                   \
    }                                                                                               \
    static void QmFuzzOne(const uint8_t* data, size_t size)
#else
#define QM_FUZZ_TARGET(name)                                                                        \
    static void QmFuzzOne(const uint8_t* data, size_t size);                                        \
    [[maybe_unused]] static const bool qmFuzzRegistered = QmFuzz::Register(#name, &QmFuzzOne);      \
    static void QmFuzzOne(const uint8_t* data, size_t size)
#endif
