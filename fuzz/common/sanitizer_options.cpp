// Linked into every fuzz target. Freed memory is held back from reuse for
// 16 MB of later allocations rather than AddressSanitizer's usual 256 MB:
// still far more than any one input allocates, so a use after free within
// an input or the next is caught as before, but the allocator keeps
// recycling memory it has touched instead of faulting in fresh pages for
// each input, which cost the ROM and first-start targets a third of their
// time.

extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}
