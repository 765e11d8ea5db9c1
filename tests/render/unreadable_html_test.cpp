// Raw HTML on which the distribution's HTML parser fails an assertion of its own: a foreign
// element named like a table part or a select, left under an HTML select in one of its
// integration points. The preview must survive such a document and show that HTML as text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "render/render_markdown.hpp"
#include "render/sanitizer.hpp"
#include "support/case_text.hpp"

// The C library's handler of failed assertions, which the assert macro calls (not declared
// when assertions are off).
extern "C" [[noreturn]] void __assert_fail(const char* assertion, const char* file, unsigned int line,
                                           const char* function) noexcept;

namespace scriptory {
namespace {

struct Unreadable {
    std::string raw, shown;
};

void PrintTo(const Unreadable& c, std::ostream* os) { *os << testing::quoted(c.raw); }

class UnreadableHtmlTest : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableHtmlTest, TheParserFailsAndThePreviewShowsTheHtmlAsText) {
    const ImageMode mode = ImageMode::link("/docs", false);
    EXPECT_THROW(sanitize_html(GetParam().raw, mode), UnreadableHtml);
    const std::string html = render_markdown("# Title\n\n" + GetParam().raw + "\n\n<b>bold</b> after\n", mode);
    EXPECT_NE(html.find(GetParam().shown), std::string::npos) << html;
    // The document around it renders as always; its other raw HTML is shown as text too.
    EXPECT_TRUE(html.starts_with("<h1 id=\"u-title\" data-sourcepos=\"1:1-1:7\">Title<a ")) << html;
    EXPECT_NE(html.find("<p data-sourcepos=\"5:1-5:17\">&lt;b&gt;bold&lt;/b&gt; after</p>"), std::string::npos) << html;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, UnreadableHtmlTest,
    ::testing::Values(
        Unreadable{"<table><svg><select><title><select><td>", "\n&lt;table&gt;&lt;svg&gt;&lt;select&gt;&lt;title&gt;&lt;select&gt;&lt;td&gt;\n"},
        Unreadable{"<table><math><select><mi><select><td>", "&lt;math&gt;&lt;select&gt;&lt;mi&gt;&lt;select&gt;&lt;td&gt;"},
        Unreadable{"<table><svg><select><desc><select><th>", "&lt;desc&gt;&lt;select&gt;&lt;th&gt;"},
        Unreadable{"<table><svg><select><foreignObject><select><tr>", "&lt;foreignObject&gt;&lt;select&gt;&lt;tr&gt;"},
        Unreadable{"a <table><svg><select><title><select><td> b",
                   "<p data-sourcepos=\"3:1-3:43\">a &lt;table&gt;&lt;svg&gt;&lt;select&gt;&lt;title&gt;&lt;select&gt;&lt;td&gt; b</p>"}));

// Only a failure inside the parser is caught: an assertion anywhere else still ends the program
// with the C library's message.
TEST(UnreadableHtml, AnAssertionOutsideTheParserStillEndsTheProgram) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipe_fds[1], STDERR_FILENO);
        __assert_fail("kept as it was", "file.cpp", 7, "f");
    }
    ::close(pipe_fds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    EXPECT_NE(said.find("file.cpp:7: f: Assertion `kept as it was' failed."), std::string::npos) << said;
}

}  // namespace
}  // namespace scriptory
