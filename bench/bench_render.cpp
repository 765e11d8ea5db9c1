// Render cost where the user feels it: every pause in typing renders the whole document.
// Prints, from one run with the measurements interleaved round by round:
//   - a corpus of real Markdown: the files under the project's node_modules and the system's
//     documentation folder (READMEs, the Node.js manual shipped with Debian's nodejs: many
//     fenced blocks with info strings, badges, raw HTML blocks and inline HTML);
//   - the parser library alone (its parse and its own HTML writer) against our full render,
//     and the shares of our steps (in this process the library's list appends are the
//     program's own, as in the program, so its table rows are not quadratic here either);
//   - crafted shapes (attribute floods, wide tables, deep nesting, ...), each as time per MB
//     against the real corpus;
//   - the peak memory of rendering a 20 MiB document, against its size.
// Run by hand:
//   build/bench/bench_render [project folder, default "."] [rounds, default 7]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <cmark-gfm.h>

#include "commands/utf8.hpp"
#include "median_time.hpp"
#include "render/code_blocks_ahead.hpp"
#include "render/highlight.hpp"
#include "render/highlight_cache.hpp"
#include "render/markdown_tree.hpp"
#include "render/previous_render.hpp"
#include "render/render_markdown.hpp"

namespace fs = std::filesystem;
using namespace scriptory;
using scriptory::bench::Samples;

namespace {

constexpr std::size_t kCorpusBytes = 2 * 1024 * 1024;
constexpr std::size_t kLargeDocumentBytes = 20 * 1024 * 1024;

bool is_markdown(const fs::path& path) {
    std::string extension = path.extension().string();
    return extension == ".md" || extension == ".markdown";
}

std::vector<fs::path> markdown_files(const fs::path& folder) {
    std::vector<fs::path> paths;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        // Release notes are long tables of commit links, not documents people edit.
        if (it->path().filename().string().starts_with("CHANGELOG_")) continue;
        if (is_markdown(it->path()) && it->is_regular_file(error)) paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Corpus {
    std::vector<std::string> docs;
    std::size_t bytes = 0;
    double megabytes() const { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
};

// Whole files, in path order, until the corpus holds enough text.
void add_files(Corpus& corpus, const fs::path& folder, std::size_t limit) {
    for (const auto& path : markdown_files(folder)) {
        if (corpus.bytes >= limit) return;
        std::string text = read_text(path);
        if (text.empty() || !is_valid_utf8(text)) continue;
        corpus.bytes += text.size();
        corpus.docs.push_back(std::move(text));
    }
}

// What makes the corpus representative, counted in the parsed trees, and its code blocks
// (first word of the info string, code) for timing the highlighter alone.
struct Features {
    int fenced_with_info = 0, html_blocks = 0, inline_html = 0, images = 0;
    std::vector<std::pair<std::string, std::string>> code_blocks;
};

Features count_features(const Corpus& corpus) {
    Features features;
    for (const auto& doc : corpus.docs) {
        MarkdownTree tree = parse_markdown_tree(doc);
        cmark_iter* iter = cmark_iter_new(tree.get());
        for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
            if (event != CMARK_EVENT_ENTER) continue;
            cmark_node* node = cmark_iter_get_node(iter);
            switch (cmark_node_get_type(node)) {
                case CMARK_NODE_CODE_BLOCK: {
                    features.fenced_with_info += *cmark_node_get_fence_info(node) != '\0';
                    features.code_blocks.emplace_back(code_block_language(node), cmark_node_get_literal(node));
                    break;
                }
                case CMARK_NODE_HTML_BLOCK: ++features.html_blocks; break;
                case CMARK_NODE_HTML_INLINE: ++features.inline_html; break;
                case CMARK_NODE_IMAGE: ++features.images; break;
                default: break;
            }
        }
        cmark_iter_free(iter);
    }
    return features;
}

// Repeats `unit(i)` until the text holds about `bytes`.
std::string repeat_until(std::size_t bytes, const std::function<std::string(int)>& unit) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) text += unit(i);
    return text;
}

std::string attribute_list(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += " a" + std::to_string(i) + "=\"\"";
    return list;
}

struct Shape {
    const char* name;
    std::string text;
};

std::vector<Shape> crafted_shapes() {
    constexpr std::size_t kSize = 512 * 1024;
    std::vector<Shape> shapes;
    shapes.push_back({"attribute flood, HTML block (50,000 attributes)",
                      "<div" + attribute_list(50000) + ">\nx\n</div>\n\ntext after\n"});
    shapes.push_back({"attribute flood, inline HTML (50,000 attributes)",
                      "text <span" + attribute_list(50000) + ">x</span> more\n"});
    shapes.push_back({"wide table (3,000 columns)", [] {
                          std::string header = "|", rule = "|", row = "|";
                          for (int i = 0; i < 3000; ++i) {
                              header += " c" + std::to_string(i) + " |";
                              rule += " --- |";
                              row += " v" + std::to_string(i % 10) + " |";
                          }
                          return header + "\n" + rule + "\n" + repeat_until(kSize, [&](int) { return row + "\n"; });
                      }()});
    shapes.push_back({"deep nesting, raw HTML", repeat_until(kSize, [](int) { return std::string("<div><span>x\n"); })});
    shapes.push_back({"deep nesting, block quotes and lists", repeat_until(kSize, [](int) {
                          std::string line;
                          for (int depth = 0; depth < 40; ++depth) line += depth % 2 ? "- " : "> ";
                          return line + "x\n";
                      })});
    shapes.push_back({"many reference definitions", repeat_until(kSize, [](int i) {
                          std::string label = "ref" + std::to_string(i);
                          return "[" + label + "]: https://example.com/" + label + " \"T\"\n" +
                                 (i % 50 == 0 ? "\nsee [" + label + "] and [x][" + label + "]\n\n" : "");
                      })});
    shapes.push_back({"many unclosed raw blocks", repeat_until(kSize, [](int i) {
                          return "<p align=\"center\">\n  <img src=\"https://img.shields.io/badge/b-" + std::to_string(i) +
                                 "-green\">\n\nSome *text* with `code` and a [link](https://example.com/).\n\n";
                      })});
    // Each block closes the formatting its raw HTML left open, and the next one opens it again.
    shapes.push_back({"unclosed formatting, raw paragraphs", repeat_until(kSize, [](int i) {
                          return "<p><i class=\"c" + std::to_string(i) + "\">words left in italics\n\n";
                      })});
    shapes.push_back({"unclosed formatting, several tags in raw items", repeat_until(kSize, [](int i) {
                          return "<li><b title=\"t" + std::to_string(i) + "\"><i><u>words left open\n\n";
                      })});
    shapes.push_back({"long lines", repeat_until(kSize, [](int) {
                          return repeat_until(64 * 1024, [](int k) {
                                     return "word *em* `c` www.example.com/" + std::to_string(k) + " ";
                                 }) + "\n\n";
                      })});
    return shapes;
}

using Clock = std::chrono::steady_clock;

// Processor time of all the process's threads: the render shares its work out, so its wall
// time alone hides what the work costs.
double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Thread switches of all the process's threads, given up or forced: handing work to a helper
// and waiting for it costs switches, which wall time on an idle machine hides.
double thread_switches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw);
}

// What one measured run took: wall and processor time, and thread switches.
struct Run {
    double wall = 0, cpu = 0, switches = 0;
};

// Adds what the work took to `run`.
void measure(Run& run, const std::function<void()>& work) {
    auto start = Clock::now();
    double cpu_start = cpu_seconds(), switches_start = thread_switches();
    work();
    run.switches += thread_switches() - switches_start;
    run.cpu += cpu_seconds() - cpu_start;
    run.wall += std::chrono::duration<double>(Clock::now() - start).count();
}

// Wall time per run, and beside it the processor time and the thread switches.
struct Timings : Samples {
    Samples cpu, switches;
    void add(const Run& run) {
        values.push_back(run.wall);
        cpu.values.push_back(run.cpu);
        switches.values.push_back(run.switches);
    }
};

void time_into(Timings& samples, const std::function<void()>& work) {
    Run run;
    measure(run, work);
    samples.add(run);
}

long rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Renders a 20 MiB document in a child process, so the peak belongs to that render alone. Run
// before the other measurements: a child of a process that has grown shares its pages, and
// the render then reuses memory the parent's allocator kept, which hides part of its peak.
void report_peak_memory(const Corpus& corpus) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        // The program builds its grammars at start-up, before any render.
        warm_up_syntaxes();
        std::string document;
        document.reserve(kLargeDocumentBytes + 1024 * 1024);
        for (std::size_t i = 0; document.size() < kLargeDocumentBytes; ++i) {
            document += corpus.docs[i % corpus.docs.size()];
            document += "\n\n";
        }
        document.resize(kLargeDocumentBytes);
        while (!document.empty() && (static_cast<unsigned char>(document.back()) & 0xC0) == 0x80) document.pop_back();
        if (!document.empty() && static_cast<unsigned char>(document.back()) >= 0xC0) document.pop_back();
        long before = rss_kib();
        auto start = Clock::now();
        double cpu_start = cpu_seconds();
        std::string html = render_markdown(document, ImageMode::link("/docs", true));
        double render_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        double cpu_ms = (cpu_seconds() - cpu_start) * 1000.0;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        double size_mib = static_cast<double>(document.size()) / (1024.0 * 1024.0);
        double peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
        double render_mib = static_cast<double>(usage.ru_maxrss - before) / 1024.0;
        std::printf("peak memory rendering a %.0f MiB document: %.0f MiB in all (%.1fx its size), %.0f MiB above the "
                    "process before the render (%.1fx; target at most 10x); the render took %.0f ms (%.0f ms of processor time)\n",
                    size_mib, peak_mib, peak_mib / size_mib, render_mib, render_mib / size_mib, render_ms, cpu_ms);
        std::fflush(stdout);
        _exit(html.empty() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace

// The processor time under a wall-time line, against the anchor's, and the thread switches.
void print_cpu(const Timings& timings, double megabytes, const Timings& anchor) {
    double min = timings.cpu.min() * 1000.0 / megabytes, median = timings.cpu.median() * 1000.0 / megabytes;
    std::printf("%-52s %12.1f %12.1f   %.2fx, %.2fx the anchor's processor time\n", "  processor time of all threads", min,
                median, timings.cpu.min() / anchor.cpu.min(), timings.cpu.median() / anchor.cpu.median());
    std::printf("%-52s %12.0f %12.0f   per run (the anchor: %.0f, %.0f)\n", "  thread switches", timings.switches.min(),
                timings.switches.median(), anchor.switches.min(), anchor.switches.median());
}

int main(int argc, char** argv) {
    fs::path root = argc > 1 ? argv[1] : ".";
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    Corpus corpus;
    add_files(corpus, root / "node_modules", kCorpusBytes);
    std::size_t project_files = corpus.docs.size();
    add_files(corpus, "/usr/share/doc", kCorpusBytes);
    if (corpus.docs.empty()) {
        std::printf("no Markdown files under %s; run scripts/setup.sh first\n", (root / "node_modules").c_str());
        return 1;
    }
    Features features = count_features(corpus);
    std::printf("corpus: %zu files (%zu from node_modules, %zu from /usr/share/doc), %.2f MB; %d fenced blocks with "
                "info strings, %d raw HTML blocks, %d inline HTML, %d images\n",
                corpus.docs.size(), project_files, corpus.docs.size() - project_files, corpus.megabytes(),
                features.fenced_with_info, features.html_blocks, features.inline_html, features.images);

    report_peak_memory(corpus);
    const ImageMode mode = ImageMode::link("/docs", true);
    warm_up_syntaxes();
    std::vector<Shape> shapes = crafted_shapes();
    std::size_t sink = 0;
    Timings bare, full, parse, write, sanitize, highlight, rerender, edited, after_enter, joined_bare, joined_full;
    // Typing in one long document: the corpus as one text, and the same with one character
    // changed in its middle.
    std::string joined;
    for (const auto& doc : corpus.docs) joined += doc + "\n\n";
    std::string changed = joined;
    std::size_t middle = changed.find('e', changed.size() / 2);
    if (middle != std::string::npos) changed[middle] = 'a';
    // Enter pressed at the end of a line mid-text: every later line moves down by one.
    std::string entered = joined;
    entered.insert(std::min(entered.find('\n', entered.size() / 2), entered.size()), "\n");
    std::size_t taken_over = 0, taken_after_enter = 0;
    std::vector<Timings> shape_times(shapes.size()), shape_bare(shapes.size());
    for (int round = 0; round < rounds; ++round) {
        time_into(bare, [&] {
            for (const auto& doc : corpus.docs) sink += library_html(doc).size();
        });
        // Each document once, as on opening it: the memo of highlighted blocks holds none of
        // their code (the corpus has more blocks than it keeps).
        HIGHLIGHT_CACHE.clear();
        time_into(full, [&] {
            for (const auto& doc : corpus.docs) sink += render_markdown(doc, mode).size();
        });
        std::vector<ParsedDocument> parsed;
        std::vector<WrittenHtml> written;
        time_into(parse, [&] {
            for (const auto& doc : corpus.docs) parsed.push_back(parse_document(doc));
        });
        // Each in pieces as the full render shares it out.
        time_into(write, [&] {
            for (const auto& doc : parsed) {
                written.push_back(write_document(doc, RawHtml::Markup, pieces_for(doc.source.text().size()).writer));
            }
        });
        time_into(sanitize, [&] {
            for (std::size_t i = 0; i < written.size(); ++i) {
                sink += sanitize_written_html(written[i], mode, nullptr, pieces_for(corpus.docs[i].size()).sanitiser).size();
            }
        });
        time_into(highlight, [&] {
            std::string out;
            for (const auto& [language, code] : features.code_blocks) highlight_code(out, language, code), out.clear();
        });
        // Typing in one document: each render follows one of the same text, so the memo of
        // highlighted blocks holds that document's blocks (up to its bound).
        Run again;
        for (const auto& doc : corpus.docs) {
            sink += render_markdown(doc, mode).size();
            measure(again, [&] { sink += render_markdown(doc, mode).size(); });
        }
        rerender.add(again);
        {
            RenderMemo memo;
            sink += render_markdown(joined, mode, memo).size();
            time_into(edited, [&] { sink += render_markdown(changed, mode, memo).size(); });
            taken_over = memo.taken_over();
        }
        {
            RenderMemo memo;
            sink += render_markdown(joined, mode, memo).size();
            time_into(after_enter, [&] { sink += render_markdown(entered, mode, memo).size(); });
            taken_after_enter = memo.taken_over();
        }
        time_into(joined_bare, [&] { sink += library_html(changed).size(); });
        time_into(joined_full, [&] { sink += render_markdown(changed, mode).size(); });
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            time_into(shape_times[i], [&] { sink += render_markdown(shapes[i].text, mode).size(); });
            time_into(shape_bare[i], [&] { sink += library_html(shapes[i].text).size(); });
        }
    }

    double mb = corpus.megabytes();
    auto per_mb = [](double seconds, double megabytes) { return seconds * 1000.0 / megabytes; };
    std::printf("\n%-52s %12s %12s   %s\n", "real Markdown", "min ms/MB", "median ms/MB", "ratio (min, median)");
    std::printf("%-52s %12.1f %12.1f\n", "bare cmark-gfm (parse + its own HTML writer)", per_mb(bare.min(), mb),
                per_mb(bare.median(), mb));
    std::printf("%-52s %12.1f %12.1f   %.2fx, %.2fx bare (target 2x, at most 4x)\n", "render_markdown (full, memo cold)",
                per_mb(full.min(), mb), per_mb(full.median(), mb), full.min() / bare.min(), full.median() / bare.median());
    print_cpu(full, mb, bare);
    std::printf("%-52s %12.1f %12.1f   %.2fx, %.2fx bare\n", "render_markdown again (same text, memo warm)",
                per_mb(rerender.min(), mb), per_mb(rerender.median(), mb), rerender.min() / bare.min(),
                rerender.median() / bare.median());
    print_cpu(rerender, mb, bare);
    double steps = parse.median() + write.median() + sanitize.median();
    const std::pair<const char*, const Samples*> parts[] = {
        {"  parse (parse_document)", &parse}, {"  our writer, highlighting included (write_document)", &write},
        {"  sanitiser (sanitize_written_html)", &sanitize}};
    for (const auto& [name, samples] : parts) {
        std::printf("%-52s %12.1f %12.1f   %.0f%% of the steps\n", name, per_mb(samples->min(), mb),
                    per_mb(samples->median(), mb), 100.0 * samples->median() / steps);
    }
    // The writer spreads this over helper threads, so it is no share of the steps' wall time.
    std::printf("%-52s %12.1f %12.1f   %.2fx, %.2fx bare\n", "  the code blocks highlighted one by one, one thread",
                per_mb(highlight.min(), mb), per_mb(highlight.median(), mb), highlight.min() / bare.min(),
                highlight.median() / bare.median());

    // The library parses one long text more slowly per byte than many short ones, so the
    // typing figures also stand against the library on that same text.
    double joined_mb = static_cast<double>(joined.size()) / (1024.0 * 1024.0);
    std::printf("\n%-52s %12s %12s   %s\n", "the corpus as one document", "min ms/MB", "median ms/MB",
                "ratio (min, median)");
    std::printf("%-52s %12.1f %12.1f\n", "bare cmark-gfm on it", per_mb(joined_bare.min(), joined_mb),
                per_mb(joined_bare.median(), joined_mb));
    std::printf("%-52s %12.1f %12.1f   %.2fx, %.2fx its bare\n", "render_markdown of it", per_mb(joined_full.min(), joined_mb),
                per_mb(joined_full.median(), joined_mb), joined_full.min() / joined_bare.min(),
                joined_full.median() / joined_bare.median());
    print_cpu(joined_full, joined_mb, joined_bare);
    auto print_edit = [&](const char* name, const Timings& timings, std::size_t taken) {
        std::printf("%-52s %12.1f %12.1f   %.2fx, %.2fx its bare; %.2fx, %.2fx bare of the corpus (%zu blocks taken over)\n",
                    name, per_mb(timings.min(), joined_mb), per_mb(timings.median(), joined_mb),
                    timings.min() / joined_bare.min(), timings.median() / joined_bare.median(),
                    per_mb(timings.min(), joined_mb) / per_mb(bare.min(), mb),
                    per_mb(timings.median(), joined_mb) / per_mb(bare.median(), mb), taken);
        print_cpu(timings, joined_mb, joined_bare);
    };
    print_edit("edited re-render (one character changed mid-text)", edited, taken_over);
    print_edit("edited re-render (Enter pressed mid-text)", after_enter, taken_after_enter);
    // The last column tells what is ours: the library alone on the same text.
    std::printf("\n%-52s %12s %12s   %s\n", "crafted shapes (full render)", "min ms/MB", "median ms/MB",
                "against real Markdown per MB (min, median; target 2x); against bare cmark-gfm on the same text");
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        double shape_mb = static_cast<double>(shapes[i].text.size()) / (1024.0 * 1024.0);
        double min_rate = per_mb(shape_times[i].min(), shape_mb), median_rate = per_mb(shape_times[i].median(), shape_mb);
        std::printf("%-52s %12.1f %12.1f   %.2fx, %.2fx; %.2fx, %.2fx bare\n", shapes[i].name, min_rate, median_rate,
                    min_rate / per_mb(full.min(), mb), median_rate / per_mb(full.median(), mb),
                    shape_times[i].min() / shape_bare[i].min(), shape_times[i].median() / shape_bare[i].median());
    }
    std::printf("\n");
    std::printf("(%d interleaved rounds; checksum %zu)\n", rounds, sink % 1000);
    return 0;
}
