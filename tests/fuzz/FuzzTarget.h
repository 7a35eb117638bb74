#pragma once

// One fuzz target: a function taking arbitrary bytes that checks what must hold for every input
// and aborts (through FUZZ_CHECK) when it does not. Built with clang's libFuzzer by
// scripts/fuzz.sh, and everywhere as a seeded loop (FuzzLoop.cpp) that CTest runs for a few
// seconds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: does not hold: %s\n", __FILE__, __LINE__, #condition);   \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)
