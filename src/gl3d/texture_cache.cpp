// Texture cache and the TGA picture object.
#include "gl3d/texture_cache.h"

#include "gl3d/gl.h"
#include "gl3d/render_state.h"
#include "gl3d/texture_manager.h"
#include "host/quoted.h"
#include "platform/files.h"
#include "platform/lzss.h"
#include "platform/memory.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Shares textures by name through a fixed table with use counts, and holds the picture object that
// reads, converts, writes and edits TGA images. A texture id is an index into the table, and an
// entry is live as long as it has a name. The first request for a name reads its picture and makes
// the texture; later ones only raise the count. A live entry can stand at 0 uses with its texture
// off the device, and the next use puts it back. g_count and g_current must follow each change to
// the table, because searching and binding rely on them.
struct CacheEntry {
    uint32_t use_count;
    int32_t id;   // the index while live, -1 once freed, 0 never used
    char* name;   // owned; null unless live
};

CacheEntry g_entries[TEXTURE_CACHE_SIZE];
// Live entries, including those at 0 uses. find_entry uses it to stop early and take_entry to find
// a free index.
int32_t g_count = 0;
// The last id bound through bind_texture, which skips a repeated bind. It has to be cleared
// whenever that texture leaves the device.
int32_t g_current = NO_TEXTURE;
int32_t g_lkz_mode = 0;
uint32_t g_alpha_serial = 0;

CacheEntry* live(int32_t id)
{
    if (id < 0 || id >= TEXTURE_CACHE_SIZE || !g_entries[id].name) return nullptr;
    return &g_entries[id];
}

// Memory refused putting a texture on the device (its texels made from its
// picture) ends the game naming the texture.
void onto_device(const CacheEntry& e)
{
    const MemoryUse use("the texture " + host_shown(e.name) + ", put on the display device");
    gl_restore_texture(e.name);
}

// Needs a live id, as the name is passed on. Without clearing g_current, a later bind of the same
// id would be skipped as already done.
void off_device(int32_t id)
{
    gl_release_texture_by_name(g_entries[id].name);
    if (g_current == id) g_current = NO_TEXTURE;
}

// Turns the current alpha mode into the format argument for a new texture: mode 1 gives 16, 2 and
// above give 8, anything else 0. The bit depth has no influence.
int32_t format_argument()
{
    uint32_t bits = 0, alpha_mode = 0;
    get_texture_format(&bits, &alpha_mode);
    int32_t mode = static_cast<int32_t>(alpha_mode);
    if (mode == 1) return 16;
    if (mode >= 2) return 8;
    return 0;
}

int32_t find_entry(const char* name)
{
    int32_t seen = 0;
    // Stops once all live entries were seen: with entries at 0 and 3 the scan ends after 3. Names
    // are compared with case.
    for (int32_t i = 0; i < TEXTURE_CACHE_SIZE && seen < g_count; ++i) {
        if (!g_entries[i].name) continue;
        ++seen;
        if (std::strcmp(g_entries[i].name, name) == 0) return i;
    }
    return NO_TEXTURE;
}

// A new live entry for the name, or -1 when the table is full.
int32_t take_entry(const char* name)
{
    int32_t index = NO_TEXTURE;
    // Looks for a gap below g_count. If there is none, the live entries fill exactly 0 to g_count
    // - 1 and index g_count is the next free one. With entries at 0 and 2 the count is 2 and the
    // gap at 1 is taken.
    for (int32_t i = 0; i < g_count && i < TEXTURE_CACHE_SIZE; ++i)
        if (!g_entries[i].name) {
            index = i;
            break;
        }
    if (index < 0) index = g_count;
    if (index >= TEXTURE_CACHE_SIZE || g_entries[index].name) return NO_TEXTURE;
    CacheEntry& e = g_entries[index];
    e.id = index;
    size_t n = std::strlen(name) + 1;
    e.name = static_cast<char*>(std::malloc(n));
    std::memcpy(e.name, name, n);
    e.use_count = 1;
    ++g_count;
    return index;
}

// Finds or makes the entry; a new one gets its texture from make().
template <class Make> int32_t find_or_make(const char* name, Make make)
{
    if (!name) return NO_TEXTURE;
    int32_t found = find_entry(name);
    if (found >= 0) {
        // Going from 0 to 1 means the texture had been taken off the device, so it is restored.
        // make is not called for a known name, and a new picture given for it is ignored.
        if (++g_entries[found].use_count == 1) onto_device(g_entries[found]);
        return found;
    }
    int32_t index = take_entry(name);
    if (index < 0) return NO_TEXTURE;
    const MemoryUse use("the texture " + host_shown(name));
    // Without pixels the entry stays, untextured.
    if (make()) onto_device(g_entries[index]);
    return index;
}

} // namespace

int32_t find_or_load_texture(const char* name)
{
    uint32_t w = 0, h = 0;
    // The file is read only for a name the cache does not hold. As a failed picture still gets an
    // entry, later requests neither read nor report it again while that entry lives.
    const bool fresh = name && find_entry(name) < 0;
    std::string fault;
    uint32_t* pixels = fresh ? load_image_file(name, &w, &h, &fault) : nullptr;
    // A missing picture, or one that cannot be used, leaves its entry
    // untextured: said once, naming it.
    const char* const lost = "what shows it is drawn without it";
    // A reason in fault means the file is there but unusable; no pixels and no reason mean that it
    // is missing.
    if (fresh && !pixels && !fault.empty())
        report_unusable_data_file(image_file_read_for(name).c_str(), fault, lost);
    else if (fresh && !pixels)
        report_missing_data_file(image_file_read_for(name).c_str(), lost);
    // make runs inside this call or not at all, so the pixels can be freed right after it in
    // either case, also when the table is full.
    int32_t id = find_or_make(name, [&] {
        if (!pixels) return false;
        TextureImage image{0, w, h, w * 4, 1, 32, pixels};
        return gl_create_texture_image(name, 0, static_cast<uint32_t>(format_argument()), &image) == 0;
    });
    std::free(pixels);
    return id;
}

namespace {
// A null image or one without pixels still makes an entry, which stays untextured.
int32_t create_from_image(const char* name, const TextureImage* image, uint32_t format)
{
    return find_or_make(name, [&] { return image && image->pixels && gl_create_texture_image(name, 0, format, image) == 0; });
}
} // namespace

int32_t create_texture_from_image(const char* name, const TextureImage* image) { return create_from_image(name, image, 0); }

// Pairs with release_texture. Returns 0 for an id that is not live, and brings a texture at 0 uses
// back onto the device.
int32_t add_texture_ref(int32_t id)
{
    CacheEntry* e = live(id);
    if (!e) return 0;
    if (++e->use_count == 1) onto_device(*e);
    return 1;
}

// With two or more uses this only lowers the count, in either mode. At the last use, mode 0 takes
// the texture off the device but keeps the entry, while mode 1 destroys the texture and frees the
// entry. With 2 uses, the first call in mode 1 leaves 1 and the second makes the id invalid.
int32_t release_texture(int32_t id, int32_t mode)
{
    CacheEntry* e = live(id);
    if (!e) return 0;
    if (e->use_count >= 2) {
        --e->use_count;
        return 1;
    }
    if (mode == 0) {
        // At 0 uses the texture is already off the device, so a repeated call does nothing more.
        if (e->use_count == 1) off_device(id);
    } else if (mode == 1) {
        if (g_current == id) g_current = NO_TEXTURE;
        named_texture* t = tex_find_by_name(e->name);
        if (t) gl_destroy_texture(t);
        std::free(e->name);
        // The null name is what makes the entry free for take_entry; the id may later stand for
        // another texture.
        e->name = nullptr;
        e->id = -1;
        --g_count;
    }
    // The test keeps the unsigned count from wrapping below 0 when an unused entry is released
    // again.
    if (e->use_count != 0) --e->use_count;
    return 1;
}

// Both ends are included, and ids without a live entry are passed over.
int32_t release_texture_range(int32_t first, int32_t last, int32_t mode)
{
    for (int32_t id = last; id >= first; --id) release_texture(id, mode);
    return 1;
}

void bind_texture(int32_t id)
{
    // An id without a live entry stands for none.
    CacheEntry* e = live(id);
    const int32_t target = e ? id : NO_TEXTURE;
    if (target == g_current) return;
    gl_bind_named_texture(0, e ? e->name : nullptr);
    g_current = target;
}

// 0 can mean a live entry without uses as well as an id that is not live.
uint32_t get_texture_use_count(int32_t id)
{
    CacheEntry* e = live(id);
    return e ? e->use_count : 0;
}

// With packed pictures on, "hero_000.tga" becomes "hero_000.lkz", and a name without a dot just
// gets the ending. load_image_file opens this same name, so messages point at the file really
// tried.
std::string image_file_read_for(const char* name)
{
    std::string file = name ? name : "";
    if (!g_lkz_mode) return file;
    const size_t dot = file.rfind('.');
    return (dot == std::string::npos ? file : file.substr(0, dot)) + ".lkz";
}

// Null with an empty fault means there is no such file; null with a reason means it could not be
// used. Width and height are written only on success. The caller owns the pixels and releases them
// with free.
uint32_t* load_image_file(const char* name, uint32_t* width, uint32_t* height, std::string* fault)
{
    if (fault) fault->clear();
    if (!name) return nullptr;
    // A file there that cannot be used: the caller's to tell when it asks,
    // else the end of the game.
    auto unusable = [&](const std::string& file, const std::string& why) -> uint32_t* {
        if (!fault) refuse_data_file("load_image_file", file.c_str(), why);
        *fault = why;
        return nullptr;
    };
    std::string why;
    // Memory refused for the picture ends the game naming it, never
    // blaming the file.
    const std::string file = image_file_read_for(name);
    const std::string for_picture = "load_image_file: the picture " + data_file_named(file.c_str());
    const MemoryUse use(for_picture);
    if (g_lkz_mode) {
        const std::string& lkz = file;
        std::FILE* f = open_data_file_if_there(lkz.c_str(), &why);
        if (!f) return why.empty() ? nullptr : unusable(lkz, why);
        uint32_t w = 0, h = 0;
        uint8_t* bytes = load_lkz_image(f, &w, &h, for_picture.c_str()); // closes the file
        if (!bytes) return unusable(lkz, "not a packed picture, or cut short");
        // Little-endian words: blue, green, red, alpha.
        uint32_t* pixels = reinterpret_cast<uint32_t*>(bytes);
        // Converted in place: all four bytes of a pixel are read before its word is written over
        // them. The 64-bit product keeps the loop limit from wrapping.
        for (uint64_t i = 0; i < uint64_t(w) * h; ++i) {
            const uint8_t* b = bytes + i * 4;
            pixels[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        }
        if (width) *width = w;
        if (height) *height = h;
        return pixels;
    }
    std::FILE* f = open_data_file_if_there(name, &why);
    if (!f) return why.empty() ? nullptr : unusable(name, why);
    // A missing picture leaves its texture out; one that is there but cannot
    // be read is refused, not drawn as blank quads.
    TgaImage image;
    bool ok = image.read(f, &why);
    // Closed before the result is looked at, so that the failing path does not leave the file
    // open.
    std::fclose(f);
    if (!ok) return unusable(name, why);
    size_t bytes = image.pixels.size() * sizeof(uint32_t);
    // At least 4 bytes are asked for, so a picture without pixels still gives a pointer and is not
    // taken for a failure.
    uint32_t* pixels = static_cast<uint32_t*>(alloc_untracked(bytes ? bytes : 4, for_picture.c_str()));
    if (bytes) std::memcpy(pixels, image.pixels.data(), bytes);
    if (width) *width = image.width;
    if (height) *height = image.height;
    return pixels;
}

int32_t create_alpha_texture(uint32_t argb)
{
    // Names by serial number: two calls never share one.
    char name[32];
    std::snprintf(name, sizeof name, "alphatex%08u", ++g_alpha_serial);
    uint32_t bits = 0, alpha_mode = 0;
    get_texture_format(&bits, &alpha_mode);
    // The shared texture format is changed for this one texture and put back afterwards. The
    // format 8 passed below is what format_argument gives for alpha mode 2.
    set_texture_format(16, 2);
    TextureImage image{0, 1, 1, 4, 1, 32, &argb};
    int32_t id = create_from_image(name, &image, 8);
    set_texture_format(bits, alpha_mode);
    return id;
}

void set_lkz_image_mode(int32_t on) { g_lkz_mode = on; }
int32_t get_lkz_image_mode() { return g_lkz_mode; }
int32_t current_bound_texture() { return g_current; }
// For use after something else has changed the binding: the next bind_texture with a live id then
// goes through even if that id was the last one bound.
void texture_cache_forget_bound() { g_current = NO_TEXTURE; }
// The name belongs to the entry and ends with it, so it must not be kept past a release in mode 1.
const char* texture_cache_name(int32_t id)
{
    CacheEntry* e = live(id);
    return e ? e->name : nullptr;
}
int32_t texture_cache_count() { return g_count; }

// Drops all entries whatever their use counts, so ids still held elsewhere are no longer valid.
void reset_texture_cache()
{
    for (CacheEntry& e : g_entries) {
        if (e.name) {
            // The texture is looked up by name, so it has to go before the name is freed.
            tex_destroy(e.name);
            std::free(e.name);
        }
        e = CacheEntry{0, 0, nullptr};
    }
    g_count = 0;
    g_current = NO_TEXTURE;
    g_lkz_mode = 0;
    g_alpha_serial = 0;
}

// --- TGA picture object ---

namespace {

bool read_exact(std::FILE* f, uint8_t* out, size_t n) { return std::fread(out, 1, n, f) == n; }

} // namespace

// Checks the header, skips id text and colour map, tests that the file is long enough, and only
// then takes memory and decodes. After a failure pixels is empty, but the header fields may
// already hold this file's values.
bool TgaImage::read(std::FILE* file, std::string* fault)
{
    id_text.clear();
    pixels.clear();
    auto fail = [&](const std::string& why) {
        pixels.clear();
        if (fault) *fault = why;
        return false;
    };
    uint8_t h[18];
    if (!file || !read_exact(file, h, sizeof h)) return fail("the file is shorter than a TGA header (18 bytes)");
    // Low byte first: 0x40 followed by 0x01 is 0x140, or 320.
    auto u16 = [&](int at) { return static_cast<uint32_t>(h[at] | h[at + 1] << 8); };
    id_length = h[0], colour_map_type = h[1], image_type = h[2];
    map_first = u16(3), map_length = u16(5), map_entry_size = h[7];
    x_origin = u16(8), y_origin = u16(10), width = u16(12), height = u16(14);
    depth = h[16], descriptor = h[17];
    // Type 2 stores plain pixels and type 10 run-length packets; both hold true colour.
    if ((depth != 24 && depth != 32) || (image_type != 2 && image_type != 10))
        return fail("not a true-colour TGA of 24 or 32 bits (type " + std::to_string(image_type) + ", " +
                    std::to_string(depth) + " bits)");
    id_text.resize(id_length);
    if (id_length && !read_exact(file, id_text.data(), id_length)) return fail("the file ends inside its id text");
    // A colour map, though unused, lies between the id text and the pixels.
    const uint32_t map_bytes = map_length * ((map_entry_size + 7) / 8);
    // An entry takes whole bytes: 256 entries of 15 bits are 256 * 2 = 512 bytes to skip.
    if (colour_map_type != 0 && map_bytes && std::fseek(file, map_bytes, SEEK_CUR) != 0)
        return fail("the file ends inside its colour map");
    const uint64_t count = uint64_t(width) * height;
    const std::string size_text = std::to_string(width) + " x " + std::to_string(height);
    // Counted at 4 bytes a pixel, as kept in memory: 8192 x 8192 comes to exactly 256 MB and still
    // passes.
    if (count * 4 > (256u << 20)) return fail("a picture of " + size_text + " is larger than 256 MB");
    const uint32_t size = depth / 8;
    const std::string short_file = "the file ends before the " + size_text + " picture's last pixel";
    // The fewest bytes that can hold the pixels (a run packet holds at most
    // 128) are there before the picture's memory is taken.
    const uint64_t least = image_type == 2 ? count * size : (count + 127) / 128 * (1 + size);
    // A seek may go past the file's end without failing, so a colour map
    // longer than the file shows only here.
    const long here = std::ftell(file);
    // For 300 pixels of 24 bits, plain data needs 900 bytes and packets at least 3 * 4 = 12. If
    // the file position cannot be told, this test is left out and the reads below find a short
    // file.
    if (here >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (std::fseek(file, here, SEEK_SET) != 0) return fail(short_file);
        if (end >= 0 && end < here) return fail("the file ends inside its colour map");
        if (end >= here && uint64_t(end - here) < least) return fail(short_file);
    }
    pixels.assign(static_cast<size_t>(count), 0);
    // Makes words with alpha on top, then red, green and blue. 24-bit pixels carry no alpha, so
    // the caller supplies it: 0 for plain data and 255 for packets.
    auto pixel_of = [&](const uint8_t* b, uint32_t alpha24) {
        return size == 4 ? uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24
                         : uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | alpha24 << 24;
    };
    // Stored bottom row first, whatever the descriptor says.
    auto at = [&](uint64_t n) -> uint32_t& {
        // Turns file order into top row first. In a 4 x 3 picture, pixel 0 goes to index 8 and
        // pixel 9, in the file's third row, to index 1.
        uint64_t row = n / width, column = n % width;
        return pixels[static_cast<size_t>((height - 1 - row) * width + column)];
    };
    uint8_t b[4];
    if (image_type == 2) {
        for (uint64_t n = 0; n < count; ++n) {
            if (!read_exact(file, b, size)) return fail(short_file);
            at(n) = pixel_of(b, 0);
        }
        return true;
    }
    uint64_t n = 0;
    while (n < count) {
        int packet = std::fgetc(file);
        if (packet == EOF) return fail(short_file);
        // The low seven bits are the length less one and the top bit tells the kind: 0x83 repeats
        // one pixel 4 times, 0x03 is followed by 4 separate pixels.
        uint32_t run = (static_cast<uint32_t>(packet) & 127) + 1;
        // Tested before anything is stored, since a longer run would write outside pixels. A run
        // may cross from one row into the next.
        if (n + run > count) return fail("a run-length packet runs past the " + size_text + " picture");
        if (packet >= 128) {
            if (!read_exact(file, b, size)) return fail(short_file);
            uint32_t p = pixel_of(b, 255);
            for (uint32_t k = 0; k < run; ++k) at(n++) = p;
        } else {
            for (uint32_t k = 0; k < run; ++k) {
                if (!read_exact(file, b, size)) return fail(short_file);
                at(n++) = pixel_of(b, 255);
            }
        }
    }
    return true;
}

// 32-bit output has the low byte first, the 16-bit formats the high byte first. An unknown format
// gives an empty result, which write takes as a failure if there are pixels.
std::vector<uint8_t> TgaImage::convert(int format) const
{
    std::vector<uint8_t> out;
    if (format == 32) {
        out.reserve(pixels.size() * 4);
        for (uint32_t p : pixels)
            for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(p >> (8 * k)));
        return out;
    }
    if (format != 16 && format != 15 && format != 555 && format != 565) return out;
    out.reserve(pixels.size() * 2);
    for (uint32_t p : pixels) {
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF, a = p >> 24;
        uint16_t v;
        // Red 0xFF, green 0x80 and blue 0x40 become 31, 32 and 8, or 0xFC08, in 565. The other
        // formats keep five bits each: 16 sets the top bit where alpha is not 0, 15 and 555 set it
        // for each pixel.
        if (format == 565) v = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        else v = static_cast<uint16_t>((format == 16 ? (a ? 0x8000 : 0) : 0x8000) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

bool TgaImage::write(std::FILE* file, int format) const
{
    // A 16-bit TGA holds five bits a colour, so 565 data has no place in it.
    if (!file || format == 565) return false;
    std::vector<uint8_t> data = convert(format);
    if (data.empty() && !pixels.empty()) return false;
    const uint32_t size = format == 32 ? 4 : 2;
    std::vector<uint8_t> out;
    // The id text as far as its first zero (a read keeps the zero it was
    // written with), at most 254 bytes so that its own zero still fits the
    // length byte: writing what was read gives the same id again.
    const auto text_end = std::find(id_text.begin(), id_text.end(), uint8_t{0});
    const size_t text_size = std::min<size_t>(static_cast<size_t>(text_end - id_text.begin()), 254);
    // The length counts the closing zero, so "abc" is stored as 4.
    out.push_back(static_cast<uint8_t>(text_size + 1));
    out.push_back(0);
    out.push_back(2);
    // Nine zero bytes for the colour map fields and the origin bring the header to byte 12, where
    // the width belongs. The picture's own origin is therefore not saved.
    out.insert(out.end(), 9, 0);
    out.push_back(static_cast<uint8_t>(width)), out.push_back(static_cast<uint8_t>(width >> 8));
    out.push_back(static_cast<uint8_t>(height)), out.push_back(static_cast<uint8_t>(height >> 8));
    // 32 or 16 bits. read takes only 24 and 32, so a file written in a 16-bit format cannot be
    // loaded back by this object.
    out.push_back(static_cast<uint8_t>(size * 8));
    out.push_back(0);
    out.insert(out.end(), id_text.begin(), id_text.begin() + static_cast<std::ptrdiff_t>(text_size));
    out.push_back(0);
    // Bottom row first, each pixel low byte first as TGA stores it.
    for (uint32_t row = height; row-- > 0;) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = data.data() + (size_t(row) * width + x) * size;
            // convert puts the high byte of a 16-bit pixel first, so the two are swapped for the
            // file.
            if (size == 4) out.insert(out.end(), p, p + 4);
            else out.push_back(p[1]), out.push_back(p[0]);
        }
    }
    return std::fwrite(out.data(), 1, out.size(), file) == out.size();
}

// Wants an exact match, alpha included. Columns are tried from the left and rows from the top
// within each, so of matches at (5, 0) and (2, 9) the second is returned.
bool TgaImage::find_sub_image(const TgaImage& other, int32_t* x, int32_t* y) const
{
    if (other.width > width || other.height > height || other.pixels.empty()) return false;
    for (uint32_t ox = 0; ox + other.width <= width; ++ox)
        for (uint32_t oy = 0; oy + other.height <= height; ++oy) {
            bool match = true;
            for (uint32_t r = 0; match && r < other.height; ++r)
                match = std::memcmp(&pixels[(oy + r) * width + ox], &other.pixels[r * other.width], other.width * 4) == 0;
            if (match) {
                if (x) *x = static_cast<int32_t>(ox);
                if (y) *y = static_cast<int32_t>(oy);
                return true;
            }
        }
    return false;
}

bool TgaImage::copy_rectangle(const TgaImage& from, int32_t from_x, int32_t from_y, int32_t w, int32_t h, int32_t to_x,
                              int32_t to_y)
{
    // Negative values go first, because the casts below would turn them into huge numbers.
    if (from_x < 0 || from_y < 0 || to_x < 0 || to_y < 0 || w < 0 || h < 0) return false;
    // The rectangle must lie wholly inside both pictures; it is copied in full or not at all, with
    // no clipping.
    if (uint64_t(from_x) + uint32_t(w) > from.width || uint64_t(from_y) + uint32_t(h) > from.height) return false;
    if (uint64_t(to_x) + uint32_t(w) > width || uint64_t(to_y) + uint32_t(h) > height) return false;
    // Rows are copied with memcpy, so within a single picture the source and target areas must not
    // overlap.
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(&pixels[size_t(to_y + r) * width + to_x], &from.pixels[size_t(from_y + r) * from.width + from_x],
                    size_t(w) * 4);
    return true;
}

// right and bottom are the first column and row left out, and values outside the picture are
// pulled to its edge. A 10 x 10 picture cropped to (2, 3, 8, 20) becomes 6 x 7.
void TgaImage::crop(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    auto clamp = [](int32_t v, uint32_t hi) { return v < 0 ? 0u : (uint32_t(v) > hi ? hi : uint32_t(v)); };
    uint32_t l = clamp(left, width), t = clamp(top, height), r = clamp(right, width), b = clamp(bottom, height);
    // A reversed rectangle becomes an empty one; otherwise r - l would wrap to a huge size.
    if (r < l) r = l;
    if (b < t) b = t;
    std::vector<uint32_t> kept;
    kept.reserve(size_t(r - l) * (b - t));
    for (uint32_t y = t; y < b; ++y)
        kept.insert(kept.end(), pixels.begin() + size_t(y) * width + l, pixels.begin() + size_t(y) * width + r);
    pixels.swap(kept);
    // Changed only after the copy, which still needs the old width to find the rows.
    width = r - l;
    height = b - t;
    // The origin moves with the new top left corner, so the kept part can still be placed where it
    // was.
    x_origin += l;
    y_origin += t;
}

// Any alpha other than 0 counts as opaque, and the last column and row are included in the bounds.
// Without such a pixel the result is false and the outputs stay untouched.
bool TgaImage::opaque_bounds(int32_t* first_column, int32_t* last_column, int32_t* first_row, int32_t* last_row) const
{
    // Chosen so that the first pixel found sets both ends; c1 still at -1 afterwards means none
    // was found.
    int32_t c0 = INT32_MAX, c1 = -1, r0 = INT32_MAX, r1 = -1;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (pixels[size_t(y) * width + x] >> 24) {
                c0 = std::min<int32_t>(c0, x), c1 = std::max<int32_t>(c1, x);
                r0 = std::min<int32_t>(r0, y), r1 = std::max<int32_t>(r1, y);
            }
    if (c1 < 0) return false;
    if (first_column) *first_column = c0;
    if (last_column) *last_column = c1;
    if (first_row) *first_row = r0;
    if (last_row) *last_row = r1;
    return true;
}
