/*
 * Packs bytes by replacing repeated strings with references into a ring of recent bytes, unpacks
 * them again, and builds picture files and archives on top of that coder. The encoder finds
 * repeats through a binary search tree of the strings in the ring, while the decoder needs the
 * ring alone. Both start at position 1 and advance one place per byte, so a position means the
 * same to each. Bits pass through a one-byte rack in bit_file, which lets streams follow one
 * another without padding, and a writer must be closed to flush its last bits.
 */
#include "platform/lzss.h"
#include "host/file_util.h"
#include "platform/memory.h"
#include "platform/text_reader.h"

#include "platform/directory.h"
#include "platform/files.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

constexpr uint32_t POSITION_BITS = 12;
constexpr uint32_t LENGTH_BITS = 4;
constexpr uint32_t WINDOW = 1u << POSITION_BITS;
// A reference costs 1 + 12 + 4 = 17 bits and a plain byte 9, so a match of one byte loses and a
// match of two (17 against 18) wins.
constexpr uint32_t BREAK_EVEN = 1;
constexpr uint32_t LOOK_AHEAD = (1u << LENGTH_BITS) + BREAK_EVEN; // 17
// The root sits one past the last ring position, so it can never be confused with a string's node.
constexpr uint32_t ROOT = WINDOW;
constexpr uint32_t END_OF_STREAM = 0;
// Shares the value 0 with END_OF_STREAM. Ring position 0 is therefore never a tree node, and a
// reference to it is free to mark the end.
constexpr uint32_t NONE = 0;

// A node's index is the ring position where its string starts. A parent of NONE means the position
// is not in the tree; its other links may then be stale.
struct tree_node {
    uint32_t parent, smaller, larger;
};

uint8_t ring[WINDOW + LOOK_AHEAD];
tree_node tree[WINDOW + 1];

uint32_t wrap(uint32_t position)
{
    return position & (WINDOW - 1);
}

void clear_tree()
{
    std::memset(tree, 0, sizeof tree);
}

// The whole tree hangs from the root's larger link, and the root's smaller link stays NONE.
void set_root_child(uint32_t node)
{
    tree[ROOT].larger = node;
    tree[node] = {ROOT, NONE, NONE};
}

// The child takes the node's place under its parent.
void contract_node(uint32_t node, uint32_t child)
{
    uint32_t parent = tree[node].parent;
    if (child != NONE) tree[child].parent = parent;
    if (tree[parent].larger == node)
        tree[parent].larger = child;
    else
        tree[parent].smaller = child;
    tree[node].parent = NONE;
}

// replacement takes node's parent and children.
void replace_node(uint32_t node, uint32_t replacement)
{
    uint32_t parent = tree[node].parent;
    if (tree[parent].smaller == node)
        tree[parent].smaller = replacement;
    else
        tree[parent].larger = replacement;
    tree[replacement] = tree[node];
    if (tree[replacement].smaller != NONE) tree[tree[replacement].smaller].parent = replacement;
    if (tree[replacement].larger != NONE) tree[tree[replacement].larger].parent = replacement;
    tree[node].parent = NONE;
}

// Does nothing for a position that is not in the tree, so the encoder can call it for places not
// yet filled.
void lzss_delete_node(uint32_t p)
{
    if (p == NONE || tree[p].parent == NONE) return;
    if (tree[p].larger == NONE) {
        contract_node(p, tree[p].smaller);
    } else if (tree[p].smaller == NONE) {
        contract_node(p, tree[p].larger);
    } else {
        // With two children, the largest string below p takes its place, which keeps the order.
        // That node has no larger child, so the recursive call ends in a contraction and goes no
        // deeper.
        uint32_t next = tree[p].smaller;
        while (tree[next].larger != NONE)
            next = tree[next].larger;
        // Must come before replace_node: if next is p's direct child, this changes p's links, and
        // the changed links are the ones to copy.
        lzss_delete_node(next);
        replace_node(p, next);
    }
}

// Inserts n; the best match length, its position in *match_position.
uint32_t lzss_insert_node(uint32_t n, uint32_t* match_position)
{
    // Position 0 is not inserted. The encoder then sees a match length of 0 and writes that byte
    // plainly.
    if (n == END_OF_STREAM) return 0;
    // The tree must not be empty here; encode roots the first string before it inserts others.
    uint32_t test = tree[ROOT].larger;
    uint32_t best = 0;
    for (;;) {
        uint32_t i = 0;
        int delta = 0;
        for (; i < LOOK_AHEAD; ++i) {
            delta = ring[wrap(n + i)] - ring[wrap(test + i)];
            if (delta != 0) break;
        }
        // On equal lengths the node met later on the way down wins.
        if (i >= best) {
            best = i;
            *match_position = test;
            if (best >= LOOK_AHEAD) {
                // All 17 bytes agree, so one node is enough. The new position takes over because
                // it will stay in the window longer.
                replace_node(test, n);
                return best;
            }
        }
        // delta is not 0 here, as a full match has already returned. The link is held by reference
        // so that an empty one can be filled in place.
        uint32_t& child = delta >= 0 ? tree[test].larger : tree[test].smaller;
        if (child == NONE) {
            child = n;
            tree[n] = {test, NONE, NONE};
            return best;
        }
        test = child;
    }
}

// A byte source for the encoder: memory or a stream.
struct byte_source {
    const uint8_t* data;
    uint32_t left;
    std::FILE* stream;
    int next()
    {
        // The result is an int, so a byte of 0xFF stays distinct from EOF.
        if (stream) return std::fgetc(stream);
        if (left == 0) return EOF;
        --left;
        return *data++;
    }
};

// Returns the number of input bytes coded, or -1 on a failed write.
int32_t encode(byte_source& in, bit_file& out)
{
    // Forgets the strings of an earlier stream. The ring keeps its old bytes, but no node leads to
    // them.
    clear_tree();
    uint32_t current = 1;
    uint32_t look_ahead = 0;
    int32_t coded = 0;
    // Fills positions 1 to 17 at most, so no wrap is needed. Empty input leaves look_ahead at 0,
    // and just the end token is written.
    for (; look_ahead < LOOK_AHEAD; ++look_ahead) {
        int c = in.next();
        if (c == EOF) break;
        ring[current + look_ahead] = static_cast<uint8_t>(c);
    }
    set_root_child(current);
    uint32_t match_length = 0, match_position = 0;
    // For "aaaa" the first byte goes out plainly. The string at 2 then matches the one at 1 for
    // three bytes, giving position 1 with stored length 1, and the end token follows: 9 + 17 + 13
    // = 39 bits.
    while (look_ahead > 0) {
        // Near the end of the input the comparison can run on into old ring bytes, so a match is
        // cut to the bytes that really remain.
        if (match_length > look_ahead) match_length = look_ahead;
        uint32_t step;
        if (match_length <= BREAK_EVEN) {
            step = 1;
            if (put_bit(out, 1) < 0 || put_bits(out, ring[current], 8) < 0) return -1;
        } else {
            step = match_length;
            if (put_bit(out, 0) < 0 || put_bits(out, match_position, POSITION_BITS) < 0 ||
                put_bits(out, match_length - (BREAK_EVEN + 1), LENGTH_BITS) < 0)
                return -1;
        }
        coded += static_cast<int32_t>(step);
        for (uint32_t i = 0; i < step; ++i) {
            // The incoming byte will overwrite this place, so the string that starts there has to
            // leave the tree first. Changing the byte earlier would break the tree's order.
            lzss_delete_node(wrap(current + LOOK_AHEAD));
            int c = in.next();
            if (c == EOF)
                --look_ahead;
            else
                ring[wrap(current + LOOK_AHEAD)] = static_cast<uint8_t>(c);
            current = wrap(current + 1);
            // Each byte passed gets its own node, but only the last insertion's match counts: it
            // belongs to the position where the next token starts.
            if (look_ahead > 0) match_length = lzss_insert_node(current, &match_position);
        }
    }
    // The end token is a 0 flag and position 0, with no length after it.
    if (put_bit(out, 0) < 0 || put_bits(out, END_OF_STREAM, POSITION_BITS) < 0) return -1;
    return coded;
}

// A byte sink for the decoder: bounded memory or a stream.
struct byte_sink {
    uint8_t* data;
    uint32_t room;
    std::FILE* stream;
    uint32_t written;
    bool put(uint8_t c)
    {
        if (stream) {
            if (std::fputc(c, stream) == EOF) return false;
        } else {
            // Room is tested per byte, so output that fills the buffer exactly still succeeds if
            // the end token comes next.
            if (room == 0) return false;
            --room;
            *data++ = c;
        }
        ++written;
        return true;
    }
};

// 1 at the end token, 0 when the stream breaks off, -1 when the sink is full.
int decode(bit_file& in, byte_sink& out)
{
    // Only the encoder searches the tree: the menus' pictures are unpacked
    // without touching it.
    uint32_t current = 1;
    for (;;) {
        int flag = get_bit(in);
        if (flag < 0) return 0;
        if (flag == 1) {
            int32_t c = get_bits(in, 8);
            if (c < 0) return 0;
            if (!out.put(static_cast<uint8_t>(c))) return -1;
            ring[current] = static_cast<uint8_t>(c);
            current = wrap(current + 1);
            continue;
        }
        int32_t position = get_bits(in, POSITION_BITS);
        if (position < 0) return 0;
        // Tested before the length is read, because the end token has none. The next stream in an
        // archive begins at the very next bit.
        if (position == static_cast<int32_t>(END_OF_STREAM)) return 1;
        int32_t length = get_bits(in, LENGTH_BITS);
        if (length < 0) return 0;
        // Copies one byte at a time, since a match may overlap its own output: with current at 2,
        // position 1 and stored length 1, the byte at 1 goes to 2, then 2 to 3 and 3 to 4.
        for (int32_t i = 0; i < length + static_cast<int32_t>(BREAK_EVEN + 1); ++i) {
            uint8_t c = ring[wrap(static_cast<uint32_t>(position + i))];
            if (!out.put(c)) return -1;
            ring[current] = c;
            current = wrap(current + 1);
        }
    }
}

// Case is checked letter by letter, so a mixed ending such as ".Lkz" passes too.
bool ends_with_lkz(const char* name)
{
    static const char suffix[] = ".LKZ";
    size_t n = std::strlen(name);
    if (n < 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        char c = name[n - 4 + i];
        if (c != suffix[i] && c != std::tolower(static_cast<unsigned char>(suffix[i]))) return false;
    }
    return true;
}

// Reads the list's next entry, its whitespace collapsed; false at its end
// (end of file or an empty line).
bool next_list_entry(std::FILE* list, std::string& entry)
{
    char line[1024];
    if (!std::fgets(line, sizeof line, list)) return false;
    collapse_whitespace(line, ' ');
    entry = line;
    return !entry.empty();
}

} // namespace

// The same start serves both directions: for a writer mask 0x80 means an empty rack, for a reader
// it means that a byte must be fetched first.
bit_file open_bit_file(std::FILE* stream)
{
    return bit_file{stream, 0x80, 0};
}

bit_file open_bit_writer(const char* name)
{
    return open_bit_file(host_open_for_writing(user_path(name), "wb"));
}

bit_file open_bit_reader(const char* name)
{
    return open_bit_file(std::fopen(user_path(name).c_str(), "rb"));
}

int close_bit_writer(bit_file& file, bool close_stream)
{
    int result = 0;
    // A mask of 0x80 means put_bit has already written the last full byte, so nothing is added.
    // The reset below makes a second flush harmless.
    if (file.mask != 0x80 && std::fputc(file.rack, file.stream) == EOF) result = -1;
    file.mask = 0x80;
    file.rack = 0;
    if (close_stream) {
        if (std::fclose(file.stream) != 0) result = -1;
        file.stream = nullptr;
    }
    return result;
}

void close_bit_reader(bit_file& file)
{
    if (file.stream) std::fclose(file.stream);
    file.stream = nullptr;
}

// Bits gather in the rack and reach the stream with every eighth one, so a write error shows up
// only on that call or at the close.
int put_bit(bit_file& file, int bit)
{
    if (bit) file.rack |= file.mask;
    file.mask >>= 1;
    if (file.mask == 0) {
        int written = std::fputc(file.rack, file.stream);
        file.rack = 0;
        file.mask = 0x80;
        if (written == EOF) return -1;
    }
    return 0;
}

int put_bits(bit_file& file, uint32_t value, int count)
{
    for (int bit = count - 1; bit >= 0; --bit)
        if (put_bit(file, (value >> bit) & 1) < 0) return -1;
    return 0;
}

namespace {
// The next byte into the rack when the one in hand is spent; false at the
// stream's end. Unlocked: a coding's stream is its own, and the lock taken
// for each byte cost as much as the unpacking.
bool fill_rack(bit_file& file)
{
    // Any other mask means the rack still holds unread bits. The mask returns to 0x80 after a
    // byte's last bit, which makes the next read fetch.
    if (file.mask != 0x80) return true;
    const int c = getc_unlocked(file.stream);
    if (c == EOF) return false;
    file.rack = static_cast<uint8_t>(c);
    return true;
}
} // namespace

int get_bit(bit_file& file)
{
    if (!fill_rack(file)) return -1;
    int bit = (file.rack & file.mask) ? 1 : 0;
    file.mask >>= 1;
    if (file.mask == 0) file.mask = 0x80;
    return bit;
}

// Keep count at 31 or below, or a valid value could read as the error -1. If the stream ends
// partway, the bits already taken are lost.
int32_t get_bits(bit_file& file, int count)
{
    // As many of the bits at once as the byte in hand still holds.
    uint32_t value = 0;
    while (count > 0) {
        if (!fill_rack(file)) return -1;
        // The mask marks the next unread bit, so its width is the number of bits left. With mask
        // 0x10 and count 12, the first round takes 5 bits and the second the top 7 of a new byte,
        // leaving mask 0x01.
        const int held = std::bit_width(static_cast<unsigned>(file.mask));
        const int take = std::min(held, count);
        const uint32_t bits = (file.rack & (2u * file.mask - 1u)) >> (held - take);
        value = value << take | bits;
        file.mask = held == take ? 0x80 : static_cast<uint8_t>(file.mask >> take);
        count -= take;
    }
    return static_cast<int32_t>(value);
}

void print_bits(std::FILE* out, uint32_t value, int count)
{
    for (int bit = count - 1; bit >= 0; --bit)
        std::fputc((value >> bit) & 1 ? '1' : '0', out);
}

// A stream that ends early but properly still succeeds, with a result short of destination +
// capacity; a caller that needs an exact size must compare. After a failure, destination may be
// partly written.
uint8_t* lzss_decode_to_memory(uint8_t* destination, uint32_t capacity, bit_file& in)
{
    byte_sink sink{destination, capacity, nullptr, 0};
    return decode(in, sink) == 1 ? destination + sink.written : nullptr;
}

const uint8_t* lzss_encode_from_memory(bit_file& out, const uint8_t* source, uint32_t count)
{
    byte_source in{source, count, nullptr};
    return encode(in, out) < 0 ? nullptr : source + count;
}

int32_t lzss_encode(std::FILE* source, bit_file& out)
{
    byte_source in{nullptr, 0, source};
    return encode(in, out);
}

int32_t lzss_decode_stream(bit_file& in, std::FILE* destination)
{
    byte_sink sink{nullptr, 0, destination, 0};
    return decode(in, sink) == 1 ? static_cast<int32_t>(sink.written) : -1;
}

uint8_t* load_lkz_image(std::FILE* stream, uint32_t* width_out, uint32_t* height_out, const char* what)
{
    uint8_t header[8];
    if (std::fread(header, 1, 8, stream) != 8) {
        std::fclose(stream);
        return nullptr;
    }
    // Built byte by byte, so the result does not depend on the host's byte order. The top byte is
    // made unsigned before the shift to keep it out of the sign bit.
    uint32_t width = header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24;
    uint32_t height = header[4] | header[5] << 8 | header[6] << 16 | static_cast<uint32_t>(header[7]) << 24;
    // Set before the size is judged, so the caller may see dimensions even when the result is
    // null.
    if (width_out) *width_out = width;
    if (height_out) *height_out = height;
    // A picture of nothing, or of more than 256 MB, is no picture of ours.
    uint64_t size = static_cast<uint64_t>(width) * height * 4;
    if (size == 0 || size > LKZ_MAX_IMAGE_BYTES) {
        std::fclose(stream);
        return nullptr;
    }
    // A match of 17 bits gives at most 17 bytes, so the packed bits left in
    // the file bound what they can unpack to: a header claiming more is
    // refused before its buffer is taken.
    const long here = std::ftell(stream);
    // A picture of 64 x 64 needs 16,384 bytes, so fewer than 2,048 packed bytes cannot be enough.
    // If the position or the end cannot be found, this test is skipped and the decoder decides.
    if (here >= 0 && std::fseek(stream, 0, SEEK_END) == 0) {
        const long end = std::ftell(stream);
        if (end < here || size > static_cast<uint64_t>(end - here) * 8 || std::fseek(stream, here, SEEK_SET) != 0) {
            std::fclose(stream);
            return nullptr;
        }
    }
    // Memory refused is no fault of the file's: it ends the game, named.
    uint8_t* pixels = static_cast<uint8_t*>(try_alloc_untracked(static_cast<size_t>(size)));
    if (!pixels) {
        std::fclose(stream);
        memory_refused(size, what ? what : "load_lkz_image: a packed picture");
    }
    bit_file in = open_bit_file(stream);
    uint8_t* end = lzss_decode_to_memory(pixels, static_cast<uint32_t>(size), in);
    std::fclose(stream);
    // Catches both a null from a broken stream and a stream that ended before the picture was
    // full.
    if (end != pixels + size) {
        std::free(pixels);
        return nullptr;
    }
    return pixels;
}

int save_lkz_image(std::FILE* stream, const lkz_image& image)
{
    uint64_t count = static_cast<uint64_t>(image.width) * image.height;
    // The encoder takes its byte count as 32 bits, so a larger picture is refused before anything
    // is written.
    bool ok = count * 4 <= 0xFFFFFFFFu;
    uint8_t header[8];
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(image.width >> (8 * i));
        header[4 + i] = static_cast<uint8_t>(image.height >> (8 * i));
    }
    ok = ok && std::fwrite(header, 1, 8, stream) == 8;
    // The extra byte keeps the request above zero for an empty picture, so that null can only mean
    // failure.
    uint8_t* bytes = ok ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(count * 4) + 1)) : nullptr;
    if (bytes) {
        // Stores each pixel lowest byte first on any host: 0x11223344 becomes 44 33 22 11.
        for (uint64_t i = 0; i < count; ++i)
            for (int b = 0; b < 4; ++b)
                bytes[i * 4 + b] = static_cast<uint8_t>(image.pixels[i] >> (8 * b));
        bit_file out = open_bit_file(stream);
        ok = lzss_encode_from_memory(out, bytes, static_cast<uint32_t>(count * 4)) != nullptr;
        // The close stands left of && so that it runs even after a failed encode; the fclose below
        // does the same.
        ok = close_bit_writer(out, false) == 0 && ok;
        std::free(bytes);
    } else {
        ok = false;
    }
    ok = std::fclose(stream) == 0 && ok;
    return ok ? 1 : 0;
}

image_object* new_image_object(uint32_t width, uint32_t height, uint32_t fill, const char* name)
{
    const uint64_t count = uint64_t{width} * height;
    if (count > LKZ_MAX_IMAGE_BYTES / 4) return nullptr;
    // Zeroed memory leaves the pointers null, so free_image_object can release an object that was
    // only half built.
    auto* image = static_cast<image_object*>(std::calloc(1, sizeof(image_object)));
    if (!image) return nullptr;
    image->width = width;
    image->height = height;
    image->depth = 32;
    // Asks for 4 bytes when there are no pixels, because malloc(0) may return null and would look
    // like a failure.
    image->pixels = static_cast<uint32_t*>(std::malloc(count ? count * 4 : 4));
    if (name) {
        image->name_length = static_cast<uint32_t>(std::strlen(name));
        image->name = static_cast<char*>(std::malloc(image->name_length + 1));
        if (image->name) std::memcpy(image->name, name, image->name_length + 1);
    }
    if (!image->pixels || (name && !image->name)) {
        free_image_object(image);
        return nullptr;
    }
    std::fill(image->pixels, image->pixels + count, fill);
    return image;
}

void free_image_object(image_object* image)
{
    if (!image) return;
    std::free(image->pixels);
    std::free(image->name);
    std::free(image);
}

int32_t build_lkz_archive(char* path, uint32_t capacity, const char* list_name, const char* archive_name,
                          lkz_progress progress)
{
    if (!ends_with_lkz(archive_name)) return LKZ_BAD_NAME;
    std::FILE* list = std::fopen(user_path(list_name).c_str(), "r");
    bit_file out = open_bit_writer(archive_name);
    // Both files are opened before either is tested, so whichever did open is closed here. A
    // failure of the archive itself gives the same code as one of the list.
    if (!list || !out.stream) {
        if (list) std::fclose(list);
        if (out.stream) std::fclose(out.stream);
        return LKZ_CANNOT_OPEN_LIST;
    }
    const size_t base = std::strlen(path);
    int32_t total = 0, result = 0;
    std::string entry;
    while (result == 0 && next_list_entry(list, entry)) {
        // Leaves room for the ending zero: the joined path may be at most capacity - 1 characters.
        if (base + entry.size() >= capacity) {
            result = LKZ_CANNOT_OPEN_MEMBER;
            break;
        }
        std::memcpy(path + base, entry.c_str(), entry.size() + 1);
        std::FILE* member = std::fopen(user_path(path).c_str(), "rb");
        // Cuts path back to the base directory at once, so the caller's string is restored on
        // every way out.
        path[base] = '\0';
        if (!member) {
            result = LKZ_CANNOT_OPEN_MEMBER;
            break;
        }
        // The same bit_file carries on from member to member, so one stream's end and the next
        // one's start can share a byte. No names or sizes are stored between them.
        int32_t count = lzss_encode(member, out);
        std::fclose(member);
        if (count < 0) {
            result = LKZ_ENCODE_FAILED;
            break;
        }
        total += count;
        // Receives the running total, whereas extract_lkz_archive passes the count of the single
        // member.
        if (progress) progress(total);
    }
    std::fclose(list);
    // The close is called first so that it happens after a failure too, while an earlier error
    // keeps its own code.
    if (close_bit_writer(out, true) < 0 && result == 0) result = LKZ_CANNOT_CLOSE;
    return result ? result : total;
}

int32_t extract_lkz_archive(const char* archive_name, const char* list_name, char* path, uint32_t capacity,
                            lkz_progress progress)
{
    const size_t base = std::strlen(path);
    // The empty path is tested first, since path[base - 1] would otherwise read before the string.
    if (base == 0 || path[base - 1] != '\\') return LKZ_BAD_NAME;
    bit_file in = open_bit_reader(archive_name);
    std::FILE* list = std::fopen(user_path(list_name).c_str(), "r");
    if (!in.stream || !list) {
        close_bit_reader(in);
        if (list) std::fclose(list);
        return LKZ_CANNOT_OPEN_INPUT;
    }
    int32_t result = 0;
    std::string entry;
    // Streams are matched to entries by order alone, so the list must name the members in the
    // order they were packed. An entry too many meets the end of the file and gives
    // LKZ_READ_ERROR.
    while (result == 0 && next_list_entry(list, entry)) {
        // A listed member must stay below the directory it is unpacked into.
        if (!name_stays_inside(entry.c_str()) || base + entry.size() >= capacity) {
            result = LKZ_CANNOT_CREATE_FILE;
            break;
        }
        std::memcpy(path + base, entry.c_str(), entry.size() + 1);
        std::string file = user_path(path);
        path[base] = '\0';
        std::FILE* out = host_open_for_writing(file, "wb");
        if (!out) {
            std::error_code ec;
            // Directories are made only after a first open has failed, and the open is then tried
            // once more.
            std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
            if (ec) {
                result = LKZ_CANNOT_MAKE_DIRECTORY;
                break;
            }
            out = host_open_for_writing(file, "wb");
            if (!out) {
                result = LKZ_CANNOT_CREATE_FILE;
                break;
            }
        }
        int32_t count = lzss_decode_stream(in, out);
        // fclose stands first so that the file is closed whatever the decoder returned. After a
        // broken stream the next member's start is unknown, so extraction stops.
        if (std::fclose(out) != 0 || count < 0) {
            result = LKZ_READ_ERROR;
            break;
        }
        if (progress) progress(count);
    }
    close_bit_reader(in);
    std::fclose(list);
    return result;
}
