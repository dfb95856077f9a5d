// The OpenGL device itself, headless: pixel centres, perspective-correct
// texturing, flat shading and the texture formats it lists.
#include "host/events.h"
#include "host/host_sdl.h"
#include "host/host_test_hooks.h"
#include "host/quoted.h"
#include "host/render_device.h"
#include "host/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

class OpenGlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        host_keep_gl_library_loaded();
        window = SDL_CreateWindow("device", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        device = host_display_provider()->create_device(0, 0, as_host(window), false);
        ASSERT_NE(device, nullptr);
        device->set_render_state(HOST_RS_ZENABLE, 0);
        device->clear(0, 1.0f);
        picture.resize(PICTURE_WIDTH * PICTURE_HEIGHT);
    }
    void TearDown() override
    {
        host_display_provider()->release_device(device);
        SDL_DestroyWindow(window);
    }
    uint32_t pixel(int x, int y) const { return picture[static_cast<size_t>(y) * PICTURE_WIDTH + x] & 0xFFFFFF; }
    void quad(float x0, float y0, float x1, float y1, float rhw0, float rhw1, uint32_t colour0 = 0xFFFFFFFF,
              uint32_t colour1 = 0xFFFFFFFF, float z = 0.5f)
    {
        const HostTLVertex v[4] = {{x0, y0, z, rhw0, colour0, 0, 0, 0}, {x1, y0, z, rhw1, colour1, 0, 1, 0},
                                   {x1, y1, z, rhw1, colour1, 0, 1, 1}, {x0, y1, z, rhw0, colour0, 0, 0, 1}};
        device->draw_primitive(HOST_TRIANGLE_FAN, v, 4);
    }
    // The whole picture in one colour at depth z.
    void cover(uint32_t colour, float z = 0.5f) { quad(-0.5f, -0.5f, 639.5f, 479.5f, 1, 1, colour, colour, z); }
    // What the window shows is lost: black, straight into it.
    static void blacken_window()
    {
        using BindFramebuffer = void (*)(unsigned, unsigned);
        using ClearColour = void (*)(float, float, float, float);
        using Clear = void (*)(unsigned);
        auto bind = reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        auto clear_colour = reinterpret_cast<ClearColour>(SDL_GL_GetProcAddress("glClearColor"));
        auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
        ASSERT_TRUE(bind && clear_colour && clear);
        bind(0x8D40 /* GL_FRAMEBUFFER */, 0);
        clear_colour(0, 0, 0, 1);
        clear(0x4000 /* GL_COLOR_BUFFER_BIT */);
    }
    // The window calls to be shown again, as when it is uncovered.
    void expose_window()
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        e.window.windowID = SDL_GetWindowID(window);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        host_pump_events();
        host_clear_messages(); // its erase message is not the next test's
    }

    SDL_Window* window = nullptr;
    HostRenderDevice* device = nullptr;
    std::vector<uint32_t> picture;
};

TEST_F(OpenGlDeviceTest, PixelCentresLieOnWholeNumbersAndEdgesFollowTheTopLeftRule)
{
    // Between centres: exactly pixel (10, 20).
    quad(9.5f, 19.5f, 10.5f, 20.5f, 1, 1);
    // Edges through centres: the top and left rows of centres belong, the
    // bottom and right ones do not: pixels 100..101 x 200..201.
    quad(100, 200, 102, 202, 1, 1);
    ASSERT_TRUE(device->read_picture(picture.data()));
    struct Case {
        int x, y;
        bool lit;
    };
    const Case cases[] = {{10, 20, true},    {9, 20, false},    {11, 20, false},   {10, 19, false},
                          {10, 21, false},   {100, 200, true},  {101, 201, true},  {99, 200, false},
                          {102, 200, false}, {100, 199, false}, {100, 202, false}};
    for (const Case& c : cases) EXPECT_EQ(pixel(c.x, c.y), c.lit ? 0xFFFFFFu : 0u) << c.x << ", " << c.y;
}

// Triangles smaller than a pixel draw exactly the pixel centres they hold,
// alone or among others in one list.
TEST_F(OpenGlDeviceTest, ATinyTriangleDrawsTheCentresItHolds)
{
    using Triangle = std::array<HostTLVertex, 3>;
    auto at = [](float x, float y) { return HostTLVertex{x, y, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}; };
    const Triangle between = {at(10.1f, 20.1f), at(10.9f, 20.2f), at(10.5f, 20.9f)};
    const Triangle around = {at(10.5f, 19.5f), at(11.5f, 19.5f), at(11, 20.6f)};           // holds (11, 20)
    const Triangle left_edge = {at(30, 19.5f), at(30.4f, 20), at(30, 20.5f)};              // (30, 20) on its left edge
    const Triangle right_edge = {at(40.6f, 20), at(41, 19.5f), at(41, 20.5f)};             // (41, 20) on its right edge
    const Triangle thin = {at(50.2f, 10), at(50.3f, 10), at(50.25f, 30)};                  // tall, between columns
    const struct {
        const char* what;
        std::vector<Triangle> list;
        std::vector<std::pair<int, int>> lit;
    } cases[] = {
        {"between centres", {between}, {}},
        {"around a centre", {around}, {{11, 20}}},
        {"a centre on the left edge", {left_edge}, {{30, 20}}},
        {"a centre on the right edge", {right_edge}, {}},
        {"tall between columns", {thin}, {}},
        {"in one list", {between, thin, around, right_edge, left_edge}, {{11, 20}, {30, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device->clear(0, 1.0f);
        std::vector<HostTLVertex> vertices;
        for (const Triangle& t : c.list) vertices.insert(vertices.end(), t.begin(), t.end());
        device->draw_primitive(HOST_TRIANGLE_LIST, vertices.data(), uint32_t(vertices.size()));
        ASSERT_TRUE(device->read_picture(picture.data()));
        std::vector<std::pair<int, int>> lit;
        for (int y = 0; y < PICTURE_HEIGHT; ++y)
            for (int x = 0; x < PICTURE_WIDTH; ++x)
                if (pixel(x, y)) lit.emplace_back(x, y);
        EXPECT_EQ(lit, c.lit);
    }
}

TEST_F(OpenGlDeviceTest, TexturesFollowPerspective)
{
    HostTexture* halves = device->create_texture(2, 1, device->texture_format(0));
    const uint16_t texels[2] = {0x0000, 0xFFFF};
    device->write_texture(halves, texels);
    device->set_texture(0, halves);
    device->set_texture_stage_state(0, HOST_TSS_MINFILTER, HOST_FILTER_POINT);
    device->set_texture_stage_state(0, HOST_TSS_MAGFILTER, HOST_FILTER_POINT);
    // The right edge is four times as far: u = 0.5 falls at 80 % of the width, not half-way.
    quad(-0.5f, -0.5f, 639.5f, 479.5f, 1.0f, 0.25f);
    ASSERT_TRUE(device->read_picture(picture.data()));
    EXPECT_EQ(pixel(400, 240), 0u);
    EXPECT_EQ(pixel(500, 240), 0u);
    EXPECT_EQ(pixel(525, 240), 0xFFFFFFu);
    device->set_texture(0, nullptr);
    device->release_texture(halves);
}

// A filtered texture stops at its edges: a picture laid edge to edge from
// pieces (the pitch's sections meet at u = 1 on both sides) shows no line
// of the texture's opposite edge where they meet.
TEST_F(OpenGlDeviceTest, AFilteredTextureDoesNotWrapAtItsEdges)
{
    HostTexture* halves = device->create_texture(2, 1, device->texture_format(0));
    const uint16_t texels[2] = {0x0000, 0xFFFF};
    device->write_texture(halves, texels);
    device->set_texture(0, halves);
    device->set_texture_stage_state(0, HOST_TSS_MINFILTER, HOST_FILTER_LINEAR);
    device->set_texture_stage_state(0, HOST_TSS_MAGFILTER, HOST_FILTER_LINEAR);
    quad(-0.5f, -0.5f, 639.5f, 479.5f, 1, 1); // u from 0 to 1
    ASSERT_TRUE(device->read_picture(picture.data()));
    EXPECT_EQ(pixel(0, 240), 0u) << "the left edge is the first texel alone";
    EXPECT_EQ(pixel(639, 240), 0xFFFFFFu) << "the right edge is the last texel alone";
    const uint32_t middle = pixel(320, 240) & 0xFF;
    EXPECT_GT(middle, 80u) << "filtered between them";
    EXPECT_LT(middle, 180u);
    device->set_texture(0, nullptr);
    device->release_texture(halves);
}

TEST_F(OpenGlDeviceTest, FlatShadingTakesTheFirstVertexColour)
{
    const HostTLVertex v[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                               {1300, -0.5f, 0.5f, 1, 0xFF0000FF, 0, 0, 0},
                               {-0.5f, 1000, 0.5f, 1, 0xFF0000FF, 0, 0, 0}};
    device->set_render_state(HOST_RS_SHADEMODE, HOST_SHADE_FLAT);
    device->draw_primitive(HOST_TRIANGLE_LIST, v, 3);
    ASSERT_TRUE(device->read_picture(picture.data()));
    EXPECT_EQ(pixel(600, 100), 0xFF0000u);
    device->set_render_state(HOST_RS_SHADEMODE, HOST_SHADE_GOURAUD);
    device->draw_primitive(HOST_TRIANGLE_LIST, v, 3);
    ASSERT_TRUE(device->read_picture(picture.data()));
    EXPECT_GT(pixel(600, 100) & 0xFF, 100u);
}

TEST_F(OpenGlDeviceTest, SixteenBitFormatsInAFixedOrder)
{
    ASSERT_EQ(device->texture_format_count(), 3);
    const uint32_t alpha_masks[3] = {0, 0x8000, 0xF000};
    for (int i = 0; i < 3; ++i) {
        HostPixelFormat f = device->texture_format(i);
        EXPECT_EQ(f.bits, 16u);
        EXPECT_EQ(f.alpha_mask, alpha_masks[i]);
        EXPECT_EQ((f.flags & HOST_PF_ALPHAPIXELS) != 0, alpha_masks[i] != 0);
    }
    EXPECT_EQ(device->create_texture(4, 4, {HOST_PF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0}), nullptr);
}

TEST_F(OpenGlDeviceTest, EachDepthCompareKeepsItsOwnRule)
{
    // A second cover nearer than, level with and farther than the first, at 0.5.
    const float depths[3] = {0.25f, 0.5f, 0.75f};
    const struct {
        uint32_t function;
        bool drawn[3];
    } cases[] = {
        {HOST_CMP_NEVER, {false, false, false}},       {HOST_CMP_LESS, {true, false, false}},
        {HOST_CMP_EQUAL, {false, true, false}},        {HOST_CMP_LESSEQUAL, {true, true, false}},
        {HOST_CMP_GREATER, {false, false, true}},      {HOST_CMP_NOTEQUAL, {true, false, true}},
        {HOST_CMP_GREATEREQUAL, {false, true, true}},  {HOST_CMP_ALWAYS, {true, true, true}},
    };
    device->set_render_state(HOST_RS_ZENABLE, 1);
    device->set_render_state(HOST_RS_ZWRITEENABLE, 1);
    for (const auto& c : cases)
        for (int d = 0; d < 3; ++d) {
            SCOPED_TRACE(testing::Message() << "compare " << c.function << ", depth " << depths[d]);
            device->clear(0, 1.0f);
            device->set_render_state(HOST_RS_ZFUNC, HOST_CMP_ALWAYS);
            cover(0xFF0000FF);
            device->set_render_state(HOST_RS_ZFUNC, c.function);
            cover(0xFF00FF00, depths[d]);
            ASSERT_TRUE(device->read_picture(picture.data()));
            EXPECT_EQ(pixel(320, 240), c.drawn[d] ? 0x00FF00u : 0x0000FFu);
        }
}

// The picture gets its depth buffer with the first draw that tests depth
// (the menus never do); that draw finds the depth of the last clear, in the
// same run of commands or a later one, as if the buffer had been there.
TEST_F(OpenGlDeviceTest, TheFirstDrawThatTestsDepthFindsTheLastClear)
{
    const struct {
        float cleared;
        bool read_between; // the commands before it already run
        float z;
        bool drawn;
    } cases[] = {{0.5f, false, 0.75f, false}, {0.5f, false, 0.25f, true}, {0.3f, true, 0.4f, false},
                 {0.3f, true, 0.2f, true},    {0.0f, false, 0.1f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cleared to " << c.cleared << ", drawn at " << c.z);
        host_display_provider()->release_device(device);
        device = host_display_provider()->create_device(0, 0, as_host(window), false);
        ASSERT_NE(device, nullptr);
        device->set_render_state(HOST_RS_ZENABLE, 0);
        device->set_render_state(HOST_RS_ZWRITEENABLE, 1);
        device->clear(0, c.cleared);
        cover(0xFF0000FF, 0.9f); // no depth test: writes no depth
        if (c.read_between) {
            ASSERT_TRUE(device->read_picture(picture.data()));
        }
        device->set_render_state(HOST_RS_ZENABLE, 1);
        device->set_render_state(HOST_RS_ZFUNC, HOST_CMP_LESS);
        cover(0xFF00FF00, c.z);
        ASSERT_TRUE(device->read_picture(picture.data()));
        EXPECT_EQ(pixel(320, 240), c.drawn ? 0x00FF00u : 0x0000FFu);
    }
}

// Whether the picture's framebuffer, which the device leaves bound, has a depth buffer.
bool picture_has_depth()
{
    using GetAttachment = void (*)(unsigned, unsigned, unsigned, int*);
    auto get = reinterpret_cast<GetAttachment>(SDL_GL_GetProcAddress("glGetFramebufferAttachmentParameteriv"));
    int type = -1;
    if (get) get(0x8D40 /* GL_FRAMEBUFFER */, 0x8D00 /* GL_DEPTH_ATTACHMENT */, 0x8CD0 /* OBJECT_TYPE */, &type);
    return type != 0 /* GL_NONE */;
}

// A picture at rest for a second gives its depth buffer back when nothing
// has tested depth since the last clear (a menu after a match); a later draw
// that tests depth finds that clear's depth as before. A picture at rest
// that tests depth (a paused scene) keeps its buffer and what it holds.
TEST_F(OpenGlDeviceTest, ThePicturesDepthBufferGoesAtRestOnlyWhileItHoldsTheLastClear)
{
    for (const bool resting_frame_tests_depth : {false, true}) {
        SCOPED_TRACE(resting_frame_tests_depth ? "the resting frame tests depth" : "the resting frame does not");
        host_display_provider()->release_device(device);
        device = host_display_provider()->create_device(0, 0, as_host(window), false);
        ASSERT_NE(device, nullptr);
        device->set_render_state(HOST_RS_ZWRITEENABLE, 1);
        device->set_render_state(HOST_RS_ZFUNC, HOST_CMP_LESS);
        device->set_render_state(HOST_RS_ZENABLE, 1);
        device->clear(0, 1.0f);
        cover(0xFFFF0000, 0.5f); // a match's frame
        ASSERT_TRUE(device->present());
        ASSERT_TRUE(picture_has_depth());
        for (int n = 0; n < 70; ++n) {
            device->clear(0xFF000000, 0.6f);
            device->set_render_state(HOST_RS_ZENABLE, resting_frame_tests_depth ? 1 : 0);
            cover(0xFF0000FF, 0.3f);
            ASSERT_TRUE(device->present());
        }
        EXPECT_EQ(picture_has_depth(), resting_frame_tests_depth);
        // Without a clear: in front of the last clear's 0.6, behind the cover's 0.3 where it wrote depth.
        device->set_render_state(HOST_RS_ZENABLE, 1);
        cover(0xFF00FF00, 0.45f);
        ASSERT_TRUE(device->read_picture(picture.data()));
        EXPECT_EQ(pixel(320, 240), resting_frame_tests_depth ? 0x0000FFu : 0x00FF00u);
        EXPECT_TRUE(picture_has_depth());
    }
}

TEST_F(OpenGlDeviceTest, BlendFactorsWeighBothColours)
{
    // Every channel of both colours is non-zero, so every factor shows.
    const uint32_t under = 0xFF604020, over = 0x80C0A0E0; // alpha 128
    auto channels = [](uint32_t c) { return std::array<int, 3>{int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)}; };
    const auto u = channels(under), o = channels(over);
    const double a = 128.0 / 255.0;
    const struct {
        const char* what;
        uint32_t src, dest;
        double (*mix)(double over, double under, double alpha);
    } cases[] = {
        {"src alpha, 1 - src alpha", HOST_BLEND_SRCALPHA, HOST_BLEND_INVSRCALPHA,
         [](double s, double d, double al) { return s * al + d * (1 - al); }},
        {"one, one", HOST_BLEND_ONE, HOST_BLEND_ONE, [](double s, double d, double) { return s + d; }},
        {"dest colour, zero", HOST_BLEND_DESTCOLOR, HOST_BLEND_ZERO,
         [](double s, double d, double) { return s * d / 255.0; }},
        {"zero, src colour", HOST_BLEND_ZERO, HOST_BLEND_SRCCOLOR,
         [](double s, double d, double) { return d * s / 255.0; }},
        {"one, 1 - src colour", HOST_BLEND_ONE, HOST_BLEND_INVSRCCOLOR,
         [](double s, double d, double) { return s + d * (1 - s / 255.0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device->clear(0, 1.0f);
        cover(under);
        device->set_texture_stage_state(0, HOST_TSS_ALPHAOP, HOST_TOP_SELECTARG1);
        device->set_texture_stage_state(0, HOST_TSS_ALPHAARG1, HOST_TA_DIFFUSE);
        device->set_render_state(HOST_RS_ALPHABLENDENABLE, 1);
        device->set_render_state(HOST_RS_SRCBLEND, c.src);
        device->set_render_state(HOST_RS_DESTBLEND, c.dest);
        cover(over);
        device->set_render_state(HOST_RS_ALPHABLENDENABLE, 0);
        ASSERT_TRUE(device->read_picture(picture.data()));
        const auto got = channels(pixel(320, 240));
        for (int i = 0; i < 3; ++i) {
            double want = c.mix(o[i], u[i], a);
            EXPECT_NEAR(got[i], want > 255 ? 255 : want, 2.0) << "channel " << i;
        }
    }
}

// Each way the texture stage can take its colour and its alpha, side by side
// in one frame (so the device changes its way of drawing between draws):
// colours drawn as they are, alphas seen through blending over black.
TEST_F(OpenGlDeviceTest, EachStageOperationTakesItsOwnArguments)
{
    HostTexture* orange = device->create_texture(1, 1, device->texture_format(1)); // 1-5-5-5
    const uint16_t texel = 0x8000 | 31 << 10 | 16 << 5;                              // opaque, 255 132 0
    device->write_texture(orange, &texel);
    const uint32_t diffuse = 0x80FF40C0; // alpha 128: 255 64 192
    const struct {
        const char* what;
        bool textured;
        uint32_t colour[3], alpha[3];
        bool blend;
        int want[3];
    } cases[] = {
        {"texel times diffuse", true, {HOST_TOP_MODULATE, HOST_TA_TEXTURE, HOST_TA_CURRENT},
         {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT}, false, {255, 33, 0}},
        {"texel alone", true, {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT},
         {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT}, false, {255, 132, 0}},
        {"first argument the diffuse", true, {HOST_TOP_SELECTARG1, HOST_TA_DIFFUSE, HOST_TA_TEXTURE},
         {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT}, false, {255, 64, 192}},
        {"second argument the texel", true, {HOST_TOP_SELECTARG2, HOST_TA_DIFFUSE, HOST_TA_TEXTURE},
         {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT}, false, {255, 132, 0}},
        {"disabled: the diffuse", true, {HOST_TOP_DISABLE, HOST_TA_TEXTURE, HOST_TA_CURRENT},
         {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT}, false, {255, 64, 192}},
        {"untextured: the diffuse", false, {HOST_TOP_MODULATE, HOST_TA_TEXTURE, HOST_TA_CURRENT},
         {HOST_TOP_MODULATE, HOST_TA_TEXTURE, HOST_TA_CURRENT}, false, {255, 64, 192}},
        {"alpha of the texel", true, {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT},
         {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT}, true, {255, 132, 0}},
        {"alpha of the diffuse", true, {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT},
         {HOST_TOP_SELECTARG2, HOST_TA_TEXTURE, HOST_TA_CURRENT}, true, {128, 66, 0}},
        {"alpha modulated", true, {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT},
         {HOST_TOP_MODULATE, HOST_TA_TEXTURE, HOST_TA_CURRENT}, true, {128, 66, 0}},
        {"untextured: the texel white, alpha modulated", false,
         {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT},
         {HOST_TOP_MODULATE, HOST_TA_TEXTURE, HOST_TA_CURRENT}, true, {128, 128, 128}},
    };
    device->set_render_state(HOST_RS_SRCBLEND, HOST_BLEND_SRCALPHA);
    device->set_render_state(HOST_RS_DESTBLEND, HOST_BLEND_INVSRCALPHA);
    const float strip = 48;
    float left = -0.5f;
    for (const auto& c : cases) {
        device->set_texture(0, c.textured ? orange : nullptr);
        const uint32_t states[6] = {HOST_TSS_COLOROP, HOST_TSS_COLORARG1, HOST_TSS_COLORARG2,
                                    HOST_TSS_ALPHAOP, HOST_TSS_ALPHAARG1, HOST_TSS_ALPHAARG2};
        for (int i = 0; i < 6; ++i) device->set_texture_stage_state(0, states[i], i < 3 ? c.colour[i] : c.alpha[i - 3]);
        device->set_render_state(HOST_RS_ALPHABLENDENABLE, c.blend);
        quad(left, -0.5f, left + strip, 479.5f, 1, 1, diffuse, diffuse);
        left += strip;
    }
    ASSERT_TRUE(device->read_picture(picture.data()));
    int x = 24;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t got = pixel(x, 240);
        const int channels[3] = {int(got >> 16 & 255), int(got >> 8 & 255), int(got & 255)};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(channels[i], c.want[i], 2) << "channel " << i;
        x += int(strip);
    }
    device->set_texture(0, nullptr);
    device->release_texture(orange);
}

// A frame that asks for exactly what the frame on the screen asked for, from
// a clear on, is not drawn again: the picture is painted over behind the
// device's back, and only a frame that differs paints it back.
TEST_F(OpenGlDeviceTest, AFrameLikeTheOneShownIsNotDrawnAgain)
{
    using ClearColour = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    auto clear_colour = reinterpret_cast<ClearColour>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    ASSERT_TRUE(clear_colour && clear);
    auto paint_over = [&] { // green, straight into the picture
        ASSERT_TRUE(device->read_picture(picture.data()));
        clear_colour(0, 1, 0, 1);
        clear(0x4000 /* GL_COLOR_BUFFER_BIT */);
    };
    HostTexture* texture = device->create_texture(1, 1, device->texture_format(0));
    const uint16_t white = 0xFFFF, grey = 0x8410;
    device->write_texture(texture, &white);
    auto frame = [&](bool with_clear, uint32_t colour) {
        if (with_clear) device->clear(0xFF0000FF, 1.0f);
        device->set_texture(0, texture);
        quad(-0.5f, -0.5f, 99.5f, 99.5f, 1, 1, colour, colour);
        device->set_texture(0, nullptr);
    };
    ASSERT_TRUE(device->present()); // the fixture's clear
    frame(true, 0xFFFF0000);
    ASSERT_TRUE(device->present());
    ASSERT_TRUE(device->read_picture(picture.data()));
    ASSERT_EQ(pixel(50, 50), 0xFF0000u);
    ASSERT_EQ(pixel(200, 200), 0x0000FFu);

    struct Case {
        const char* what;
        std::function<void()> change; // before the frame is asked for again
        bool with_clear;
        uint32_t colour;
        bool drawn;
    } cases[] = {
        {"the same frame", [] {}, true, 0xFFFF0000, false},
        {"a colour changed", [] {}, true, 0xFFFF0001, true},
        {"the same frame again", [] {}, true, 0xFFFF0001, false},
        {"its texture's texels rewritten", [&] { device->write_texture(texture, &grey); }, true, 0xFFFF0001, true},
        {"a render state changed", [&] { device->set_render_state(HOST_RS_SHADEMODE, HOST_SHADE_FLAT); }, true,
         0xFFFF0001, true},
        {"no clear first", [] {}, false, 0xFFFF0001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paint_over();
        c.change();
        frame(c.with_clear, c.colour);
        ASSERT_TRUE(device->present());
        ASSERT_TRUE(device->read_picture(picture.data()));
        EXPECT_EQ(pixel(200, 200), c.drawn && c.with_clear ? 0x0000FFu : 0x00FF00u);
        if (c.drawn) EXPECT_NE(pixel(50, 50), 0x00FF00u);
        else EXPECT_EQ(pixel(50, 50), 0x00FF00u);
    }
    device->release_texture(texture);
}

// Freed memory goes back to the system once a picture has stood for a
// second of frames (drawn again alike, or not asked for at all), and not
// again until the picture has changed and stood that long once more.
TEST_F(OpenGlDeviceTest, APictureAtRestForASecondGivesBackFreedMemoryOnce)
{
    auto frame = [&](uint32_t colour) {
        device->clear(0xFF000000, 1.0f);
        quad(9.5f, 9.5f, 20.5f, 20.5f, 1, 1, colour, colour);
    };
    // Frames the same as the one shown (every other one asks for nothing)
    // until just before a second's worth, then the one that completes it.
    auto rest = [&](uint32_t colour, int frames) {
        for (int n = 0; n < frames; ++n) {
            if (n % 2 == 0) frame(colour);
            ASSERT_TRUE(device->present());
        }
    };
    ASSERT_TRUE(device->present()); // the fixture's clear
    frame(0xFFFF0000);
    ASSERT_TRUE(device->present());
    const uint32_t before = host_free_memory_returns();
    rest(0xFFFF0000, 59);
    EXPECT_EQ(host_free_memory_returns(), before) << "not yet a second";
    rest(0xFFFF0000, 1);
    EXPECT_EQ(host_free_memory_returns(), before + 1);
    rest(0xFFFF0000, 120);
    EXPECT_EQ(host_free_memory_returns(), before + 1) << "once for a picture at rest";

    // A changed frame starts the second again, however long the rest before.
    frame(0xFF00FF00);
    ASSERT_TRUE(device->present());
    rest(0xFF00FF00, 30);
    frame(0xFF0000FF);
    ASSERT_TRUE(device->present());
    rest(0xFF0000FF, 59);
    EXPECT_EQ(host_free_memory_returns(), before + 1);
    rest(0xFF0000FF, 1);
    EXPECT_EQ(host_free_memory_returns(), before + 2);
}

// A frame of many draws (a match's is some 30,000 vertices) reaches GL in
// several runs: every draw lands where it was asked for, in its order, with
// the texels its texture had when it was drawn.
TEST_F(OpenGlDeviceTest, AFrameOfManyDrawsIsDrawnWhole)
{
    HostTexture* texture = device->create_texture(1, 1, device->texture_format(0));
    const uint16_t white = 0xFFFF, black = 0x0000;
    device->write_texture(texture, &white);
    device->set_texture_stage_state(0, HOST_TSS_MINFILTER, HOST_FILTER_POINT);
    device->set_texture_stage_state(0, HOST_TSS_MAGFILTER, HOST_FILTER_POINT);
    constexpr int quads = 3000, across = 100;
    auto colour_of = [](int k) { return 0xFF000000u | ((static_cast<uint32_t>(k) * 2654435761u) >> 8); };
    device->clear(0xFF000000, 1.0f);
    for (int k = 0; k < quads; ++k) {
        // The first thousand are textured; the texture turns black after them.
        if (k == 1000) {
            device->set_texture(0, nullptr);
            device->write_texture(texture, &black);
        }
        if (k < 1000) device->set_texture(0, texture);
        const float x = static_cast<float>(k % across), y = static_cast<float>(k / across);
        quad(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f, 1, 1, colour_of(k), colour_of(k));
    }
    // The last quad covers the first row again, a row of its own colour.
    quad(-0.5f, -0.5f, across - 0.5f, 0.5f, 1, 1, 0xFF123456, 0xFF123456);
    ASSERT_TRUE(device->present());
    ASSERT_TRUE(device->read_picture(picture.data()));
    for (int k = across; k < quads; ++k) ASSERT_EQ(pixel(k % across, k / across), colour_of(k) & 0xFFFFFF) << k;
    EXPECT_EQ(pixel(0, 0), 0x123456u);
    EXPECT_EQ(pixel(across - 1, 0), 0x123456u);
    EXPECT_EQ(pixel(across, 0), 0u);
    device->release_texture(texture);
}

// A texture goes to GL when first drawn with; a colour key set after that
// still knows every texel, also when it moves from one colour to another.
TEST_F(OpenGlDeviceTest, AColourKeySetAfterTheTextureWasDrawnKeysTheRightTexels)
{
    HostTexture* texture = device->create_texture(2, 1, device->texture_format(0));
    const uint16_t texels[2] = {0xF800, 0x001F}; // red, blue
    device->write_texture(texture, texels);
    device->set_texture(0, texture);
    device->set_texture_stage_state(0, HOST_TSS_MINFILTER, HOST_FILTER_POINT);
    device->set_texture_stage_state(0, HOST_TSS_MAGFILTER, HOST_FILTER_POINT);
    device->set_render_state(HOST_RS_COLORKEYENABLE, 1);
    auto draw = [&] {
        device->clear(0xFF00FF00, 1.0f);
        cover(0xFFFFFFFF);
        ASSERT_TRUE(device->read_picture(picture.data()));
    };
    draw();
    EXPECT_EQ(pixel(100, 240), 0xFF0000u);
    EXPECT_EQ(pixel(500, 240), 0x0000FFu);
    struct Case {
        uint16_t key;
        uint32_t left, right;
    } cases[] = {{0x001F, 0xFF0000u, 0x00FF00u}, {0xF800, 0x00FF00u, 0x0000FFu}};
    for (const Case& c : cases) {
        device->set_colour_key(texture, c.key);
        draw();
        EXPECT_EQ(pixel(100, 240), c.left) << "key " << c.key;
        EXPECT_EQ(pixel(500, 240), c.right) << "key " << c.key;
    }
    device->set_texture(0, nullptr);
    device->release_texture(texture);
}

// A texture gives back the texels it was given in each format, before it
// was drawn with and after (when GL holds them, a keyed texel padded with
// its neighbour's colour), so that it can be put on another device as it was.
TEST_F(OpenGlDeviceTest, ATextureGivesBackItsTexelsBeforeAndAfterItIsDrawn)
{
    for (int format = 0; format < 3; ++format) {
        HostTexture* texture = device->create_texture(256, 256, device->texture_format(format));
        std::vector<uint16_t> texels(256 * 256);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint16_t>(i);
        device->write_texture(texture, texels.data());
        const uint16_t key = 0x1234;
        if (format == 0) device->set_colour_key(texture, key);
        std::vector<uint16_t> back(texels.size());
        ASSERT_TRUE(device->read_texture(texture, back.data())) << format;
        EXPECT_EQ(back, texels) << format << ": not yet on GL";
        device->set_texture(0, texture);
        device->set_render_state(HOST_RS_COLORKEYENABLE, 1);
        cover(0xFFFFFFFF);
        ASSERT_TRUE(device->read_picture(picture.data()));
        std::fill(back.begin(), back.end(), 0);
        ASSERT_TRUE(device->read_texture(texture, back.data())) << format;
        EXPECT_EQ(back, texels) << format << ": from GL";
        device->set_texture(0, nullptr);
        device->release_texture(texture);
    }
}

// What the window shows after a present, rows from the top as the picture's.
std::vector<uint32_t> window_pixels(int width, int height)
{
    using BindFramebuffer = void (*)(unsigned, unsigned);
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    auto bind = reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    auto read = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    if (!bind || !read) return {};
    std::vector<uint32_t> rgba(size_t(width) * height), rows(rgba.size());
    bind(0x8CA8 /* GL_READ_FRAMEBUFFER */, 0);
    read(0, 0, width, height, 0x80E1 /* GL_BGRA */, 0x1401 /* GL_UNSIGNED_BYTE */, rgba.data());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rows[size_t(y) * width + x] = rgba[size_t(height - 1 - y) * width + x] & 0xFFFFFF;
    return rows;
}

// A window of the picture's own size shows the picture texel for texel,
// whatever states the game's last draws left set.
TEST_F(OpenGlDeviceTest, TheWindowShowsThePictureAsItWasDrawn)
{
    HostTexture* checks = device->create_texture(4, 4, device->texture_format(0));
    std::vector<uint16_t> texels(16);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint16_t(i * 0x1111 ^ 0x07E0);
    device->write_texture(checks, texels.data());
    quad(-0.5f, -0.5f, 639.5f, 479.5f, 1, 1, 0xFF102030, 0xFFE0C0A0);
    device->set_texture(0, checks);
    device->set_texture_stage_state(0, HOST_TSS_MINFILTER, HOST_FILTER_POINT);
    device->set_texture_stage_state(0, HOST_TSS_MAGFILTER, HOST_FILTER_POINT);
    device->set_render_state(HOST_RS_TEXTUREMAPBLEND, HOST_TBLEND_MODULATE);
    device->set_render_state(HOST_RS_ALPHABLENDENABLE, 1);
    device->set_render_state(HOST_RS_SRCBLEND, HOST_BLEND_SRCALPHA);
    device->set_render_state(HOST_RS_DESTBLEND, HOST_BLEND_INVSRCALPHA);
    device->set_render_state(HOST_RS_SHADEMODE, HOST_SHADE_FLAT);
    quad(100.5f, 50.5f, 540.5f, 430.5f, 1, 0.5f, 0x80FFC040, 0xFF40C0FF);
    ASSERT_TRUE(device->read_picture(picture.data()));
    ASSERT_TRUE(device->present());
    const std::vector<uint32_t> shown = window_pixels(PICTURE_WIDTH, PICTURE_HEIGHT);
    ASSERT_EQ(shown.size(), picture.size());
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) differing += shown[i] != (picture[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0u) << "first at " << std::distance(shown.begin(), std::mismatch(shown.begin(), shown.end(), picture.begin(), [](uint32_t a, uint32_t b) { return a == (b & 0xFFFFFF); }).first);
    device->set_texture(0, nullptr);
    device->release_texture(checks);
}

// A frame that asks for nothing leaves the window alone, unless the window
// lost what it showed (uncovered, restored): then the picture is shown again.
TEST_F(OpenGlDeviceTest, AnUnchangedPictureIsShownAgainOnlyWhenTheWindowNeedsIt)
{
    cover(0xFF3060C0);
    ASSERT_TRUE(device->present());
    ASSERT_EQ(window_pixels(PICTURE_WIDTH, PICTURE_HEIGHT)[240 * PICTURE_WIDTH + 320], 0x3060C0u);
    const struct {
        const char* what;
        bool exposed;
    } cases[] = {{"nothing asked, nothing lost", false}, {"nothing asked, the window uncovered", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        blacken_window();
        if (c.exposed)
            expose_window();
        ASSERT_TRUE(device->present());
        EXPECT_EQ(window_pixels(PICTURE_WIDTH, PICTURE_HEIGHT)[240 * PICTURE_WIDTH + 320],
                  c.exposed ? 0x3060C0u : 0u);
    }
    // The next frame draws into the picture, not into the window.
    cover(0xFF00FF00);
    ASSERT_TRUE(device->read_picture(picture.data()));
    EXPECT_EQ(pixel(320, 240), 0x00FF00u);
}

// The window's call to be shown again is answered by the next picture it is
// shown, a new one too: a frame after it that asks for nothing leaves the
// window alone, whether the call came in this test or was left by another.
TEST_F(OpenGlDeviceTest, AWindowsCallToBeShownAgainIsAnsweredByTheNextPictureShown)
{
    expose_window();
    cover(0xFF3060C0);
    ASSERT_TRUE(device->present());
    ASSERT_EQ(window_pixels(PICTURE_WIDTH, PICTURE_HEIGHT)[240 * PICTURE_WIDTH + 320], 0x3060C0u);
    // What the window shows is lost without its asking: it stays lost.
    blacken_window();
    ASSERT_TRUE(device->present());
    EXPECT_EQ(window_pixels(PICTURE_WIDTH, PICTURE_HEIGHT)[240 * PICTURE_WIDTH + 320], 0u);
}

// Showing the picture leaves the next frame's draws as the game set them:
// a flat, modulated, blended draw after a present is drawn as one before it.
TEST_F(OpenGlDeviceTest, AFrameAfterAPresentDrawsWithTheStatesTheGameSet)
{
    HostTexture* grey = device->create_texture(1, 1, device->texture_format(0));
    const uint16_t texel = 0x8410; // half grey
    device->write_texture(grey, &texel);
    device->set_texture(0, grey);
    device->set_render_state(HOST_RS_TEXTUREMAPBLEND, HOST_TBLEND_MODULATE);
    device->set_render_state(HOST_RS_SHADEMODE, HOST_SHADE_FLAT);
    auto frame = [&](uint32_t colour) {
        device->clear(0xFF000000, 1.0f);
        const HostTLVertex v[3] = {{-0.5f, -0.5f, 0.5f, 1, colour, 0, 0, 0},
                                   {1300, -0.5f, 0.5f, 1, 0xFF0000FF, 0, 0, 0},
                                   {-0.5f, 1000, 0.5f, 1, 0xFF0000FF, 0, 0, 0}};
        device->draw_primitive(HOST_TRIANGLE_LIST, v, 3);
    };
    frame(0xFFFF0000);
    ASSERT_TRUE(device->read_picture(picture.data()));
    const uint32_t before = pixel(600, 100);
    EXPECT_EQ(before & 0xFFFF, 0u) << "flat: the first vertex's red alone";
    EXPECT_NEAR(double(before >> 16), 132.0, 2.0) << "modulated by the grey of red 16 of 31";
    ASSERT_TRUE(device->present());
    frame(0xFFFF0000 | 1); // another frame, so that it is drawn
    ASSERT_TRUE(device->read_picture(picture.data()));
    EXPECT_EQ(pixel(600, 100) & 0xFFFF00, before & 0xFFFF00);
    EXPECT_LE(pixel(600, 100) & 0xFF, 1u);
    device->set_texture(0, nullptr);
    device->release_texture(grey);
}

// The main window keeps the picture's 4:3 shape: a wide window shows it
// centred between black bars (80 pixels each side of 800 x 480).
TEST(OpenGlDeviceWindow, TheMainWindowLetterboxesThePicture)
{
    std::string reason;
    ASSERT_TRUE(host_start_video(&reason)) << reason;
    SDL_Window* window = as_sdl(host_create_window("letterbox", false));
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SetWindowSize(window, 800, 480);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 480);
    HostRenderDevice* device = host_display_provider()->create_device(0, 0, as_host(window), false);
    ASSERT_NE(device, nullptr);
    device->clear(0xFFFFFFFF, 1.0f);
    ASSERT_TRUE(device->present());

    // What the window now shows (a pbuffer without a display keeps it).
    using BindFramebuffer = void (*)(unsigned, unsigned);
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    auto bind = reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    auto read = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    ASSERT_TRUE(bind && read);
    std::vector<uint32_t> shown(800 * 480);
    bind(0x8CA8 /* GL_READ_FRAMEBUFFER */, 0);
    read(0, 0, 800, 480, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, shown.data());
    auto lit = [&](int x) { return (shown[240 * 800 + x] & 0xFFFFFF) != 0; };
    // The headless surface keeps the size the window was made with, so only
    // the left bar and where the picture starts can be seen.
    EXPECT_FALSE(lit(40)) << "the left bar";
    EXPECT_FALSE(lit(79));
    EXPECT_TRUE(lit(81)) << "the picture from x = 80";
    EXPECT_TRUE(lit(300));

    host_display_provider()->release_device(device);
    host_destroy_window();
}

// A screenshot asked for is the next picture shown on the main window,
// written as a PNG of the 640 x 480 picture (not the letterboxed window);
// the request is used up.
namespace shot {

uint32_t be32(const std::vector<uint8_t>& d, size_t at)
{
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

uint32_t crc(const uint8_t* p, size_t n)
{
    uint32_t c = ~0u;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// The rows of an RGB PNG made of stored deflate blocks; empty on any fault.
std::vector<uint8_t> decode(const std::vector<uint8_t>& d, uint32_t* w, uint32_t* h)
{
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (d.size() < 8 || !std::equal(sig, sig + 8, d.begin())) return {};
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 12 <= d.size();) {
        const uint32_t n = be32(d, at);
        if (at + 12 + n > d.size() || crc(&d[at + 4], n + 4) != be32(d, at + 8 + n)) return {};
        const std::string type(d.begin() + long(at) + 4, d.begin() + long(at) + 8);
        if (type == "IHDR") {
            *w = be32(d, at + 8);
            *h = be32(d, at + 12);
            if (d[at + 16] != 8 || d[at + 17] != 2) return {};
        }
        if (type == "IDAT") z.insert(z.end(), d.begin() + long(at) + 8, d.begin() + long(at) + 8 + n);
        at += 12 + n;
    }
    std::vector<uint8_t> raw;
    for (size_t at = 2; at + 5 <= z.size();) {
        const bool last = z[at] & 1;
        const size_t n = z[at + 1] | z[at + 2] << 8;
        raw.insert(raw.end(), z.begin() + long(at) + 5, z.begin() + long(at + 5 + n));
        at += 5 + n;
        if (last) break;
    }
    return raw;
}

} // namespace shot

TEST(OpenGlDeviceWindow, AScreenshotAskedForIsTheNextPictureShownAsAPng)
{
    std::string reason;
    ASSERT_TRUE(host_start_video(&reason)) << reason;
    SDL_Window* window = as_sdl(host_create_window("screenshot", false));
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SetWindowSize(window, 800, 480);
    HostRenderDevice* device = host_display_provider()->create_device(0, 0, as_host(window), false);
    ASSERT_NE(device, nullptr);
    device->set_render_state(HOST_RS_ZENABLE, 0);
    device->clear(0xFF2040C0, 1.0f);
    // A red block at the top left, 10 x 5.
    const HostTLVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF0000, 0, 0, 0}, {9.5f, -0.5f, 0.5f, 1, 0xFFFF0000, 0, 1, 0},
                               {9.5f, 4.5f, 0.5f, 1, 0xFFFF0000, 0, 1, 1}, {-0.5f, 4.5f, 0.5f, 1, 0xFFFF0000, 0, 0, 1}};
    device->draw_primitive(HOST_TRIANGLE_FAN, v, 4);

    const std::string path = testing::TempDir() + "kob_screenshot.png";
    std::remove(path.c_str());
    host_request_screenshot(path);
    ASSERT_TRUE(device->present());
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> raw = shot::decode(file, &w, &h);
    ASSERT_EQ(w, uint32_t(PICTURE_WIDTH));
    ASSERT_EQ(h, uint32_t(PICTURE_HEIGHT));
    ASSERT_EQ(raw.size(), size_t(h) * (w * 3 + 1));
    auto rgb = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &raw[y * (w * 3 + 1) + 1 + x * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(raw[0], 0) << "rows unfiltered";
    EXPECT_EQ(rgb(0, 0), 0xFF0000u) << "the top row first";
    EXPECT_EQ(rgb(9, 4), 0xFF0000u);
    EXPECT_EQ(rgb(10, 0), 0x2040C0u);
    EXPECT_EQ(rgb(0, 5), 0x2040C0u);
    EXPECT_EQ(rgb(639, 479), 0x2040C0u);

    in.close();
    std::remove(path.c_str());
    ASSERT_TRUE(device->present());
    EXPECT_FALSE(std::ifstream(path).good()) << "one picture a request";

    // A file where its folder should be: the picture cannot be written.
    const std::string not_a_folder = testing::TempDir() + "kob_not_a_folder";
    std::ofstream(not_a_folder) << "x";
    host_request_screenshot(not_a_folder + "/kob.png");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(device->present()) << "a screenshot that fails does not stop the game";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write " + host_quoted_path(not_a_folder + "/kob.png") + ": Not a directory"),
              std::string::npos);
    std::remove(not_a_folder.c_str());

    host_display_provider()->release_device(device);
    host_destroy_window();
}

} // namespace
