// Code highlighting throughput per language, ours next to highlight.js (under node) on the same
// real code: about 200 KB per language, read from the files of this machine (system headers, the
// Python library, node_modules, documentation) and from build-cache/bench-code (Go, Rust and
// Java sources that bench/fetch_code.sh fetches on the first run).
//   bench_highlight [ROUNDS]   (default 5)
// Cold: the first use of the grammar (ours: a freshly loaded grammar set, so the grammar is
// inflated and its patterns compiled; highlight.js: a fresh node process). Warm: the grammar
// already in use (ours: the engine alone, no memo of blocks; highlight.js: later passes in the
// same process). The rounds run the two engines in turn, language by language, so that a busy
// machine slows both alike; min and median over the rounds, in MB/s, and ours / highlight.js.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "commands/utf8.hpp"
#include "median_time.hpp"
#include "render/syntax_data.hpp"
#include "render/syntax_highlighter.hpp"
#include "render/syntax_set.hpp"

using namespace scriptory;
using scriptory::bench::Samples;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBytesPerLanguage = 200'000;
constexpr std::size_t kLargestFile = 100'000;
constexpr int kHljsPasses = 5;

const std::string kSource = SCRIPTORY_SOURCE_DIR;

struct Language {
    const char* name;
    const char* token;  // ours
    const char* hljs;
    std::vector<std::string> roots;
    std::vector<std::string> extensions;  // empty: every file under the roots
    std::vector<std::string> excluded;    // path parts that rule a file out
};

std::vector<Language> languages() {
    std::string modules = kSource + "/node_modules";
    std::string fetched = kSource + "/build-cache/bench-code";
    return {
        {"C++", "cpp", "cpp", {"/usr/include/c++/12/bits", "/usr/include/gtest"}, {".h", ".tcc"}, {}},
        {"C", "c", "c", {"/usr/include"}, {".h"}, {"c++", "gtest", "gmock", "nlohmann", "benchmark"}},
        {"Python", "py", "python", {"/usr/lib/python3.11"}, {".py"}, {"/test", "site-packages"}},
        {"JavaScript", "js", "javascript", {modules}, {".js", ".mjs", ".cjs"}, {".min."}},
        {"TypeScript", "ts", "typescript", {modules}, {".ts"}, {}},
        {"Rust", "rs", "rust", {fetched + "/rust", "/usr/share/cargo/registry"}, {".rs"}, {}},
        {"Go", "go", "go", {fetched + "/go"}, {".go"}, {}},
        {"Java", "java", "java", {fetched + "/java"}, {".java"}, {}},
        {"HTML", "html", "xml", {"/usr/share/doc"}, {".html"}, {}},
        {"CSS", "css", "css", {modules, "/usr/share/doc"}, {".css"}, {".min."}},
        {"JSON", "json", "json", {modules, "/usr/share"}, {".json"}, {}},
        {"YAML", "yaml", "yaml", {"/usr/lib/google-cloud-sdk", modules, "/usr/share", "/etc"}, {".yaml", ".yml"}, {}},
        {"Shell", "sh", "bash", {"/usr/share/bash-completion/completions"}, {}, {}},
        {"Markdown", "md", "markdown", {modules}, {".md"}, {}},
    };
}

// Fetches the Go, Rust and Java code on the first run (a download the program itself never needs).
void fetch_code() {
    if (fs::exists(kSource + "/build-cache/bench-code/.complete")) return;
    std::printf("fetching Go, Rust and Java code into build-cache/bench-code (once)\n");
    std::fflush(stdout);
    std::string command = "bash '" + kSource + "/bench/fetch_code.sh'";
    if (std::system(command.c_str()) != 0) std::printf("fetching the code failed: those languages are left out\n");
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool wanted(const Language& language, const fs::path& path) {
    std::string text = path.string();
    for (const auto& part : language.excluded)
        if (text.find(part) != std::string::npos) return false;
    if (language.extensions.empty()) return language.roots.front() == path.parent_path().string();
    return std::find(language.extensions.begin(), language.extensions.end(), path.extension().string()) !=
           language.extensions.end();
}

// Whole files, in path order, until the language has enough code.
std::vector<std::string> gather_code(const Language& language) {
    std::vector<std::string> blocks;
    std::size_t bytes = 0;
    for (const auto& root : language.roots) {
        std::error_code error;
        if (!fs::is_directory(root, error)) continue;
        std::vector<fs::path> files;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
             it != end; it.increment(error)) {
            if (error) break;
            if (it->is_regular_file(error) && wanted(language, it->path())) files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            if (bytes >= kBytesPerLanguage) return blocks;
            std::error_code size_error;
            auto size = fs::file_size(file, size_error);
            if (size_error || size < 200 || size > kLargestFile) continue;
            std::string code = read_text(file);
            if (!is_valid_utf8(code) || code.find('\0') != std::string::npos) continue;
            bytes += code.size();
            blocks.push_back(std::move(code));
        }
    }
    return blocks;
}

std::size_t total_bytes(const std::vector<std::string>& blocks) {
    std::size_t bytes = 0;
    for (const auto& block : blocks) bytes += block.size();
    return bytes;
}

double elapsed_ms(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double highlight_all_ms(const syntax::SyntaxSet& set, const char* token, const std::vector<std::string>& blocks) {
    auto start = std::chrono::steady_clock::now();
    std::size_t syntax = *set.find(token);
    for (const auto& code : blocks) {
        try {
            syntax::highlight_with_syntax(set, syntax, code);
        } catch (const std::exception&) {
            // A failing grammar costs what it cost until it failed, as in a render.
        }
    }
    return elapsed_ms(start);
}

struct HljsRun {
    bool ok = false;
    double first_ms = 0;
    double later_ms = 0;  // median of the later passes
};

HljsRun run_highlight_js(const fs::path& input, std::size_t index) {
    std::string command = "node '" + kSource + "/bench/bench_highlight_hljs.mjs' '" + input.string() + "' " +
                          std::to_string(index) + " " + std::to_string(kHljsPasses);
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
        ::pclose(pipe);
    }
    HljsRun run;
    try {
        auto json = nlohmann::json::parse(output);
        auto later = json["later_ms"].get<std::vector<double>>();
        std::sort(later.begin(), later.end());
        run = {true, json["first_ms"].get<double>(), later[later.size() / 2]};
    } catch (const nlohmann::json::exception&) {
    }
    return run;
}

double mb_per_s(std::size_t bytes, double ms) { return ms > 0 ? static_cast<double>(bytes) / 1e6 / (ms / 1000) : 0; }

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    auto load_start = std::chrono::steady_clock::now();
    { syntax::SyntaxSet set(syntax::embedded_syntax_bytes()); }
    std::printf("grammar set: %zu bytes, outer layer read in %.2f ms\n", syntax::embedded_syntax_bytes().size(),
                elapsed_ms(load_start));

    fetch_code();
    std::vector<Language> list = languages();
    std::vector<std::vector<std::string>> code;
    nlohmann::json input{{"languages", nlohmann::json::array()}};
    for (const auto& language : list) {
        code.push_back(gather_code(language));
        input["languages"].push_back({{"hljs", language.hljs}, {"blocks", code.back()}});
    }
    fs::path input_path = fs::temp_directory_path() / ("bench-highlight-" + std::to_string(::getpid()) + ".json");
    std::ofstream(input_path) << input.dump();

    const syntax::SyntaxSet& shared = syntax::embedded_syntax_set();
    std::vector<Samples> ours_cold(list.size()), ours_warm(list.size()), theirs_cold(list.size()),
        theirs_warm(list.size());
    std::vector<bool> theirs_ok(list.size(), true);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!code[i].empty()) highlight_all_ms(shared, list[i].token, code[i]);  // the warm engine's first use
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (code[i].empty()) continue;
            {
                syntax::SyntaxSet fresh(syntax::embedded_syntax_bytes());
                ours_cold[i].values.push_back(highlight_all_ms(fresh, list[i].token, code[i]));
            }
            ours_warm[i].values.push_back(highlight_all_ms(shared, list[i].token, code[i]));
            HljsRun theirs = run_highlight_js(input_path, i);
            theirs_ok[i] = theirs_ok[i] && theirs.ok;
            theirs_cold[i].values.push_back(theirs.first_ms);
            theirs_warm[i].values.push_back(theirs.later_ms);
        }
    }
    fs::remove(input_path);

    std::printf("\nMB/s over %d rounds, min / median of the times (ours / hljs: how many times faster we are)\n",
                rounds);
    std::printf("%-11s %6s | %-23s %-23s %-13s | %-23s %-23s %-13s\n", "", "KB", "cold ours min/med",
                "cold hljs min/med", "ours/hljs", "warm ours min/med", "warm hljs min/med", "ours/hljs");
    bool all_ran = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::size_t bytes = total_bytes(code[i]);
        if (code[i].empty()) {
            std::printf("%-11s no code found (run scripts/setup.sh and bench/fetch_code.sh)\n", list[i].name);
            all_ran = false;
            continue;
        }
        if (!theirs_ok[i]) {
            std::printf("%-11s highlight.js did not run (is node_modules installed?)\n", list[i].name);
            all_ran = false;
            continue;
        }
        auto column = [&](const Samples& figures) {
            // The fastest time gives the highest throughput: min time is the max MB/s.
            return std::make_pair(mb_per_s(bytes, figures.min()), mb_per_s(bytes, figures.median()));
        };
        auto [oc_best, oc_med] = column(ours_cold[i]);
        auto [tc_best, tc_med] = column(theirs_cold[i]);
        auto [ow_best, ow_med] = column(ours_warm[i]);
        auto [tw_best, tw_med] = column(theirs_warm[i]);
        std::printf("%-11s %6zu | %9.2f / %-11.2f %9.2f / %-11.2f %5.2f / %-5.2f | %9.2f / %-11.2f %9.2f / %-11.2f "
                    "%5.2f / %-5.2f%s\n",
                    list[i].name, bytes / 1000, oc_best, oc_med, tc_best, tc_med, oc_best / tc_best, oc_med / tc_med,
                    ow_best, ow_med, tw_best, tw_med, ow_best / tw_best, ow_med / tw_med,
                    bytes < kBytesPerLanguage / 2 ? "  (less code than wanted)" : "");
    }
    std::printf("\ntarget: ours / hljs at least 1 cold and warm for every language but Markdown (aim: 2)\n");

    // Time must grow with the size of a block, not faster: the C++ code as one block of 1 MB
    // and of 2 MB, and as one line of each size (its line breaks taken out).
    if (!code[0].empty()) {
        std::string joined;
        for (const auto& block : code[0]) joined += block;
        auto sized = [&](std::size_t bytes, bool one_line) {
            std::string block;
            while (block.size() < bytes) block += joined;
            block.resize(bytes);
            if (one_line) std::replace(block.begin(), block.end(), '\n', ' ');
            return std::vector<std::string>{block};
        };
        for (bool one_line : {false, true}) {
            double one = highlight_all_ms(shared, list[0].token, sized(1'000'000, one_line));
            double two = highlight_all_ms(shared, list[0].token, sized(2'000'000, one_line));
            std::printf("C++ %s: 1 MB in %.0f ms, 2 MB in %.0f ms: %.2f x the time (linear: 2)\n",
                        one_line ? "as one line" : "as one block", one, two, two / one);
        }
    }
    return all_ran ? 0 : 1;
}
