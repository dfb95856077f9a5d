/*
 * Turns the bytes of a TCA model file into a ModelContainer of tracked arrays, builds per-figure
 * copies of such a model, and frees both. Data flows through one LeReader in file order: header,
 * nodes, meshes, skins, then from version 2 variant sets and keywords, with later sections checked
 * against counts stored by earlier ones. A failed check records its reason in the shared g_error
 * and clears the reader's ok flag, and read_tca then frees whatever had been built. Derivation
 * deep-copies the meshes and skins first and then overwrites texture coordinates in the copy, so
 * the shared model stays unchanged.
 */
#include "model/tca_model.h"

#include "model/le_reader.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One buffer serves all loads, so a message lasts until the next load; longer text is cut to 159
// characters.
char g_error[160];

// The fewest bytes a record can take in the file: empty strings, no arrays.
constexpr uint64_t MIN_MESH_BYTES = 3 + 15 * 4 + 3 * 2;
// The name's single byte, then the word, the vertex count and the triangle count: 7 bytes.
constexpr uint64_t MIN_SKIN_BYTES = 1 + 2 + 2 + 2;
// Target, kind, dimension count, the one stride present even with no dimensions, and the
// coordinate count: 9 bytes.
constexpr uint64_t MIN_VARIANT_BYTES = 2 + 1 + 2 + 2 + 2;

// Returns false so that a caller can record the reason and leave in one statement. The position is
// printed as it stands at the refusal, which is after the count or index that failed.
bool refuse(LeReader& r, const char* what)
{
    std::snprintf(g_error, sizeof g_error, "%s (at byte %u of %u)", what, r.pos, r.size);
    r.ok = false;
    return false;
}

// Texture names are looked up below the game's texture folder, and nowhere else.
std::string leaves_folder(const char* what, const char* name)
{
    // Callers pass c_str() of this temporary straight to refuse, which copies the text into
    // g_error before the string is destroyed at the end of that statement.
    return std::string(what) + " name \"" + name + "\" leads out of the data folder";
}

// Counts are signed: 0 or less, and so anything from 32768 up, means none.
int16_t read_count(LeReader& r)
{
    // For example 32767 stays 32767, while 32768 becomes -32768 and is returned as 0. Callers can
    // therefore multiply the result by a record size without a negative value turning into a huge
    // unsigned one.
    int16_t n = static_cast<int16_t>(r.u16());
    return n > 0 ? n : 0;
}

// A zeroed tracked block of n records, or null for none.
template <class T> T* take(uint32_t n, const char* tag)
{
    // Zero-filling matters to cleanup: when parsing stops halfway, pointers not yet reached are
    // null and drop skips them. The null for n = 0 means an array pointer may be null whenever its
    // count is 0.
    if (n == 0) return nullptr;
    T* p = static_cast<T*>(alloc_mem(static_cast<uint32_t>(n * sizeof(T)), tag));
    std::memset(static_cast<void*>(p), 0, n * sizeof(T));
    return p;
}

void drop(void* p)
{
    if (p) free_mem(p);
}

char* read_new_string(LeReader& r)
{
    // The extra byte holds the terminator, so even an empty string gets a block of its own, which
    // the container's cleanup must free.
    uint32_t n = r.string_length();
    char* s = take<char>(n + 1, "tca string");
    r.string(s, n + 1);
    return s;
}

void read_vec3s(LeReader& r, TcaVec3* v, int n)
{
    // The comma operator runs left to right, so x, y and z are taken in file order. There is no
    // bounds check here: callers ask r.have for 12 bytes per vector first.
    for (int i = 0; i < n; ++i) v[i].x = r.f32(), v[i].y = r.f32(), v[i].z = r.f32();
}

void read_uvs(LeReader& r, TcaUV* v, int n)
{
    for (int i = 0; i < n; ++i) v[i].u = r.f32(), v[i].v = r.f32();
}

bool read_nodes(LeReader& r, ModelContainer* c)
{
    int16_t groups = read_count(r);
    // Each group needs at least its own 2-byte node count, so a count too large for the file is
    // refused before memory is taken for it.
    if (!r.have(2u * groups)) return refuse(r, "node groups run past the end");
    c->groups = take<TcaNodeGroup>(groups, "tca node groups");
    c->group_count = groups;
    for (int g = 0; g < groups; ++g) {
        TcaNodeGroup& grp = c->groups[g];
        int16_t n = read_count(r);
        if (!r.have(44u * n)) return refuse(r, "nodes run past the end");
        grp.nodes = take<TcaNode>(n, "tca nodes");
        grp.count = n;
        for (int i = 0; i < n; ++i) {
            for (float& v : grp.nodes[i].values) v = r.f32();
            r.string(grp.nodes[i].name, sizeof grp.nodes[i].name);
        }
    }
    return r.ok;
}

bool read_keys3(LeReader& r, TcaKey3* k, int n)
{
    for (int i = 0; i < n; ++i) {
        for (float& v : k[i].v) v = r.f32();
        k[i].time = r.u32();
    }
    return r.ok;
}

bool read_mesh(LeReader& r, ModelContainer* c, int index)
{
    // The mesh array, and the key tracks when the header asks for them, must already be allocated
    // by parse. Each array's count is stored beside it because skins and variant sets are later
    // checked against these counts.
    TcaMesh& m = c->meshes[index];
    r.string(m.texture, sizeof m.texture);
    // An empty texture name is accepted and skips the folder check.
    if (r.ok && m.texture[0] && !name_stays_inside(m.texture))
        return refuse(r, leaves_folder("texture", m.texture).c_str());
    r.string(m.name, sizeof m.name);
    r.string(m.node_name, sizeof m.node_name);
    for (auto& vec : m.vectors)
        for (float& v : vec) v = r.f32();
    // The three declarators are evaluated in order, so the counts are read as vertices, normals,
    // facets. All three precede the arrays, which lets one check cover them: 10 vertices, 10
    // normals and 12 facets need 120 + 120 + 96 = 336 bytes.
    int16_t nv = read_count(r), nn = read_count(r), nf = read_count(r);
    if (!r.have(12u * nv + 12u * nn + 8u * nf)) return refuse(r, "mesh arrays run past the end");
    m.vertices = take<TcaVec3>(nv, "tca vertices");
    m.vertex_count = nv;
    read_vec3s(r, m.vertices, nv);
    m.normals = take<TcaVec3>(nn, "tca normals");
    m.normal_count = nn;
    read_vec3s(r, m.normals, nn);
    m.facets = take<uint16_t[4]>(nf, "tca facets");
    m.facet_count = nf;
    // Only the first three indices are drawn; the fourth may be anything
    // (65535 marks a triangle).
    for (int f = 0; f < nf; ++f)
        for (int k = 0; k < 4; ++k) {
            m.facets[f][k] = r.u16();
            // With no vertices, any facet at all is refused here.
            if (k < 3 && m.facets[f][k] >= nv) return refuse(r, "facet names a vertex the mesh lacks");
        }
    if (c->tex_coords) {
        int16_t nt = read_count(r);
        if (!r.have(8u * nt)) return refuse(r, "texture coordinates run past the end");
        m.uvs = take<TcaUV>(nt, "tca texture coordinates");
        m.uv_count = nt;
        read_uvs(r, m.uvs, nt);
    }
    if (c->mesh_keys) {
        TcaMeshKeys& k = c->key_tracks[index];
        int16_t a = read_count(r), b = read_count(r), cc = read_count(r);
        // A three-value key takes 12 bytes plus a 4-byte time, a four-value key 16 plus 4, hence
        // 16 and 20.
        if (!r.have(16u * a + 20u * b + 16u * cc)) return refuse(r, "mesh keys run past the end");
        k.a_keys = take<TcaKey3>(a, "tca mesh keys");
        k.a = a;
        read_keys3(r, k.a_keys, a);
        k.b_keys = take<TcaKey4>(b, "tca mesh keys");
        k.b = b;
        for (int i = 0; i < b; ++i) {
            for (float& v : k.b_keys[i].v) v = r.f32();
            k.b_keys[i].time = r.u32();
        }
        k.c_keys = take<TcaKey3>(cc, "tca mesh keys");
        k.c = cc;
        read_keys3(r, k.c_keys, cc);
    }
    // The file stores this index only when the header announces a node section, so reading it
    // otherwise would shift everything after it by 2 bytes. 65535 stands for no node.
    m.node_index = c->node_section ? r.u16() : 65535;
    m.spare = 65535;
    return r.ok ? true : refuse(r, "mesh runs past the end");
}

bool read_skin(LeReader& r, ModelContainer* c, TcaSkin& s)
{
    r.string(s.name, sizeof s.name);
    if (r.ok && s.name[0] && !name_stays_inside(s.name)) return refuse(r, leaves_folder("skin", s.name).c_str());
    s.word = r.u16();
    int16_t k = read_count(r);
    if (!r.have(4u * k)) return refuse(r, "skin vertices run past the end");
    s.mesh_of = take<uint16_t>(k, "tca skin");
    s.vertex_of = take<uint16_t>(k, "tca skin");
    // Not filled from the file: this is zeroed room for one vector per skin vertex.
    s.work = take<TcaVec3>(k, "tca skin work");
    s.vertex_count = k;
    for (int i = 0; i < k; ++i) {
        s.mesh_of[i] = r.u16();
        s.vertex_of[i] = r.u16();
        // The mesh index is tested first, since the second test uses it to look up that mesh's
        // vertex count. This is why meshes have to be read before skins.
        if (s.mesh_of[i] >= c->mesh_count || s.vertex_of[i] >= c->meshes[s.mesh_of[i]].vertex_count)
            return refuse(r, "skin vertex names a mesh vertex the file lacks");
    }
    // Normals and texture coordinates have no count of their own in a skin; there is exactly one
    // per skin vertex, so k serves for both.
    if (c->skin_normals) {
        if (!r.have(12u * k)) return refuse(r, "skin normals run past the end");
        s.normals = take<TcaVec3>(k, "tca skin normals");
        read_vec3s(r, s.normals, k);
    }
    if (c->tex_coords) {
        if (!r.have(8u * k)) return refuse(r, "skin texture coordinates run past the end");
        s.uvs = take<TcaUV>(k, "tca skin texture coordinates");
        read_uvs(r, s.uvs, k);
    }
    int16_t t = read_count(r);
    if (!r.have(6u * t)) return refuse(r, "skin triangles run past the end");
    s.triangles = take<uint32_t[3]>(t, "tca skin triangles");
    s.triangle_count = t;
    for (int i = 0; i < t; ++i)
        for (int j = 0; j < 3; ++j) {
            // Indices are 16-bit in the file and widened to 32 bits in memory, so the check above
            // counts 6 bytes per triangle although each takes 12 once loaded.
            s.triangles[i][j] = r.u16();
            if (s.triangles[i][j] >= static_cast<uint32_t>(k)) return refuse(r, "skin triangle names a vertex the skin lacks");
        }
    return r.ok;
}

// How many texture coordinates the target of a variant set has, or -1 when
// the set names a mesh or skin the file lacks.
int variant_target_coords(const ModelContainer* c, const TcaVariantSet& v)
{
    // Kind 0 aims at a mesh and any other value at a skin. A mesh without coordinates gives 0,
    // which lets through only a set that lists no indices; a skin without them gives -1 and is
    // refused.
    if (v.kind == 0) return v.target < c->mesh_count ? c->meshes[v.target].uv_count : -1;
    return v.target < c->skin_count && c->skins[v.target].uvs ? c->skins[v.target].vertex_count : -1;
}

bool read_variant(LeReader& r, ModelContainer* c, TcaVariantSet& v)
{
    v.target = r.u16();
    v.kind = r.u8();
    int16_t dims = read_count(r);
    if (!r.have(2u * (dims + 1))) return refuse(r, "variant strides run past the end");
    // There is one stride more than there are dimensions: the last entry is the total number of
    // alternatives. Strides 1, 3, 6 describe a dimension of three choices and one of two, six
    // alternatives in all.
    v.strides = take<uint16_t>(dims + 1, "tca variant");
    for (int i = 0; i <= dims; ++i) v.strides[i] = r.u16();
    // Set before the names are allocated, so free_variant has to test dim_names as well as the
    // count.
    v.dim_count = dims;
    int16_t d = read_count(r);
    v.dim_names = take<char*>(dims, "tca variant names");
    for (int i = 0; i < dims && r.ok; ++i) v.dim_names[i] = read_new_string(r);
    uint32_t alts = v.strides[dims];
    // Each alternative is a full row of d coordinates at 8 bytes each, after d 2-byte indices.
    // With 6 alternatives and d = 4 that is 8 + 192 = 200 bytes. The 64-bit product keeps large
    // counts from wrapping.
    if (!r.have(2u * d + 8ull * alts * d)) return refuse(r, "variant alternatives run past the end");
    v.coord_count = d;
    v.target_indices = take<uint16_t>(d, "tca variant");
    for (int i = 0; i < d; ++i) v.target_indices[i] = r.u16();
    v.alternatives = take<TcaUV>(alts * d, "tca variant alternatives");
    read_uvs(r, v.alternatives, static_cast<int>(alts * d));
    // Checking the indices against the target here is what lets apply_variant write through them
    // without any test of its own.
    int coords = variant_target_coords(c, v);
    if (coords < 0) return refuse(r, "variant set names a mesh or skin the file lacks");
    for (int i = 0; i < d; ++i)
        if (v.target_indices[i] >= coords) return refuse(r, "variant set names a texture coordinate its target lacks");
    return r.ok;
}

bool parse(LeReader& r, ModelContainer* c)
{
    // Four bytes are required though three are compared, because the version byte follows directly
    // and is read next.
    if (!r.have(4) || std::memcmp(r.data, "TCA", 3) != 0) return refuse(r, "not a TCA file");
    r.pos = 3;
    c->version = r.u8();
    if (c->version == 0) return refuse(r, "version 0");
    c->mesh_section = r.u16();
    c->mesh_keys = r.u16();
    c->zero = 0;
    c->skin_normals = r.u16();
    c->tex_coords = r.u16();
    c->node_section = r.u16();
    for (uint16_t& w : c->reserved) w = r.u16();
    c->reserved2 = r.u16();
    // One test covers all the header words, as ok stays false once a read has failed.
    if (!r.ok) return refuse(r, "header runs past the end");
    if (c->node_section && !read_nodes(r, c)) return false;
    // A count is refused when the bytes left cannot hold that many of the
    // smallest record it counts.
    if (c->mesh_section) {
        int16_t m = read_count(r);
        if (!r.ok) return refuse(r, "mesh count runs past the end");
        // The product is made in 64 bits. 1000 meshes, for instance, need at least 1000 * 69 =
        // 69000 bytes to be left.
        if (!r.have(MIN_MESH_BYTES * uint64_t(m))) return refuse(r, "meshes run past the end");
        c->meshes = take<TcaMesh>(m, "tca meshes");
        if (c->mesh_keys) c->key_tracks = take<TcaMeshKeys>(m, "tca mesh key tracks");
        // Stored before the meshes are read, so that after a failure free_tca_arrays also visits
        // the half-read ones; those not reached are still zero.
        c->mesh_count = m;
        for (int i = 0; i < m; ++i)
            if (!read_mesh(r, c, i)) return false;
    }
    int16_t s = read_count(r);
    if (!r.ok) return refuse(r, "skin count runs past the end");
    if (!r.have(MIN_SKIN_BYTES * uint64_t(s))) return refuse(r, "skins run past the end");
    c->skins = take<TcaSkin>(s, "tca skins");
    c->skin_count = s;
    for (int i = 0; i < s; ++i)
        if (!read_skin(r, c, c->skins[i])) return false;
    if (!r.ok) return refuse(r, "skin count runs past the end");
    // A version 1 file ends after its skins, so its variant and keyword counts stay 0.
    if (c->version >= 2) {
        int16_t v = read_count(r);
        if (!r.ok) return refuse(r, "variant set count runs past the end");
        if (!r.have(MIN_VARIANT_BYTES * uint64_t(v))) return refuse(r, "variant sets run past the end");
        c->variants = take<TcaVariantSet>(v, "tca variants");
        c->variant_count = v;
        for (int i = 0; i < v; ++i)
            if (!read_variant(r, c, c->variants[i])) return false;
        int16_t w = read_count(r);
        if (!r.ok) return refuse(r, "keyword count runs past the end");
        if (!r.have(w)) return refuse(r, "keywords run past the end");
        c->keywords = take<char*>(w, "tca keywords");
        c->keyword_count = w;
        for (int i = 0; i < w && r.ok; ++i) c->keywords[i] = read_new_string(r);
        if (!r.ok) return refuse(r, "keywords run past the end");
    }
    // The last section ends the file. Bytes left over mean a count read as
    // fewer than the file holds (one with its top bit set reads as none):
    // the model would be taken without what they hold.
    if (r.remaining() != 0) {
        char what[96];
        std::snprintf(what, sizeof what, "%u bytes after the model's last record", r.remaining());
        return refuse(r, what);
    }
    return true;
}

void free_variant(TcaVariantSet& v)
{
    // Names not yet read when parsing failed are null, which drop accepts.
    for (int i = 0; i < v.dim_count && v.dim_names; ++i) drop(v.dim_names[i]);
    drop(v.dim_names);
    drop(v.strides);
    drop(v.target_indices);
    drop(v.alternatives);
}

void free_skin_arrays(TcaSkin& s)
{
    drop(s.mesh_of);
    drop(s.vertex_of);
    drop(s.work);
    drop(s.normals);
    drop(s.uvs);
    drop(s.triangles);
}

void free_mesh_arrays(TcaMesh& m)
{
    drop(m.vertices);
    drop(m.normals);
    drop(m.facets);
    drop(m.uvs);
    drop(m.vertices2);
}

// T may itself be an array type: for facets it is uint16_t[4], so n counts facets and 8 bytes are
// copied for each. A count of 0 gives null and src is not touched.
template <class T> T* copy_array(const T* src, uint32_t n, const char* tag)
{
    T* p = take<T>(n, tag);
    if (n) std::memcpy(static_cast<void*>(p), src, n * sizeof(T));
    return p;
}

// Position (from 0) of the first word of a space-separated list that begins
// with the whole of s, counting from word 1; -1 when none does.
int prefix_word_position(const char* list, const char* s)
{
    // In "hair short long", "lo" gives 2 and "hair" gives -1, because word 0 is counted but not
    // compared. An empty s matches word 1 if there is one.
    size_t n = std::strlen(s);
    int p = 0;
    for (const char* w = list; *w;) {
        while (*w == ' ') ++w;
        if (!*w) break;
        const char* end = w;
        while (*end && *end != ' ') ++end;
        if (p >= 1 && static_cast<size_t>(end - w) >= n && std::strncmp(w, s, n) == 0) return p;
        ++p;
        w = end;
    }
    return -1;
}

void apply_variant(ModelContainer* c, const ModelContainer* shared, const TcaVariantSet& v,
                   const char* const* figure, int figure_count)
{
    // The index is a mixed-radix number: each dimension adds its stride times its choice from 0.
    // With strides 1, 3, 6, picking word 3 of the first list and word 2 of the second gives 1 * 2
    // + 3 * 1 = 5, the last of six. A set without dimensions uses alternative 0.
    uint32_t alternative = 0;
    for (int i = 0; i < v.dim_count; ++i) {
        const char* keyword = nullptr;
        for (int k = 0; k < shared->keyword_count && !keyword; ++k)
            if (tca_strings_equal(shared->keywords[k], v.dim_names[i])) keyword = shared->keywords[k];
        // A dimension whose name equals none of the model's keyword lists adds nothing, which
        // amounts to its first choice.
        if (!keyword) continue;
        int p = -1;
        // The figure's keywords are tried in their given order, and the first that matches a word
        // of this list decides.
        for (int f = 0; f < figure_count && p < 0; ++f) p = prefix_word_position(keyword, figure[f]);
        // The list exists but the figure chooses nothing from it, so the whole set is dropped.
        // Nothing has been written yet, and the copy keeps the shared model's coordinates.
        if (p < 1) return;
        alternative += static_cast<uint32_t>(v.strides[i]) * static_cast<uint32_t>(p - 1);
    }
    if (alternative >= v.strides[v.dim_count]) return; // the file offers no such alternative
    TcaUV* uvs = v.kind == 0 ? c->meshes[v.target].uvs : c->skins[v.target].uvs;
    // Rows of coord_count coordinates lie one after another: with 4 coordinates, alternative 5
    // starts at entry 20. The values come from the shared model's set and go into the derived
    // copy. Where two sets touch the same coordinate, the later one wins.
    for (int i = 0; i < v.coord_count; ++i) uvs[v.target_indices[i]] = v.alternatives[alternative * v.coord_count + i];
}

} // namespace

// Empty after a successful read. The pointer is to the shared buffer, so copy the text if it must
// outlive the next load.
const char* tca_error() { return g_error; }

bool read_tca(ModelContainer* c, const uint8_t* data, uint32_t size)
{
    // Old contents are overwritten, not freed, so a container that still owns arrays must go
    // through free_tca_arrays first. Starting from zero is also what makes cleanup after a partial
    // parse possible.
    std::memset(c, 0, sizeof *c);
    g_error[0] = 0;
    LeReader r(data, size);
    if (parse(r, c)) return true;
    free_tca_arrays(c);
    // Clears the header fields too, which free_tca_arrays leaves alone, so a failed read hands
    // back an all-zero container.
    std::memset(c, 0, sizeof *c);
    return false;
}

int load_tca_file(ModelContainer* c, const char* path)
{
    // This refusal and the next return before c is written, so c keeps its previous contents; only
    // read_tca clears it.
    if (!file_exists(path)) {
        std::snprintf(g_error, sizeof g_error, "cannot open %s", path);
        return 0;
    }
    // An empty file holds no model (and tracked memory gives no empty buffer).
    if (get_filelength(path) == 0) {
        std::snprintf(g_error, sizeof g_error, "the file is empty");
        return 0;
    }
    uint32_t size = 0;
    uint8_t* data = load_file(path, &size);
    bool ok = read_tca(c, data, size);
    // The file buffer can go at once, on success or failure, because parsing copies names and
    // arrays into the container's own storage.
    free_mem(data);
    return ok ? 1 : 0;
}

void free_tca_arrays(ModelContainer* c)
{
    // Arrays inside a record are freed before the array of records that points to them. The
    // pointer tests in these loops cover a count that was set without its array.
    for (int g = 0; g < c->group_count && c->groups; ++g) drop(c->groups[g].nodes);
    drop(c->groups);
    for (int m = 0; m < c->mesh_count && c->meshes; ++m) {
        free_mesh_arrays(c->meshes[m]);
        if (c->key_tracks) {
            drop(c->key_tracks[m].a_keys);
            drop(c->key_tracks[m].b_keys);
            drop(c->key_tracks[m].c_keys);
        }
    }
    drop(c->meshes);
    drop(c->key_tracks);
    for (int s = 0; s < c->skin_count && c->skins; ++s) free_skin_arrays(c->skins[s]);
    drop(c->skins);
    for (int v = 0; v < c->variant_count && c->variants; ++v) free_variant(c->variants[v]);
    drop(c->variants);
    for (int k = 0; k < c->keyword_count && c->keywords; ++k) drop(c->keywords[k]);
    drop(c->keywords);
    // Clearing pointers and counts makes a second call harmless. The container itself is not freed
    // here, so it may live inside another object.
    c->meshes = nullptr, c->groups = nullptr, c->key_tracks = nullptr, c->skins = nullptr;
    c->variants = nullptr, c->keywords = nullptr;
    c->mesh_count = c->group_count = c->skin_count = c->variant_count = c->keyword_count = 0;
}

void free_tca_model(ModelContainer* c)
{
    // Frees the container as well as its arrays, so c must come from tracked memory, as
    // derive_tca_model's result does.
    if (!c) return;
    free_tca_arrays(c);
    free_mem(c);
}

ModelContainer* derive_tca_model(const ModelContainer* shared, const char* const* keywords, int keyword_count)
{
    // The result owns all its arrays, so either model can be freed first. Node groups, mesh keys,
    // variant sets and keywords are not carried over; their counts and pointers stay zero from
    // take.
    ModelContainer* c = take<ModelContainer>(1, "derived model");
    c->mesh_section = 1;
    c->skin_normals = shared->skin_normals;
    c->tex_coords = 1;
    c->node_section = 1;
    c->mesh_count = shared->mesh_count;
    c->skin_count = shared->skin_count;
    c->meshes = take<TcaMesh>(shared->mesh_count, "derived meshes");
    for (int i = 0; i < shared->mesh_count; ++i) {
        const TcaMesh& s = shared->meshes[i];
        TcaMesh& m = c->meshes[i];
        std::memcpy(m.texture, s.texture, sizeof m.texture);
        std::memcpy(m.name, s.name, sizeof m.name);
        std::memcpy(m.node_name, s.node_name, sizeof m.node_name);
        std::memcpy(m.vectors, s.vectors, sizeof m.vectors);
        m.vertex_count = s.vertex_count, m.normal_count = s.normal_count, m.facet_count = s.facet_count;
        m.uv_count = s.uv_count;
        m.node_index = s.node_index;
        m.spare = 65535;
        m.vertices = copy_array(s.vertices, s.vertex_count, "derived vertices");
        m.vertex_count2 = s.vertex_count;
        // A second, independent copy of the source vertices, so changing one array leaves the
        // other intact. Models read from a file leave this pointer null.
        m.vertices2 = copy_array(s.vertices, s.vertex_count, "derived vertices");
        m.normals = copy_array(s.normals, s.normal_count, "derived normals");
        m.facets = copy_array(s.facets, s.facet_count, "derived facets");
        m.uvs = copy_array(s.uvs, s.uv_count, "derived texture coordinates");
    }
    c->skins = take<TcaSkin>(shared->skin_count, "derived skins");
    for (int i = 0; i < shared->skin_count; ++i) {
        const TcaSkin& s = shared->skins[i];
        TcaSkin& k = c->skins[i];
        std::memcpy(k.name, s.name, sizeof k.name);
        k.word = s.word;
        k.vertex_count = s.vertex_count;
        k.triangle_count = s.triangle_count;
        k.mesh_of = copy_array(s.mesh_of, s.vertex_count, "derived skin");
        k.vertex_of = copy_array(s.vertex_of, s.vertex_count, "derived skin");
        // Work vectors start at zero instead of being copied from the shared model.
        k.work = take<TcaVec3>(s.vertex_count, "derived skin work");
        if (s.normals) k.normals = copy_array(s.normals, s.vertex_count, "derived skin normals");
        if (s.uvs) k.uvs = copy_array(s.uvs, s.vertex_count, "derived skin texture coordinates");
        k.triangles = copy_array(s.triangles, s.triangle_count, "derived skin triangles");
    }
    // This has to come after the copies, since apply_variant overwrites coordinates in c's own
    // arrays. The keywords are used here and not kept, so another choice means deriving another
    // model.
    for (int v = 0; v < shared->variant_count; ++v) apply_variant(c, shared, shared->variants[v], keywords, keyword_count);
    return c;
}

void free_derived_tca_model(ModelContainer** c)
{
    // Takes the address of the caller's pointer and nulls it, so calling it again does nothing.
    if (!*c) return;
    free_tca_model(*c);
    *c = nullptr;
}

bool tca_strings_equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

char* tca_copy_string(const char* s)
{
    size_t n = std::strlen(s);
    // The size includes the terminator, so an empty string still yields a block. The caller owns
    // it and releases it with free_mem.
    char* p = take<char>(static_cast<uint32_t>(n + 1), "string copy");
    std::memcpy(p, s, n + 1);
    return p;
}

int tca_word_position(const char* list, const char* word)
{
    size_t n = std::strlen(word);
    // Unlike prefix_word_position, this counts from 1, compares the first word too, and needs the
    // whole word to match: in "short long", "long" gives 2 and "lon" gives -1. An empty word is
    // never found, because the words compared have at least one character.
    int p = 1;
    for (const char* w = list; *w;) {
        while (*w == ' ') ++w;
        if (!*w) break;
        const char* end = w;
        while (*end && *end != ' ') ++end;
        if (static_cast<size_t>(end - w) == n && std::strncmp(w, word, n) == 0) return p;
        ++p;
        w = end;
    }
    return -1;
}
