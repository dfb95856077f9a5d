// Named texture manager.
#include "gl3d/texture_manager.h"

#include "gl3d/d3d.h"
#include "gl3d/texture_cache.h"
#include "host/paths.h"
#include "host/process.h"
#include "host/quoted.h"
#include "host/render_device.h"
#include "platform/memory.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

// Head of a doubly linked list that owns its records, newest first. Both creators look a name up
// before they link a record, so no two records share a name, whatever the letter case.
named_texture* g_head = nullptr;
char g_media_dir[8] = "MEDIA\\";

constexpr uint32_t k_texcaps_pow2 = 0x2;
constexpr uint32_t k_texcaps_square_only = 0x20;
constexpr uint32_t k_pf_palette8 = 0x20;
constexpr uint32_t k_pf_skipped = 0xE0000; // luminance and bump-map formats

// Compares without regard to letter case, lengths first. The casts to unsigned char matter:
// std::tolower is undefined for a negative char, which a byte above 127 becomes where char is
// signed.
bool same_name(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// At the end of the program the records go; the device textures go with
// the device (which may already be gone), so they are not touched.
void free_list_at_exit()
{
    while (g_head) {
        named_texture* t = g_head;
        g_head = t->next;
        delete t->bitmap;
        delete t;
    }
}

void link_at_head(named_texture* t)
{
    // A local static is initialised once, so the exit handler is registered with the first record
    // linked and not again for later ones.
    static const bool freed_at_exit = (std::atexit(free_list_at_exit), true);
    (void)freed_at_exit;
    t->previous = nullptr;
    t->next = g_head;
    if (g_head) g_head->previous = t;
    g_head = t;
}

// The record must be in the list: a null previous is taken to mean it is the head, so unlinking a
// stray record would overwrite g_head.
void unlink(named_texture* t)
{
    if (t->previous) t->previous->next = t->next;
    else g_head = t->next;
    if (t->next) t->next->previous = t->previous;
    t->previous = t->next = nullptr;
}

// False for a bitmap whose pixels went to the device: the DibSection stays for its size and depth
// while its pixel vector is empty.
bool holds_pixels(const named_texture& t) { return t.bitmap && !t.bitmap->pixels.empty(); }

// A texture coming off its device keeps the texels the device held, unless
// its bitmap holds the picture (or it is going for good).
void drop_surface(named_texture* t, bool keep = true)
{
    if (t->surface && t->owner) {
        HostTexture* s = t->surface;
        // The read must come before release_texture, since after a restore the device may hold the
        // only copy. The surface's own size and format are stored too, because picture_from_kept
        // needs the row width and the masks to decode the texels.
        if (keep && !holds_pixels(*t)) {
            const MemoryUse use("the texture " + host_shown(t->name) + ", read back from its device");
            t->kept.texels.resize(size_t(s->width) * s->height);
            if (t->owner->read_texture(s, t->kept.texels.data())) {
                t->kept.width = s->width, t->kept.height = s->height;
                t->kept.format = s->format;
            } else {
                // With nothing kept and no pixels in the bitmap, a later restore returns
                // TEX_E_FAIL until tex_writable_bitmap supplies a fresh picture.
                t->kept = {};
                std::fprintf(stderr, "texture %s: its device could not give back its texels\n",
                             host_shown(t->name).c_str());
            }
        }
        t->owner->release_texture(s);
    }
    t->surface = nullptr;
    t->owner = nullptr;
}

// Does not touch the list: a linked record has to go through unlink first, while one that failed
// during creation was not linked yet.
void free_record(named_texture* t)
{
    drop_surface(t, false);
    delete t->bitmap;
    delete t;
}

// The device holds the texture now: the record lets its own pixels go.
void let_pixels_go(named_texture* t)
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. Width,
    // height, stride and bits stay in the bitmap; the next restore sizes the texture and chooses
    // its format from them.
    std::vector<uint8_t>().swap(t->bitmap->pixels);
    std::vector<uint32_t>().swap(t->bitmap->palette);
    t->kept = {};
}

bool has_extension(const std::string& ext, const char* wanted) { return same_name(ext, wanted); }

// The texture caps of the framework's device when it is the one asked for.
uint32_t texture_caps(HostRenderDevice* device)
{
    d3d_framework* f = d3d_current_framework();
    return f && f->device == device ? f->description.tri_texture_caps : 0;
}

// How one colour component sits in a 16-bit texel. For mask 0xF800 the shift is 11, bits is 5,
// max() is 31 and scale is 255 / 31 = 8, so 200 packs to 25 << 11 = 0xC800.
struct Channel {
    uint32_t shift = 0, scale = 1, bits = 0, mask = 0;
    uint16_t packed[256] = {}; // every component value packed: a picture's pixels take no division
    uint16_t pack(uint8_t value) const { return packed[value]; }
    uint32_t max() const { return mask >> shift; }
};

Channel channel_of(uint32_t mask)
{
    Channel c;
    c.mask = mask;
    // A format without this component leaves the table all zero, so pack adds nothing to the
    // texel. The early return also keeps the shift loop below from running without end on a zero
    // mask.
    if (!mask) return c;
    while (!((mask >> c.shift) & 1)) ++c.shift;
    c.scale = 255 / (mask >> c.shift);
    // A mask wider than 8 bits makes the division above give 0, and the table below divides by
    // scale.
    if (c.scale == 0) c.scale = 1;
    for (uint32_t m = mask >> c.shift; m; m >>= 1) c.bits += m & 1;
    for (uint32_t value = 0; value < 256; ++value)
        c.packed[value] = static_cast<uint16_t>(((value / c.scale) << c.shift) & mask);
    return c;
}

// What restore asks for (bits, alpha, palette) and what the search gives back. format means
// something only once found is true.
struct FormatSearch {
    uint32_t bits;
    bool alpha, palette, found;
    HostPixelFormat format;
};

// Writes the match into the search. A palette search looks at the palette flag alone; otherwise
// depth and the presence of alpha must both match exactly, so an alpha format is refused when no
// alpha was asked for.
bool format_accepted(FormatSearch& s, const HostPixelFormat& f)
{
    if (f.flags & k_pf_skipped) return false;
    if (s.palette) {
        if (!(f.flags & k_pf_palette8)) return false;
    } else {
        if (f.bits < 16) return false;
        const bool has_alpha = (f.flags & HOST_PF_ALPHAPIXELS) != 0;
        if (s.alpha != has_alpha || f.bits != s.bits) return false;
    }
    s.format = f;
    s.found = true;
    return true;
}

// The first accepted format wins, so the device's own order decides between equals. Without a
// match, found stays as it was.
void enumerate_formats(HostRenderDevice* device, FormatSearch& s)
{
    for (int i = 0; i < device->texture_format_count(); ++i)
        if (format_accepted(s, device->texture_format(i))) return;
}

// Blue, green, red, alpha of one bitmap pixel; `has_alpha` tells whether
// the source carries an alpha of its own.
struct SourcePixel {
    uint8_t b, g, r, a;
    bool has_alpha;
};

SourcePixel source_pixel(const DibSection& dib, int32_t x, int32_t y)
{
    const uint8_t* row = dib.row(y);
    switch (dib.bits) {
    case 32: return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3], true};
    case 24: return {row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255, false};
    case 8: {
        // An index past the end of the palette reads as black. The entries are 0x00RRGGBB, with
        // blue in the low byte.
        uint32_t c = row[x] < dib.palette.size() ? dib.palette[row[x]] : 0;
        return {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16), 255, false};
    }
    default: return {0, 0, 0, 255, false};
    }
}

// A component of `bits` bits widened to 8 so that packing it again with the
// channel's scale gives it back.
uint8_t widen(uint32_t value, uint32_t bits)
{
    const uint32_t max = (1u << bits) - 1;
    // Rounds to the nearest value. With 5 bits, 25 becomes (25 * 255 + 15) / 31 = 206, and packing
    // divides by 8 to get 25 again, so repeated trips through the device do not make the colours
    // drift.
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

// Takes one component out of a texel as 8 bits. A format without it yields the absent value: the
// caller passes 0 for colours and 255 for alpha, so a texel without alpha comes out opaque.
uint8_t component(uint16_t texel, uint32_t mask, uint8_t absent)
{
    if (!mask) return absent;
    uint32_t shift = 0, bits = 0;
    while (!((mask >> shift) & 1)) ++shift;
    for (uint32_t m = mask >> shift; m; m >>= 1) bits += m & 1;
    return widen((texel & mask) >> shift, bits);
}

// The 32-bit picture the kept texels were made from, at the bitmap's size:
// converted again it gives the same texels in the same format, and as near
// as that format allows in another. A keyed texel is see-through.
DibSection picture_from_kept(const named_texture& t)
{
    const KeptTexels& k = t.kept;
    DibSection d;
    d.width = t.bitmap->width, d.height = t.bitmap->height;
    d.bits = 32;
    d.stride = static_cast<uint32_t>(d.width) * 4;
    d.pixels.assign(size_t(d.stride) * d.height, 0);
    // Only the bitmap's part is copied. A 100 x 60 bitmap kept as 128 x 64 texels loses its
    // padding here, while the index still steps by the kept width of 128.
    for (uint32_t y = 0; y < k.height && y < uint32_t(d.height); ++y) {
        uint8_t* row = d.row(static_cast<int32_t>(y));
        for (uint32_t x = 0; x < k.width && x < uint32_t(d.width); ++x) {
            const uint16_t texel = k.texels[size_t(y) * k.width + x];
            uint8_t* p = row + x * 4;
            p[0] = component(texel, k.format.blue_mask, 0);
            p[1] = component(texel, k.format.green_mask, 0);
            p[2] = component(texel, k.format.red_mask, 0);
            // Alpha 0 brings the texel back under the 128 limit in convert, which turns it into
            // the key once more.
            p[3] = k.keyed && texel == k.key ? 0 : component(texel, k.format.alpha_mask, 255);
        }
    }
    return d;
}

// Fills the 16-bit texels of a w x h texture from the picture.
void convert(const named_texture& t, const DibSection& dib, const HostPixelFormat& f, uint32_t w, uint32_t h,
             std::vector<uint16_t>& texels, bool& keyed, uint16_t& key)
{
    const Channel red = channel_of(f.red_mask), green = channel_of(f.green_mask), blue = channel_of(f.blue_mask),
                  alpha = channel_of(f.alpha_mask);
    const bool format_alpha = f.alpha_mask != 0;
    // Either transparency flag makes one colour see-through instead of using the picture's own
    // alpha; each pixel then ends in this branch and no colour key is set.
    const bool gdi_copy = (t.flags & (TEX_WHITE_TRANSPARENT | TEX_BLACK_TRANSPARENT)) != 0;
    key = tex_colour_key(f.red_mask, f.blue_mask);
    // The key stands in for alpha only where the format has none, the flag asks for it and the
    // record came from an image source.
    keyed = !gdi_copy && !format_alpha && (t.flags & TEX_ALPHA_TO_KEY) && t.source_kind == TEX_SOURCE_IMAGE;
    texels.assign(static_cast<size_t>(w) * h, 0); // padding beyond the bitmap stays zero
    for (int32_t y = 0; y < dib.height && static_cast<uint32_t>(y) < h; ++y) {
        for (int32_t x = 0; x < dib.width && static_cast<uint32_t>(x) < w; ++x) {
            SourcePixel p = source_pixel(dib, x, y);
            uint16_t colour = red.pack(p.r) | green.pack(p.g) | blue.pack(p.b);
            uint16_t& out = texels[static_cast<size_t>(y) * w + x];
            if (gdi_copy) {
                if (format_alpha) {
                    const uint32_t rgb_masks = f.red_mask | f.green_mask | f.blue_mask;
                    // White is compared after packing: in a 5-5-5 format each component from 248
                    // to 255 packs to 31, so near-white pixels match 0x7FFF as well. Matching
                    // pixels keep their alpha bits clear; the rest get all of them set.
                    const uint16_t key_colour = (t.flags & TEX_WHITE_TRANSPARENT) ? static_cast<uint16_t>(rgb_masks) : 0;
                    out = colour == key_colour ? colour : static_cast<uint16_t>(colour | f.alpha_mask);
                } else {
                    out = colour;
                }
                continue;
            }
            // PPM bitmaps carry no alpha (their fourth byte is 0): opaque.
            const bool source_alpha = p.has_alpha && t.source_kind != TEX_SOURCE_PPM;
            if (format_alpha) {
                out = colour | alpha.pack(source_alpha ? p.a : 255);
            } else if (keyed) {
                // Alpha is cut to on or off: 128 is still see-through, 129 is solid.
                if (source_alpha && p.a <= 128) {
                    out = key;
                } else {
                    // A solid pixel that happens to pack to the key would vanish, so its blue
                    // moves by one step: in 5-6-5 the key is 0xF81F and such a pixel becomes
                    // 0xF81E.
                    if (colour == key) {
                        uint32_t b = (colour & f.blue_mask) >> blue.shift;
                        b = b == blue.max() ? b - 1 : b + 1;
                        colour = static_cast<uint16_t>((colour & ~f.blue_mask) | (b << blue.shift));
                    }
                    out = colour;
                }
            } else {
                out = colour;
            }
        }
    }
}

// Builds a new device texture from the bitmap's pixels or, when those are gone, from the kept
// texels. On success the pixels move to the device; on failure the record has no surface but still
// holds its picture, so the call can be repeated.
uint32_t restore(named_texture* t, HostRenderDevice* device)
{
    // Has to come first: it reads the old surface back into kept, which may be the only source for
    // the new one.
    drop_surface(t);
    if (!device) return TEX_E_FAIL;
    if (!t->bitmap || (!holds_pixels(*t) && t->kept.texels.empty())) return TEX_E_FAIL;
    const uint32_t caps = texture_caps(device);
    uint32_t w = static_cast<uint32_t>(t->bitmap->width), h = static_cast<uint32_t>(t->bitmap->height);
    // Sizes round up to a power of two, then to a square if the device needs it: 100 x 60 becomes
    // 128 x 64, then 128 x 128. The bitmap is not stretched; it fills the top left corner.
    if (caps & k_texcaps_pow2) {
        uint32_t pw = 1, ph = 1;
        while (pw < w) pw <<= 1;
        while (ph < h) ph <<= 1;
        w = pw, h = ph;
    }
    if (caps & k_texcaps_square_only) w = h = w > h ? w : h;
    FormatSearch s{(t->flags & TEX_WANT_32_BIT) ? 32u : 16u, (t->flags & TEX_WANT_ALPHA) != 0, t->bitmap->bits <= 8, false, {}};
    // For a paletted bitmap with a transparent colour, the palette is tried only if the device
    // supports alpha in palettes; otherwise the search goes straight to a format with alpha.
    if ((t->flags & (TEX_WHITE_TRANSPARENT | TEX_BLACK_TRANSPARENT)) && s.palette) {
        s.alpha = true;
        s.palette = (caps & HOST_TEXCAPS_ALPHAPALETTE) != 0;
    }
    enumerate_formats(device, s);
    // No palette format on offer: search again for a plain 16-bit one. convert looks up the
    // bitmap's palette itself, so the picture needs no change.
    if (!s.found && s.palette) {
        s.bits = 16;
        s.palette = false;
        enumerate_formats(device, s);
    }
    // The device takes 16-bit texels only.
    if (!s.found || s.format.bits != 16) return TEX_E_FAIL;
    HostTexture* surface = device->create_texture(w, h, s.format);
    if (!surface) return TEX_E_FAIL;
    std::vector<uint16_t> texels;
    bool keyed = false;
    uint16_t key = 0;
    if (holds_pixels(*t)) {
        convert(*t, *t->bitmap, s.format, w, h, texels, keyed, key);
    } else {
        const DibSection picture = picture_from_kept(*t);
        convert(*t, picture, s.format, w, h, texels, keyed, key);
    }
    device->write_texture(surface, texels.data());
    if (keyed) device->set_colour_key(surface, key);
    t->surface = surface;
    t->owner = device;
    let_pixels_go(t);
    // Set after let_pixels_go, which resets kept as a whole. picture_from_kept needs both values
    // to tell keyed texels from solid ones after a read-back.
    t->kept.keyed = keyed;
    t->kept.key = key;
    return TEX_OK;
}

// The first readable place of a name: the data directory, then USR1.
std::string find_file(const char* name)
{
    std::string path = host_data_file(name);
    if (can_open_for_reading(path.c_str())) return path;
    if (const char* dir = std::getenv("USR1")) {
        path = host_resolve_path(dir, name);
        if (can_open_for_reading(path.c_str())) return path;
    }
    return {};
}

} // namespace

// Full red and blue without green, which is 0xF81F in a 5-6-5 format.
uint16_t tex_colour_key(uint32_t red_mask, uint32_t blue_mask) { return static_cast<uint16_t>(red_mask | blue_mask); }

// Returns the live record, still owned by the list; the pointer ends with tex_destroy or
// tex_destroy_all. A null name finds nothing, so callers that pass their name straight on report
// it as not found.
named_texture* tex_find_by_name(const char* name)
{
    if (!name) return nullptr;
    for (named_texture* t = g_head; t; t = t->next)
        if (same_name(t->name, name)) return t;
    return nullptr;
}

// Loads the picture into memory only; the device texture comes with a later restore. A name
// already present gives TEX_OK and keeps its old stage, flags and picture.
uint32_t tex_create_from_file(const char* name, uint32_t stage, uint32_t flags)
{
    if (!name) return TEX_E_FAIL;
    if (tex_find_by_name(name)) return TEX_OK;
    const char* dot = std::strrchr(name, '.');
    if (!dot) return TEX_E_FAIL;
    std::string path = find_file(name);
    if (path.empty()) return TEX_E_FAIL;
    auto* t = new (std::nothrow) named_texture{};
    if (!t) return TEX_E_OUTOFMEMORY;
    t->name = name;
    t->stage = stage;
    t->flags = flags;
    std::string ext = dot;
    uint32_t code;
    if (has_extension(ext, ".bmp")) {
        t->source_kind = TEX_SOURCE_BITMAP;
        code = load_bmp_dib(path.c_str(), &t->bitmap);
    } else if (has_extension(ext, ".ppm")) {
        t->source_kind = TEX_SOURCE_PPM;
        code = load_ppm_dib(path.c_str(), &t->bitmap);
    } else if (has_extension(ext, ".tga")) {
        t->source_kind = TEX_SOURCE_IMAGE;
        code = load_tga_dib(path.c_str(), &t->bitmap);
    } else {
        // Found under its own name, read from its ".tga" twin beside it.
        std::filesystem::path found(path);
        // For example, "wall.jpg" must itself be readable, but the pixels come from "wall.tga" in
        // the same directory.
        std::string twin = found.stem().string() + ".tga";
        std::string twin_path = host_resolve_path(found.parent_path().string(), twin.c_str());
        t->source_kind = TEX_SOURCE_BITMAP;
        code = load_tga_dib(twin_path.c_str(), &t->bitmap);
    }
    if (code != TEX_OK || !t->bitmap) {
        free_record(t);
        return TEX_E_FAIL;
    }
    link_at_head(t);
    return TEX_OK;
}

// Copies the image's pixels, so the caller's buffer is not needed after the call. As with files,
// an existing name gives TEX_OK and the new image is ignored.
uint32_t tex_create_dib(const char* name, uint32_t stage, uint32_t flags, const TextureImage* image)
{
    if (!name || !image) return TEX_E_INVALIDARG;
    if (tex_find_by_name(name)) return TEX_OK;
    auto* t = new (std::nothrow) named_texture{};
    if (!t) return TEX_E_OUTOFMEMORY;
    t->name = name;
    t->stage = stage;
    t->flags = flags;
    t->source_kind = TEX_SOURCE_IMAGE;
    t->bitmap = image->pixels ? create_dib_section(static_cast<int32_t>(image->width), static_cast<int32_t>(image->height)) : nullptr;
    // The pitch is in bytes and may exceed width * 4, as the row address below allows for padding;
    // a smaller one would make rows overlap.
    if (!t->bitmap || image->pitch < image->width * 4) {
        tex_error_box();
        free_record(t);
        return TEX_E_FAIL;
    }
    const uint8_t* source = reinterpret_cast<const uint8_t*>(image->pixels);
    for (uint32_t y = 0; y < image->height; ++y) {
        uint8_t* row = t->bitmap->row(static_cast<int32_t>(y));
        const uint32_t* from = reinterpret_cast<const uint32_t*>(source + static_cast<size_t>(y) * image->pitch);
        for (uint32_t x = 0; x < image->width; ++x) {
            uint32_t p = from[x];
            // Splits 0xAARRGGBB into the blue, green, red, alpha byte order source_pixel reads:
            // 0x80FF4020 is stored as 20 40 FF 80. Shifts make this independent of the machine's
            // byte order.
            row[x * 4] = static_cast<uint8_t>(p), row[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(p >> 16), row[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
    }
    link_at_head(t);
    return TEX_OK;
}

uint32_t tex_restore_one(const char* name, HostRenderDevice* device)
{
    if (!device) return TEX_E_INVALIDARG;
    named_texture* t = tex_find_by_name(name);
    if (!t) return TEX_E_NOTFOUND;
    return restore(t, device);
}

uint32_t tex_restore_all(HostRenderDevice* device)
{
    // Without a device there is nothing to do for an empty list, so only a list with records makes
    // this an error.
    if (!device) return g_head ? TEX_E_INVALIDARG : TEX_OK;
    uint32_t result = TEX_OK;
    // Goes on after a failure, so one bad texture does not keep the others from being restored;
    // the result only tells that at least one failed.
    for (named_texture* t = g_head; t; t = t->next)
        if (restore(t, device) != TEX_OK) result = TEX_E_FAIL;
    return result;
}

// Reads textures back before releasing them, so the old device must still answer. tex_restore_all
// can then rebuild them, on the same device or another.
uint32_t tex_invalidate_all()
{
    for (named_texture* t = g_head; t; t = t->next) drop_surface(t);
    // The cache would otherwise still count a released texture as bound and could skip the next
    // bind.
    texture_cache_forget_bound();
    return TEX_OK;
}

// Unlike tex_invalidate_all, reads nothing back: a record whose picture was only on the device
// cannot be restored until tex_writable_bitmap refills it.
void tex_release_all_surfaces()
{
    for (named_texture* t = g_head; t; t = t->next) drop_surface(t, false);
    texture_cache_forget_bound();
}

uint32_t tex_release_by_name(const char* name)
{
    named_texture* t = tex_find_by_name(name);
    if (!t) return TEX_E_NOTFOUND;
    drop_surface(t);
    return TEX_OK;
}

// Null while the texture is on a device, so tex_release_by_name has to come first. The pointer
// stays the record's property, and the next successful restore empties its pixels again.
DibSection* tex_writable_bitmap(const char* name)
{
    named_texture* t = tex_find_by_name(name);
    if (!t || !t->bitmap || t->surface) return nullptr;
    DibSection& d = *t->bitmap;
    // Pixels that went to the device return as zeros, not as the old picture, and the kept texels
    // are dropped below. The caller must fill the whole bitmap, and for 8 bits the palette too,
    // which was let go with the pixels.
    if (d.pixels.empty()) d.pixels.assign(size_t(d.stride) * d.height, 0);
    t->kept = {};
    return &d;
}

// Refuses while a surface exists. Afterwards the record keeps its name, flags and size but has no
// picture, so restore fails until tex_writable_bitmap is used.
uint32_t tex_drop_pixels(const char* name)
{
    named_texture* t = tex_find_by_name(name);
    if (!t) return TEX_E_NOTFOUND;
    if (t->surface) return TEX_E_FAIL;
    if (t->bitmap) let_pixels_go(t);
    t->kept = {};
    return TEX_OK;
}

uint32_t tex_destroy(const char* name)
{
    named_texture* t = tex_find_by_name(name);
    if (!t) return TEX_E_NOTFOUND;
    unlink(t);
    free_record(t);
    return TEX_OK;
}

void tex_destroy_all()
{
    while (g_head) {
        named_texture* t = g_head;
        unlink(t);
        free_record(t);
    }
}

HostTexture* tex_get_dd_surface(const char* name)
{
    named_texture* t = tex_find_by_name(name);
    return t ? t->surface : nullptr;
}

HostTexture* tex_get_surface(const char* name) { return tex_get_dd_surface(name); }

// The first field is -1 when there is no bitmap and 0 otherwise. After a restore the size and
// stride are still reported, but no pixels lie behind the pointer.
BitmapInfo tex_get_bitmap_info(const char* name)
{
    named_texture* t = tex_find_by_name(name);
    if (!t || !t->bitmap) return BitmapInfo{-1, 0, 0, 0, 0, 0, nullptr};
    const DibSection& d = *t->bitmap;
    return BitmapInfo{0, d.width, d.height, static_cast<int32_t>(d.stride), 1, d.bits, d.pixels.data()};
}

void tex_set_media_dir(const char* dir)
{
    if (!dir) dir = "";
    // The buffer holds 7 characters and the terminator, so "TEXTURES" would be stored as
    // "TEXTURE". strncpy adds no terminator when it cuts, hence the line below.
    std::strncpy(g_media_dir, dir, sizeof g_media_dir - 1);
    g_media_dir[sizeof g_media_dir - 1] = 0;
}

const char* tex_media_dir() { return g_media_dir; }

void tex_error_box() { host_message_box("Error", "Not enough memory is available to make the picture.", HOST_MB_OK, false); }

named_texture* tex_list_head() { return g_head; }

int32_t tex_list_count()
{
    int32_t n = 0;
    for (named_texture* t = g_head; t; t = t->next) ++n;
    return n;
}
