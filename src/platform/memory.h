// Tracked memory: every buffer the game takes comes from here, and the
// table of live buffers catches frees of unknown pointers. Running out of
// memory, a zero-size request and a bad free are fatal errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The name tag says what the buffer is for; it is not kept, but a request
// that fails (no memory, or a zero size) names it in the error.
void* alloc_mem(uint32_t size, const char* name_tag);
// The same, the buffer zeroed (a large one holds no memory until written).
void* alloc_zeroed_mem(uint32_t size, const char* name_tag);
void free_mem(void* p);
void* realloc_mem(void* p, uint32_t new_size);

// 1 when a block of that size can be had now (taken and given back at once).
int32_t can_allocate(uint32_t size);
// The largest size, not below a + b unless even that fails, that can be had.
uint32_t largest_free_block(uint32_t a, uint32_t b);
// Shut-down: releases the table's own blocks after the first (not the
// buffers); the entries they held are no longer tracked.
void free_alloc_table();
// Pumps window messages once for each live buffer.
void pump_messages_n();
// Untracked allocation.
void* global_alloc_raw(uint32_t unused, uint32_t size);
void global_free_raw(void* p);

constexpr int32_t ALLOC_TABLE_BLOCK_ENTRIES = 256;
extern int32_t alloc_count;  // live tracked buffers
extern uint32_t alloc_bytes; // their total size
// Blocks in the table's chain (alloc_count / 256 + 1).
int32_t alloc_table_blocks();
// The size of the tracked buffer, 0 when it is not tracked.
uint32_t alloc_size_of(const void* p);

// Memory the system refused: fatal error 195 ("insufficient free memory"),
// naming what it was for (with its file where there is one) and the size
// (0: not known).
[[noreturn]] void memory_refused(uint64_t size, const char* what);
// An untracked buffer for code that frees it with std::free; refused (after
// one more try, as a tracked one), memory_refused naming what.
void* alloc_untracked(size_t size, const char* what);
// The same, null when refused, for a caller with something to let go of
// before it calls memory_refused.
void* try_alloc_untracked(size_t size);
// The work under way on this thread while a scope of it lasts: memory the
// standard library asks for and is refused is named by the innermost one.
class MemoryUse {
public:
    explicit MemoryUse(std::string what);
    ~MemoryUse();
    MemoryUse(const MemoryUse&) = delete;
    MemoryUse& operator=(const MemoryUse&) = delete;
};
// From start-up on, memory the standard library is refused (a picture's,
// a model's buffer) ends the game through memory_refused, naming the
// MemoryUse in force, never in an uncaught exception that says nothing.
void install_memory_refusal_handler();

// Tests: make the system allocator refuse its next n requests, and refuse
// every block larger than largest (0: no limit).
void alloc_refuse_next(int32_t n);
void alloc_limit_block_size(uint32_t largest);
// Tests: frees the tracked buffers taken since alloc_count was first.
void free_tracked_from(int32_t first);
