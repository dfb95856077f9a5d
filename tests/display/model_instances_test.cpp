// Model instances against the recording device: texture slots shared by
// their full path, the batches a model's meshes and skins fill, what a batch
// hands the device, and the two pose paths of a figure.
#include "gl3d/gl_fixture.h"
#include "gl3d/picture_files.h"
#include "model/fixtures.h"
#include "platform/exit_trap.h"
#include "platform/files.h"

#include "display/match_scene.h"
#include "display/model_instances.h"
#include "display/scene_lighting.h"
#include "display/shadows.h"
#include "gl3d/render_state.h"
#include "gl3d/texture_cache.h"
#include "lib/image_write.h"
#include "model/anim_table.h"
#include "model/rotation.h"
#include "model/rotation_keys.h"
#include "platform/settings.h"
#include "match/match_records.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The normals are a copy of the positions and there is one zero texture coordinate for each
// vertex. A test that looks at colours or coordinates puts its own lists in afterwards, which may
// be shorter or longer than the vertex list.
TcaMeshData mesh(const char* texture, std::vector<TcaVec3> vertices, std::vector<std::array<uint16_t, 4>> facets)
{
    TcaMeshData m;
    m.texture = texture;
    m.name = "part";
    m.node_name = "part";
    m.vertices = std::move(vertices);
    m.normals = m.vertices;
    m.facets = std::move(facets);
    m.uvs.resize(m.vertices.size());
    return m;
}

// The fixture owns what a test makes: instances, containers and animations are kept in lists and
// freed in TearDown. Instances point at containers, and several may share one, so a test passes
// raw pointers about and does not free a container itself.
class ModelInstances : public GlFixture {
protected:
    void SetUp() override
    {
        GlFixture::SetUp();
        files = std::make_unique<PictureFiles>();
        // Texture slots and cached textures outlive a test, so they are emptied first; tests below
        // compare loaded_slot_count and the number of textures created with exact figures.
        reset_render_state_cache();
        reset_texture_cache();
        reset_texture_slots();
        set_lkz_image_mode(0);
        use_3d_hardware = 1;
        // A table a match loaded goes as a whole, so that the next match to
        // want one loads it again rather than run on these rows' leftovers.
        free_animations();
        std::memset(animation_table, 0, sizeof animation_table);
    }
    void TearDown() override
    {
        // Instances go before the containers they point at. The animation table is wiped after its
        // animations are freed, so that no row is left pointing at freed data.
        for (auto& in : instances) free_model_instance(in.get());
        for (ModelContainer* c : containers) free_model_container(c);
        for (PafAnimation* a : animations) free_paf(a);
        std::memset(animation_table, 0, sizeof animation_table);
        reset_texture_slots();
        reset_texture_cache();
        reset_scene_lighting();
        // A test may have put in a hook that throws; taking it out keeps it from acting on a later
        // test's exit.
        host_set_exit_hook(nullptr);
        use_3d_hardware = 0;
        files.reset();
        GlFixture::TearDown();
    }
    ModelContainer* container(const TcaFileData& f)
    {
        // Each call writes over the same file. A test may still hold containers from earlier
        // calls, so a container must not depend on the file once it is loaded.
        files->write("model.tca", write_tca(f));
        ModelContainer* c = load_model_container("model.tca");
        EXPECT_NE(c, nullptr);
        containers.push_back(c);
        return c;
    }
    void picture(const std::string& path) { files->write(path, kit_tga(kit_picture(2, 2, 0xFF808080))); }
    ModelInstance* instance(ModelContainer* c)
    {
        // The vector holds pointers and not the instances themselves, so an address handed out
        // stays good when the vector grows.
        instances.push_back(std::make_unique<ModelInstance>());
        ModelInstance* in = instances.back().get();
        in->model = c;
        in->height_factor = 1.0f;
        // -1 means the instance has no shadow entry, and posing it then casts nothing.
        in->shadow_index = -1;
        return in;
    }
    // Bound and built as the scene builds a rigid model.
    ModelInstance* rigid(ModelContainer* c, const char* directory = nullptr, int mode = 0)
    {
        ModelInstance* in = instance(c);
        // Textures are bound before the lists are built, because a mesh's texture slot decides
        // which batch its vertices go into.
        bind_model_textures(in, directory, mode);
        build_instance_lists(in);
        return in;
    }
    std::vector<RecordedCall> draws() const { return device.of_kind(RecordedCall::DRAW); }

    std::unique_ptr<PictureFiles> files;
    std::vector<std::unique_ptr<ModelInstance>> instances;
    std::vector<ModelContainer*> containers;
    std::vector<PafAnimation*> animations;
};

// A missing model is drawn as nothing, and the standard error says so once;
// so is one that is there but cut short (a figure model at half its length,
// say), named with where its reading stopped.
TEST_F(ModelInstances, AModelCutShortOrMissingIsNamedAndDrawnAsNothing)
{
    reset_missing_data_files();
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_model_container("none.tca"), nullptr);
    // The second request must return null again without repeating the message. The reset before
    // and after keeps names already reported from hiding a message in this test or a later one.
    EXPECT_EQ(load_model_container("none.tca"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "none.tca (" + quoted_path(files->path("none.tca")) + ") is missing: what it models is not drawn.\n");
    reset_missing_data_files();
    TcaFileData f;
    f.meshes = {mesh("player.tga", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2, 0}})};
    std::vector<uint8_t> bytes = write_tca(f);
    // Half the bytes leave enough to begin reading, so the fault is met part way through and the
    // message can say what ran past the end.
    bytes.resize(bytes.size() / 2);
    files->write("half.tca", bytes);
    ModelContainer* half = nullptr;
    // The trap would catch an attempt to end the game. The loader has to come back with null
    // instead, as it does for a missing file.
    Ending e = run_trapped([&] { half = load_model_container("half.tca"); });
    EXPECT_FALSE(e.ended);
    EXPECT_EQ(half, nullptr);
    // rfind with position 0 matches at the start alone, so this checks that the message begins
    // with the name and path.
    EXPECT_EQ(e.box_text.rfind("half.tca (" + quoted_path(files->path("half.tca")) + ") cannot be used: ", 0), 0u) << e.box_text;
    EXPECT_NE(e.box_text.find("run past the end"), std::string::npos) << e.box_text;
    EXPECT_NE(e.box_text.find("; what it models is not drawn.\n"), std::string::npos) << e.box_text;
    reset_missing_data_files();
}

TEST_F(ModelInstances, TexturesAreSharedByTheirFullPathAndKitsTakeTheirOwn)
{
    for (const char* p : {"kitA/PLAYER.TGA", "kitB/PLAYER.TGA", "3d display/textures/FACE.TGA",
                          "3d display/textures/PLAYER.TGA"})
        picture(p);
    TcaFileData f;
    f.meshes = {mesh("player.tga", {{0, 0, 0}}, {}), mesh("face.tga", {{0, 0, 0}}, {})};
    ModelContainer* c = container(f);
    ModelInstance* a = instance(c);
    ModelInstance* b = instance(c);
    ModelInstance* other = instance(c);
    // In mode 1 the kit directory is used for the player picture, while other pictures still come
    // from the texture directory. The model's lower-case names end up in upper case in the slot's
    // path.
    bind_model_textures(a, "kitA\\", 1);
    bind_model_textures(b, "kitA\\", 1);
    bind_model_textures(other, "kitB\\", 1);
    EXPECT_EQ(a->mesh_slot[0], b->mesh_slot[0]) << "one kit, one slot";
    EXPECT_NE(a->mesh_slot[0], other->mesh_slot[0]) << "another kit, another slot";
    EXPECT_EQ(a->mesh_slot[1], other->mesh_slot[1]) << "the face comes from the texture directory in mode 1";
    EXPECT_EQ(texture_slots[a->mesh_slot[0]].name, "kitA\\PLAYER.TGA");
    EXPECT_EQ(texture_slots[a->mesh_slot[1]].name, "3d display\\textures\\FACE.TGA");
    // Three instances of two meshes each need three slots: one player picture from each kit and
    // one shared face.
    EXPECT_EQ(loaded_slot_count, 3);
    // Mode 0 without a directory takes every mesh from the texture directory.
    ModelInstance* plain = instance(c);
    bind_model_textures(plain, nullptr, 0);
    EXPECT_EQ(texture_slots[plain->mesh_slot[0]].name, "3d display\\textures\\PLAYER.TGA");
    EXPECT_EQ(plain->mesh_slot[1], a->mesh_slot[1]);
    // The plain instance adds the texture directory's own PLAYER.TGA as the fourth slot; its face
    // is already there.
    EXPECT_EQ(loaded_slot_count, 4);
    EXPECT_EQ(device.of_kind(RecordedCall::CREATE_TEXTURE).size(), 4u) << "each file is read once";

    // Skins follow the same rule: in mode 1 only a skin of the kit's picture
    // takes the kit directory.
    TcaFileData skinned;
    skinned.meshes = {mesh("face.tga", {{0, 0, 0}}, {})};
    for (const char* name : {"player.tga", "face.tga"}) {
        TcaSkinData s;
        s.name = name;
        skinned.skins.push_back(s);
    }
    ModelInstance* dressed = instance(container(skinned));
    bind_model_textures(dressed, "kitB\\", 1);
    // The first skin finds the slot kitB's player mesh filled, and the second finds the shared
    // face, so the count stays at four.
    EXPECT_EQ(dressed->skin_slot[0], other->mesh_slot[0]);
    EXPECT_EQ(dressed->skin_slot[1], a->mesh_slot[1]);
    EXPECT_EQ(loaded_slot_count, 4);
}

TEST_F(ModelInstances, ASeventeenthTextureIsFatalAndNamesItsPath)
{
    TcaFileData f;
    // Names T0 to T15 fill the sixteen slots, and T16 is the first that finds none free.
    for (int i = 0; i < 17; ++i) f.meshes.push_back(mesh(("T" + std::to_string(i) + ".TGA").c_str(), {{0, 0, 0}}, {}));
    ModelContainer* c = container(f);
    ModelInstance* in = instance(c);
    // The hook turns the game's exit into an exception, so the test can catch it and then read
    // what was said.
    host_set_exit_hook(throw_game_exit);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(bind_model_textures(in, nullptr, 0), GameExit);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Can't load file"), std::string::npos) << said;
    EXPECT_NE(said.find("3d display\\textures\\T16.TGA"), std::string::npos) << said;
    EXPECT_EQ(loaded_slot_count, TEXTURE_SLOTS);
}

TEST_F(ModelInstances, ARigidModelFillsOneBatchPerTextureWithTurnedTrianglesAndBgrColours)
{
    TcaFileData f;
    TcaMeshData first = mesh("A.TGA", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2, 0}});
    // Colours come from the normals, stored blue, green, red, alpha. (0.2, 0.4, 1.5) becomes 255,
    // 102, 51, 255, with 1.5 held at full. A zero normal gives opaque black, and the third vertex,
    // which has no normal, gets white.
    first.normals = {{0.2f, 0.4f, 1.5f}, {0, 0, 0}}; // one short, and a channel above 1
    first.uvs = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}}; // one extra
    // The name differs from the first mesh's in case alone, so both meshes share a slot and this
    // one's vertices start at 3 in the batch.
    TcaMeshData second = mesh("a.tga", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, 1, 0, 1}});
    second.uvs.clear(); // none at all
    f.meshes = {first, second, mesh("B.TGA", {{0, 0, 0}}, {})};
    ModelInstance* in = rigid(container(f));
    ASSERT_EQ(in->mesh_slot[0], in->mesh_slot[1]);
    const RenderBatch& b = in->batch[in->mesh_slot[0]];
    EXPECT_EQ(b.vertex_count, 6);
    EXPECT_EQ(b.triangle_count, 2);
    // Facet (0, 1, 2) is stored as 2, 1, 0. Facet (2, 1, 0) of the second mesh is turned to 0, 1,
    // 2, and its base of 3 makes that 3, 4, 5.
    EXPECT_EQ(b.indices, (std::vector<uint32_t>{2, 1, 0, 3, 4, 5})) << "(c, b, a) plus the mesh's base";
    EXPECT_EQ(b.uv_count, 6);
    // The extra fourth coordinate of the first mesh is dropped and the mesh without coordinates is
    // filled with zeros, so the list stays in step with the six vertices.
    EXPECT_EQ(b.uvs, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(b.colour_count, 6);
    EXPECT_EQ(std::vector<uint8_t>(b.colours.begin(), b.colours.begin() + 12),
              (std::vector<uint8_t>{255, 102, 51, 255, 0, 0, 0, 255, 255, 255, 255, 255}));
    // Stored vertices have x and y negated and z as it was.
    EXPECT_EQ(std::vector<float>(b.vertices.begin(), b.vertices.begin() + 3), (std::vector<float>{-1, -2, 3}));
    EXPECT_EQ(in->batch[in->mesh_slot[2]].vertex_count, 1);

    // The second row scales x to 2, adds (10, 20, 30) to get (12, 22, 33), and then x and y are
    // negated. The third turns a quarter about y, which takes (1, 2, 3) to (-3, 2, 1) before the
    // same negation.
    struct Case {
        float position[3], angles[3], scale[3];
        float first[3]; // the first vertex (1, 2, 3) placed
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {-1, -2, 3}},
        {{10, 20, 30}, {0, 0, 0}, {2, 1, 1}, {-12, -22, 33}},
        {{0, 0, 0}, {0, 3.14159265f / 2, 0}, {1, 1, 1}, {3, -2, 1}},
    };
    for (const Case& k : cases) {
        place_model(in, k.position, k.angles, k.scale);
        // Placing writes the vertices again from the model and does not add to them, so repeated
        // placings neither pile up nor build on one another.
        EXPECT_EQ(in->batch[in->mesh_slot[0]].vertex_count, 6);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(in->batch[in->mesh_slot[0]].vertices[i], k.first[i], 1e-4f) << i;
    }
}

TEST_F(ModelInstances, ABatchReachesTheDeviceOnlyWhenItHoldsTriangles)
{
    picture("3d display/textures/A.TGA");
    TcaFileData f;
    // The facet is written backwards so that its turned form is 0, 1, 2 and the device receives
    // the vertices in the mesh's own order.
    TcaMeshData m = mesh("A.TGA", {{0, 0, -10}, {-1, 0, -10}, {0, -1, -10}}, {{2, 1, 0, 0}});
    m.uvs = {{0.25f, 0.5f}, {1, 0}, {0, 1}};
    f.meshes = {m};
    ModelInstance* in = rigid(container(f));
    look_down_minus_z();
    device.forget();
    draw_model_batch(in, in->mesh_slot[0] + 1); // a slot it has nothing in
    draw_model_batch_alt(in, in->mesh_slot[0]); // no skins
    EXPECT_TRUE(draws().empty());
    draw_model_batch(in, in->mesh_slot[0]);
    const auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0].b, 3u);
    // The first vertex lies on the view's axis and lands in the middle at 320. The second, at x =
    // -1, is drawn at +1, and one unit at depth 10 is 24 pixels, hence 344.
    EXPECT_FLOAT_EQ(d[0].vertices[0].x, 320.0f);
    EXPECT_FLOAT_EQ(d[0].vertices[1].x, 344.0f) << "x drawn negated";
    EXPECT_FLOAT_EQ(d[0].vertices[2].y, 264.0f) << "y drawn negated";
    EXPECT_EQ(d[0].vertices[0].u, 0.25f);
    EXPECT_EQ(d[0].vertices[0].v, 0.5f);
}

// Two bone meshes on one texture and a skin on another, reaching from the
// second vertex of mesh 0 to two of mesh 1.
TcaFileData skinned_pair()
{
    // Each pair is a mesh and a vertex within it. The skin has no positions of its own: it borrows
    // them from the rigid vertices its pairs name, and brings only coordinates and triangles.
    TcaFileData f;
    f.meshes = {mesh("A.TGA", {{0, 0, 0}, {1, 0, 0}}, {}), mesh("A.TGA", {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}}, {})};
    TcaSkinData s;
    s.name = "skin.tga";
    s.pairs = {{0, 1}, {1, 0}, {1, 2}};
    s.uvs = {{0.1f, 0.1f}, {0.2f, 0.2f}, {0.3f, 0.3f}};
    s.triangles = {{0, 1, 2}};
    f.skins = {s};
    return f;
}

TEST_F(ModelInstances, SkinVerticesFollowTheRigidVerticesTheyNameAfterEveryPlacing)
{
    ModelInstance* in = rigid(container(skinned_pair()));
    const int rigid_slot = in->mesh_slot[0], skin_slot = in->skin_slot[0];
    ASSERT_NE(rigid_slot, skin_slot);
    EXPECT_EQ(texture_slots[skin_slot].name, "3d display\\textures\\SKIN.TGA");
    // Held by reference, so the checks after placing see the vertices as they are rewritten.
    const FlexiBatch& f = in->flexi[skin_slot];
    EXPECT_EQ(f.vertex_count, 3);
    // Pairs become places in the rigid batch by adding the mesh's base: (0, 1) is 0 + 1 = 1, (1,
    // 0) is 2 + 0 = 2 and (1, 2) is 2 + 2 = 4.
    EXPECT_EQ(*f.vertex_indices, (std::vector<uint32_t>{1, 2, 4})) << "mesh 1 starts at vertex 2";
    // Each index has the slot of its rigid batch beside it, since the index means nothing without
    // knowing the batch it counts in.
    EXPECT_EQ(*f.rigid_slots, (std::vector<uint8_t>(3, static_cast<uint8_t>(rigid_slot))));
    EXPECT_EQ(*f.facets, (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ((*f.uvs)[2], 0.2f);
    const float at[3] = {10, 0, 0}, zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
    place_model(in, at, zero, one);
    // The copy must come after the placing, as it reads the rigid vertices just written. Positions
    // 1, 5 and 7 moved by 10 are 11, 15 and 17, stored negated.
    copy_flexi_vertices(in);
    EXPECT_EQ(f.vertices, (std::vector<float>{-11, 0, 0, -15, 0, 0, -17, 0, 0}));

    look_down_minus_z();
    device.forget();
    draw_model_batch_alt(in, rigid_slot);
    EXPECT_TRUE(draws().empty()) << "the skins of another slot";
    // This turns the triangles in the container itself, swapping first and last, so (0, 1, 2)
    // reads 2, 1, 0 afterwards.
    reverse_skin_winding(in->model);
    EXPECT_EQ(in->model->skins[0].triangles[0][0], 2u);
    EXPECT_EQ(in->model->skins[0].triangles[0][2], 0u);
}

// Adds a skeleton whose meshes have one vertex each, and a still animation in row 5 of the table
// for pose() to play. With one vertex a bone, a batch's vertex count is also the number of bones
// written, and a vertex's place tells which bone it belongs to.
class PosedFigure : public ModelInstances {
protected:
    void SetUp() override
    {
        ModelInstances::SetUp();
        PafAnimation* a = parse_or_fail(write_paf(still_animation(2, 0)));
        animations.push_back(a);
        animation_table[5].data = a;
    }
    ModelInstance* figure(int meshes = 16)
    {
        TcaFileData f = skeleton_model(simple_pivots());
        // Asking for 15 cuts off the last mesh, the ball joint's, and leaves a figure without one.
        f.meshes.resize(static_cast<size_t>(meshes));
        for (TcaMeshData& m : f.meshes) m.vertices = {{1, 2, 3}}, m.normals = m.vertices, m.uvs = {{0, 0}};
        ModelInstance* in = instance(container(f));
        bind_model_textures(in, "kit\\", 1);
        build_figure_batches(in);
        return in;
    }
    void pose(ModelInstance* in, int32_t heading)
    {
        AnimSlot primary{}, blend{};
        primary.animation = 5;
        // -1 marks the blend slot as idle, so the primary animation drives every joint.
        blend.animation = -1;
        const float at[3] = {100, 0, 50};
        pose_skinned_model(in, primary, at, heading, blend, 0);
    }
    // A still animation with some tracks turned a quarter turn about one axis
    // (0 x, 1 y, 2 z).
    PafAnimation* turned(std::initializer_list<int> tracks, int axis)
    {
        PafFileData d = still_animation(2, 0);
        // A quarter turn as a quaternion has the cosine of 45 degrees in w and the sine of 45
        // degrees on its axis, and both are the square root of one half.
        const float h = std::sqrt(0.5f);
        for (int t : tracks)
            for (PafRotKey& k : d.tracks[size_t(t)].rot) {
                k.w = h;
                (axis == 0 ? k.x : axis == 1 ? k.y : k.z) = h;
            }
        PafAnimation* a = parse_or_fail(write_paf(d));
        animations.push_back(a);
        return a;
    }
    // Attach points hold joint positions with their true signs, unlike batch vertices, whose x and
    // y are negated.
    static std::array<float, 3> at(const ModelInstance* in, int joint)
    {
        return {in->attach[joint][0], in->attach[joint][1], in->attach[joint][2]};
    }
    static void expect_near(std::array<float, 3> got, std::array<float, 3> want, const std::string& what)
    {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-3f) << what << " axis " << i;
    }
};

// The hip of the left leg turned a quarter about z swings the leg out
// sideways; on a mirrored row that track moves the right leg the other way
// and the left leg hangs straight, each mesh still stored in build order.
TEST_F(PosedFigure, ComposingPlacesEachBoneOnItsParentAndAMirroredRowWearsTheOtherSide)
{
    PafAnimation* hip = turned({1}, 2);
    // The root stands unturned at the origin, with w first in the quaternion, so the joint
    // positions below can be read straight off the skeleton. A source with no animation means no
    // blend.
    const PosedJoint root{{1, 0, 0, 0}, {0, 0, 0}};
    const PoseSource none{nullptr, 0, 0};
    struct Case {
        int mirrored;
        std::array<float, 3> left_foot, right_foot;
        // In the plain row the swing takes (1, 2, 3) to (2, -1, 3); added to the foot at (-90, 0,
        // 0) this gives (-88, -1, 3), stored as (88, 1, 3). In the mirrored row it becomes (-2, 1,
        // 3), then (88, 1, 3), stored as (-88, -1, 3).
        std::array<float, 3> swung_vertex; // the swung foot's vertex (1, 2, 3) as stored
    } cases[] = {
        {0, {-90, 0, 0}, {10, -80, 0}, {88, 1, 3}},
        {1, {-10, -80, 0}, {90, 0, 0}, {-88, -1, 3}},
    };
    for (const Case& c : cases) {
        ModelInstance* in = figure();
        // Composing adds to the batches from their present vertex counts, so those are set to zero
        // first. The mask 2 leaves the texture coordinates as they are.
        clear_bone_channels(in, 0, TEXTURE_SLOTS, 2);
        compose_skeleton(in, PoseSource{hip, 0, 0}, none, c.mirrored, JOINT_ROOT, root);
        const std::string row = c.mirrored ? "mirrored" : "plain";
        expect_near(at(in, JOINT_LEFT_FOOT), c.left_foot, row + " left foot");
        expect_near(at(in, JOINT_RIGHT_FOOT), c.right_foot, row + " right foot");
        const RenderBatch& b = in->batch[in->mesh_slot[0]];
        // Sixteen joints, less the ball joint that level 1 leaves out and less the root, which is
        // handed in already posed.
        ASSERT_EQ(b.vertex_count, 14) << "every bone of level 1 below the root";
        // The root was not stored, so mesh m sits one place before its base.
        const int foot = c.mirrored ? JOINT_RIGHT_FOOT : JOINT_LEFT_FOOT;
        // Three floats make a vertex, so the corrected base is multiplied by 3 to reach its x.
        const size_t v = 3 * (in->mesh_base[foot] - 1);
        expect_near({b.vertices[v], b.vertices[v + 1], b.vertices[v + 2]}, c.swung_vertex, row + " foot vertex");
    }
}

// A blend slot turns the torso only: the shoulders follow it, but the arms
// keep the primary animation's keys.
TEST_F(PosedFigure, TheBlendSlotGivesTheTorsoItsKeysAndNothingBelowIt)
{
    // No track is turned, so this is a plain still pose with the arms hanging.
    PafAnimation* body = turned({}, 0);
    PafAnimation* twist = turned({7, 13}, 1);
    ModelInstance* in = figure();
    clear_bone_channels(in, 0, TEXTURE_SLOTS, 2);
    const PosedJoint root{{1, 0, 0, 0}, {0, 0, 0}};
    compose_skeleton(in, PoseSource{body, 0, 0}, PoseSource{twist, 0, 0}, 0, JOINT_ROOT, root);
    // The quarter turn about y carries the shoulder from 20 along x to 20 along z at the same
    // height of 50. The hand then hangs 55 below it, and the head, being on the axis of the turn,
    // does not move.
    expect_near(at(in, 12), {0, 50, 20}, "right shoulder turned with the torso");
    expect_near(at(in, JOINT_RIGHT_HAND), {0, -5, 20}, "right hand hanging straight below it");
    expect_near(at(in, JOINT_HEAD), {0, 60, 0}, "the head on the torso's axis");
}

// Posing casts the figure's shadow from the pose it has just made, on the
// 3D path only, and a held ball's disc before it.
TEST_F(PosedFigure, PosingCastsTheShadowOfTheNewPose)
{
    reset_scene_lighting();
    reset_shadows();
    match_globals.time_of_day = 0;
    // The quality is set before the shadow lists are allocated. The fixture's own TearDown does
    // not put it back, so the test sets it to 0 at its end.
    user_settings.pitch_render_quality = 1;
    alloc_shadow_lists();
    clear_lights();
    add_directional_light(0, 1, 0); // straight down
    ModelInstance* in = figure();
    in->shadow_index = add_shadow_entry(in, 7); // the twelve-point stick shadow
    // The vertices are summed over all the shadow buffers, so the test does not depend on which
    // buffer an entry uses.
    auto cast = [] {
        int32_t n = 0;
        for (const ShadowBuffer& b : shadow_buffers) n += b.vertex_count;
        return n;
    };
    // Only the filled part of each buffer is taken, 3 floats for each counted vertex, since the
    // vector may be longer than its count.
    auto all_vertices = [] {
        std::vector<float> v;
        for (const ShadowBuffer& b : shadow_buffers) v.insert(v.end(), b.vertices.begin(), b.vertices.begin() + 3 * b.vertex_count);
        return v;
    };
    struct Case {
        int hardware, shadow, ball;
        // The stick figure gives 12 vertices and the ball's disc 17 more, 29 together. The
        // software path and an instance without a shadow entry give none.
        int32_t vertices;
    } cases[] = {{1, 1, 0, 12}, {1, 1, 1, 12 + 17}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        use_3d_hardware = c.hardware;
        const int32_t entry = in->shadow_index;
        // The entry's number is saved above and restored after the pose, so that a row without a
        // shadow does not lose it for the others.
        if (!c.shadow) in->shadow_index = -1;
        select_instance_lod(in, c.ball ? 0 : 1); // a holder shows the ball joint
        // This first pose stands at another place and heading. If the shadow were cast from the
        // pose before the newest one, its points would fail to match the attach points below.
        pose(in, 0); // the shadows of an earlier pose, if any
        // The counts are cleared between the two poses so that only the second one's shadow is
        // measured.
        for (ShadowBuffer& b : shadow_buffers) b.vertex_count = b.index_count = b.uv_count = 0;
        AnimSlot primary{}, blend{};
        primary.animation = 5;
        blend.animation = -1;
        const float moved[3] = {-300, 0, 200};
        pose_skinned_model(in, primary, moved, 4096, blend, c.ball);
        in->shadow_index = entry;
        ASSERT_EQ(cast(), c.vertices) << c.hardware << c.shadow << c.ball;
        if (!c.vertices) continue;
        // Straight down, every stick vertex is its posed point on the ground.
        const std::vector<float> v = all_vertices();
        const size_t first = c.ball ? 17 : 0;
        // The joint behind each of the twelve stick vertices, in the order the shadow writes them.
        const int order[12] = {12, 9, 13, 14, 10, 11, 4, 5, 6, 1, 2, 3};
        for (int k = 0; k < 12; ++k) {
            // Shadow vertices have x negated like the drawn ones, while the attach points do not;
            // z agrees in both.
            EXPECT_NEAR(v[3 * (first + k)], -in->attach[order[k]][0], 1e-3f) << k;
            EXPECT_NEAR(v[3 * (first + k) + 2], in->attach[order[k]][2], 1e-3f) << k;
        }
        if (c.ball) {
            EXPECT_NEAR(v[0], -in->attach[JOINT_BALL][0], 1e-3f) << "the ball's disc first";
        }
    }
    use_3d_hardware = 1;
    reset_shadows();
    user_settings.pitch_render_quality = 0;
}

TEST_F(PosedFigure, TheSoftwarePathKeepsAJointRecordWhereTheHardwarePathWritesVertices)
{
    ModelInstance* in = figure();
    const int slot = in->mesh_slot[0];
    pose(in, 4096);
    // A copy is taken, because the software pose below works on the same instance and clears its
    // batch.
    const std::vector<float> drawn(in->batch[slot].vertices);
    ASSERT_EQ(in->batch[slot].vertex_count, 15) << "level 1 leaves the ball joint out";
    EXPECT_TRUE(in->pose_list.empty());

    use_3d_hardware = 0;
    pose(in, 4096);
    EXPECT_EQ(in->batch[slot].vertex_count, 0);
    ASSERT_EQ(in->pose_list.size(), 15u);
    // Each mesh's only vertex is carried through the joint's matrix and position by hand. Negating
    // x and y must then give what the hardware path stored, which also shows that the records come
    // in the same order as the batch's vertices.
    for (size_t k = 0; k < 15; ++k) {
        const JointPose& p = in->pose_list[k];
        const float v[3] = {1, 2, 3};
        float r[3];
        vec_mul_mat3(v, p.matrix, r);
        EXPECT_NEAR(-(r[0] + p.position[0]), drawn[3 * k], 1e-3f) << k;
        EXPECT_NEAR(-(r[1] + p.position[1]), drawn[3 * k + 1], 1e-3f) << k;
        EXPECT_NEAR(r[2] + p.position[2], drawn[3 * k + 2], 1e-3f) << k;
    }
}

TEST_F(PosedFigure, LevelZeroHoldsTheBallJointAndAFigureWithoutOneStaysAtLevelOne)
{
    ModelInstance* whole = figure(16);
    select_instance_lod(whole, 0);
    EXPECT_EQ(whole->level, 0);
    pose(whole, 0);
    EXPECT_EQ(whole->batch[whole->mesh_slot[0]].vertex_count, 16);

    // Without the sixteenth mesh there is nothing for level 0 to add, so asking for it leaves the
    // figure at level 1 and all 15 meshes are posed.
    ModelInstance* short_one = figure(15);
    select_instance_lod(short_one, 0);
    EXPECT_EQ(short_one->level, 1);
    pose(short_one, 0);
    EXPECT_EQ(short_one->batch[short_one->mesh_slot[0]].vertex_count, 15);

    // Channels cleared by mask: 2 the vertex count only.
    clear_bone_channels(whole, 0, TEXTURE_SLOTS, 2);
    EXPECT_EQ(whole->batch[whole->mesh_slot[0]].vertex_count, 0);
    // Texture coordinates are written at building and not by posing, so clearing them along with
    // the vertices would leave the next pose without any.
    EXPECT_EQ(whole->batch[whole->mesh_slot[0]].uv_count, 16);
}

TEST_F(ModelInstances, TheRootTurnMatchesTheHeadingTurnOfThePose)
{
    // A heading of 4096 is a quarter turn and 8192 a half turn. A mirrored row turns the other
    // way. With turn_offset at 0 the offset stays where it was, though the rotation is still
    // turned.
    struct Case {
        int32_t heading, mirrored, turn_offset;
        float offset[3]; // (1, 0, 0) turned
    } cases[] = {
        {4096, 0, 1, {0, 0, -1}},
        {4096, 1, 1, {0, 0, 1}},
        {4096, 0, 0, {1, 0, 0}},
        {8192, 0, 1, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        float q[4] = {1, 0, 0, 0}, offset[3] = {1, 0, 0};
        turn_root_by_heading(q, offset, c.heading, c.mirrored, c.turn_offset);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(offset[i], c.offset[i], 1e-5f) << c.heading << " " << c.mirrored;
        // The turned rotation carries a vector the same way.
        double m[9];
        // The quaternion is made into a matrix so that the same unit vector can be sent through it
        // and compared with the offset.
        interp_key_a(q, m);
        const float x[3] = {1, 0, 0};
        float r[3];
        vec_mul_mat3(x, m, r);
        // The third row expects -1 here as well, although its offset did not move.
        const float expected_z = c.mirrored ? 1.0f : c.heading == 8192 ? 0.0f : -1.0f;
        EXPECT_NEAR(r[2], expected_z, 1e-4f) << c.heading << " " << c.mirrored;
    }
}

TEST_F(ModelInstances, SmallStoresAndTheSizingPass)
{
    store_model_flag(0x5A);
    EXPECT_EQ(model_flag[0], 0x5A);
    // The second byte is the complement of the first: 0x5A with every bit flipped is 0xA5.
    EXPECT_EQ(model_flag[1], 0xA5);

    alloc_shadow_lists();
    // (3, 0, 4) has length 5 and is stored as (0.6, 0, 0.8). The call also leaves one light in the
    // list with that same direction.
    store_model_light_direction(3, 0, 4);
    EXPECT_FLOAT_EQ(model_light_direction[0], 0.6f);
    EXPECT_FLOAT_EQ(model_light_direction[2], 0.8f);
    ASSERT_EQ(get_light_count(), 1);
    EXPECT_EQ(lights[0].flags & 1, 1u);
    EXPECT_FLOAT_EQ(lights[0].direction[2], 0.8f);

    TcaFileData f = skinned_pair();
    f.meshes[1].facets = {{0, 1, 2, 0}, {2, 1, 0, 0}};
    ModelInstance* in = rigid(container(f));
    int32_t v[TEXTURE_SLOTS], t[TEXTURE_SLOTS], uv[TEXTURE_SLOTS];
    // The pass counts what each slot's rigid batch needs: meshes of 2 and 3 vertices on one
    // texture make 5 vertices and 5 coordinates, and the two facets make 2 triangles.
    size_render_lists(in, v, t, uv);
    EXPECT_EQ(v[in->mesh_slot[0]], 5);
    EXPECT_EQ(t[in->mesh_slot[0]], 2);
    EXPECT_EQ(uv[in->mesh_slot[0]], 5);
    EXPECT_EQ(v[in->skin_slot[0]], 0) << "skins are not the rigid batches'";
}

TEST_F(ModelInstances, ScalingAPlayerModelReachesOnlyTheMeshesItHas)
{
    TcaFileData f;
    TcaMeshData weapon = mesh("A.TGA", {{1, 2, 3}}, {});
    // The two meshes differ in node name. Both pivots are scaled, 4 to 6 and 2 to 3, but only this
    // mesh has its vertices scaled too, 3 to 4.5.
    weapon.node_name = "WEAPON";
    weapon.vectors[TCA_PIVOT][0] = 2;
    TcaMeshData body = mesh("A.TGA", {{1, 2, 3}}, {});
    body.vectors[TCA_PIVOT][1] = 4;
    f.meshes = {body, weapon};
    ModelContainer* c = container(f);
    scale_player_model(c, 1.5f);
    EXPECT_FLOAT_EQ(c->meshes[0].vectors[TCA_PIVOT][1], 6);
    EXPECT_FLOAT_EQ(c->meshes[0].vertices[0].x, 1) << "only the ball joint's mesh is scaled whole";
    EXPECT_FLOAT_EQ(c->meshes[1].vectors[TCA_PIVOT][0], 3);
    EXPECT_FLOAT_EQ(c->meshes[1].vertices[0].z, 4.5f);
}

} // namespace

namespace {

TEST_F(ModelInstances, AFiguresVariantKeywordsChooseItsTextureCoordinatesAndLeaveTheSharedModelAlone)
{
    TcaFileData f = skeleton_model(simple_pivots());
    f.version = 2;
    for (TcaMeshData& m : f.meshes) m.uvs = {{0, 0}};
    TcaVariantData v;
    v.target = 8; // the head
    v.strides = {1, 2};
    // The first word names the choice and the words after it are its values, in the order of the
    // alternatives: LONG takes 0.1 and SHORT 0.9.
    v.dim_names = {"HAIR LONG SHORT"};
    v.target_indices = {0};
    v.alternatives = {{0.1f, 0.1f}, {0.9f, 0.9f}};
    f.variants = {v};
    f.keywords = {"HAIR LONG SHORT"};
    ModelContainer* shared = container(f);
    struct Case {
        // A word the model does not know, such as 7 or BALD, is passed over. With no known word
        // the head keeps the model's own coordinate, 0.
        std::vector<const char*> names;
        float u; // the head's first texture coordinate
    } cases[] = {{{"SHORT"}, 0.9f}, {{"7", "LONG"}, 0.1f}, {{}, 0.0f}, {{"BALD"}, 0.0f}};
    for (const Case& c : cases) {
        ModelInstance* in = instance(nullptr);
        ASSERT_TRUE(create_model_instance(in, nullptr, 1.0f, shared, "kit\\", c.names.data(),
                                          static_cast<int32_t>(c.names.size())));
        EXPECT_EQ(in->model, shared);
        // The instance does not own the container, so freeing it leaves the model to the others
        // that use it; the fixture frees it once at the end.
        EXPECT_EQ(in->owns_model, 0);
        EXPECT_EQ(in->attach_nodes[8], 8);
        // The head is the ninth mesh in joint order at its slot.
        EXPECT_FLOAT_EQ(batch_uvs(in->batch[in->mesh_slot[8]])[2 * in->mesh_base[8]], c.u) << c.names.size();
        // The choice is written to the instance's list and not to the container. Otherwise one
        // row's hair would show in the next row, and in every man of the model.
        EXPECT_EQ(shared->meshes[8].uvs[0].u, 0.0f);
    }
}

} // namespace

namespace {

// Men of one model whose faces are chosen by a hair variant, each bone a
// drawable triangle, the head on a texture of its own and a skin from the
// chest to the head.
class SharedFigures : public PosedFigure {
protected:
    void SetUp() override
    {
        PosedFigure::SetUp();
        picture("kit/PLAYER.TGA");
        picture("3d display/textures/FACE.TGA");
        picture("3d display/textures/SKIN.TGA");
        TcaFileData f = skeleton_model(simple_pivots());
        f.version = 2;
        for (TcaMeshData& m : f.meshes) {
            m.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 1}};
            // The normals differ from vertex to vertex, so the colours made from them differ too
            // and a mixed-up colour list changes the picture.
            m.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0.5f, 1}};
            m.facets = {{2, 1, 0, 0}};
            m.uvs = {{0, 0}, {1, 0}, {0, 1}};
        }
        // With the head in a slot of its own, the hair choice changes the coordinates of that slot
        // alone, and the body's list can be the same for every man.
        f.meshes[8].texture = "FACE.TGA";
        TcaSkinData s;
        s.name = "skin.tga";
        s.pairs = {{7, 1}, {8, 0}, {8, 2}};
        s.uvs = {{0.1f, 0.1f}, {0.2f, 0.2f}, {0.3f, 0.3f}};
        s.triangles = {{0, 1, 2}};
        f.skins = {s};
        TcaVariantData v;
        v.target = 8;
        v.strides = {1, 2};
        v.dim_names = {"HAIR LONG SHORT"};
        // The hair moves the head's second coordinate, unlike the test above, which moved the
        // first.
        v.target_indices = {1};
        v.alternatives = {{0.25f, 0.5f}, {0.75f, 0.5f}};
        f.variants = {v};
        f.keywords = {"HAIR LONG SHORT"};
        shared = container(f);
    }
    ModelInstance* man(const char* hair)
    {
        ModelInstance* in = instance(nullptr);
        const char* names[] = {hair};
        EXPECT_TRUE(create_model_instance(in, nullptr, 1.0f, shared, "kit\\", names, 1));
        return in;
    }
    // Every triangle the man's batches hand the device, posed in front of
    // the camera, as bytes.
    std::vector<uint8_t> picture_of(ModelInstance* in)
    {
        look_down_minus_z();
        set_projection(90.0f, 4.0f / 3.0f, 1.0f, 10000.0f);
        AnimSlot primary{}, blend{};
        primary.animation = 5;
        blend.animation = -1;
        // The figure stands 400 in front of a camera looking along minus z, so its triangles reach
        // the device.
        const float at[3] = {0, 0, -400};
        pose_skinned_model(in, primary, at, 0, blend, 0);
        // Earlier calls are dropped here, so the bytes hold this man's draws and no one else's.
        device.forget();
        for (int s = 0; s < TEXTURE_SLOTS; ++s) draw_model_batch(in, s), draw_model_batch_alt(in, s);
        std::vector<uint8_t> bytes;
        for (const RecordedCall& d : draws()) {
            const auto* p = reinterpret_cast<const uint8_t*>(d.vertices.data());
            // The vertex count goes in front of each draw's vertices, so the same vertices split
            // differently between draws do not compare equal. The comparison is exact to the bit.
            bytes.push_back(static_cast<uint8_t>(d.b));
            bytes.insert(bytes.end(), p, p + d.vertices.size() * sizeof(HostTLVertex));
        }
        return bytes;
    }
    // The instance stays in the fixture's list and TearDown frees it again, so free_model_instance
    // has to accept one it has already emptied.
    void let_go(ModelInstance* in) { free_model_instance(in); }

    ModelContainer* shared = nullptr;
};

// What posing does not write (both levels' index lists, the colours, the
// skin's lists and the texture coordinates where the variants chose alike)
// is held once for every man; a man draws the same picture as one built
// alone, and still after the men he shared with are gone.
TEST_F(SharedFigures, MenOfOneModelHoldTheirUnchangingListsOnceAndDrawAsIfBuiltAlone)
{
    ModelInstance* alone = man("SHORT");
    const std::vector<uint8_t> short_picture = picture_of(alone);
    ASSERT_FALSE(short_picture.empty());
    // The lone man is freed before the others are made, so that they cannot borrow his lists and
    // the size measured below is that of one man.
    let_go(alone);

    ModelInstance* a = man("SHORT");
    const size_t bytes_of_one = shared_list_bytes();
    ModelInstance* b = man("LONG");
    ModelInstance* c = man("SHORT");
    const int body = a->mesh_slot[0], head = a->mesh_slot[8], skin = a->skin_slot[0];
    ASSERT_NE(body, head);
    for (ModelInstance* other : {b, c}) {
        // These checks compare the pointers to the lists, not their contents: equal numbers in two
        // separate copies would fail. Both levels are checked, since a man can change level and
        // would then use the other list.
        for (int level = 0; level < 2; ++level)
            for (int s = 0; s < TEXTURE_SLOTS; ++s)
                EXPECT_EQ(other->levels[level].indices[s], a->levels[level].indices[s]) << level << " " << s;
        EXPECT_EQ(other->batch[body].shared_colours, a->batch[body].shared_colours);
        EXPECT_EQ(other->batch[body].shared_uvs, a->batch[body].shared_uvs);
        EXPECT_EQ(other->flexi[skin].facets, a->flexi[skin].facets);
        EXPECT_EQ(other->flexi[skin].uvs, a->flexi[skin].uvs);
        EXPECT_EQ(other->flexi[skin].vertex_indices, a->flexi[skin].vertex_indices);
        EXPECT_NE(other->flexi[skin].vertices.data(), a->flexi[skin].vertices.data()) << "posed: his own";
    }
    EXPECT_EQ(c->batch[head].shared_uvs, a->batch[head].shared_uvs) << "the same hair";
    EXPECT_NE(b->batch[head].shared_uvs, a->batch[head].shared_uvs) << "the other hair";
    EXPECT_EQ(a->batch[body].shared_indices, a->levels[1].indices[body]) << "the level in use, not a copy";

    EXPECT_EQ(picture_of(a), short_picture);
    EXPECT_EQ(picture_of(c), short_picture);
    const std::vector<uint8_t> long_picture = picture_of(b);
    EXPECT_NE(long_picture, short_picture) << "the other hair's coordinates are drawn";
    // Freeing two of the three must leave the lists the third still uses. His picture is drawn
    // again afterwards and must match to the byte.
    let_go(a);
    let_go(c);
    EXPECT_EQ(picture_of(b), long_picture);
    // The last man with short hair has gone by now, so that coordinate list has to be made again,
    // while the body's lists are still held by the man with long hair.
    ModelInstance* d = man("SHORT");
    EXPECT_EQ(picture_of(d), short_picture);
    EXPECT_LT(shared_list_bytes(), 2 * bytes_of_one) << "two men, one list each but the head's coordinates";
}

} // namespace
