// The OpenGL device's drawing: the game's clears, states and draws recorded into the frame, and run
// on GL in runs, GL given only the state that changed, the depth buffer held only while a draw tests it.
#include "host/opengl_device.h"

#include <algorithm>
#include <cmath>

namespace opengl_device {

namespace {

GLenum blend_factor(uint32_t value)
{
    switch (value) {
    case HOST_BLEND_ZERO: return GL_ZERO;
    case HOST_BLEND_ONE: return GL_ONE;
    case HOST_BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case HOST_BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case HOST_BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case HOST_BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case HOST_BLEND_DESTALPHA: return GL_DST_ALPHA;
    case HOST_BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case HOST_BLEND_DESTCOLOR: return GL_DST_COLOR;
    case HOST_BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case HOST_BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum compare_function(uint32_t value)
{
    static const GLenum functions[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value >= 1 && value <= 8 ? functions[value - 1] : GL_LEQUAL;
}

// True when no pixel centre can lie within the triangle: its bounds hold no
// whole number across or down. The vertex shader's shift and the driver's
// rounding of corners move an edge by less than the margin.
bool covers_no_pixel(const HostTLVertex& a, const HostTLVertex& b, const HostTLVertex& c)
{
    constexpr float margin = 1.0f / 32;
    auto none_between = [](float p, float q, float r) {
        const float low = std::min({p, q, r}) - margin, high = std::max({p, q, r}) + margin;
        // Far off the picture (or not a number) is left to the driver.
        return low > -4096.0f && high < 4096.0f && std::floor(high) < std::ceil(low);
    };
    return none_between(a.x, b.x, c.x) || none_between(a.y, b.y, c.y);
}

// The whole triangles of a list that may hold a pixel centre, in kept;
// their vertex count.
uint32_t keep_covering_triangles(const HostTLVertex* vertices, uint32_t count, std::vector<HostTLVertex>& kept)
{
    kept.clear();
    for (uint32_t i = 0; i + 3 <= count; i += 3)
        if (!covers_no_pixel(vertices[i], vertices[i + 1], vertices[i + 2]))
            kept.insert(kept.end(), vertices + i, vertices + i + 3);
    return static_cast<uint32_t>(kept.size());
}

} // namespace

void OpenGlDevice::clear(uint32_t colour, float z)
{
    FrameCommand c;
    c.clear = true;
    c.colour = colour;
    c.z = z;
    frame_.record(c, nullptr);
}

void OpenGlDevice::set_render_state(uint32_t state, uint32_t value)
{
    DrawState& s = state_;
    switch (state) {
    case HOST_RS_ZENABLE: s.z_enable = value != 0; break;
    case HOST_RS_ZWRITEENABLE: s.z_write = value != 0; break;
    case HOST_RS_ZFUNC: s.z_func = value; break;
    case HOST_RS_ALPHABLENDENABLE: s.blend = value != 0; break;
    case HOST_RS_SRCBLEND: s.src_blend = value; break;
    case HOST_RS_DESTBLEND: s.dest_blend = value; break;
    case HOST_RS_SHADEMODE: s.flat = value == HOST_SHADE_FLAT; break;
    case HOST_RS_CULLMODE: s.cull = value; break;
    case HOST_RS_COLORKEYENABLE: s.colour_key = value != 0; break;
    case HOST_RS_TEXTUREMAPBLEND:
        if (value == HOST_TBLEND_MODULATE) {
            const uint32_t modulate[6] = {HOST_TOP_MODULATE, HOST_TA_TEXTURE, HOST_TA_CURRENT,
                                          HOST_TOP_MODULATE, HOST_TA_TEXTURE, HOST_TA_CURRENT};
            std::memcpy(s.stage, modulate, sizeof s.stage);
        }
        break;
    default: break; // perspective is always correct; dithering and specular have no effect here
    }
}

void OpenGlDevice::set_texture_stage_state(uint32_t stage, uint32_t state, uint32_t value)
{
    if (stage != 0) return;
    DrawState& s = state_;
    switch (state) {
    case HOST_TSS_COLOROP: s.stage[0] = value; break;
    case HOST_TSS_COLORARG1: s.stage[1] = value; break;
    case HOST_TSS_COLORARG2: s.stage[2] = value; break;
    case HOST_TSS_ALPHAOP: s.stage[3] = value; break;
    case HOST_TSS_ALPHAARG1: s.stage[4] = value; break;
    case HOST_TSS_ALPHAARG2: s.stage[5] = value; break;
    case HOST_TSS_MINFILTER: s.point_min = value == HOST_FILTER_POINT; break;
    case HOST_TSS_MAGFILTER: s.point_mag = value == HOST_FILTER_POINT; break;
    default: break;
    }
}

void OpenGlDevice::draw_primitive(uint32_t primitive, const HostTLVertex* vertices, uint32_t count)
{
    if (!vertices || count < 3) return;
    if (primitive != HOST_TRIANGLE_FAN && primitive != HOST_TRIANGLE_LIST) return;
    FrameCommand c;
    c.primitive = primitive;
    c.first = static_cast<uint32_t>(frame_.vertices.size());
    c.count = count;
    c.texture = texture_;
    if (texture_) {
        c.texture_id = texture_->id;
        c.texture_version = texture_->version;
        texture_->pending_batch = batch_;
    }
    c.state = state_;
    if (primitive == HOST_TRIANGLE_LIST) {
        // A far man is hundreds of triangles smaller than a pixel: those
        // that hold no pixel centre would cost the driver its whole work
        // for each and draw nothing.
        count = keep_covering_triangles(vertices, count, visible_);
        if (count == 0) return;
        vertices = visible_.data();
        c.count = count;
    }
    frame_.record(c, vertices);
    if (frame_.vertices.size() >= k_run_vertices) run_recorded();
}

// GL gets only what changed since the last draw it ran.
void OpenGlDevice::apply(const DrawState& s, GlTexture* texture)
{
    DrawState& a = applied_;
    if (s.z_enable != a.z_enable) {
        if (s.z_enable) gl_.glEnable(GL_DEPTH_TEST);
        else gl_.glDisable(GL_DEPTH_TEST);
    }
    if (s.z_write != a.z_write) gl_.glDepthMask(s.z_write ? GL_TRUE : GL_FALSE);
    if (s.z_func != a.z_func) gl_.glDepthFunc(compare_function(s.z_func));
    if (s.blend != a.blend) {
        if (s.blend) gl_.glEnable(GL_BLEND);
        else gl_.glDisable(GL_BLEND);
    }
    if (s.src_blend != a.src_blend || s.dest_blend != a.dest_blend)
        gl_.glBlendFunc(blend_factor(s.src_blend), blend_factor(s.dest_blend));
    if (s.cull != a.cull) {
        // Screen rows grow downwards and GL's upwards: a triangle clockwise
        // on the screen is counter-clockwise to GL.
        if (s.cull == HOST_CULL_NONE) {
            gl_.glDisable(GL_CULL_FACE);
        } else {
            gl_.glEnable(GL_CULL_FACE);
            gl_.glFrontFace(s.cull == HOST_CULL_CCW ? GL_CCW : GL_CW);
            gl_.glCullFace(GL_BACK);
        }
    }
    if (s.point_min != a.point_min)
        gl_.glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, s.point_min ? GL_NEAREST : GL_LINEAR);
    if (s.point_mag != a.point_mag)
        gl_.glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, s.point_mag ? GL_NEAREST : GL_LINEAR);
    a = s;

    if (texture && !texture->on_gl) upload(texture);
    if (!applied_texture_known_ || texture != applied_texture_) {
        gl_.glActiveTexture(GL_TEXTURE1);
        gl_.glBindTexture(GL_TEXTURE_2D, texture ? texture->key_mask : 0);
        gl_.glActiveTexture(GL_TEXTURE0);
        gl_.glBindTexture(GL_TEXTURE_2D, texture ? texture->name : 0);
        applied_texture_ = texture;
        applied_texture_known_ = true;
    }
    use_program(program_key(texture != nullptr, texture && texture->keyed && s.colour_key, s.flat, s.stage));
}

// Runs the commands recorded since the last run, their vertices in one buffer.
void OpenGlDevice::run_recorded()
{
    if (frame_.commands.empty()) return;
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, picture_);
    gl_.glViewport(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT);
    const size_t count = frame_.vertices.size();
    gl_.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (count) {
        fit_vertex_buffer(count);
        gl_.glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(HostTLVertex)),
                            frame_.vertices.data());
    }
    for (const FrameCommand& c : frame_.commands) {
        if (c.clear) {
            gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            gl_.glDepthMask(GL_TRUE);
            gl_.glClearColor(((c.colour >> 16) & 0xFF) / 255.0f, ((c.colour >> 8) & 0xFF) / 255.0f,
                             (c.colour & 0xFF) / 255.0f, ((c.colour >> 24) & 0xFF) / 255.0f);
            gl_.glClearDepth(c.z);
            gl_.glClear(GL_COLOR_BUFFER_BIT | (depth_ ? GL_DEPTH_BUFFER_BIT : 0));
            gl_.glDepthMask(applied_.z_write ? GL_TRUE : GL_FALSE);
            cleared_z_ = c.z;
            depth_drawn_ = false;
            continue;
        }
        if (c.state.z_enable) {
            if (!depth_) attach_depth();
            depth_drawn_ = true;
        }
        apply(c.state, c.texture);
        gl_.glDrawArrays(c.primitive == HOST_TRIANGLE_FAN ? GL_TRIANGLE_FAN : GL_TRIANGLES,
                         static_cast<GLint>(c.first), static_cast<GLsizei>(c.count));
    }
    frame_.commands.clear();
    frame_.vertices.clear();
    frame_.ran = true;
    ++batch_;
}

// The vertex buffer is made once and grows only for a run larger than any
// before: runs are written into it, where storage made anew for each run
// would cost a driver that draws on the processor an allocation, a clear
// and fresh pages every time.
void OpenGlDevice::fit_vertex_buffer(size_t vertices)
{
    if (vertices <= vbo_vertices_) return;
    vbo_vertices_ = std::max(vertices, 2 * vbo_vertices_);
    gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbo_vertices_ * sizeof(HostTLVertex)), nullptr,
                     GL_STREAM_DRAW);
}

// Gives the picture its depth buffer, holding what it would hold had it been
// there all along: draws without the depth test write no depth, so that is
// the depth of the last clear.
void OpenGlDevice::attach_depth()
{
    gl_.glGenRenderbuffers(1, &depth_);
    gl_.glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl_.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, PICTURE_WIDTH, PICTURE_HEIGHT);
    gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    gl_.glDepthMask(GL_TRUE);
    gl_.glClearDepth(cleared_z_);
    gl_.glClear(GL_DEPTH_BUFFER_BIT);
    gl_.glDepthMask(applied_.z_write ? GL_TRUE : GL_FALSE);
}

// Gives the depth buffer back while it holds nothing but the last clear's
// depth, which attach_depth puts back when a draw tests depth again.
void OpenGlDevice::detach_depth()
{
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, picture_);
    gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl_.glDeleteRenderbuffers(1, &depth_);
    depth_ = 0;
}

} // namespace opengl_device
