// Replays inputs through a fuzz target without libFuzzer: every file named on
// the command line, and every file inside each folder named there, in order
// of name. Used where the fuzzer is not built (g++, MinGW): the seed corpus
// then runs in every configuration's tests, under the sanitizers and Wine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path p = fs::absolute(argv[i]);
        if (fs::is_directory(p)) {
            for (const auto& e : fs::directory_iterator(p))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else {
            inputs.push_back(p);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 2;
    }
    for (const auto& p : inputs) {
        std::ifstream f(p, std::ios::binary);
        std::vector<std::uint8_t> data(std::istreambuf_iterator<char>(f), {});
        if (!f.good() && !f.eof()) {
            std::fprintf(stderr, "replay: cannot read %s\n", p.string().c_str());
            return 2;
        }
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::printf("replay: %zu inputs, every check held\n", inputs.size());
    return 0;
}
