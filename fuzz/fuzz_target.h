#pragma once
// The entry point every fuzz target defines: libFuzzer calls it with each generated input, the
// replay main with each saved one. It returns 0; a violated invariant aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// An invariant of the target: a violation aborts, which the fuzzer reports with the input.
inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}
