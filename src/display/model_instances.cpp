/*
 * Turns models into vertex, coordinate, colour and index lists, one batch for each texture slot,
 * and refills the vertices whenever an object is placed or a figure posed. Textures are bound
 * first, because every list is filed under the slot its mesh or skin was given; the lists are
 * built next, and only then can a detail level be chosen, a pose taken and a batch drawn. Posing
 * walks the skeleton from the root, appends each joint's turned vertices to its batch and then
 * copies them into the skins. Coordinates, colours and indices do not change with the pose, so
 * figures with equal lists share one copy through hashed pools.
 */
#include "display/model_instances.h"

#include "display/scene_lighting.h"
#include "display/shadows.h"
#include "gl3d/angle_maths.h"
#include "gl3d/render_state.h"
#include "gl3d/texture_cache.h"
#include "model/anim_table.h"
#include "model/rotation.h"
#include "model/rotation_keys.h"
#include "platform/app_state.h"
#include "platform/files.h"
#include "platform/fatal_error.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

// Slots below loaded_slot_count are in use, filled in order without gaps. The index is what
// mesh_slot, skin_slot and an instance's batch arrays go by, so a slot must keep its number while
// instances use it.
TextureSlot texture_slots[TEXTURE_SLOTS];
int32_t loaded_slot_count;
int32_t background_slot_count;
uint8_t model_flag[2];
float model_light_direction[3];

namespace {

const char kTextureDirectory[] = "3d display\\textures\\";
// Joint n of a mirrored row wears the mesh of joint map[n].
constexpr int8_t kMirrorJoint[SKELETON_JOINTS] = {0, 4, 5, 6, 1, 2, 3, 7, 8, 12, 13, 14, 9, 10, 11, 15};
constexpr double kTwoPi = 6.283185307179586;

// The full path identifies a slot: a name already bound gives its old slot without another load,
// and a new one takes the slot at the end. With 5 slots loaded, a new name gets slot 5 and the
// count becomes 6.
int32_t bind_texture_name(const std::string& full)
{
    const int32_t found = find_texture_slot(full);
    if (found >= 0) return found;
    if (loaded_slot_count >= TEXTURE_SLOTS) {
        const std::string text = "too many match textures: " + data_file_named(full.c_str());
        fatal_error_sub(FATAL_CANT_LOAD_FILE, 0, text.c_str(), 0);
    }
    TextureSlot& s = texture_slots[loaded_slot_count];
    s.name = full;
    s.texture = find_or_load_texture(full.c_str());
    return loaded_slot_count++;
}

// Scales 0..1 to a byte, rounded and clamped: 0.5 gives 127.5 and so 128, while 1.2 gives 306 and
// is held at 255.
uint8_t channel(float f)
{
    // A normal that is no number (a damaged model) gives 0, as a negative one does.
    const float c = std::round(f * 255.0f);
    // Written as "not above 0" because each comparison with NaN is false: it takes the 0 branch
    // here instead of reaching the integer cast, where it would be undefined.
    return static_cast<uint8_t>(!(c > 0) ? 0 : c > 255 ? 255 : c);
}

// The normal itself is stored as the colour, in the order z, y, x, with 255 as the fourth byte:
// (0, 0, 1) becomes 255, 0, 0, 255.
void push_colour(std::vector<uint8_t>& colours, const TcaVec3* n)
{
    if (n) {
        colours.push_back(channel(n->z)), colours.push_back(channel(n->y));
        colours.push_back(channel(n->x)), colours.push_back(255);
    } else {
        for (int k = 0; k < 4; ++k) colours.push_back(255);
    }
}

// The mesh's triangles, texture coordinates and colours after its vertices:
// exactly one coordinate and one colour a vertex, missing ones white or 0.
void add_mesh_extras(RenderBatch& b, const TcaMesh& m, uint32_t base, std::vector<uint32_t>& indices,
                     int32_t& triangles)
{
    const int v = m.vertex_count;
    for (int f = 0; f < m.facet_count; ++f) {
        const uint16_t* fc = m.facets[f];
        // The corners go in backwards, and base shifts the mesh's own numbering to where its
        // vertices start in the batch: facet (0, 1, 2) with base 100 is stored as 102, 101, 100.
        indices.push_back(fc[2] + base), indices.push_back(fc[1] + base), indices.push_back(fc[0] + base);
        // Counted through a reference because a figure keeps its triangles per detail level, while
        // a plain object counts them in the batch itself.
        ++triangles;
    }
    for (int i = 0; i < v; ++i) {
        const bool has = i < m.uv_count && m.uvs;
        b.uvs.push_back(has ? m.uvs[i].u : 0), b.uvs.push_back(has ? m.uvs[i].v : 0);
        push_colour(b.colours, i < m.normal_count && m.normals ? &m.normals[i] : nullptr);
    }
    b.uv_count += v;
    b.colour_count += v;
}

// Negating both x and y is a half turn about z, so the winding of the triangles is unchanged.
// Resting, placed and posed vertices all pass through here and so share one space.
void append_vertex(RenderBatch& b, float x, float y, float z)
{
    b.vertices.push_back(-x), b.vertices.push_back(-y), b.vertices.push_back(z);
    ++b.vertex_count;
}

void clear_batches(ModelInstance* in)
{
    for (RenderBatch& b : in->batch) b = RenderBatch{};
}

// Skins past MAX_INSTANCE_SKINS get neither a texture slot nor a flexi list, since both loops take
// their limit from here.
int skin_count(const ModelInstance* in) { return std::min<int>(in->model->skin_count, MAX_INSTANCE_SKINS); }

std::string upper(const char* name)
{
    std::string s = name;
    // Through unsigned char, because toupper is undefined for the negative values a plain char can
    // hold.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// A joint's mesh placed by its matrix and position: its vertices appended to
// its slot's batch on the 3D path, a record of the joint on the software path.
void store_joint_pose(ModelInstance* in, int16_t mesh, const double m[9], const float position[3])
{
    if (!use_3d_hardware) {
        JointPose p;
        std::memcpy(p.matrix, m, sizeof p.matrix);
        std::memcpy(p.position, position, sizeof p.position);
        p.mesh = mesh;
        in->pose_list.push_back(p);
        return;
    }
    const TcaMesh& mesh_record = in->model->meshes[mesh];
    // Vertices land in the order the joints are walked, and the index lists were numbered for that
    // order beforehand, so a joint stored out of turn would put triangles on the wrong vertices.
    RenderBatch& b = in->batch[in->mesh_slot[mesh]];
    for (int v = 0; v < mesh_record.vertex_count; ++v) {
        const float src[3] = {mesh_record.vertices[v].x, mesh_record.vertices[v].y, mesh_record.vertices[v].z};
        float r[3];
        vec_mul_mat3(src, m, r);
        append_vertex(b, r[0] + position[0], r[1] + position[1], r[2] + position[2]);
    }
}

// The turn about the vertical axis by a heading, as a matrix taking a row
// vector: x' = x cos - z sin, z' = x sin + z cos.
void heading_matrix(int32_t heading, double t[9])
{
    // A full turn is 16384 units. Heading 4096 is a quarter: turn is -pi/2, the cosine 0 and the
    // sine -1, so the point (0, 0, 1) goes to (1, 0, 0).
    const double turn = -(heading * kTwoPi / 16384.0);
    const double ct = std::cos(turn), st = std::sin(turn);
    const double m[9] = {ct, 0, st, 0, 1, 0, -st, 0, ct};
    std::memcpy(t, m, sizeof m);
}

int mesh_count(const ModelInstance* in) { return std::min<int>(in->model->mesh_count, MAX_INSTANCE_MESHES); }

// With 15 meshes, joint 15 gives -1: callers take that as a joint that has a place but draws
// nothing.
int16_t mesh_of_joint(const ModelContainer* c, int joint)
{
    // Figures carry one mesh a joint, in joint order.
    return joint < c->mesh_count ? static_cast<int16_t>(joint) : -1;
}

// Depth-first joint order of a detail level: the root, then the children.
void joint_order(int level, int joint, std::vector<int>& out)
{
    // A negative entry ends each list of children. compose_skeleton must visit the meshes in this
    // same order, since it decides where each mesh's vertices start in a batch.
    out.push_back(joint);
    for (const int8_t* c = skeleton_hierarchy[level][joint]; *c >= 0; ++c) joint_order(level, *c, out);
}

// The shared lists of one element type, found by a hash of their bytes and
// compared byte for byte (so a float list is shared only with one that draws
// exactly alike). The pool holds no list alive: the last instance to let a
// list go frees it, and the pool forgets it at a later sweep.
template <class T>
class ListPool {
public:
    // Returns the living list with the same bytes, or files this one as new. One lock covers both
    // search and insertion, so two threads bringing equal lists cannot each add their own.
    SharedList<T> share(std::vector<T> list)
    {
        const uint64_t hash = hash_of(list);
        std::lock_guard<std::mutex> lock(mutex_);
        auto [first, last] = lists_.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (SharedList<T> held = it->second.lock(); held && same(*held, list)) return held;
        // Sweeping only after the pool has about doubled spreads its cost over many insertions: if
        // the last sweep left 100 entries, the next comes at 264.
        if (lists_.size() >= 2 * live_after_sweep_ + 64) sweep();
        auto shared = std::make_shared<const std::vector<T>>(std::move(list));
        lists_.emplace(hash, shared);
        return shared;
    }
    // Adds to the totals it is given instead of setting them, so a caller can run the three pools
    // through the same two counters. Expired entries count for nothing.
    void count(size_t& lists, size_t& bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [hash, weak] : lists_)
            if (SharedList<T> held = weak.lock()) ++lists, bytes += held->size() * sizeof(T);
    }

private:
    // Eight bytes at a time, then the remaining one to seven singly: a 20-byte list takes two
    // words and four bytes. The copy through memcpy spares any demand on alignment. Equal hashes
    // are only a first filter; same() decides.
    static uint64_t hash_of(const std::vector<T>& list)
    {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ list.size();
        const auto* p = reinterpret_cast<const unsigned char*>(list.data());
        size_t n = list.size() * sizeof(T);
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * 0xC2B2AE3D27D4EB4Full;
            h ^= h >> 29;
        }
        for (; n > 0; ++p, --n) h = (h ^ *p) * 0x100000001B3ull;
        return h;
    }
    static bool same(const std::vector<T>& a, const std::vector<T>& b)
    {
        // Two empty lists are equal without calling memcmp, as data() of an empty vector may be
        // null.
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }
    void sweep()
    {
        std::erase_if(lists_, [](const auto& entry) { return entry.second.expired(); });
        live_after_sweep_ = lists_.size();
    }

    std::mutex mutex_;
    // A multimap, since different lists may share a hash. An entry can outlive its list: lock()
    // then fails and share() passes over it until a sweep takes it out.
    std::unordered_multimap<uint64_t, std::weak_ptr<const std::vector<T>>> lists_;
    size_t live_after_sweep_ = 0;
};

ListPool<uint32_t> index_pool;
ListPool<float> float_pool;
ListPool<uint8_t> byte_pool;

} // namespace

SharedList<uint32_t> share_list(std::vector<uint32_t> list) { return index_pool.share(std::move(list)); }
SharedList<float> share_list(std::vector<float> list) { return float_pool.share(std::move(list)); }
SharedList<uint8_t> share_list(std::vector<uint8_t> list) { return byte_pool.share(std::move(list)); }

size_t shared_list_count()
{
    size_t lists = 0, bytes = 0;
    index_pool.count(lists, bytes), float_pool.count(lists, bytes), byte_pool.count(lists, bytes);
    return lists;
}

size_t shared_list_bytes()
{
    size_t lists = 0, bytes = 0;
    index_pool.count(lists, bytes), float_pool.count(lists, bytes), byte_pool.count(lists, bytes);
    return bytes;
}

// Shared lists win when present, as after build_figure_batches. A batch from build_instance_lists
// has none and uses its own.
const std::vector<uint32_t>& batch_indices(const RenderBatch& b) { return b.shared_indices ? *b.shared_indices : b.indices; }
const std::vector<float>& batch_uvs(const RenderBatch& b) { return b.shared_uvs ? *b.shared_uvs : b.uvs; }
const std::vector<uint8_t>& batch_colours(const RenderBatch& b) { return b.shared_colours ? *b.shared_colours : b.colours; }

int32_t find_texture_slot(const std::string& name)
{
    for (int i = 0; i < loaded_slot_count; ++i)
        if (texture_slots[i].name == name) return i;
    return -1;
}

// Gives every mesh and skin its slot, then empties the batches, so it must run before either list
// builder. In mode 1 "player.tga" comes from the kit's directory and other names from the common
// one; in other modes all come from the kit's. A null kit directory means the common one
// throughout.
void bind_model_textures(ModelInstance* in, const char* kit_directory, int32_t mode)
{
    const std::string own = kit_directory ? kit_directory : kTextureDirectory;
    // In mode 1 only the kit's own picture comes from the kit's directory.
    auto full = [&](const char* name) {
        const std::string tex = upper(name);
        return (mode == 1 && tex != "PLAYER.TGA" ? std::string(kTextureDirectory) : own) + tex;
    };
    // The slot is kept in an int8_t, so TEXTURE_SLOTS must not grow past 128 without widening
    // mesh_slot and skin_slot.
    for (int i = 0; i < mesh_count(in); ++i)
        in->mesh_slot[i] = static_cast<int8_t>(bind_texture_name(full(in->model->meshes[i].texture)));
    for (int i = 0; i < skin_count(in); ++i)
        in->skin_slot[i] = static_cast<int8_t>(bind_texture_name(full(in->model->skins[i].name)));
    alloc_render_lists(in);
}

// Adds up what each slot will need so that alloc_render_lists can reserve it at once: meshes of 30
// and 50 vertices in one slot give 80 vertices and 80 coordinate pairs.
void size_render_lists(const ModelInstance* in, int32_t vertices[TEXTURE_SLOTS], int32_t triangles[TEXTURE_SLOTS],
                       int32_t uvs[TEXTURE_SLOTS])
{
    for (int s = 0; s < TEXTURE_SLOTS; ++s) vertices[s] = triangles[s] = uvs[s] = 0;
    for (int i = 0; i < mesh_count(in); ++i) {
        const int s = in->mesh_slot[i];
        if (s < 0 || s >= TEXTURE_SLOTS) continue;
        const TcaMesh& m = in->model->meshes[i];
        vertices[s] += m.vertex_count;
        triangles[s] += m.facet_count;
        uvs[s] += m.vertex_count; // one coordinate a vertex, however many the file gave
    }
}

void alloc_render_lists(ModelInstance* in)
{
    clear_batches(in);
    int32_t vertices[TEXTURE_SLOTS], triangles[TEXTURE_SLOTS], uvs[TEXTURE_SLOTS];
    size_render_lists(in, vertices, triangles, uvs);
    for (int s = 0; s < TEXTURE_SLOTS; ++s) {
        RenderBatch& b = in->batch[s];
        // Counts become elements here: three indices a triangle, three floats a vertex, two floats
        // a coordinate pair and four bytes a colour. Only capacity is set; the batches stay empty.
        b.indices.reserve(static_cast<size_t>(triangles[s]) * 3);
        b.vertices.reserve(static_cast<size_t>(vertices[s]) * 3);
        b.uvs.reserve(static_cast<size_t>(uvs[s]) * 2);
        b.colours.reserve(static_cast<size_t>(vertices[s]) * 4);
    }
}

// A skin vertex is kept as a reference, a rigid batch and a vertex number in it, which
// copy_flexi_vertices follows after each pose. mesh_slot and mesh_base must therefore be final
// before this runs; both builders call it last for that reason.
void build_flexi_lists(ModelInstance* in)
{
    for (FlexiBatch& f : in->flexi) f = FlexiBatch{};
    const ModelContainer* c = in->model;
    for (int s = 0; s < TEXTURE_SLOTS; ++s) {
        FlexiBatch& f = in->flexi[s];
        std::vector<uint8_t> rigid_slots, colours;
        std::vector<uint32_t> vertex_indices, facets;
        std::vector<float> uvs;
        for (int k = 0; k < skin_count(in); ++k) {
            if (in->skin_slot[k] != s) continue;
            const TcaSkin& skin = c->skins[k];
            // Skins in one slot are laid end to end, so each one's triangles are shifted by the
            // vertices before it: after a skin of 40 vertices, the next starts at 40.
            const uint32_t first = static_cast<uint32_t>(f.vertex_count);
            for (int v = 0; v < skin.vertex_count; ++v) {
                const int m = skin.mesh_of[v];
                const bool known = m < mesh_count(in);
                rigid_slots.push_back(static_cast<uint8_t>(known ? in->mesh_slot[m] : 0));
                // Vertex 7 of a mesh whose base is 120 becomes 127. A vertex naming a mesh beyond
                // the count gets UINT32_MAX, which no batch can hold, so the copy skips it and it
                // stays at the origin.
                vertex_indices.push_back(known ? in->mesh_base[m] + skin.vertex_of[v] : UINT32_MAX);
                uvs.push_back(skin.uvs ? skin.uvs[v].u : 0), uvs.push_back(skin.uvs ? skin.uvs[v].v : 0);
                push_colour(colours, skin.normals ? &skin.normals[v] : nullptr);
            }
            f.vertex_count += skin.vertex_count;
            for (int t = 0; t < skin.triangle_count; ++t) {
                const uint32_t* tri = skin.triangles[t];
                facets.push_back(tri[2] + first), facets.push_back(tri[1] + first), facets.push_back(tri[0] + first);
                ++f.triangle_count;
            }
        }
        f.vertices.assign(3 * static_cast<size_t>(f.vertex_count), 0.0f);
        f.uv_count = f.colour_count = f.vertex_count;
        // Empty lists are shared too, so after this none of the five pointers is null.
        f.rigid_slots = share_list(std::move(rigid_slots));
        f.vertex_indices = share_list(std::move(vertex_indices));
        f.facets = share_list(std::move(facets));
        f.uvs = share_list(std::move(uvs));
        f.colours = share_list(std::move(colours));
    }
}

void copy_flexi_vertices(ModelInstance* in)
{
    for (FlexiBatch& f : in->flexi) {
        if (f.vertex_count == 0) continue;
        const std::vector<uint8_t>& slots = *f.rigid_slots;
        const std::vector<uint32_t>& indices = *f.vertex_indices;
        for (int v = 0; v < f.vertex_count; ++v) {
            const RenderBatch& b = in->batch[slots[v]];
            // The count test also rejects UINT32_MAX. The test on the list's real size matters
            // between build_figure_batches and the first pose, when vertex_count is already set
            // but no positions are stored.
            const uint32_t i = indices[v];
            // A bone not posed at this detail level leaves its skin where it was.
            if (i >= static_cast<uint32_t>(b.vertex_count) || 3 * size_t{i} + 2 >= b.vertices.size()) continue;
            std::memcpy(&f.vertices[3 * size_t(v)], &b.vertices[3 * size_t{i}], 3 * sizeof(float));
        }
    }
}

// For models placed as a whole: the meshes go in file order with their resting vertices.
// place_model refills them in the same order, which keeps these indices valid.
void build_instance_lists(ModelInstance* in)
{
    clear_batches(in);
    for (int i = 0; i < mesh_count(in); ++i) {
        const TcaMesh& m = in->model->meshes[i];
        RenderBatch& b = in->batch[in->mesh_slot[i]];
        const uint32_t base = static_cast<uint32_t>(b.vertex_count);
        in->mesh_base[i] = base;
        for (int v = 0; v < m.vertex_count; ++v) append_vertex(b, m.vertices[v].x, m.vertices[v].y, m.vertices[v].z);
        add_mesh_extras(b, m, base, b.indices, b.triangle_count);
    }
    build_flexi_lists(in);
}

void build_figure_batches(ModelInstance* in)
{
    // Level 0 is done last so that the batches left after the loop are its own, holding the
    // coordinates and colours of the ball joint as well.
    for (int level = 1; level >= 0; --level) {
        clear_batches(in);
        LevelBatches& saved = in->levels[level];
        saved = LevelBatches{};
        std::vector<uint32_t> indices[TEXTURE_SLOTS];
        std::vector<int> order;
        joint_order(level, 0, order);
        for (int joint : order) {
            const int16_t mi = mesh_of_joint(in->model, joint);
            if (mi < 0) continue;
            const TcaMesh& m = in->model->meshes[mi];
            const int s = in->mesh_slot[mi];
            RenderBatch& b = in->batch[s];
            const uint32_t base = static_cast<uint32_t>(b.vertex_count);
            in->mesh_base[mi] = base; // the same at both levels: the ball joint comes last
            // Only the count grows, to give the next mesh its base; the positions come with the
            // first pose.
            b.vertex_count += m.vertex_count;
            add_mesh_extras(b, m, base, indices[s], saved.triangle_count[s]);
        }
        for (int s = 0; s < TEXTURE_SLOTS; ++s) saved.indices[s] = share_list(std::move(indices[s]));
        // Level 0 holds the ball joint's mesh: a figure without one keeps level 1.
        saved.built = level == 1 || in->model->mesh_count >= SKELETON_JOINTS;
    }
    // Level 0's coordinates and colours serve both levels: the ball joint's come last.
    for (RenderBatch& b : in->batch) {
        b.shared_uvs = share_list(std::move(b.uvs));
        b.shared_colours = share_list(std::move(b.colours));
        b.uvs = {}, b.colours = {};
    }
    build_flexi_lists(in);
    // -1 equals no level, so the call below cannot take its early return and does install level
    // 1's indices.
    in->level = -1;
    select_instance_lod(in, 1);
}

// Swaps only the index lists and triangle counts. The next pose reads in->level to decide which
// joints to walk, so select the level before posing.
void select_instance_lod(ModelInstance* in, int32_t level)
{
    // The fallback comes before the comparison, so a figure with no ball joint that is asked for
    // level 0 again and again stays at level 1 without any work.
    if (level == 0 && !in->levels[0].built) level = 1;
    if (level == in->level) return;
    in->level = level;
    for (int s = 0; s < TEXTURE_SLOTS; ++s) {
        in->batch[s].shared_indices = in->levels[level].indices[s];
        in->batch[s].triangle_count = in->levels[level].triangle_count[s];
    }
}

// Scales, then turns, then moves. It starts from the model's own vertices each time, so repeated
// calls do not build up.
void place_model(ModelInstance* in, const float position[3], const float angles[3], const float scale[3])
{
    double m[9];
    mat3_from_angles(m, angles[0], angles[1], angles[2]);
    // clear() keeps the storage for the refill, and the coordinates, colours and indices stay as
    // built.
    for (RenderBatch& b : in->batch) b.vertex_count = 0, b.vertices.clear();
    for (int i = 0; i < mesh_count(in); ++i) {
        const TcaMesh& mesh = in->model->meshes[i];
        RenderBatch& b = in->batch[in->mesh_slot[i]];
        for (int v = 0; v < mesh.vertex_count; ++v) {
            const float p[3] = {mesh.vertices[v].x * scale[0], mesh.vertices[v].y * scale[1],
                                mesh.vertices[v].z * scale[2]};
            float r[3];
            vec_mul_mat3(p, m, r);
            append_vertex(b, r[0] + position[0], r[1] + position[1], r[2] + position[2]);
        }
    }
    for (int i = 0; i < 3; ++i) in->position[i] = position[i], in->angles[i] = angles[i], in->scale[i] = scale[i];
}

namespace {

// A mirrored row walks the other side's limbs in their place.
int mirror_twin(int joint)
{
    // Only the joints where a limb starts are exchanged: the walk goes on from the exchanged joint
    // and so reaches the rest of that limb by itself.
    switch (joint) {
    case 1: return 4;
    case 4: return 1;
    case 9: return 12;
    case 12: return 9;
    default: return joint;
    }
}

void mirrored_matrix(double m[9])
{
    double out[9];
    mat3_mirror(m, out);
    std::memcpy(m, out, sizeof out);
}

// Without a mesh the pivot is zero, so the joint lies at its animated offset from its parent.
const float* mesh_pivot(const ModelContainer* c, int16_t mesh)
{
    static const float zero[3] = {0, 0, 0};
    return mesh < 0 ? zero : c->meshes[mesh].vectors[TCA_PIVOT];
}

// A slot's animation, its time held inside it and the interval holding that
// time, searched from the slot's own cached interval.
PoseSource pose_source(const AnimSlot& slot)
{
    // A null animation marks the source as unusable: the body then takes no pose, and a blend is
    // left out. A track for every joint is required because the walk looks joints up by number.
    PoseSource src{nullptr, 0, 0};
    const PafAnimation* a = animation_data(slot.animation);
    if (!a || a->track_count < SKELETON_JOINTS) return src;
    const uint32_t length = paf_length(a);
    src.animation = a;
    // With a length of 30, a time of 30 or more becomes 29. A length of 0 leaves the time as it
    // is.
    src.time = length > 0 && slot.time >= length ? length - 1 : slot.time;
    // One search, on track 0, serves every joint of the pose.
    src.key = find_rot_key(a->tracks[0], src.time, slot.rot_key[0]);
    return src;
}

} // namespace

// Places each child and then walks on from it. Its position is the parent's plus pivot and offset
// turned by the parent's matrix; its rotation is its own combined with the parent's. The parent
// must thus be complete before its children.
void compose_skeleton(ModelInstance* in, const PoseSource& primary, const PoseSource& blend, int32_t mirrored,
                      int32_t parent, const PosedJoint& parent_pose)
{
    // An instance with no level chosen yet is walked as level 1.
    const int level = in->level < 0 ? 1 : in->level;
    for (const int8_t* child = skeleton_hierarchy[level][parent]; *child >= 0; ++child) {
        const int c = mirrored ? mirror_twin(*child) : *child;
        // On a mirrored row child 1 takes the keys of joint 4 but wears mesh map[4] = 1. The mesh
        // is thus still stored at child 1's turn, and the order the indices rely on holds.
        const int worn = mirrored ? kMirrorJoint[c] : c;
        const int16_t mesh = mesh_of_joint(in->model, worn);
        // The blend replaces the torso's own keys only. Joints below it keep the primary's keys
        // but follow the blended torso through its rotation.
        const PoseSource& src = blend.animation && c == JOINT_TORSO ? blend : primary;
        float q[4], offset[3];
        interpolate_joint(src.animation, c, src.time, src.key, in->height_factor, q, offset);
        if (c == JOINT_BALL)
            for (float& o : offset) o *= in->height_factor;
        PosedJoint pose;
        interp_key_b(parent_pose.rotation, q, pose.rotation);
        double parent_matrix[9], matrix[9];
        interp_key_a(parent_pose.rotation, parent_matrix);
        interp_key_a(pose.rotation, matrix);
        // Only the matrices and the sideways offset are mirrored. pose.rotation goes on to the
        // children unmirrored, so the mirror is applied once to each joint and does not pile up.
        if (mirrored) {
            mirrored_matrix(parent_matrix);
            mirrored_matrix(matrix);
            offset[0] = -offset[0];
        }
        const float* pivot = mesh_pivot(in->model, mesh);
        const float reach[3] = {pivot[0] + offset[0], pivot[1] + offset[1], pivot[2] + offset[2]};
        float turned[3];
        vec_mul_mat3(reach, parent_matrix, turned);
        for (int i = 0; i < 3; ++i) pose.position[i] = parent_pose.position[i] + turned[i];
        // Filed under the mesh worn and not the joint read, so attach[1] is where mesh 1 is drawn
        // even on a mirrored row.
        std::memcpy(in->attach[worn], pose.position, sizeof pose.position);
        // A joint without a mesh still carries the joints below it.
        if (mesh >= 0) store_joint_pose(in, mesh, matrix, pose.position);
        compose_skeleton(in, primary, blend, mirrored, c, pose);
    }
}

// Empties the last pose, places the root in the world and lets compose_skeleton hang the other
// joints from it. When the primary slot has no usable animation, the batches and the pose list
// stay empty.
void pose_skinned_model(ModelInstance* in, const AnimSlot& primary, const float position[3], int32_t heading,
                        const AnimSlot& blend, int32_t ball_in_hand)
{
    for (RenderBatch& b : in->batch) b.vertex_count = 0, b.vertices.clear();
    in->pose_list.clear();
    const PoseSource body = pose_source(primary);
    if (!body.animation) return;
    const PafAnimation* a = body.animation;
    // The primary's row alone decides the mirroring, for a blended torso too.
    const int32_t mirrored = animation_table[primary.animation].mirror != 0;
    const PoseSource torso = pose_source(blend);

    // The root: its rotation turned to the heading (the other way on a
    // mirrored row, whose matrices are mirrored), its offset turned with it
    // unless the animation carries the man itself, when only its height counts.
    PosedJoint root;
    float offset[3];
    interpolate_joint(a, JOINT_ROOT, body.time, body.key, in->height_factor, root.rotation, offset);
    if (a->root_motion) offset[0] = offset[2] = 0;
    const int16_t root_mesh = mesh_of_joint(in->model, JOINT_ROOT);
    const float* pivot = mesh_pivot(in->model, root_mesh);
    float reach[3] = {pivot[0] + offset[0], pivot[1] + offset[1], pivot[2] + offset[2]};
    turn_root_by_heading(root.rotation, reach, heading, mirrored, 1);
    // The mirror's sway is on the other side, as the game logic reads it.
    if (mirrored) reach[0] = -reach[0];
    for (int i = 0; i < 3; ++i) root.position[i] = position[i] + reach[i];
    double matrix[9];
    interp_key_a(root.rotation, matrix);
    if (mirrored) mirrored_matrix(matrix);
    std::memcpy(in->attach[JOINT_ROOT], root.position, sizeof root.position);
    if (root_mesh >= 0) store_joint_pose(in, root_mesh, matrix, root.position);

    compose_skeleton(in, body, torso, mirrored, JOINT_ROOT, root);
    if (use_3d_hardware && in->shadow_index >= 0) cast_object_shadow(in, in->shadow_index, ball_in_hand);
    // Must follow the walk, since the skins take their positions from the batches it fills. On the
    // software path those are empty and every skin vertex is passed over.
    copy_flexi_vertices(in);
}

void turn_root_by_heading(float q[4], float offset[3], int32_t heading, int32_t mirrored, int32_t turn_offset)
{
    double t[9];
    // Turning the other way cancels out with the later mirror: offset (0, 0, 10) at heading 4096
    // becomes (-10, 0, 0) here, and the caller's change of sign gives (10, 0, 0), the same as on
    // an unmirrored row.
    heading_matrix(mirrored ? -heading : heading, t);
    float qt[4], turned[4];
    mat3_to_quat(t, qt);
    // The root's own rotation first, then the turn.
    interp_key_b(qt, q, turned);
    std::memcpy(q, turned, sizeof turned);
    // The offset is both source and result, so vec_mul_mat3 has to read all three values before it
    // writes any.
    if (turn_offset) vec_mul_mat3(offset, t, offset);
}

// Changes the model itself, so it affects lists built afterwards and not those already built.
// build_flexi_lists reverses the corners again, so triangle (0, 1, 2) ends up stored as 0, 1, 2. A
// second call undoes the first.
void reverse_skin_winding(ModelContainer* c)
{
    for (int k = 0; k < c->skin_count; ++k)
        for (int t = 0; t < c->skins[k].triangle_count; ++t) std::swap(c->skins[k].triangles[t][0], c->skins[k].triangles[t][2]);
}

void store_model_flag(uint8_t flag)
{
    model_flag[0] = flag;
    // The second byte is the first with every bit turned over: 0x01 is stored beside 0xFE.
    model_flag[1] = static_cast<uint8_t>(~flag);
}

void store_model_light_direction(float x, float y, float z)
{
    float d[3] = {x, y, z};
    normalise_vector(d);
    std::memcpy(model_light_direction, d, sizeof d);
    // The old lights go first, so a new direction replaces the last one instead of adding to it.
    clear_lights();
    add_directional_light(d[0], d[1], d[2]);
}

// The end slot is not included, and the range is cut to the table. Only counts are zeroed, the
// lists keep their contents: mask 3 clears triangles and vertices, which is enough for draw_lists
// to draw nothing.
void clear_bone_channels(ModelInstance* in, int32_t first, int32_t end, uint32_t mask)
{
    for (int s = std::max(first, 0); s < std::min(end, TEXTURE_SLOTS); ++s) {
        RenderBatch& b = in->batch[s];
        if (mask & 1) b.triangle_count = 0;
        if (mask & 2) b.vertex_count = 0;
        if (mask & 4) b.uv_count = 0;
        if (mask & 8) b.colour_count = 0;
    }
}

// Moves the joints apart or together by scaling their pivots, while meshes other than "WEAPON"
// keep their size. It works on the model in place, so call it once per model: 1.1 applied twice
// gives 1.21.
void scale_player_model(ModelContainer* c, float factor)
{
    for (int i = 0; i < std::min<int>(16, c->mesh_count); ++i) {
        TcaMesh& m = c->meshes[i];
        for (float& v : m.vectors[TCA_PIVOT]) v *= factor;
        if (std::strcmp(m.node_name, "WEAPON") == 0)
            for (int v = 0; v < m.vertex_count; ++v)
                m.vertices[v].x *= factor, m.vertices[v].y *= factor, m.vertices[v].z *= factor;
    }
}

// Letting go of the shared lists frees those no other instance holds. The model is only forgotten,
// not deleted, so its owner must still free it.
void free_model_instance(ModelInstance* in)
{
    clear_batches(in);
    for (FlexiBatch& f : in->flexi) f = FlexiBatch{};
    in->pose_list.clear();
    in->levels[0] = in->levels[1] = LevelBatches{};
    in->model = nullptr;
    in->active = 0;
}

namespace {

// Both kinds of batch hand the device the same four lists.
void draw_lists(int32_t triangles, int32_t vertices, std::vector<float>& xyz, int32_t uv_count,
                const std::vector<float>& uvs, const std::vector<uint8_t>& colours, const std::vector<uint32_t>& indices)
{
    if (triangles == 0 || vertices == 0) return;
    // One index reads all three arrays, so coordinates and colours must cover every vertex; the
    // list builders see to that by filling in missing ones.
    set_vertex_array(static_cast<uint32_t>(vertices), 0, xyz.data());
    set_texcoord_array(static_cast<uint32_t>(uv_count), 0, uvs.data());
    set_colour_array(static_cast<uint32_t>(vertices), 0, colours.data());
    draw_vertex_arrays(3 * triangles, indices.data());
}

} // namespace

void draw_model_batch_alt(ModelInstance* in, int32_t slot)
{
    if (slot < 0 || slot >= TEXTURE_SLOTS) return;
    FlexiBatch& f = in->flexi[slot];
    // The counts are tested before the shared pointers are followed, because in a slot that was
    // never built those are null.
    if (f.triangle_count == 0 || f.vertex_count == 0) return;
    draw_lists(f.triangle_count, f.vertex_count, f.vertices, f.uv_count, *f.uvs, *f.colours, *f.facets);
}

void draw_model_batch(ModelInstance* in, int32_t slot)
{
    if (slot < 0 || slot >= TEXTURE_SLOTS) return;
    RenderBatch& b = in->batch[slot];
    draw_lists(b.triangle_count, b.vertex_count, b.vertices, b.uv_count, batch_uvs(b), batch_colours(b), batch_indices(b));
}

// Releases the textures and returns how many slots were in use. Slot numbers held by instances
// mean nothing afterwards, so their textures must be bound again and their lists rebuilt.
int32_t clear_texture_slots()
{
    const int32_t used = loaded_slot_count;
    for (int i = 0; i < used; ++i) {
        texture_slots[i].name.clear();
        release_texture(texture_slots[i].texture, 1);
        texture_slots[i].texture = NO_TEXTURE;
    }
    loaded_slot_count = 0;
    return used;
}

// Forgets the whole table without releasing any texture; a caller whose textures are still loaded
// has to run clear_texture_slots first.
void reset_texture_slots()
{
    for (TextureSlot& s : texture_slots) s = TextureSlot{std::string(), NO_TEXTURE};
    loaded_slot_count = 0;
    background_slot_count = 0;
}
