// Tests that hold good inputs store them as the seed corpus of a fuzz program of tests/fuzz:
// build/fuzz-corpus/<program>/<name>. `./build.sh fuzz` starts each program from there.
#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

inline bool QRWriteFuzzSeed(std::string_view program, std::string_view name, std::string_view bytes)
{
    std::filesystem::path folder = std::filesystem::path(QR_FUZZ_CORPUS_DIR) / program;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}
