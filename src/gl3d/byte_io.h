// Little-endian reading and writing one byte at a time on open files, for
// the font and sprite readers. A read past the end gives 0 and raises the
// error flag, which a reader tests once it has read a record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

uint8_t read_byte(std::FILE* file);
uint16_t read_word_le(std::FILE* file);
uint32_t read_dword_le(std::FILE* file);
float read_float_le(std::FILE* file);
void read_words_le(std::FILE* file, uint16_t* out, uint32_t count);
void read_dwords_le(std::FILE* file, uint32_t* out, uint32_t count);
void read_floats_le(std::FILE* file, float* out, uint32_t count);
// Returns the count transferred.
uint32_t read_bytes(std::FILE* file, void* out, uint32_t count);

void write_byte(std::FILE* file, uint8_t value);
void write_word_le(std::FILE* file, uint16_t value);
void write_dword_le(std::FILE* file, uint32_t value);
void write_float_le(std::FILE* file, float value);
void write_words_le(std::FILE* file, const uint16_t* values, uint32_t count);
void write_dwords_le(std::FILE* file, const uint32_t* values, uint32_t count);
void write_floats_le(std::FILE* file, const float* values, uint32_t count);
uint32_t write_bytes(std::FILE* file, const void* values, uint32_t count);

// Set by a read past the end of a file or a failed write.
bool byte_io_error();
void clear_byte_io_error();

// A data file the game can do without, opened for one of these readers:
// its size known and the error flag cleared. One that is not there is no
// fault (open() false, nothing said); one there but not to be used is,
// and refuse(why) gives the reason to a caller that asked for it (fault),
// else ends the game naming the file and the caller. Closed with the reader.
class OptionalDataFile {
public:
    OptionalDataFile(const char* caller, const char* name, std::string* fault);
    ~OptionalDataFile() { close(); }
    OptionalDataFile(const OptionalDataFile&) = delete;
    OptionalDataFile& operator=(const OptionalDataFile&) = delete;
    // False when the file is not there, or is there but cannot be opened
    // (refused).
    bool open();
    // Always false, for the reader to return.
    bool refuse(const std::string& why);
    void close();
    std::FILE* file() const { return file_; }
    long size() const { return size_; }

private:
    const char* caller_;
    const char* name_;
    std::string* fault_;
    std::FILE* file_ = nullptr;
    long size_ = 0;
};
