// Code highlighting: load time of the grammar set, and throughput on the fenced code blocks of
// the Markdown files under node_modules, next to highlight.js (under node) on the same blocks.
//   bench_highlight [FOLDER]   (default: the project's node_modules)
// Cold: a freshly loaded set, so every grammar is inflated and its patterns compiled on first
// use. Warm: grammars loaded, the memo of blocks cleared before each pass. Cached: every block
// served from the memo. Medians of several passes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "median_time.hpp"
#include "render/highlight.hpp"
#include "render/highlight_cache.hpp"
#include "render/language_token.hpp"
#include "render/syntax_data.hpp"
#include "render/syntax_highlighter.hpp"
#include "render/syntax_set.hpp"

using namespace scriptory;
namespace fs = std::filesystem;

using scriptory::bench::median_ms;

namespace {

constexpr int kRounds = 7;

struct Block {
    std::string token;
    std::string code;
};


std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fenced blocks with an info string, found line by line (enough for a benchmark corpus).
void collect_fenced_blocks(const std::string& text, std::vector<Block>& blocks) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || indent > 3) continue;
        char fence = line[indent];
        if (fence != '`' && fence != '~') continue;
        std::size_t length = line.find_first_not_of(fence, indent) - indent;
        if (line.find_first_not_of(fence, indent) == std::string::npos || length < 3) continue;
        std::string info = line.substr(indent + length);
        std::string word = info.substr(0, info.find_first_of(" \t"));
        std::string token(language_token(word));
        Block block{token, {}};
        while (std::getline(lines, line)) {
            std::size_t at = line.find_first_not_of(' ');
            if (at != std::string::npos && at <= 3 && line.compare(at, length, std::string(length, fence)) == 0 &&
                line.find_first_not_of(std::string(1, fence) + " \t", at) == std::string::npos)
                break;
            std::size_t strip = std::min(indent, line.find_first_not_of(' ') == std::string::npos
                                                     ? line.size()
                                                     : line.find_first_not_of(' '));
            block.code += line.substr(strip);
            block.code += '\n';
        }
        if (!token.empty()) blocks.push_back(std::move(block));
    }
}

std::vector<Block> corpus_blocks(const fs::path& folder, const syntax::SyntaxSet& set) {
    std::vector<Block> blocks;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied)) {
        if (!entry.is_regular_file()) continue;
        std::string extension = entry.path().extension().string();
        if (extension == ".md" || extension == ".markdown") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) collect_fenced_blocks(read_text(file), blocks);
    std::erase_if(blocks, [&](const Block& block) { return !set.find(block.token); });
    return blocks;
}

std::size_t total_bytes(const std::vector<Block>& blocks) {
    std::size_t bytes = 0;
    for (const auto& block : blocks) bytes += block.code.size();
    return bytes;
}

double mb_per_s(std::size_t bytes, double ms) { return ms > 0 ? bytes / 1e6 / (ms / 1000) : 0; }

nlohmann::json run_highlight_js(const std::vector<Block>& blocks) {
    fs::path input = fs::temp_directory_path() / ("bench-highlight-" + std::to_string(::getpid()) + ".json");
    nlohmann::json list = nlohmann::json::array();
    for (const auto& block : blocks) list.push_back({{"token", block.token}, {"code", block.code}});
    std::ofstream(input) << list.dump();
    std::string command = "node '" SCRIPTORY_SOURCE_DIR "/bench/bench_highlight_hljs.mjs' '" + input.string() + "' " +
                          std::to_string(kRounds);
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
        ::pclose(pipe);
    }
    fs::remove(input);
    try {
        return nlohmann::json::parse(output);
    } catch (const nlohmann::json::exception&) {
        std::fprintf(stderr, "highlight.js did not run (is node_modules installed?)\n");
        return nullptr;
    }
}

void print_row(const char* name, std::size_t bytes, double ms) {
    std::printf("  %-34s %9.2f ms  %8.2f MB/s\n", name, ms, mb_per_s(bytes, ms));
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(SCRIPTORY_SOURCE_DIR) / "node_modules";

    double load_ms = median_ms(21, [] { syntax::SyntaxSet set(syntax::embedded_syntax_bytes()); });
    std::printf("grammar set: %zu bytes, loaded in %.2f ms (median)\n", syntax::embedded_syntax_bytes().size(), load_ms);

    const syntax::SyntaxSet& set = syntax::embedded_syntax_set();
    std::vector<Block> all = corpus_blocks(folder, set);
    nlohmann::json js = run_highlight_js(all);
    std::vector<Block> shared;
    if (js.is_object())
        for (std::size_t index : js["indices"].get<std::vector<std::size_t>>()) shared.push_back(all[index]);

    auto cold_ms = [&](const std::vector<Block>& blocks) {
        return median_ms(kRounds, [&] {
            syntax::SyntaxSet fresh(syntax::embedded_syntax_bytes());
            for (const auto& block : blocks) syntax::highlight_with_syntax(fresh, *fresh.find(block.token), block.code);
        });
    };
    auto pass = [](const std::vector<Block>& blocks) {
        std::string out;
        for (const auto& block : blocks) {
            out.clear();
            highlight_code(out, block.token, block.code);
        }
    };
    auto warm_ms = [&](const std::vector<Block>& blocks) {
        pass(blocks);
        return median_ms(kRounds, [&] {
            HIGHLIGHT_CACHE.clear();
            pass(blocks);
        });
    };
    auto cached_ms = [&](const std::vector<Block>& blocks) {
        HIGHLIGHT_CACHE.clear();
        pass(blocks);
        return median_ms(kRounds, [&] { pass(blocks); });
    };

    std::printf("\nall fenced blocks with a grammar: %zu blocks, %zu bytes, from %s\n", all.size(), total_bytes(all),
                folder.string().c_str());
    print_row("ours, cold", total_bytes(all), cold_ms(all));
    print_row("ours, warm", total_bytes(all), warm_ms(all));
    print_row("ours, cached", total_bytes(all), cached_ms(all));

    if (!js.is_object()) return 1;
    std::size_t bytes = total_bytes(shared);
    std::printf("\nblocks highlight.js also knows: %zu blocks, %zu bytes\n", shared.size(), bytes);
    double ours_cold = cold_ms(shared);
    double ours_warm = warm_ms(shared);
    double theirs_cold = js["first_ms"].get<double>();
    double theirs_warm = js["warm_ms"].get<double>();
    print_row("ours, cold", bytes, ours_cold);
    print_row("highlight.js, first pass", bytes, theirs_cold);
    print_row("ours, warm", bytes, ours_warm);
    print_row("highlight.js, later passes", bytes, theirs_warm);
    std::printf("  warm throughput: %.2f x highlight.js (target: at least 2 x)\n",
                ours_warm > 0 ? theirs_warm / ours_warm : 0.0);
    return 0;
}
