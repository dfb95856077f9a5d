// TGA, BMP and PPM loaders and the media search path.
#include "gl3d/image_loaders.h"

#include "host/paths.h"
#include "host/process.h"
#include "platform/files.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns TGA, BMP and PPM pictures into newly allocated DibSection bitmaps with the top row first,
// and finds media files on disk. A path loader opens the file and a decoder checks the header,
// then compares the bytes the picture needs with the bytes there before it takes memory for the
// pixels. The caller's out pointer is written only on success, and the bitmap then belongs to the
// caller. Refusals by the path loaders go to report_refused_file with a reason. The PPM code reads
// through one byte source, so files and memory blocks share the same parser.
uint64_t dib_stride(int32_t width, uint16_t bits) { return (static_cast<uint64_t>(width) * bits / 8 + 3) & ~uint64_t(3); }

// The bytes left in a file from where it is read; -1 when that cannot be told
// (a pipe), and the read itself finds the end.
int64_t bytes_left(std::FILE* f)
{
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f);
    // The position is put back where it was, so the decoder can go on reading or seek relative to
    // it.
    if (std::fseek(f, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

} // namespace

DibSection* create_dib_section(int32_t width, int32_t height, uint16_t bits)
{
    if (width <= 0 || height <= 0) return nullptr;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and get a stride
    // of 16.
    uint64_t stride = dib_stride(width, bits);
    if (stride * static_cast<uint64_t>(height) > IMAGE_MAX_BYTES) return nullptr;
    auto* dib = new DibSection;
    dib->width = width;
    dib->height = height;
    dib->bits = bits;
    // The cast loses nothing: with a height of at least 1, the check above has held the stride to
    // IMAGE_MAX_BYTES.
    dib->stride = static_cast<uint32_t>(stride);
    dib->pixels.assign(static_cast<size_t>(stride * static_cast<uint64_t>(height)), 0);
    return dib;
}

bool can_open_for_reading(const char* path)
{
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return false;
    std::fclose(f);
    return true;
}

int32_t read_u16_le(std::FILE* file)
{
    // Two statements fix the order of the reads, low byte first: 0x34 then 0x12 gives 0x1234. A
    // single byte left at the end is consumed and still gives -1.
    int low = std::fgetc(file);
    int high = std::fgetc(file);
    if (low == EOF || high == EOF) return -1;
    return low | high << 8;
}

// --- TGA ---

namespace {

std::string size_text(int64_t width, int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// The fields stand in file order because read_tga_header fills them by position; moving one here
// means moving its value there.
struct TgaHeader {
    uint8_t id_length, colour_map_type, image_type;
    uint16_t map_first, map_length;
    uint8_t map_entry_bits;
    uint16_t x_origin, y_origin, width, height;
    uint8_t depth, descriptor;
};

bool read_tga_header(std::FILE* f, TgaHeader& h)
{
    uint8_t b[18];
    if (std::fread(b, 1, sizeof b, f) != sizeof b) return false;
    // The words are put together from bytes, since the struct has padding that the 18 bytes in the
    // file lack.
    auto u16 = [&](int at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
    h = {b[0], b[1], b[2], u16(3), u16(5), b[7], u16(8), u16(10), u16(12), u16(14), b[16], b[17]};
    return true;
}

[[noreturn]] void tga_exit(std::FILE* f, const char* message, int code)
{
    // Closes the file on behalf of read_tga_pixels, which does not get control back, and flushes
    // so that the message is out before host_exit runs.
    std::fclose(f);
    std::fputs(message, stdout);
    std::fflush(stdout);
    host_exit(code);
}

// read_tga, saying why a file gave no pixels.
uint8_t* read_tga_pixels(std::FILE* file, uint32_t* width, uint32_t* height, int swap, int add_alpha,
                         std::string* fault)
{
    // The reason is optional: read_tga passes null and its caller sees just the null result.
    auto fail = [&](const char* why) {
        if (fault) *fault = why;
        return nullptr;
    };
    if (!file) return nullptr;
    TgaHeader h;
    if (!read_tga_header(file, h)) {
        std::fclose(file);
        return fail("the file is shorter than a TGA header (18 bytes)");
    }
    if (h.image_type != 2 && h.image_type != 10) tga_exit(file, "Only type 2 or 10 supported\n", 112);
    // Set before the remaining checks, so a null result can still come with the size filled in.
    if (width) *width = h.width;
    if (height) *height = h.height;
    // Widened first: 65535 x 65535 does not fit in 32 bits.
    const uint64_t count = static_cast<uint64_t>(h.width) * h.height;
    // Counted at 4 bytes a pixel even when 3 are stored, so 8192 x 8192 is exactly at the limit
    // and passes.
    if (count * 4 > IMAGE_MAX_BYTES) {
        std::fclose(file);
        return fail("the picture is larger than 256 MB");
    }
    // The ID field and the colour map are read past.
    const uint32_t skip = h.id_length + static_cast<uint32_t>(h.map_length) * ((h.map_entry_bits + 7) / 8);
    const uint32_t in_size = h.depth == 24 ? 3 : 4;
    // The fewest bytes that can hold the pixels (a run packet holds at most
    // 128) are there before the picture's memory is taken.
    const uint64_t least = skip + (h.image_type == 2 ? count * in_size : (count + 127) / 128 * (1 + in_size));
    // Example: a run-length picture of 100 x 100 at 24 bits needs at least (10000 + 127) / 128 =
    // 79 packets of 1 + 3 bytes, which is 316 bytes after the skipped fields.
    const int64_t left = bytes_left(file);
    // An unknown length (-1) passes here, and a short file is then caught by the pixel reads.
    if (left >= 0 && static_cast<uint64_t>(left) < least) {
        std::fclose(file);
        return fail("the file ends before the picture's last pixel");
    }
    // An empty picture still gets one byte, so null keeps meaning failure; load_tga_dib refuses
    // the zero size later.
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(count ? count * 4 : 1));
    if (!buffer) {
        std::fclose(file);
        return fail("the picture is larger than 256 MB");
    }
    // Relative to the end of the header, where the file still stands because bytes_left restored
    // the position.
    bool ok = std::fseek(file, skip, SEEK_CUR) == 0;
    // The pixels are packed at 3 bytes only for a depth of 24 without add_alpha.
    const uint32_t out_size = h.depth == 24 && !add_alpha ? 3 : 4;
    uint8_t* out = buffer;
    // Reads one file pixel to p and returns false on a short read. With swap the first and third
    // bytes change places, which turns blue, green, red into red, green, blue.
    auto read_pixel = [&](uint8_t* p) {
        uint8_t in[4];
        if (std::fread(in, 1, in_size, file) != in_size) return false;
        if (swap) p[0] = in[2], p[1] = in[1], p[2] = in[0];
        else p[0] = in[0], p[1] = in[1], p[2] = in[2];
        // A 4-byte pixel brings its own alpha. With 3 bytes in and no add_alpha nothing is
        // written, because p[3] would belong to the next pixel.
        if (in_size == 4) p[3] = in[3];
        else if (add_alpha) p[3] = 0xFF;
        return true;
    };
    if (h.image_type == 2) {
        for (uint64_t i = 0; ok && i < count; ++i, out += out_size) ok = read_pixel(out);
    } else {
        uint64_t stored = 0;
        while (ok && stored < count) {
            int packet = std::fgetc(file);
            if (packet == EOF) {
                ok = false;
                break;
            }
            // The top bit marks a run. 0x80 is a run of 128 - 127 = 1 pixel and 0xFF one of 128;
            // 0x00 is followed by 1 literal pixel and 0x7F by 128.
            const bool repeat = packet >= 0x80;
            const uint32_t n = repeat ? static_cast<uint32_t>(packet - 127) : static_cast<uint32_t>(packet + 1);
            // Tested before the packet writes anything, so no packet can run past the end of the
            // buffer.
            if (stored + n > count) {
                std::free(buffer);
                int code = in_size == 3 ? (repeat ? 115 : 113) : (repeat ? 117 : 116);
                tga_exit(file, "RLE overflow\n", code);
            }
            if (repeat) {
                // The run's pixel is decoded once in place and copied forward; out moves on only
                // afterwards, since it is the source of the copies.
                ok = read_pixel(out);
                for (uint32_t k = 1; ok && k < n; ++k) std::memcpy(out + k * out_size, out, out_size);
                out += n * out_size;
            } else {
                for (uint32_t k = 0; ok && k < n; ++k, out += out_size) ok = read_pixel(out);
            }
            stored += n;
        }
    }
    std::fclose(file);
    if (!ok) {
        std::free(buffer);
        return fail("the file ends before the picture's last pixel");
    }
    return buffer;
}

} // namespace

uint8_t* read_tga(std::FILE* file, uint32_t* width, uint32_t* height, int swap, int add_alpha)
{
    return read_tga_pixels(file, width, height, swap, add_alpha, nullptr);
}

uint32_t load_tga_dib(const char* path, DibSection** bitmap)
{
    if (!path || !bitmap) return TEX_E_INVALIDARG;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return TEX_E_NOTFOUND;
    uint32_t w = 0, h = 0;
    std::string fault;
    // No swap keeps the blue, green, red order that DibSection uses, and add_alpha makes every
    // pixel 4 bytes, which the row copy below counts on.
    uint8_t* pixels = read_tga_pixels(f, &w, &h, 0, 1, &fault);
    if (!pixels) {
        // The file is not closed here, as read_tga_pixels has done so whatever the outcome.
        report_refused_file("load_tga_dib", path, fault);
        return TEX_E_FAIL;
    }
    // Both sizes come from 16-bit fields and fit an int32_t. A width or height of 0 gives null
    // here.
    DibSection* dib = create_dib_section(static_cast<int32_t>(w), static_cast<int32_t>(h));
    if (!dib) {
        std::free(pixels);
        report_refused_file("load_tga_dib", path, "a picture of " + size_text(w, h) + " holds no pixels");
        return TEX_E_FAIL;
    }
    // The file's first row is the bottom of the picture.
    for (uint32_t r = 0; r < h; ++r) std::memcpy(dib->row(static_cast<int32_t>(r)), pixels + size_t(h - 1 - r) * w * 4, size_t(w) * 4);
    std::free(pixels);
    *bitmap = dib;
    return TEX_OK;
}

// --- BMP ---

namespace
{

// The bitmap a BMP file holds, or null with what is wrong with it.
DibSection* bmp_to_dib(const std::vector<uint8_t>& bytes, std::string& fault)
{
    // Neither reader checks its index, so the 54-byte test below has to come before the first use;
    // the last header field read ends at byte 49.
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 54) {
        fault = "the file is shorter than a BMP header (54 bytes)";
        return nullptr;
    }
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        fault = "not a BMP file (no \"BM\" at its start)";
        return nullptr;
    }
    const uint32_t offset = u32(10), header_size = u32(14);
    const int32_t width = static_cast<int32_t>(u32(18));
    const int32_t raw_height = static_cast<int32_t>(u32(22));
    const uint32_t bits = u16(28), compression = u32(30);
    uint32_t colours = u32(46);
    if (header_size < 40 || u16(26) != 1 || compression != 0 || (bits != 8 && bits != 24 && bits != 32)) {
        fault = "a bitmap of " + std::to_string(bits) + " bits a pixel, compression " +
                std::to_string(compression) + ", info header " + std::to_string(header_size) +
                " bytes: only plain 8, 24 and 32-bit bitmaps are read";
        return nullptr;
    }
    // INT32_MIN is refused because it has no positive counterpart for the negation below.
    if (width <= 0 || raw_height == 0 || raw_height == INT32_MIN) {
        fault = "a picture of " + size_text(width, raw_height) + " holds no pixels";
        return nullptr;
    }
    const bool top_down = raw_height < 0;
    const int32_t height = top_down ? -raw_height : raw_height;
    // Everything is checked against the file before the picture's memory is
    // taken.
    const uint64_t stride = dib_stride(width, static_cast<uint16_t>(bits));
    // Cannot overflow: width and height are below 2^31 and a pixel takes at most 4 bytes, which
    // keeps the product under 2^64.
    const uint64_t pixel_bytes = stride * uint64_t(height);
    if (pixel_bytes > IMAGE_MAX_BYTES) {
        fault = "a picture of " + size_text(width, height) + " is larger than 256 MB";
        return nullptr;
    }
    std::vector<uint32_t> palette;
    if (bits == 8) {
        // A count of 0 stands for the full 256 colours, and a larger count is cut to 256.
        if (colours == 0 || colours > 256) colours = 256;
        // The table follows the 14-byte file header and the info header, whose size varies and is
        // taken from the file.
        const size_t table = 14 + size_t(header_size);
        if (table + size_t(colours) * 4 > bytes.size()) {
            fault =
                "its colour table of " + std::to_string(colours) + " colours runs past the end of the file";
            return nullptr;
        }
        // All 256 entries exist, black where the file gives none, so any pixel byte is a valid
        // index.
        palette.assign(256, 0);
        for (uint32_t i = 0; i < colours; ++i) palette[i] = u32(table + size_t(i) * 4) & 0xFFFFFF;
    }
    // Added in 64 bits so that a large offset cannot wrap. A 5 x 2 picture at 24 bits has two
    // 16-byte rows and, from offset 54, needs a file of 86 bytes.
    if (uint64_t(offset) + pixel_bytes > bytes.size()) {
        fault = "the " + size_text(width, height) + " picture's " + std::to_string(pixel_bytes) +
                " bytes from offset " + std::to_string(offset) + " run past the end of the file (" +
                std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    DibSection* dib = create_dib_section(width, height, static_cast<uint16_t>(bits));
    if (!dib) {
        fault = "a picture of " + size_text(width, height) + " is larger than 256 MB";
        return nullptr;
    }
    if (bits == 8) dib->palette = std::move(palette);
    // Files store the bottom row first unless the height is negative.
    for (int32_t r = 0; r < height; ++r) {
        // In a bottom-up picture of 3 rows, row 0 comes from file row 2.
        int32_t file_row = top_down ? r : height - 1 - r;
        // Whole rows are copied with their padding. The bitmap's stride equals the one checked
        // above, since dib_stride gives both.
        std::memcpy(dib->row(r), bytes.data() + offset + size_t(file_row) * dib->stride, dib->stride);
    }
    return dib;
}

} // namespace

uint32_t load_bmp_dib(const char* path, DibSection** bitmap)
{
    // The program carries no bitmap resources: the file is the only source.
    if (!path || !bitmap) return TEX_E_INVALIDARG;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return TEX_E_NOTFOUND;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n;
    // Reading stops once the limit is passed, so the vector ends at most one chunk above it.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= IMAGE_MAX_BYTES)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    std::string fault;
    DibSection* dib = bmp_to_dib(bytes, fault);
    if (!dib) {
        report_refused_file("load_bmp_dib", path, fault);
        // A refused file returns the same code as a missing one; only the report tells them apart.
        return TEX_E_NOTFOUND;
    }
    *bitmap = dib;
    return TEX_OK;
}

// --- PPM ---

namespace {

// A byte source over a file or a block of memory; -1 at the end.
struct ByteSource {
    // When set, the file is the source and the two pointers are not looked at.
    std::FILE* file = nullptr;
    const uint8_t* cursor = nullptr;
    const uint8_t* end = nullptr;
    int get()
    {
        // EOF is negative like the -1 of the memory form, so callers test for a value below 0.
        if (file) return std::fgetc(file);
        return cursor < end ? *cursor++ : -1;
    }
    // The bytes left to read; -1 when that cannot be told.
    int64_t left() const { return file ? bytes_left(file) : end - cursor; }
};

// A header character: '#' runs to the end of the line, whose LF or CR is
// returned.
int header_char(ByteSource& in)
{
    int c = in.get();
    // A comment counts as the line end that closes it, so "12#x" still ends the number 12, and
    // digits within a comment are never seen.
    if (c != '#') return c < 0 ? -1 : c;
    for (;;) {
        c = in.get();
        if (c < 0) return -1;
        if (c == '\r' || c == '\n') return c;
    }
}

// Non-digits are skipped, digits accumulated; the character after the
// digits is consumed. -1 when the source ends before a digit.
int32_t header_number(ByteSource& in)
{
    int c;
    // From "640 480 255" and a line feed the three calls give 640, 480 and 255. Each takes just
    // one character after its digits, so the source then stands on the first pixel byte.
    do {
        c = header_char(in);
        if (c < 0) return -1;
    } while (c < '0' || c > '9');
    uint16_t value = 0;
    while (c >= '0' && c <= '9') {
        // Only 16 bits are kept, so 65537 comes back as 1.
        value = static_cast<uint16_t>(value * 10 + (c - '0'));
        c = header_char(in);
    }
    return value;
}

// The width, height and maximum after the magic.
bool read_numbers(ByteSource& in, uint16_t* width, uint16_t* height, uint16_t* max)
{
    // The three initialisers run from left to right, which is the order of the numbers in the
    // file. The outputs are set only when all three were read.
    int32_t w = header_number(in), h = header_number(in), m = header_number(in);
    if (w < 0 || h < 0 || m < 0) return false;
    if (width) *width = static_cast<uint16_t>(w);
    if (height) *height = static_cast<uint16_t>(h);
    if (max) *max = static_cast<uint16_t>(m);
    return true;
}

int read_header(ByteSource& in, uint16_t* width, uint16_t* height, uint16_t* max)
{
    if (in.get() != 'P' || in.get() != '6') return 0;
    return read_numbers(in, width, height, max) ? 1 : 0;
}

// The bitmap a PPM holds; a failure says what is wrong with it.
uint32_t ppm_to_dib(ByteSource& in, DibSection** bitmap, std::string* fault)
{
    auto fail = [&](const std::string& why) {
        if (fault) *fault = why;
        return TEX_E_FAIL;
    };
    uint16_t w = 0, h = 0, max = 0;
    // The magic is read here and not through read_header, so that a wrong magic and a cut-off
    // header get different messages.
    if (in.get() != 'P' || in.get() != '6') return fail("not a binary PPM (no \"P6\" at its start)");
    if (!read_numbers(in, &w, &h, &max)) return fail("the file ends inside its header");
    // Samples are single bytes: a maximum above 255 means two-byte samples.
    if (max == 0 || max > 255)
        return fail("a maximum sample of " + std::to_string(max) +
                    ": only one-byte samples (1 to 255) are read");
    const std::string dims = std::to_string(w) + " x " + std::to_string(h);
    // The pixels must be there before the picture's memory is taken.
    const int64_t left = in.left();
    if (w && h && left >= 0 && static_cast<uint64_t>(left) < uint64_t(w) * h * 3)
        return fail("the file ends before the " + dims + " picture's last pixel");
    // An empty size was let through above and is refused here.
    DibSection* dib = create_dib_section(w, h);
    if (!dib) return fail("a picture of " + dims + (w && h ? " is larger than 256 MB" : " holds no pixels"));
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = dib->row(y);
        for (int32_t x = 0; x < w; ++x, p += 4) {
            int r = in.get(), g = in.get(), b = in.get();
            // Still needed when the length could not be told beforehand. The half-filled bitmap is
            // deleted and *bitmap stays untouched.
            if (r < 0 || g < 0 || b < 0) {
                delete dib;
                return fail("the file ends before the " + dims + " picture's last pixel");
            }
            // The file gives red, green, blue; the bitmap wants blue first. The fourth byte is 0.
            p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r), p[3] = 0;
        }
    }
    *bitmap = dib;
    return TEX_OK;
}

} // namespace

int read_ppm_header(std::FILE* file, uint16_t* width, uint16_t* height, uint16_t* max)
{
    if (!file) return 0;
    ByteSource in;
    // The file stays open and is the caller's to close; after success its next byte is the first
    // of the pixels.
    in.file = file;
    return read_header(in, width, height, max);
}

int read_ppm_header_mem(const uint8_t** cursor, const uint8_t* end, uint16_t* width, uint16_t* height, uint16_t* max)
{
    if (!cursor || !*cursor) return 0;
    ByteSource in;
    in.cursor = *cursor;
    in.end = end;
    // The cursor is handed back after a failure too, so it may have moved even when 0 is returned.
    int ok = read_header(in, width, height, max);
    *cursor = in.cursor;
    return ok;
}

uint32_t load_ppm_dib(const char* path, DibSection** bitmap)
{
    if (!path || !bitmap) return TEX_E_INVALIDARG;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return TEX_E_NOTFOUND;
    ByteSource in;
    in.file = f;
    std::string fault;
    uint32_t result = ppm_to_dib(in, bitmap, &fault);
    std::fclose(f);
    // The reason is reported after the file is closed, and the decoder's code is passed on as it
    // is.
    if (result != TEX_OK) report_refused_file("load_ppm_dib", path, fault);
    return result;
}

uint32_t load_ppm_dib_mem(const uint8_t* data, uint32_t size, DibSection** bitmap)
{
    if (!data || !bitmap) return TEX_E_INVALIDARG;
    ByteSource in;
    in.cursor = data;
    in.end = data + size;
    // With no path to name, the reason is dropped and the caller gets only the code.
    return ppm_to_dib(in, bitmap, nullptr);
}

// --- Media search ---

uint32_t get_media_path(const char* name, const char* subdir, char* out, uint32_t out_size)
{
    (void)subdir; // the installed sample path it went under has no counterpart here
    if (!name || !out || out_size == 0) return TEX_E_NOTFOUND;
    std::string candidates[2];
    candidates[0] = host_data_file(name);
    // Without D3DPATH the second candidate stays empty and the loop passes over it.
    if (const char* dir = std::getenv("D3DPATH")) candidates[1] = host_resolve_path(dir, name);
    for (const std::string& path : candidates) {
        // A path that does not fit in out with its terminating zero is skipped, never cut short,
        // and the next candidate still gets its turn.
        if (path.empty() || path.size() + 1 > out_size || !can_open_for_reading(path.c_str())) continue;
        std::memcpy(out, path.c_str(), path.size() + 1);
        return TEX_OK;
    }
    return TEX_E_NOTFOUND;
}
