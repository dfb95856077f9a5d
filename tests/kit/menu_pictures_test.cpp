// The built data set's menu pictures leave room for what the screens draw
// over them: no marking in the middle of the ground that would read as a
// missing picture, and the results screen's scores clear of the ground's
// white boundary.
#include "gl3d/texture_cache.h"
#include "host/paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TgaImage read_picture(const std::string& name)
{
    TgaImage image;
    std::FILE* f = std::fopen(host_data_file(name.c_str()).c_str(), "rb");
    EXPECT_NE(f, nullptr) << name;
    if (!f) return image;
    EXPECT_TRUE(image.read(f)) << name;
    std::fclose(f);
    return image;
}

// Pixels of the rectangle (x0, y0) .. (x1, y1), top row first, as light as
// the ground's white boundary.
int white_pixels(const TgaImage& image, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    int n = 0;
    for (uint32_t y = y0; y < y1 && y < image.height; ++y)
        for (uint32_t x = x0; x < x1 && x < image.width; ++x) {
            const uint32_t p = image.pixels[size_t(y) * image.width + x];
            if (((p >> 16) & 255) >= 200 && ((p >> 8) & 255) >= 200 && (p & 255) >= 200) ++n;
        }
    return n;
}

const std::string k_menus = "front_en\\front_end_gfx\\menu_screens\\hw\\";

} // namespace

TEST(MenuPictures, TheGroundsMiddleIsGrassAlone)
{
    for (const std::string& name : {k_menus + "controller_setup.tga", k_menus + "demosplash.tga",
                                    k_menus + "results.tga", std::string("game_gfx\\hardware\\KOB Loading Screen.tga")}) {
        const TgaImage image = read_picture(name);
        ASSERT_EQ(image.width, 640u) << name;
        ASSERT_EQ(image.height, 480u) << name;
        EXPECT_EQ(white_pixels(image, 240, 180, 400, 340), 0) << name;
    }
}

TEST(MenuPictures, TheResultsScoresStandClearOfTheBoundary)
{
    const TgaImage image = read_picture(k_menus + "results.tga");
    ASSERT_EQ(image.width, 640u);
    // Each score's field from its place (530, 163) and (530, 333), room for
    // three digits and a line of text.
    for (uint32_t y : {163u, 333u}) EXPECT_EQ(white_pixels(image, 526, y - 4, 574, y + 20), 0) << y;
    // The team names and badges from x 180 stay on the ground too.
    for (uint32_t y : {163u, 333u}) EXPECT_EQ(white_pixels(image, 180, y - 4, 526, y + 20), 0) << y;
}

// No screen writes over the loading picture: its title band carries the
// game's name itself rather than standing empty.
TEST(MenuPictures, TheLoadingPictureHasItsTitleInTheBand)
{
    const TgaImage image = read_picture("game_gfx\\hardware\\KOB Loading Screen.tga");
    ASSERT_EQ(image.width, 640u);
    int lettered = 0;
    for (uint32_t y = 0; y < 60; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[size_t(y) * image.width + x];
            if (((p >> 16) & 255) >= 200 && ((p >> 8) & 255) >= 150) ++lettered;
        }
    EXPECT_GT(lettered, 200) << "the title's letters";
}
