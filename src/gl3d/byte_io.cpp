// Byte file I/O.
#include "gl3d/byte_io.h"

#include "platform/files.h"

#include <cstring>

namespace {
// One flag for all files. It stays set until it is cleared or an OptionalDataFile opens, so a
// caller can do a run of reads or writes and check once at the end.
bool g_error = false;
}

bool byte_io_error() { return g_error; }
void clear_byte_io_error() { g_error = false; }

OptionalDataFile::OptionalDataFile(const char* caller, const char* name, std::string* fault)
    : caller_(caller), name_(name), fault_(fault)
{
    // Emptied at once, so an old message cannot be taken for a new one.
    if (fault_) fault_->clear();
}

bool OptionalDataFile::open()
{
    std::string why;
    file_ = open_data_file_if_there(name_, &why);
    // An empty reason means the file is simply not there, which returns false without a complaint.
    if (!file_) return why.empty() ? false : refuse(why);
    // The size is found by seeking to the end; the position then goes back to the start for the
    // first read.
    std::fseek(file_, 0, SEEK_END);
    size_ = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    clear_byte_io_error();
    return true;
}

bool OptionalDataFile::refuse(const std::string& why)
{
    // Closed before the refusal is reported, so the file is not left open on either path.
    close();
    // With no string to fill, the refusal goes to this call, which must not return: the next line
    // writes through fault_.
    if (!fault_) refuse_data_file(caller_, name_, why);
    *fault_ = why;
    return false;
}

void OptionalDataFile::close()
{
    if (file_) std::fclose(file_);
    // Set to null so that closing twice does nothing the second time.
    file_ = nullptr;
}

uint8_t read_byte(std::FILE* file)
{
    // A null file counts as the end of the file. The 0 returned then looks like a real zero byte,
    // and only the flag tells them apart.
    int c = file ? std::fgetc(file) : EOF;
    if (c == EOF) {
        g_error = true;
        return 0;
    }
    return static_cast<uint8_t>(c);
}

uint16_t read_word_le(std::FILE* file)
{
    // Read in its own statement, because the two operands of | may be evaluated in either order.
    // Bytes 34 12 give 0x1234.
    uint16_t low = read_byte(file);
    return static_cast<uint16_t>(low | read_byte(file) << 8);
}

uint32_t read_dword_le(std::FILE* file)
{
    uint32_t low = read_word_le(file);
    return low | static_cast<uint32_t>(read_word_le(file)) << 16;
}

float read_float_le(std::FILE* file)
{
    uint32_t bits = read_dword_le(file);
    float value;
    // Copies the bit pattern unchanged: 0x3F800000 becomes 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void read_words_le(std::FILE* file, uint16_t* out, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) out[i] = read_word_le(file);
}

void read_dwords_le(std::FILE* file, uint32_t* out, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) out[i] = read_dword_le(file);
}

void read_floats_le(std::FILE* file, float* out, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) out[i] = read_float_le(file);
}

uint32_t read_bytes(std::FILE* file, void* out, uint32_t count)
{
    // A null argument returns 0 without setting the flag; a short read sets it and returns the
    // number of bytes that arrived.
    if (!file || !out) return 0;
    size_t n = std::fread(out, 1, count, file);
    if (n != count) g_error = true;
    return static_cast<uint32_t>(n);
}

void write_byte(std::FILE* file, uint8_t value)
{
    if (!file || std::fputc(value, file) == EOF) g_error = true;
}

void write_word_le(std::FILE* file, uint16_t value)
{
    // Low byte first, matching read_word_le.
    write_byte(file, static_cast<uint8_t>(value));
    write_byte(file, static_cast<uint8_t>(value >> 8));
}

void write_dword_le(std::FILE* file, uint32_t value)
{
    write_word_le(file, static_cast<uint16_t>(value));
    write_word_le(file, static_cast<uint16_t>(value >> 16));
}

void write_float_le(std::FILE* file, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    write_dword_le(file, bits);
}

void write_words_le(std::FILE* file, const uint16_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) write_word_le(file, values[i]);
}

void write_dwords_le(std::FILE* file, const uint32_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) write_dword_le(file, values[i]);
}

void write_floats_le(std::FILE* file, const float* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) write_float_le(file, values[i]);
}

uint32_t write_bytes(std::FILE* file, const void* values, uint32_t count)
{
    // As in read_bytes, null arguments leave the flag alone, so the returned count has to be
    // checked too.
    if (!file || !values) return 0;
    size_t n = std::fwrite(values, 1, count, file);
    if (n != count) g_error = true;
    return static_cast<uint32_t>(n);
}
