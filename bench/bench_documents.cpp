// Opening and saving a 20 MiB document next to a plain `cp` of the same file, in one run.
//   bench_documents [FOLDER]   (default: a fresh folder under $TMPDIR or /tmp)
// Open = read + UTF-8 check + line-break decoding + hash (the command's blocking body); save =
// hash + encoding + atomic write with its flush to the disk (the command's body without JSON). Prints the median of several rounds of each, in milliseconds.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/documents.hpp"

using namespace scriptory;

namespace {

constexpr int kRounds = 9;

// Markdown-like text: mostly ASCII with Cyrillic words, CR LF breaks, exactly the limit in size.
std::string sample_document() {
    const std::string line = "Строка документа with some **bold** text, `code` and a [link](x.md).\r\n";
    std::string text = "\xEF\xBB\xBF";
    while (text.size() + line.size() <= kDocumentLimit) text += line;
    text.append(kDocumentLimit - text.size(), 'x');
    return text;
}

// `prepare` runs before each round, outside the time.
double median_ms(const std::function<void()>& work, const std::function<void()>& prepare = [] {}) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        prepare();
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void run_cp(const std::string& from, const std::string& to) {
    pid_t child = ::fork();
    if (child == 0) {
        ::execlp("cp", "cp", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cp failed\n");
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    if (argc > 1) {
        folder = argv[1];
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "scpt-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return 1;
        folder = pattern;
    }
    const std::string source = folder + "/document.md";
    {
        std::ofstream out(source, std::ios::binary);
        out << sample_document();
    }

    std::optional<FileData> opened;
    double open_ms = median_ms([&] {
        auto read = read_job(source);
        if (!read) std::exit(1);
        opened = std::move(read.value());
    });
    const DecodedText& doc = opened->decoded;
    std::string text;  // the command owns the text it was sent
    double save_ms = median_ms(
        [&] {
            if (!save_document(folder + "/saved.md", std::move(text), doc.eol, doc.bom)) std::exit(1);
        },
        [&] { text = doc.text; });
    double cp_ms = median_ms([&] { run_cp(source, folder + "/copied.md"); });

    std::printf("document: %zu bytes (median of %d rounds, in %s)\n", static_cast<std::size_t>(kDocumentLimit),
                kRounds, folder.c_str());
    std::printf("%-8s %10s %10s\n", "step", "ms", "x cp");
    std::printf("%-8s %10.2f %10.2f\n", "open", open_ms, open_ms / cp_ms);
    std::printf("%-8s %10.2f %10.2f\n", "save", save_ms, save_ms / cp_ms);
    std::printf("%-8s %10.2f %10.2f\n", "cp", cp_ms, 1.0);
    std::printf("target: open and save each within 3x of cp\n");
    if (argc <= 1) std::filesystem::remove_all(folder);
    return 0;
}
