// The named texture manager: every texture of the hardware path under a
// name compared without regard to case, made from a bitmap and, once
// restored, held as a texture on the current device in a 16-bit format the
// device offers. Its pixels are held once: by the bitmap until the texture
// is first on a device, then by the device, and while it is off a device by
// the record as the texels the device gave back (so it survives device
// changes without its file).
#pragma once

#include "gl3d/image_loaders.h"
#include "host/render_device.h"

#include <cstdint>
#include <string>
#include <vector>

// Creation flags.
constexpr uint32_t TEX_WHITE_TRANSPARENT = 1;
constexpr uint32_t TEX_BLACK_TRANSPARENT = 2;
constexpr uint32_t TEX_WANT_32_BIT = 4;
constexpr uint32_t TEX_WANT_ALPHA = 8;
constexpr uint32_t TEX_ALPHA_TO_KEY = 16; // 16-bit: source alpha of 128 or less becomes the colour key

enum TextureSource : uint16_t { TEX_SOURCE_BITMAP = 0, TEX_SOURCE_PPM = 1, TEX_SOURCE_IMAGE = 2 };

// The texels of a texture taken off its device, as the device held them.
struct KeptTexels {
    std::vector<uint16_t> texels; // width x height of the device's texture
    uint32_t width = 0, height = 0;
    HostPixelFormat format{};
    bool keyed = false;
    uint16_t key = 0;
};

struct named_texture {
    DibSection* bitmap;        // size and depth of the picture; no pixels while `kept` or a device holds them
    HostTexture* surface;      // on `owner`, or none
    HostRenderDevice* owner;
    uint32_t stage;
    std::string name;
    uint32_t flags;
    uint16_t source_kind;
    named_texture* previous;
    named_texture* next;
    KeptTexels kept;
};

// A picture in memory: 32-bit pixels 0xAARRGGBB, rows from the top.
struct TextureImage {
    uint32_t zero;
    uint32_t width, height;
    uint32_t pitch; // bytes per row
    uint16_t planes, bits;
    const uint32_t* pixels;
};

uint32_t tex_create_from_file(const char* name, uint32_t stage, uint32_t flags);
uint32_t tex_create_dib(const char* name, uint32_t stage, uint32_t flags, const TextureImage* image);
uint32_t tex_restore_one(const char* name, HostRenderDevice* device);
uint32_t tex_restore_all(HostRenderDevice* device);
uint32_t tex_invalidate_all();
// Every texture off its device with nothing read back: for the device going
// for good (the window closing), when no texture is put on a device again.
void tex_release_all_surfaces();
uint32_t tex_release_by_name(const char* name);
uint32_t tex_destroy(const char* name);
void tex_destroy_all();
named_texture* tex_find_by_name(const char* name);
HostTexture* tex_get_dd_surface(const char* name);
HostTexture* tex_get_surface(const char* name);

// The bitmap of a texture off the device for its owner to fill, its pixels
// made again (zero) when they were dropped; any texels kept for it are let
// go. Null for a name not on the list or a texture on a device.
DibSection* tex_writable_bitmap(const char* name);
// A texture off the device whose owner fills its bitmap again before each
// use holds no pixels meanwhile: they are dropped, and it cannot be restored
// until they are written. TEX_E_NOTFOUND for a name not on the list,
// TEX_E_FAIL for a texture on a device.
uint32_t tex_drop_pixels(const char* name);

// The bitmap description; type -1 for a name not on the list. Its bits are
// null while the pixels are held elsewhere.
struct BitmapInfo {
    int32_t type, width, height, width_bytes;
    uint16_t planes, bits_pixel;
    const void* bits;
};
BitmapInfo tex_get_bitmap_info(const char* name);

// The media sub-directory prefix (default "MEDIA\"), at most 7 characters;
// null sets the empty string.
void tex_set_media_dir(const char* dir);
const char* tex_media_dir();
void tex_error_box();
// Records on the list, head first.
named_texture* tex_list_head();
int32_t tex_list_count();

// The key value flag 16 writes and keys in a format: every red and blue
// bit, no green.
uint16_t tex_colour_key(uint32_t red_mask, uint32_t blue_mask);
