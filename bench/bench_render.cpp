// Render throughput over a corpus of real Markdown: the Markdown files in the project's
// node_modules (the CommonMark spec text among them). Prints, for one run, the parser
// library alone (its own HTML writer, same extensions), our full render_markdown, and the
// shares of parsing, our writer and the sanitiser. Run by hand:
//   build/bench/bench_render [project folder, default "."] [rounds, default 5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/utf8.hpp"
#include "render/markdown_tree.hpp"
#include "render/nesting_limit.hpp"
#include "render/render_markdown.hpp"
#include "render/sanitizer.hpp"

namespace fs = std::filesystem;
using namespace scriptory;

namespace {

std::vector<std::string> load_corpus(const fs::path& root) {
    std::vector<std::string> docs;
    fs::path modules = root / "node_modules";
    std::error_code error;
    std::vector<fs::path> paths;
    for (auto it = fs::recursive_directory_iterator(modules, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        const fs::path& path = it->path();
        std::string name = path.filename().string();
        bool markdown = path.extension() == ".md" || path.extension() == ".markdown" ||
                        (name == "spec.txt" && path.string().find("commonmark-spec") != std::string::npos);
        if (markdown && it->is_regular_file(error)) paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        if (!text.empty() && is_valid_utf8(text)) docs.push_back(std::move(text));
    }
    return docs;
}

using Clock = std::chrono::steady_clock;

template <class Work>
double best_seconds(int rounds, Work&& work) {
    double best = 1e100;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path root = argc > 1 ? argv[1] : ".";
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<std::string> docs = load_corpus(root);
    if (docs.empty()) {
        std::printf("no Markdown files under %s; run scripts/setup.sh first\n", (root / "node_modules").c_str());
        return 1;
    }
    std::size_t files = docs.size(), bytes = 0;
    for (const auto& doc : docs) bytes += doc.size();
    // Whole further passes over the files until the corpus holds at least 1 MB.
    for (std::size_t i = 0; bytes < 1024 * 1024; ++i) {
        docs.push_back(docs[i]);
        bytes += docs.back().size();
    }
    double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    std::printf("corpus: %zu Markdown files from %s, %zu documents, %.2f MB\n", files, (root / "node_modules").c_str(),
                docs.size(), megabytes);

    const ImageMode mode = ImageMode::link("/docs", true);
    std::size_t sink = 0;
    for (const auto& doc : docs) sink += render_markdown(doc, mode).size();  // warms the highlighter

    double bare = best_seconds(rounds, [&] {
        for (const auto& doc : docs) sink += library_html(doc).size();
    });
    double full = best_seconds(rounds, [&] {
        for (const auto& doc : docs) sink += render_markdown(doc, mode).size();
    });

    // The same work step by step, for the shares.
    std::vector<ParsedDocument> parsed;
    std::vector<WrittenHtml> written;
    double parse = best_seconds(rounds, [&] {
        parsed.clear();
        for (const auto& doc : docs) parsed.push_back(parse_document(doc));
    });
    double write = best_seconds(rounds, [&] {
        written.clear();
        for (const auto& doc : parsed) written.push_back(write_document(doc));
    });
    double sanitize = best_seconds(rounds, [&] {
        for (const auto& html : written) sink += sanitize_written_html(html, mode).size();
    });
    double parser_everywhere = best_seconds(rounds, [&] {
        for (const auto& html : written) sink += sanitize_html(limit_nesting(html.html), mode).size();
    });
    double steps = parse + write + sanitize;

    auto per_mb = [&](double seconds) { return seconds * 1000.0 / megabytes; };
    std::printf("bare cmark-gfm (its own HTML writer):  %8.2f ms/MB\n", per_mb(bare));
    std::printf("render_markdown (full):                %8.2f ms/MB  (%.2fx bare; target within 4x)\n", per_mb(full),
                full / bare);
    std::printf("shares: parse %.0f%%, writer %.0f%%, sanitiser %.0f%%\n", 100 * parse / steps, 100 * write / steps,
                100 * sanitize / steps);
    std::printf("sanitiser: %.2f ms/MB; with the HTML parser over every block it would be %.2f ms/MB\n",
                per_mb(sanitize), per_mb(parser_everywhere));
    std::printf("(best of %d rounds; checksum %zu)\n", rounds, sink % 1000);
    return 0;
}
