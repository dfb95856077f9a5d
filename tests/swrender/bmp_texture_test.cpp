// Mesh textures from 8-bit BMP files: size, ratios, row order and refusals.
#include "sw_fixture.h"
#include "platform/files.h"

#include "lib/image_write.h"

#include <cstring>
#include <string>

namespace {

std::vector<uint8_t> bmp8(uint32_t w, uint32_t h, uint8_t base = 0)
{
    KitPicture pic = kit_picture(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) pic.at(x, y) = uint8_t(base + y * w + x);
    return kit_bmp(pic, 8, std::vector<uint32_t>(256, 0));
}

void put_le32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A mesh's material of the texture "mesh/NAME", loaded.
mesh_material load_mesh_texture(const char* name)
{
    x_mesh mesh;
    std::strcpy(mesh.directory, "mesh");
    mesh_material mat{};
    std::strcpy(mat.texture_name, name);
    EXPECT_EQ(load_bmp_texture(&mesh, &mat), 0);
    return mat;
}

} // namespace

TEST_F(SwTest, TextureSideAndRatios)
{
    put("mesh/wide.bmp", bmp8(100, 40));
    const mesh_material mat = load_mesh_texture("wide.bmp");
    SwTexture* t = sw_device_texture(mat.texture_handle);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->side, 128);
    EXPECT_FLOAT_EQ(mat.width_ratio, 1.28f);
    EXPECT_FLOAT_EQ(mat.height_ratio, 3.2f);
    // Destination row 0 is the picture's top row, reversed; the rest is clear.
    EXPECT_EQ(t->texels[0], 99);
    EXPECT_EQ(t->texels[99], 0);
    EXPECT_EQ(t->texels[128 + 99], uint8_t(100));
    EXPECT_EQ(t->texels[100], 0);
    EXPECT_EQ(t->texels[128 * 40], 0);
}

TEST_F(SwTest, TextureWithoutTheDeviceKeepsItsOwnBuffer)
{
    d3d_meshes_on = 0;
    put("mesh/vetra_sport.bmp", bmp8(4, 2, 1));
    x_mesh mesh;
    std::strcpy(mesh.directory, "mesh");
    mesh_material mat{};
    load_bmp_texture(&mesh, &mat); // an empty name loads the default picture
    EXPECT_STREQ(mat.texture_name, "vetra_sport.bmp");
    EXPECT_EQ(mat.picture_width, 4);
    EXPECT_EQ(mat.picture_height, 2);
    EXPECT_FLOAT_EQ(mat.width_ratio, 1.0f);
    ASSERT_EQ(mat.texture_buffer.size(), 16u);
    // Byte k is pixel byte w x h - 1 - k of the stored (bottom-up) rows.
    const uint8_t expect[8] = {4, 3, 2, 1, 8, 7, 6, 5};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(mat.texture_buffer[size_t(k)], expect[k]) << k;
}

// Each stored row starts at a multiple of 4 bytes, whatever the width: the
// rows are found by that stride. Here the pad bytes and the byte before the
// first pixel are marked, and neither may reach a texture. (Counted as the
// file's w x h bytes taken backwards, a 3 x 2 picture's first texture row
// came out as the top row's second and first pixels and the bottom row's
// pad byte, and the second row ended with the byte before the first pixel.)
TEST_F(SwTest, TextureRowsAreFoundByTheirPaddedStride)
{
    constexpr uint8_t PAD = 0xEE, BEFORE = 0xDD;
    for (uint32_t w : {3u, 4u, 5u, 6u, 7u}) {
        for (int device = 1; device >= 0; --device) {
            SCOPED_TRACE("width " + std::to_string(w) + (device ? ", the device's copy" : ", the buffer"));
            constexpr uint32_t h = 3;
            std::vector<uint8_t> bytes = bmp8(w, h, 1);
            const uint32_t offset = uint32_t(bytes[10]) | uint32_t(bytes[11]) << 8 | uint32_t(bytes[12]) << 16;
            const uint32_t stride = (w + 3) & ~3u;
            ASSERT_EQ(bytes.size(), offset + stride * h);
            bytes[offset - 1] = BEFORE;
            for (uint32_t r = 0; r < h; ++r)
                for (uint32_t k = w; k < stride; ++k) bytes[offset + r * stride + k] = PAD;
            put("mesh/rows.bmp", bytes);
            d3d_meshes_on = device;
            const mesh_material mat = load_mesh_texture("rows.bmp");
            const uint8_t* texels = nullptr;
            size_t pitch = w;
            if (device) {
                SwTexture* t = sw_device_texture(mat.texture_handle);
                ASSERT_NE(t, nullptr);
                texels = t->texels.data();
                pitch = size_t(t->side);
            } else {
                texels = mat.texture_buffer.data();
            }
            // Row r is the picture's top row r, its pixels reversed: pixel
            // (x, y) holds 1 + y x w + x.
            for (uint32_t r = 0; r < h; ++r)
                for (uint32_t k = 0; k < w; ++k)
                    EXPECT_EQ(texels[r * pitch + k], uint8_t(1 + r * w + (w - 1 - k))) << "row " << r << " pixel " << k;
        }
    }
}

// Pictures of 1 and 4 bits a pixel pass the depth check and their pixel
// bytes are taken one a pixel, as an 8-bit picture's are: the texture holds
// the bytes, not the picture they encode.
TEST_F(SwTest, PicturesOfFewerBitsAreTakenByteForByte)
{
    for (uint16_t bits : {1, 4}) {
        SCOPED_TRACE(bits);
        std::vector<uint8_t> bytes = bmp8(8, 2, 1);
        bytes[28] = uint8_t(bits), bytes[29] = 0;
        put("mesh/few.bmp", bytes);
        const mesh_material mat = load_mesh_texture("few.bmp");
        SwTexture* t = sw_device_texture(mat.texture_handle);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->side, 8);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(t->texels[size_t(k)], uint8_t(8 - k)) << k;
            EXPECT_EQ(t->texels[size_t(8 + k)], uint8_t(16 - k)) << k;
        }
    }
}

// A bitmap that cannot make a texture ends the game without a box, saying on
// the standard error which file it was and why.
TEST_F(SwTest, HostileBitmapsAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    std::vector<uint8_t> good = bmp8(8, 8);
    auto with = [&](size_t at, uint32_t v, int n) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    KitPicture pic = kit_picture(8, 8, 0xFF336699);
    std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
    std::vector<uint8_t> far_offset = good;
    put_le32(far_offset, 10, 0xFFFFFF00u);
    std::vector<uint8_t> noise(300);
    uint32_t seed = 99;
    for (uint8_t& b : noise)
        b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    noise[0] = 'B', noise[1] = 'M', noise[14] = 40, noise[28] = 8, noise[29] = 0;
    const Case cases[] = {
        {"24 bits", kit_bmp(pic, 24), "colour_bit_depth > 8 (24 bits a pixel)"},
        {"not BM", with(0, 0x4141, 2), "bitmap_file_header.bfType != BITMAP_FILE_TYPE"},
        {"top-down", with(22, uint32_t(-8), 4), "a picture of 8 x -8"},
        {"zero width", with(18, 0, 4), "a picture of 0 x 8"},
        {"pixels past the end", truncated,
         "the 8 x 8 picture's 64 bytes from offset 1078 run past the end of the file (1132 bytes)"},
        {"offset past the end", far_offset, "from offset 4294967040 run past the end"},
        {"wider than the file", with(18, 4000, 4), "the 4000 x 8 picture's 32000 bytes"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20),
         "the file holds 20 bytes, too few"},
        {"random bytes", noise, "a picture of"},
    };
    for (const Case& c : cases) {
        put("mesh/bad.bmp", c.bytes);
        x_mesh mesh;
        std::strcpy(mesh.directory, "mesh");
        mesh_material mat{};
        std::strcpy(mat.texture_name, "bad.bmp");
        std::string said = ending_text([&] { load_bmp_texture(&mesh, &mat); });
        EXPECT_EQ(said.rfind("load_bmp_texture: mesh\\bad.bmp (" + quoted_path(dir + "/mesh/bad.bmp") + ")\n", 0), 0u)
            << c.what << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
    }
}
