#include "render/image_source.hpp"

#include <gtest/gtest.h>
#include <ostream>

#include <sys/stat.h>

#include <filesystem>

#include "render/attribute_filter.hpp"
#include "render/render_markdown.hpp"
#include "support/case_text.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using std::nullopt;
using Maybe = std::optional<std::string>;

// An expected nullopt means the attribute is removed, which differs from an attribute kept with an
// empty value.
struct FilterCase {
    const char* element;
    const char* attribute;
    const char* value;
    Maybe expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FilterCase; without it a failing case would be shown as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.element << ' ' << c.attribute << '=' << testing::quoted(c.value);
}

class AttributeFilterTest : public ::testing::TestWithParam<FilterCase> {};

// One link mode with a base folder serves every row, so the last row also shows that "src" is
// rewritten on img only: on an "a" element "a.png" stays as it is.
TEST_P(AttributeFilterTest, LeavesChangesOrRemoves) {
    const auto& c = GetParam();
    EXPECT_EQ(filter_attribute(ImageMode::link("C:\\docs", true), c.element, c.attribute, c.value), c.expected)
        << c.element << " " << c.attribute << "=" << c.value;
}

// Class names are split at whitespace, matched with case, and rejoined with single spaces; when
// none is left the attribute goes. An id gets "u-" even if it already starts with it, so filtering
// twice would give "u-u-a". A fragment link gets the same prefix to keep matching its id, except
// for a bare "#". The data: check on links ignores case and leading whitespace.
INSTANTIATE_TEST_SUITE_P(
    Rules, AttributeFilterTest,
    ::testing::Values(FilterCase{"div", "class", "  anchor   hl-keyword x ", "anchor hl-keyword"},
                      FilterCase{"div", "class", "HL-x Anchor", nullopt},
                      FilterCase{"span", "class", "hl-\tfootnotes\nmarkdown-alert-title", "hl- footnotes markdown-alert-title"},
                      FilterCase{"span", "class", "hl", nullopt},
                      FilterCase{"p", "id", "", "u-"},
                      FilterCase{"p", "id", "u-a", "u-u-a"},
                      FilterCase{"a", "href", "#", "#"},
                      FilterCase{"a", "href", "#Раздел", "#u-Раздел"},
                      FilterCase{"a", "href", "Data:text/plain,x", nullopt},
                      FilterCase{"a", "href", " \tdata:text/html,x", nullopt},
                      FilterCase{"a", "href", "mailto:a", "mailto:a"},
                      FilterCase{"a", "href", "docs/a.md", "docs/a.md"},
                      FilterCase{"img", "alt", "x", "x"},
                      FilterCase{"a", "src", "a.png", "a.png"}));

// A base of nullopt stands for a document with no folder: relative sources are then dropped, but
// absolute ones still resolve.
struct SourceCase {
    Maybe base;
    bool remote;
    const char* value;
    Maybe expected;
};

void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << testing::quoted(c.value) << " in " << testing::quoted(c.base) << (c.remote ? "" : ", no remote images");
}

class PreviewImageTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(PreviewImageTest, RewritesLocalSourcesToTheMdfileOrigin) {
    const auto& c = GetParam();
    EXPECT_EQ(filter_attribute(ImageMode::link(c.base, c.remote), "img", "src", c.value), c.expected) << c.value;
}

// Sources are decoded before they are encoded again, so "a%20b.png" does not become "a%2520b.png",
// and a query or fragment is cut off first, which leaves nothing of "?x". The form of the base
// decides what a backslash means: a separator under "C:\docs", but part of the file name under
// "/home/u/docs/", hence "a%5Cb.png". Turning remote images off drops https: and "//" sources but
// keeps data: ones.
INSTANTIATE_TEST_SUITE_P(
    Sources, PreviewImageTest,
    ::testing::Values(SourceCase{"C:\\docs", true, "img/a b.png", "mdfile://localhost/C:/docs/img/a%20b.png"},
                      SourceCase{"C:\\docs", true, "a.png?v=2#x", "mdfile://localhost/C:/docs/a.png"},
                      SourceCase{"C:\\docs", true, "a%20b.png", "mdfile://localhost/C:/docs/a%20b.png"},
                      SourceCase{"C:\\docs", true, "/top.png", "mdfile://localhost/top.png"},
                      SourceCase{"C:\\docs", true, "\\top.png", "mdfile://localhost/C:/top.png"},
                      SourceCase{nullopt, true, "a.png", nullopt},
                      SourceCase{nullopt, true, "C:/p/a.png", "mdfile://localhost/C:/p/a.png"},
                      SourceCase{nullopt, true, "file:///C:/p/a.png", "mdfile://localhost/C:/p/a.png"},
                      SourceCase{nullopt, true, "file://localhost/C:/p/a.png", "mdfile://localhost/C:/p/a.png"},
                      SourceCase{nullopt, true, "file:///home/u/a%23.png", "mdfile://localhost/home/u/a%23.png"},
                      SourceCase{"/home/u/docs", true, "pics/x.png", "mdfile://localhost/home/u/docs/pics/x.png"},
                      SourceCase{"/home/u/docs/", true, "a\\b.png", "mdfile://localhost/home/u/docs/a%5Cb.png"},
                      SourceCase{"/d", true, "%FF.png", nullopt},
                      SourceCase{"/d", true, "?x", nullopt},
                      SourceCase{"/d", false, "https://e.com/a.png", nullopt},
                      SourceCase{"/d", false, "//e.com/a.png", nullopt},
                      SourceCase{"/d", false, "DATA:image/png;base64,AA", "DATA:image/png;base64,AA"},
                      SourceCase{"/d", true, "https://e.com/a.png", "https://e.com/a.png"},
                      SourceCase{"/d", true, "//e.com/a.png", "//e.com/a.png"},
                      SourceCase{"/d", true, "data:image/png;base64,AA", "data:image/png;base64,AA"}));

// The input is a file path, not a URL, so a "%" in it is a plain character and becomes "%25".
// Colons stay, both after a drive letter and inside a name.
TEST(MdfileUrl, EncodesEachSegment) {
    EXPECT_EQ(mdfile_url("C:\\docs\\my pic.png"), "mdfile://localhost/C:/docs/my%20pic.png");
    EXPECT_EQ(mdfile_url("C:\\docs\\100%.png"), "mdfile://localhost/C:/docs/100%25.png");
    EXPECT_EQ(mdfile_url("/home/u/#?[]^`{}|\"<>.png"), "mdfile://localhost/home/u/%23%3F%5B%5D%5E%60%7B%7D%7C%22%3C%3E.png");
    EXPECT_EQ(mdfile_url("/home/u/фото:1.png"), "mdfile://localhost/home/u/%D1%84%D0%BE%D1%82%D0%BE:1.png");
    // The 8 bytes are "/a/", the byte FF and ".png"; FF is not valid UTF-8 and is replaced by
    // U+FFFD, whose bytes are EF BF BD.
    EXPECT_EQ(mdfile_url(std::string("/a/\xFF.png", 8)), "mdfile://localhost/a/%EF%BF%BD.png");
}

// A path must start with "/" and decode to UTF-8 without a NUL, or the result is nullopt. A "%"
// without two hex digits after it is kept, as in "/100%.png".
TEST(PercentDecodePath, KeepsLinuxRootAndDropsItBeforeADrive) {
    EXPECT_EQ(percent_decode_path("/C:/a%20b/x.png"), "C:/a b/x.png");
    EXPECT_EQ(percent_decode_path("/home/u/a%20b.png"), "/home/u/a b.png");
    EXPECT_EQ(percent_decode_path("/C:/%FF.png"), nullopt);
    EXPECT_EQ(percent_decode_path("/a%00.png"), nullopt);
    EXPECT_EQ(percent_decode_path("a.png"), nullopt);
    EXPECT_EQ(percent_decode_path(""), nullopt);
    EXPECT_EQ(percent_decode_path("/100%.png"), "/100%.png");
}

TEST(MimeForExtension, LooksUpTheLastExtensionIgnoringAsciiCase) {
    EXPECT_EQ(mime_for_extension("a.PNG"), "image/png");
    EXPECT_EQ(mime_for_extension("/p/x.tar.JPeG"), "image/jpeg");
    EXPECT_EQ(mime_for_extension("/p/i.svg"), "image/svg+xml");
    EXPECT_EQ(mime_for_extension("C:\\p\\i.ico"), "image/x-icon");
    // A dot counts only in the last path segment and needs a name before it and letters after it,
    // so ".png", "a." and "/p.png/x" have no type.
    for (const char* none : {".png", "a.", "/p.png/x", "/p/notes.txt", "/p/..", "noext"}) {
        EXPECT_EQ(mime_for_extension(none), nullopt) << none;
    }
}

// A single letter before the colon is read as a drive, which keeps "C:/docs" a path.
TEST(HasUrlScheme, NeedsTwoOrMoreSchemeCharacters) {
    EXPECT_TRUE(has_url_scheme("https://x"));
    EXPECT_TRUE(has_url_scheme("a+b.c-d:x"));
    EXPECT_FALSE(has_url_scheme("C:/docs"));
    EXPECT_FALSE(has_url_scheme("1a:x"));
    EXPECT_FALSE(has_url_scheme("a b:x"));
    EXPECT_FALSE(has_url_scheme("plain"));
}

class EmbedTest : public ::testing::Test {
protected:
    // Embed mode is expected to keep every source, embedded or as written, so value() throws and
    // fails the test if one is removed.
    std::string embed(const std::string& value) {
        return filter_attribute(ImageMode::embed(dir.path()), "img", "src", value).value();
    }
    // GoogleTest builds a new fixture object for each test, so files written by one test are not
    // seen through another's folder.
    testing::TempDir dir;
};

TEST_F(EmbedTest, EmbedsImagesUpToTheLimit) {
    testing::write_file_bytes(dir / "small.png", "\x89PNG");
    EXPECT_EQ(embed("small.png"), "data:image/png;base64,iVBORw==");
    testing::write_file_bytes(dir / "limit.png", std::string(kEmbedLimit, 'x'));
    std::string url = embed("limit.png");
    EXPECT_TRUE(url.starts_with("data:image/png;base64,eHh4")) << url.substr(0, 40);
    // Base64 writes 4 characters for each started group of 3 bytes, hence the rounding up; the 4
    // bytes of small.png above give (4 + 2) / 3 * 4 = 8 characters.
    EXPECT_EQ(url.size(), std::string("data:image/png;base64,").size() + (kEmbedLimit + 2) / 3 * 4);
    testing::write_file_bytes(dir / "over.png", std::string(kEmbedLimit + 1, 'x'));
    EXPECT_EQ(embed("over.png"), "over.png");
}

TEST_F(EmbedTest, LeavesWhatCannotBeEmbeddedAsWritten) {
    testing::write_file_bytes(dir / "notes.txt", "text");
    std::filesystem::create_directory(dir / "folder.png");
    // The link has an image's name but its target is a text file, and the target's name decides.
    std::filesystem::create_symlink(dir / "notes.txt", dir / "link.png");
    // Opening a FIFO for reading blocks until a writer comes, so code that opened it before
    // checking the file type would hang here instead of failing.
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    for (const char* value : {"notes.txt", "missing.png", "folder.png", "link.png", "pipe.png", "https://e.com/a.png",
                              "//e.com/a.png"}) {
        EXPECT_EQ(embed(value), value);
    }
}

TEST_F(EmbedTest, FollowsLinksToImagesAndAbsoluteSources) {
    testing::write_file_bytes(dir / "real.gif", "GIF8");
    std::filesystem::create_symlink(dir / "real.gif", dir / "alias.png");
    // The type also comes from the target: the link is named .png, yet the result is image/gif.
    EXPECT_EQ(embed("alias.png"), "data:image/gif;base64,R0lGOA==");
    EXPECT_EQ(embed("file://" + (dir / "real.gif")), "data:image/gif;base64,R0lGOA==");
}

TEST(RenderImages, ExportEmbedsAndPreviewLinks) {
    testing::TempDir dir;
    testing::write_file_bytes(dir / "a.png", "PNG");
    // The image takes 15 columns without the line break, which gives the 1:1-1:15 in each expected
    // result.
    std::string markdown = "![x](a.png \"t\")\n";
    EXPECT_EQ(render_markdown(markdown, ImageMode::embed(dir.path())),
              "<p data-sourcepos=\"1:1-1:15\"><img data-sourcepos=\"1:1-1:15\" src=\"data:image/png;base64,UE5H\" alt=\"x\" title=\"t\"></p>\n");
    EXPECT_EQ(render_markdown(markdown, ImageMode::link(dir.path(), true)),
              "<p data-sourcepos=\"1:1-1:15\"><img data-sourcepos=\"1:1-1:15\" src=\"" + mdfile_url(dir / "a.png") +
                  "\" alt=\"x\" title=\"t\"></p>\n");
    // A dropped source gives its place to the last attribute.
    EXPECT_EQ(render_markdown(markdown, ImageMode::link(nullopt, true)),
              "<p data-sourcepos=\"1:1-1:15\"><img data-sourcepos=\"1:1-1:15\" title=\"t\" alt=\"x\"></p>\n");
}

}  // namespace
}  // namespace scriptory
