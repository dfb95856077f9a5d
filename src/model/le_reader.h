// Little-endian reads from a file held in memory. Every read is checked
// against the end: a read past it sets ok to false and yields zeros, so a
// parser can run to its next check without touching memory it does not own.
#pragma once

#include <cstdint>
#include <cstring>

// The little-endian value at p, for a reader that has checked the file
// holds it.
inline uint32_t le_u32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline float le_f32(const uint8_t* p)
{
    const uint32_t bits = le_u32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

struct LeReader {
    const uint8_t* data;
    uint32_t size;
    uint32_t pos = 0;
    bool ok = true;

    LeReader(const uint8_t* d, uint32_t n) : data(d), size(n) {}

    uint32_t remaining() const { return size - pos; }
    // True when n more bytes are there; otherwise the read fails as a whole.
    bool have(uint64_t n)
    {
        if (ok && n <= remaining()) return true;
        ok = false;
        return false;
    }
    uint8_t u8() { return have(1) ? data[pos++] : 0; }
    uint16_t u16()
    {
        if (!have(2)) return 0;
        uint16_t v = static_cast<uint16_t>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return v;
    }
    uint32_t u32()
    {
        if (!have(4)) return 0;
        const uint32_t v = le_u32(data + pos);
        pos += 4;
        return v;
    }
    float f32()
    {
        if (!have(4)) return 0;
        const float f = le_f32(data + pos);
        pos += 4;
        return f;
    }
    // A string runs to its 0 byte or to the end of the file; what does not fit
    // the field (with its terminator) is read over and dropped. A string that
    // would start at the end of the file is a read past it.
    void string(char* out, uint32_t field)
    {
        if (field) out[0] = 0;
        if (!have(1)) return;
        uint32_t n = 0;
        while (pos < size) {
            uint8_t c = data[pos++];
            if (c == 0) break;
            if (n + 1 < field) out[n++] = static_cast<char>(c);
        }
        if (field) out[n] = 0;
    }
    // Length of the string at the read position, without its terminator.
    uint32_t string_length() const
    {
        uint32_t n = 0;
        while (pos + n < size && data[pos + n]) ++n;
        return n;
    }
};
