// The engine's HTML for a corpus of real code in many languages, compared line by line with the
// digests of the HTML recorded from an earlier engine. Any change to the engine must leave every
// line the same, and a grammar that failed on a file must fail on it again.
// SCRIPTORY_UPDATE_GOLDEN=1 records the digests anew; only do that for a reviewed change of
// output, never to make a speed-up pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/content_hash.hpp"
#include "render/syntax_highlighter.hpp"
#include "render/syntax_set.hpp"
#include "support/temp_dir.hpp"

namespace scriptory::syntax {
namespace {

namespace fs = std::filesystem;

const fs::path corpus_dir = fs::path(SCRIPTORY_SOURCE_DIR) / "tests/render/highlight_corpus";
const fs::path digests_path = corpus_dir / "expected.digests";

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// What the engine made of one file: "ok" with one digest per line of HTML (the HTML keeps the
// code's line breaks, so its lines are the code's lines), or "fails" with the error.
std::string outcome_of(const SyntaxSet& set, std::size_t syntax, const std::string& code) {
    std::string html;
    try {
        html = highlight_with_syntax(set, syntax, code);
    } catch (const std::exception& error) {
        return std::string("fails ") + error.what();
    }
    std::string outcome = "ok " + fnv1a_hex(html);
    for (const std::string& line : split_lines(html)) outcome += ' ' + fnv1a_hex(line).substr(0, 8);
    return outcome;
}

std::vector<fs::path> corpus_files() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus_dir)) {
        std::string name = entry.path().filename().string();
        if (name[0] != '.' && name != "SOURCES.txt" && entry.path() != digests_path) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::map<std::string, std::string> recorded_outcomes() {
    std::map<std::string, std::string> outcomes;
    std::istringstream in(scriptory::testing::read_file_bytes(digests_path.string()));
    std::string line;
    while (std::getline(in, line)) {
        std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        outcomes[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return outcomes;
}

// Where two outcomes part, in words: the first differing line with its code and its HTML now.
std::string first_difference(const std::string& expected, const std::string& actual, const SyntaxSet& set,
                             std::size_t syntax, const std::string& code) {
    if (expected.rfind("ok ", 0) != 0 || actual.rfind("ok ", 0) != 0)
        return "recorded: " + expected.substr(0, 200) + "\nnow: " + actual.substr(0, 200);
    auto words = [](const std::string& text) {
        std::vector<std::string> list;
        std::istringstream in(text);
        for (std::string word; in >> word;) list.push_back(word);
        return list;
    };
    std::vector<std::string> was = words(expected), now = words(actual);
    std::vector<std::string> html_lines = split_lines(highlight_with_syntax(set, syntax, code));
    std::vector<std::string> code_lines = split_lines(code);
    for (std::size_t i = 2; i < std::max(was.size(), now.size()); ++i) {
        if (i < was.size() && i < now.size() && was[i] == now[i]) continue;
        std::size_t line = i - 2;
        std::string shown = "first differing line " + std::to_string(line + 1) + " (of " +
                            std::to_string(was.size() - 2) + " recorded, " + std::to_string(now.size() - 2) +
                            " now)";
        if (line < code_lines.size()) shown += "\ncode: " + code_lines[line];
        if (line < html_lines.size()) shown += "\nHTML now: " + html_lines[line];
        return shown;
    }
    return "the lines agree but the whole HTML differs";
}

TEST(HighlightCorpus, EveryFileHighlightsAsRecorded) {
    const SyntaxSet& set = embedded_syntax_set();
    std::vector<fs::path> files = corpus_files();
    const char* update = std::getenv("SCRIPTORY_UPDATE_GOLDEN");
    bool updating = update && std::string(update) == "1";
    std::map<std::string, std::string> recorded;
    if (!updating) recorded = recorded_outcomes();
    std::string rewritten = "# file\toutcome: ok, the digest of the whole HTML and of each line, or fails and why\n";
    for (const fs::path& file : files) {
        std::string name = file.filename().string();
        std::string token = file.extension().string().substr(1);
        auto syntax = set.find(token);
        if (!syntax) {
            ADD_FAILURE() << name << ": no grammar for " << token;
            continue;
        }
        std::string code = scriptory::testing::read_file_bytes(file.string());
        std::string outcome = outcome_of(set, *syntax, code);
        rewritten += name + '\t' + outcome + '\n';
        if (updating) continue;
        auto it = recorded.find(name);
        if (it == recorded.end()) {
            ADD_FAILURE() << name << ": nothing recorded for this file";
            continue;
        }
        if (it->second != outcome)
            ADD_FAILURE() << name << " (" << set.info(*syntax).name << "): "
                          << first_difference(it->second, outcome, set, *syntax, code);
    }
    if (updating) scriptory::testing::write_file_bytes(digests_path.string(), rewritten);
    else EXPECT_EQ(recorded.size(), files.size()) << "recorded files that are no longer in the corpus";
}

// The corpus is only a check of the engine when it is broad: many grammars, not one.
TEST(HighlightCorpus, CoversManyGrammars) {
    const SyntaxSet& set = embedded_syntax_set();
    std::map<std::string, int> grammars;
    for (const fs::path& file : corpus_files())
        if (auto syntax = set.find(file.extension().string().substr(1))) ++grammars[set.info(*syntax).name];
    EXPECT_GE(grammars.size(), 40u);
}

}  // namespace
}  // namespace scriptory::syntax
