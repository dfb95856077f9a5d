// The OpenGL device's textures: the three formats it lists, texels kept until first drawn with, a
// colour key drawn as a mask beside the texture, and texels read back.
#include "host/opengl_device.h"

namespace opengl_device {

namespace {

// An entry's index is what listed_format returns and a texture keeps as its layout, and it also
// picks the row of k_texture_layouts, so both tables must stay in the same order.
const HostPixelFormat k_texture_formats[] = {
    {HOST_PF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0},
    {HOST_PF_RGB | HOST_PF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {HOST_PF_RGB | HOST_PF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
};

// How GL holds each listed format: the same 16 bits a texel, as they are.
struct GlLayout {
    GLenum internal, format, type;
};
// GL_BGRA with a _REV type puts blue in the lowest bits: for 1_5_5_5_REV blue is bits 0 to 4,
// green 5 to 9, red 10 to 14 and alpha bit 15, which are the masks of the second listed format.
const GlLayout k_texture_layouts[] = {
    {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
};

// The listed format a texture is in, or -1.
int listed_format(const HostPixelFormat& f)
{
    for (int i = 0; i < 3; ++i) {
        const HostPixelFormat& l = k_texture_formats[i];
        if (f.bits == l.bits && f.red_mask == l.red_mask && f.green_mask == l.green_mask &&
            f.blue_mask == l.blue_mask && f.alpha_mask == l.alpha_mask)
            return i;
    }
    return -1;
}

} // namespace

// A texture about to change (or go) is first drawn with by every recorded
// command that uses it.
void OpenGlDevice::before_texture_change(GlTexture* texture)
{
    if (texture->pending_batch == batch_) run_recorded();
}

HostPixelFormat OpenGlDevice::texture_format(int index) const
{
    if (index < 0 || index >= texture_format_count()) return {};
    return k_texture_formats[index];
}

HostTexture* OpenGlDevice::create_texture(uint32_t width, uint32_t height, const HostPixelFormat& format)
{
    const int layout = listed_format(format);
    // A layout of -1 has to be turned away here, since upload and read_gl_texels index
    // k_texture_layouts with it unchecked.
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || layout < 0) return nullptr;
    auto* texture = new GlTexture;
    texture->layout = layout;
    texture->id = next_texture_id_++;
    texture->width = width;
    texture->height = height;
    texture->format = format;
    // Zeroed to full size, so a texture drawn with before any write still gives upload width *
    // height texels.
    texture->texels.assign(static_cast<size_t>(width) * height, 0);
    return texture;
}

void OpenGlDevice::write_texture(HostTexture* base, const uint16_t* texels)
{
    auto* texture = static_cast<GlTexture*>(base);
    if (!texture || !texels) return;
    before_texture_change(texture);
    texture->texels.assign(texels, texels + size_t(texture->width) * texture->height);
    // The GL texture keeps its name and is filled again by the next upload, with the colour key,
    // if one was set, still in force.
    texture->on_gl = false;
    ++texture->version;
}

void OpenGlDevice::set_colour_key(HostTexture* base, uint16_t key)
{
    auto* texture = static_cast<GlTexture*>(base);
    if (!texture) return;
    before_texture_change(texture);
    // upload dropped the texels, so they are fetched back while the old key is still set, as
    // read_gl_texels writes that key into the masked texels. With an old key of 0xF81F and a new
    // one of 0, setting the key first would bring the old keyed texels back as 0 and mask them
    // again.
    if (texture->on_gl) {
        texture->texels.resize(size_t(texture->width) * texture->height);
        read_gl_texels(texture, texture->texels.data());
    }
    texture->keyed = true;
    texture->key = key;
    texture->on_gl = false;
    ++texture->version;
}

bool OpenGlDevice::read_texture(HostTexture* base, uint16_t* texels)
{
    auto* texture = static_cast<GlTexture*>(base);
    if (!texture || !texels) return false;
    const size_t count = size_t(texture->width) * texture->height;
    if (!texture->on_gl) {
        if (texture->texels.size() != count) return false;
        std::memcpy(texels, texture->texels.data(), count * sizeof(uint16_t));
        return true;
    }
    read_gl_texels(texture, texels);
    return gl_.glGetError() == GL_NO_ERROR;
}

// The texels of a texture already on GL: GL holds them as they were given,
// but for a keyed texel, which is the key.
void OpenGlDevice::read_gl_texels(GlTexture* texture, uint16_t* texels)
{
    const size_t count = size_t(texture->width) * texture->height;
    const GlLayout& layout = k_texture_layouts[texture->layout];
    std::vector<uint8_t> mask;
    // Rows are packed at 2 bytes: under GL's default alignment of 4, a row of 3 texels (6 bytes)
    // would be stepped as 8 and the rows would not lie end to end.
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 2);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, texture->name);
    gl_.glGetTexImage(GL_TEXTURE_2D, 0, layout.format, layout.type, texels);
    if (texture->keyed) {
        mask.resize(count);
        gl_.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl_.glActiveTexture(GL_TEXTURE1);
        gl_.glBindTexture(GL_TEXTURE_2D, texture->key_mask);
        gl_.glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, mask.data());
        gl_.glActiveTexture(GL_TEXTURE0);
        for (size_t i = 0; i < count; ++i)
            if (mask[i]) texels[i] = texture->key;
    }
    // Unit 0 now has this texture bound, so what the device remembers as applied no longer holds.
    applied_texture_known_ = false;
}

void OpenGlDevice::upload(GlTexture* texture)
{
    const size_t w = texture->width, h = texture->height;
    std::vector<uint8_t> mask;
    if (texture->keyed) {
        // A keyed texel takes the colour of a drawn neighbour: filtering then
        // blends a shape's edge with its own colour, not with the key's.
        const std::vector<uint16_t>& texels = texture->texels;
        const uint16_t alpha = static_cast<uint16_t>(texture->format.alpha_mask);
        mask.resize(texels.size());
        for (size_t i = 0; i < texels.size(); ++i) mask[i] = texels[i] == texture->key ? 255 : 0;
        std::vector<uint16_t> padded(texels);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) {
                const size_t i = y * w + x;
                if (!mask[i]) continue;
                // A side beyond the texture's edge stands as i itself, which is masked and so is
                // passed over. Left, right, up and down are tried in that order, and the first
                // drawn one gives the colour.
                const size_t neighbours[4] = {x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i, y > 0 ? i - w : i, y + 1 < h ? i + w : i};
                for (size_t n : neighbours)
                    if (!mask[n]) {
                        // The texel keeps its own alpha bits: with alpha 0x8000, a keyed 0x7C1F
                        // beside 0x83E0 becomes 0x03E0. The mask is not changed, so the colour
                        // spreads one texel only and keyed texels further in keep the key.
                        padded[i] = static_cast<uint16_t>((texels[i] & alpha) | (texels[n] & ~alpha));
                        break;
                    }
            }
        texture->texels.swap(padded);
        gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (!texture->key_mask) gl_.glGenTextures(1, &texture->key_mask);
        gl_.glActiveTexture(GL_TEXTURE1);
        gl_.glBindTexture(GL_TEXTURE_2D, texture->key_mask);
        gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_RED,
                         GL_UNSIGNED_BYTE, mask.data());
        // Only level 0 is given; without this limit a mipmapping minifying filter, GL's default,
        // would find the texture incomplete.
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    const GlLayout& layout = k_texture_layouts[texture->layout];
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    if (!texture->name) gl_.glGenTextures(1, &texture->name);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, texture->name);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout.internal), static_cast<GLsizei>(w),
                     static_cast<GLsizei>(h), 0, layout.format, layout.type, texture->texels.data());
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    applied_texture_known_ = false;
    texture->on_gl = true;
    // Swapping with an empty vector frees the memory, which clear() would not; from here GL holds
    // the texels.
    std::vector<uint16_t>().swap(texture->texels);
}

void OpenGlDevice::release_texture(HostTexture* base)
{
    auto* texture = static_cast<GlTexture*>(base);
    if (!texture) return;
    before_texture_change(texture);
    if (texture_ == texture) texture_ = nullptr;
    // applied_texture_ still holds the old address, which a later texture may be given, so the
    // cleared flag is what keeps it from being taken as already bound.
    if (applied_texture_ == texture) applied_texture_known_ = false;
    if (texture->name) gl_.glDeleteTextures(1, &texture->name);
    if (texture->key_mask) gl_.glDeleteTextures(1, &texture->key_mask);
    delete texture;
}

void OpenGlDevice::set_texture(uint32_t stage, HostTexture* base)
{
    if (stage != 0) return;
    texture_ = static_cast<GlTexture*>(base);
}

} // namespace opengl_device
