#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A property of the code under test: when it does not hold, says which one and aborts,
// which libFuzzer reports as a crash with the input that caused it.
#define FUZZ_REQUIRE(condition)                                                                                        \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// Splits one fuzz input into typed values, front to back; when the bytes run out every
// value is zero or empty, so a target can read what it needs from any input.
class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    template <class T>
    T number()
    {
        T value{};
        const std::size_t count = m_size < sizeof(T) ? m_size : sizeof(T);
        std::memcpy(&value, m_data, count);
        consume(count);
        return value;
    }

    bool flag() { return number<uint8_t>() & 1; }

    // Up to `maxBytes` bytes, the length taken from the input.
    std::string bytes(std::size_t maxBytes)
    {
        std::size_t count = number<uint16_t>() % (maxBytes + 1);
        if (count > m_size)
            count = m_size;
        std::string result(reinterpret_cast<const char*>(m_data), count);
        consume(count);
        return result;
    }

    // The rest of the input.
    std::string rest() { return bytes(m_size); }

    // UTF-16 code units straight from the input: lone surrogates and U+0000 included.
    QString utf16(std::size_t maxUnits)
    {
        const std::string raw = bytes(maxUnits * 2);
        return QString(reinterpret_cast<const QChar*>(raw.data()), int(raw.size() / 2));
    }

private:
    void consume(std::size_t count)
    {
        m_data += count;
        m_size -= count;
    }

    const uint8_t* m_data;
    std::size_t m_size;
};
