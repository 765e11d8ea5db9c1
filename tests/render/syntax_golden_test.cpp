// Highlighted HTML of small documents compared with reviewed copies. The cases reach the parts
// of the engine that ordinary code rarely does: contexts closed by a backreference to the text
// that opened them (fences, heredocs, raw strings), other grammars embedded and escaped from,
// with_prototype, clear_scopes, and the step over an empty pop after an empty push.
// SCRIPTORY_UPDATE_GOLDEN=1 rewrites the copies; review the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cctype>
#include <filesystem>

#include "render/support/highlight_html.hpp"
#include "render/syntax_highlighter.hpp"
#include "support/temp_dir.hpp"

namespace scriptory::syntax {
namespace {

const std::filesystem::path golden_dir = std::filesystem::path(SCRIPTORY_SOURCE_DIR) / "tests/render/golden";

class SyntaxGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(SyntaxGolden, MatchesTheReviewedHtml) {
    std::filesystem::path input = golden_dir / GetParam();
    std::string code = scriptory::testing::read_file_bytes(input.string());
    std::string token = input.extension().string().substr(1);
    const SyntaxSet& set = embedded_syntax_set();
    auto syntax = set.find(token);
    ASSERT_TRUE(syntax) << token;
    std::string html = highlight_with_syntax(set, *syntax, code);
    EXPECT_EQ(scriptory::testing::shown_text(html), code);

    std::filesystem::path expected_path = input;
    expected_path.replace_extension(input.extension().string() + ".html");
    if (const char* update = std::getenv("SCRIPTORY_UPDATE_GOLDEN"); update && std::string(update) == "1")
        scriptory::testing::write_file_bytes(expected_path.string(), html);
    EXPECT_EQ(html, scriptory::testing::read_file_bytes(expected_path.string()));
}

INSTANTIATE_TEST_SUITE_P(Documents, SyntaxGolden,
                         ::testing::Values("markdown_fences.md", "bash_heredoc.sh", "cpp_raw_strings.cpp",
                                           "rust_raw_strings.rs", "html_script_style.html", "python_strings.py",
                                           "json_keys.json", "lua_loop_guard.lua"),
                         [](const auto& instance) {
                             std::string name = instance.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace scriptory::syntax
