/*
 * Stands in for a render device and the display provider that hands it out, drawing nothing and
 * keeping a log instead. Most device calls append one record to the shared list of calls, in the
 * order they arrive, with vertices and texels copied in so the caller may reuse its buffers.
 * Textures keep their last written texels so that they can be read back, while a read of the
 * picture gives zeros. The provider describes made-up hardware, can be told to refuse devices, and
 * counts those it creates and releases. The log goes with its device, so it must be examined
 * before the release.
 */
#include "host/recording_device.h"

#include <cstring>

namespace {
// What every texture pointer is cast back to without a check, so a device must only be given
// textures that create_texture made.
struct RecordedTexture final : HostTexture {
    uint32_t id = 0;
    std::vector<uint16_t> texels; // as last written
};

// The masks are red, green, blue, then alpha: 5-6-5 without alpha, 1-5-5-5 and 4-4-4-4. The count
// in texture_format_count and the bound in texture_format are written out as 3 and must change
// with this table.
const HostPixelFormat k_formats[] = {
    {HOST_PF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0},
    {HOST_PF_RGB | HOST_PF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {HOST_PF_RGB | HOST_PF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
};

RecordedCall call(RecordedCall::Kind kind, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0)
{
    RecordedCall r;
    r.kind = kind;
    r.a = a;
    r.b = b;
    r.c = c;
    return r;
}
} // namespace

void RecordingDevice::begin_scene() { calls.push_back(call(RecordedCall::BEGIN_SCENE)); }
void RecordingDevice::end_scene() { calls.push_back(call(RecordedCall::END_SCENE)); }

void RecordingDevice::clear(uint32_t colour, float z)
{
    RecordedCall r = call(RecordedCall::CLEAR, colour);
    r.z = z;
    calls.push_back(r);
}

void RecordingDevice::set_render_state(uint32_t state, uint32_t value)
{
    calls.push_back(call(RecordedCall::RENDER_STATE, state, value));
}

void RecordingDevice::set_texture_stage_state(uint32_t stage, uint32_t state, uint32_t value)
{
    // The stage goes last, so that state and value sit in a and b just as they do for a render
    // state.
    calls.push_back(call(RecordedCall::STAGE_STATE, state, value, stage));
}

void RecordingDevice::draw_primitive(uint32_t primitive, const HostTLVertex* vertices, uint32_t count)
{
    RecordedCall r = call(RecordedCall::DRAW, primitive, count);
    r.vertices.assign(vertices, vertices + count);
    calls.push_back(r);
}

bool RecordingDevice::present()
{
    calls.push_back(call(RecordedCall::PRESENT));
    // The call is logged even when the picture is reported lost.
    return !lose_picture;
}

int RecordingDevice::texture_format_count() const { return 3; }

HostPixelFormat RecordingDevice::texture_format(int index) const
{
    return index >= 0 && index < 3 ? k_formats[index] : HostPixelFormat{};
}

HostTexture* RecordingDevice::create_texture(uint32_t width, uint32_t height, const HostPixelFormat& format)
{
    // The hook runs before anything is allocated, counted or logged, so one that throws leaves no
    // trace of the texture.
    if (on_texture_memory) on_texture_memory();
    auto* t = new RecordedTexture;
    t->id = next_texture_++;
    t->width = width;
    t->height = height;
    t->format = format;
    ++live_textures;
    calls.push_back(call(RecordedCall::CREATE_TEXTURE, t->id, width, height));
    return t;
}

void RecordingDevice::write_texture(HostTexture* texture, const uint16_t* texels)
{
    RecordedCall r = call(RecordedCall::WRITE_TEXTURE, texture_id(texture));
    // The source must hold width times height texels: 2048 for a 64 by 32 texture. Null texels
    // leave the record empty and so empty the texture too, after which read_texture fails.
    if (texture && texels) r.texels.assign(texels, texels + size_t(texture->width) * texture->height);
    if (texture) static_cast<RecordedTexture*>(texture)->texels = r.texels;
    calls.push_back(r);
}

bool RecordingDevice::read_texture(HostTexture* texture, uint16_t* texels)
{
    if (on_texture_memory) on_texture_memory();
    calls.push_back(call(RecordedCall::READ_TEXTURE, texture_id(texture)));
    const auto* t = static_cast<const RecordedTexture*>(texture);
    // Fails for a texture never written, though the attempt is already in the log. On success the
    // whole texture is copied, so the destination needs room for all of it.
    if (!t || !texels || t->texels.empty()) return false;
    std::memcpy(texels, t->texels.data(), t->texels.size() * sizeof(uint16_t));
    return true;
}

void RecordingDevice::set_colour_key(HostTexture* texture, uint16_t key)
{
    calls.push_back(call(RecordedCall::COLOUR_KEY, texture_id(texture), key));
}

void RecordingDevice::release_texture(HostTexture* texture)
{
    // The id is read before the delete; a null texture is logged as id 0 and leaves the live count
    // alone.
    calls.push_back(call(RecordedCall::RELEASE_TEXTURE, texture_id(texture)));
    if (texture) --live_textures;
    delete texture;
}

void RecordingDevice::set_texture(uint32_t stage, HostTexture* texture)
{
    calls.push_back(call(RecordedCall::SET_TEXTURE, stage, texture_id(texture)));
}

bool RecordingDevice::read_picture(uint32_t* pixels)
{
    if (!pixels) return false;
    std::memset(pixels, 0, sizeof(uint32_t) * size_t(PICTURE_WIDTH) * PICTURE_HEIGHT);
    return true;
}

uint32_t RecordingDevice::texture_id(const HostTexture* texture)
{
    return texture ? static_cast<const RecordedTexture*>(texture)->id : 0;
}

std::vector<RecordedCall> RecordingDevice::of_kind(RecordedCall::Kind kind) const
{
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

// Both kinds come out in one list, keeping the order in which they were set relative to each
// other.
std::vector<RecordedCall> RecordingDevice::states() const
{
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : calls)
        if (c.kind == RecordedCall::RENDER_STATE || c.kind == RecordedCall::STAGE_STATE) out.push_back(c);
    return out;
}

HostDeviceDesc RecordingDisplayProvider::hardware_device(const char* name, uint8_t guid_tag)
{
    HostDeviceDesc d{};
    d.guid[0] = guid_tag;
    // The description starts zeroed, so copying at most one byte less than the field leaves a
    // longer name cut but terminated.
    std::strncpy(d.name, name, sizeof d.name - 1);
    d.hardware = {1, HOST_COLOURMODEL_RGB, 0, HOST_TEXCAPS_PERSPECTIVE, HOST_BITDEPTH_16 | HOST_BITDEPTH_32,
                  HOST_BITDEPTH_16};
    return d;
}

HostDeviceDesc RecordingDisplayProvider::software_device(const char* name, const uint8_t* guid)
{
    HostDeviceDesc d{};
    std::memcpy(d.guid, guid, 16);
    std::strncpy(d.name, name, sizeof d.name - 1);
    d.software = {1, HOST_COLOURMODEL_RGB, 0, HOST_TEXCAPS_PERSPECTIVE, HOST_BITDEPTH_16 | HOST_BITDEPTH_32,
                  HOST_BITDEPTH_16};
    return d;
}

RecordingDisplayProvider RecordingDisplayProvider::standard()
{
    RecordingDisplayProvider p;
    Driver d;
    d.desc = {};
    std::strcpy(d.desc.description, "Primary Display Driver");
    std::strcpy(d.desc.name, "display");
    d.desc.caps2 = HOST_CAPS2_CANRENDERWINDOWED;
    d.desc.opens = true;
    d.devices.push_back(hardware_device("Test Hardware Device", 0xA1));
    d.modes = {{640, 480, 16}, {640, 480, 32}};
    p.drivers.push_back(d);
    return p;
}

HostRenderDevice* RecordingDisplayProvider::create_device(int, int, HostWindow*, bool)
{
    // These two flags refuse without using up refusals. With refusals at 2 and both flags off, two
    // calls give null and the third creates a device.
    if (refuse_create || refuse_memory) return nullptr;
    if (refusals > 0) {
        --refusals;
        return nullptr;
    }
    ++created;
    last = new RecordingDevice;
    return last;
}

void RecordingDisplayProvider::release_device(HostRenderDevice* device)
{
    if (!device) return;
    ++released;
    // Only the newest device is remembered, so releasing an older one leaves last pointing at the
    // newer.
    if (device == last) last = nullptr;
    delete device;
}
