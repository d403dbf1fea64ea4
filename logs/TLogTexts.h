#pragma once
// The texts of parsed log records. Copied into blocks that never move, or kept where they stand
// in bytes the store holds, so records can point into them cheaply for as long as the store
// lives; moving the store keeps them in place.
#include "logs/TLogRecord.h"
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class TLogTexts {
public:
    TLogTexts() = default;
    // The moved-from store is left empty.
    TLogTexts(TLogTexts&& other) noexcept;
    TLogTexts& operator=(TLogTexts&& other) noexcept;
    TLogTexts(const TLogTexts&) = delete;
    TLogTexts& operator=(const TLogTexts&) = delete;

    static constexpr size_t MaxLength = 65535;
    // A copy of at most max (at most MaxLength) bytes of s.
    TLogText Add(std::string_view s, size_t max)
    {
        const size_t limit = max < MaxLength ? max : MaxLength;
        const size_t n = s.size() < limit ? s.size() : limit;
        if (n == 0)
            return TLogText {};
        if (size_t(m_end - m_next) < n)
            NextBlock();
        char* at = m_next;
        Copy(at, s.data(), n);
        m_next += n;
        return TLogText {at, uint16_t(n)};
    }
    // Keeps bytes (shared, not copied) for records that point into them; bytes that own their
    // data, not QByteArray::fromRawData.
    void Hold(const QByteArray& bytes) { m_held.push_back(bytes); }
    // Forgets every text but keeps the blocks for the next file.
    void Clear();

private:
    // Short texts are copied in overlapping pieces of fixed size: a call to memcpy (or a
    // string instruction) per text costs more than the copy.
    static void Copy(char* to, const char* from, size_t n)
    {
        if (n >= 16) {
            for (size_t i = 0; i + 16 < n; i += 16)
                std::memcpy(to + i, from + i, 16);
            std::memcpy(to + n - 16, from + n - 16, 16);
        } else if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else {
            for (size_t i = 0; i < n; ++i)
                to[i] = from[i];
        }
    }
    void NextBlock();

    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<QByteArray> m_held;
    size_t m_block = 0; // the block m_next points into, when there is one
    char* m_next = nullptr;
    char* m_end = nullptr;
};
