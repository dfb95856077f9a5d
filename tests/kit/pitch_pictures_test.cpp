// The built data set's ground: the pitch model's six sections, each laid
// with its picture by the section's own texture coordinates, read with the
// game's readers. On every line where two sections meet, the grass on the
// one side is the grass on the other, for every ground's pictures: no seam
// of shade and no part of a picture out of its place.
#include "gl3d/image_loaders.h"
#include "host/paths.h"
#include "model/tca_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One section: its box on the ground and the linear map from a point to its
// texture coordinates.
struct Section {
    std::string name, texture;
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    float u[3] = {}, v[3] = {}; // u = u0 + u1 x + u2 z; v likewise
    std::unique_ptr<DibSection> picture;

    bool contains(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
    // The picture's texel at a ground point, nearest, held at the edges.
    const uint8_t* texel(float x, float z) const
    {
        const float s = u[0] + u[1] * x + u[2] * z, t = v[0] + v[1] * x + v[2] * z;
        const int col = std::clamp(static_cast<int>(s * static_cast<float>(picture->width)), 0, picture->width - 1);
        const int row = std::clamp(static_cast<int>(t * static_cast<float>(picture->height)), 0, picture->height - 1);
        return picture->row(row) + col * 4;
    }
};

// The sections of the pitch model, with the map each one's vertices give.
std::vector<Section> pitch_sections(const ModelContainer& pitch)
{
    std::vector<Section> out;
    for (int i = 0; i < pitch.mesh_count; ++i) {
        const TcaMesh& m = pitch.meshes[i];
        if (std::strncmp(m.name, "pitch", 5) != 0) continue;
        Section s;
        s.name = m.name;
        s.texture = m.texture;
        EXPECT_EQ(m.uv_count, m.vertex_count) << s.name;
        for (int k = 0; k < m.vertex_count; ++k) {
            s.x0 = std::min(s.x0, m.vertices[k].x), s.x1 = std::max(s.x1, m.vertices[k].x);
            s.z0 = std::min(s.z0, m.vertices[k].z), s.z1 = std::max(s.z1, m.vertices[k].z);
        }
        // The corners' coordinates give the map; every vertex must keep to it.
        auto at = [&](float x, float z) {
            for (int k = 0; k < m.vertex_count; ++k)
                if (m.vertices[k].x == x && m.vertices[k].z == z) return k;
            ADD_FAILURE() << s.name << " has no vertex at " << x << ", " << z;
            return 0;
        };
        const int a = at(s.x0, s.z0), b = at(s.x1, s.z0), c = at(s.x0, s.z1);
        const float w = s.x1 - s.x0, h = s.z1 - s.z0;
        s.u[1] = (m.uvs[b].u - m.uvs[a].u) / w, s.u[2] = (m.uvs[c].u - m.uvs[a].u) / h;
        s.v[1] = (m.uvs[b].v - m.uvs[a].v) / w, s.v[2] = (m.uvs[c].v - m.uvs[a].v) / h;
        s.u[0] = m.uvs[a].u - s.u[1] * s.x0 - s.u[2] * s.z0;
        s.v[0] = m.uvs[a].v - s.v[1] * s.x0 - s.v[2] * s.z0;
        for (int k = 0; k < m.vertex_count; ++k) {
            const TcaVec3& p = m.vertices[k];
            EXPECT_NEAR(m.uvs[k].u, s.u[0] + s.u[1] * p.x + s.u[2] * p.z, 1e-4) << s.name << " vertex " << k;
            EXPECT_NEAR(m.uvs[k].v, s.v[0] + s.v[1] * p.x + s.v[2] * p.z, 1e-4) << s.name << " vertex " << k;
        }
        out.push_back(std::move(s));
    }
    return out;
}

TEST(PitchPictures, EverySeamJoinsTheGrassOfBothSides)
{
    ASSERT_NE(std::getenv("KOB99_DATA_DIR"), nullptr);
    ModelContainer pitch{};
    ASSERT_EQ(load_tca_file(&pitch, host_data_file("3d display\\stadia\\pitch\\pitch.tca").c_str()), 1) << tca_error();
    std::vector<Section> sections = pitch_sections(pitch);
    free_tca_arrays(&pitch);
    ASSERT_EQ(sections.size(), 6u);

    const char* grounds[] = {"circle", "dirty_lawn", "field", "lawn", "muddy", "circle_dull", "dirty_lawn_dull",
                             "field_dull", "lawn_dull", "muddy_dull", "muddy_night", "Grand_Final", "moon"};
    for (const char* ground : grounds) {
        SCOPED_TRACE(ground);
        for (Section& s : sections) {
            const std::string file = std::string("3d display\\stadia\\pitch\\") + ground + "\\" + s.texture;
            DibSection* dib = nullptr;
            ASSERT_EQ(load_tga_dib(host_data_file(file.c_str()).c_str(), &dib), TEX_OK) << file;
            ASSERT_EQ(dib->bits, 32);
            s.picture.reset(dib);
        }
        // Along each line two sections share, a texel's width to either side.
        for (size_t i = 0; i < sections.size(); ++i)
            for (size_t j = i + 1; j < sections.size(); ++j) {
                const Section &a = sections[i], &b = sections[j];
                const bool across_x = a.x1 == b.x0 || b.x1 == a.x0, across_z = a.z1 == b.z0 || b.z1 == a.z0;
                const float lo = across_x ? std::max(a.z0, b.z0) : std::max(a.x0, b.x0);
                const float hi = across_x ? std::min(a.z1, b.z1) : std::min(a.x1, b.x1);
                if (across_x == across_z || lo >= hi) continue;
                const float line = across_x ? (a.x1 == b.x0 ? a.x1 : a.x0) : (a.z1 == b.z0 ? a.z1 : a.z0);
                // Sections of one picture meet texel for texel; sections of two
                // differ by a texel's step of grain, and where a marking
                // crosses the line at a slant.
                const bool one_picture = a.texture == b.texture;
                const int tolerance = one_picture ? 0 : 12;
                int points = 0, apart = 0;
                for (int k = 0; k < 400; ++k) {
                    // Off the texel edges, where nearest sampling rounds either way.
                    const float along = lo + (hi - lo) * (static_cast<float>(k) + 0.37f) / 400;
                    const float step = 34; // about a texel
                    float pa[2], pb[2];
                    for (float d : {-step, step}) {
                        const float x = across_x ? line + d : along, z = across_x ? along : line + d;
                        (a.contains(x, z) ? pa : pb)[0] = x, (a.contains(x, z) ? pa : pb)[1] = z;
                    }
                    const uint8_t *ta = a.texel(pa[0], pa[1]), *tb = b.texel(pb[0], pb[1]);
                    int worst = 0;
                    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(ta[c] - tb[c]));
                    ++points;
                    apart += worst > tolerance;
                }
                EXPECT_LE(apart, one_picture ? 0 : points / 12) << a.name << " and " << b.name << " at " << line;
            }
    }
}

} // namespace
