// The loop that drives a fuzz target where libFuzzer is not at hand: every file named on the
// command line (a file or a folder of seed inputs) is run first, then inputs made from a seeded
// random generator: random bytes, seeds with bytes changed, inserted or cut, and seeds spliced
// with pieces of known trouble-makers. A failing input is written to "fuzz-crash-<target>"
// before the target aborts, so it can be replayed by naming it on the command line.
//
//   fuzz_gbk [--seconds N] [--runs N] [--seed N] [seed files or folders...]

#include "FuzzTarget.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::string g_target;
const Bytes *g_current = nullptr;

// Writes the input being run when the target aborts.
void keepFailingInput(int)
{
    if (g_current) {
        std::ofstream out("fuzz-crash-" + g_target, std::ios::binary);
        out.write(reinterpret_cast<const char *>(g_current->data()), std::streamsize(g_current->size()));
        std::fprintf(stderr, "failing input written to fuzz-crash-%s\n", g_target.c_str());
    }
}

void runOne(const Bytes &input)
{
    g_current = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    g_current = nullptr;
}

Bytes readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Texts that have broken parsers before: quotes, wildcards, line breaks, lone surrogates in
// UTF-8 disguise, GBK lead bytes without their trail, numbers at the edges.
const char *const Pieces[] = {
    "'", "\"", "%", "_", "\\", "\r\n", "\n", "\0", "=", "[", "]", ";", "[SYSCARD]", "CARDTYPE=IC",
    "\xef\xbb\xbf", "\xed\xa0\x80", "\xf0\x9f\x98\x80", "\x81", "\xfe\xff", "\xa1\xa1", "\xc4\xe3\xba\xc3",
    "-", "+", ".", "0", "1e308", "9999999999999999999999", "-0", "0.005", "10000000", "nan", "inf",
    "2026-02-30", "2026-12-12", "0000-00-00", "9999-12-31", "{", "}", "\"memory\"", "\"psc\"", ":",
    "\"errorCounter\"", "[1,2,3]", "null", "true", "\"chip\":\"SLE4428\"",
};

Bytes mutate(std::mt19937_64 &random, const std::vector<Bytes> &seeds)
{
    std::uniform_int_distribution<int> choice(0, 99);
    Bytes input;
    if (!seeds.empty() && choice(random) < 70)
        input = seeds[random() % seeds.size()];
    const int edits = 1 + int(random() % 8);
    for (int e = 0; e < edits; ++e) {
        const int kind = choice(random);
        const size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        if (kind < 30 && !input.empty()) {
            input[random() % input.size()] = uint8_t(random());
        } else if (kind < 55) {
            const char *piece = Pieces[random() % std::size(Pieces)];
            const size_t length = piece[0] ? std::strlen(piece) : 1;
            input.insert(input.begin() + long(at), piece, piece + length);
        } else if (kind < 75 && !input.empty()) {
            const size_t length = random() % (input.size() - at + 1);
            input.erase(input.begin() + long(at), input.begin() + long(at + length));
        } else if (kind < 90) {
            const size_t length = random() % 16;
            for (size_t i = 0; i < length; ++i)
                input.insert(input.begin() + long(at), uint8_t(random()));
        } else if (!seeds.empty()) {
            const Bytes &other = seeds[random() % seeds.size()];
            input.insert(input.begin() + long(at), other.begin(), other.end());
        }
    }
    if (input.size() > 4096)
        input.resize(4096);
    return input;
}

} // namespace

int main(int argc, char **argv)
{
    g_target = std::filesystem::path(argv[0]).filename().string();
    double seconds = 2;
    long runs = -1;
    unsigned long long seed = 20261212;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::atol(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::filesystem::is_directory(arg)) {
            for (const auto &entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    seeds.push_back(readFile(entry.path()));
        } else {
            seeds.push_back(readFile(arg));
        }
    }
    std::signal(SIGABRT, keepFailingInput);
    for (const Bytes &input : seeds)
        runOne(input);
    std::mt19937_64 random(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long done = 0;
    while (runs < 0 ? std::chrono::steady_clock::now() < end : done < runs) {
        runOne(mutate(random, seeds));
        ++done;
    }
    std::printf("%s: %zu seed inputs and %ld generated inputs held (seed %llu)\n", g_target.c_str(), seeds.size(),
                done, seed);
    return 0;
}
