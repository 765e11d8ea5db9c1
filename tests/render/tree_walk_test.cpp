/*
 * Checks the project's own tree walk and literal reader against the cmark library on the same
 * parsed documents. Each document is parsed once, then walked both by the library's iterator and
 * by `walk_tree`, and the two event lists must be equal. Events hold node pointers, so a
 * comparison means something only within one living tree. The documents are a few written to cover
 * many node kinds, plus Markdown files found under node_modules.
 */
#include "render/tree_walk.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/markdown_tree.hpp"
#include "render/node_fields.hpp"

namespace scriptory {
namespace {

namespace fs = std::filesystem;

// One step of a walk. Equality compares the node's address, not its content, so two alike nodes in
// different places still differ.
struct Event {
    cmark_node* node;
    bool entering;
    bool operator==(const Event&) const = default;
};

// The library's own iterator, passing over the children of nodes `skip` accepts, as the
// renderer's walks once did with cmark_iter_reset.
template <class Skip>
std::vector<Event> library_events(cmark_node* root, Skip skip) {
    std::vector<Event> events;
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        events.push_back({node, event == CMARK_EVENT_ENTER});
        // The reset makes the node's exit the current event, so the next call returns what follows
        // it. A skipped node therefore gives an enter event and no exit.
        if (event == CMARK_EVENT_ENTER && skip(node)) cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
    }
    cmark_iter_free(iter);
    return events;
}

// The enter callback returns true to go into the children, the opposite sense of `skip`. To equal
// the library's list, the walk must also leave out the exit of a node it passes over.
template <class Skip>
std::vector<Event> walked_events(cmark_node* root, Skip skip) {
    std::vector<Event> events;
    walk_tree(
        root,
        [&](cmark_node* node) {
            events.push_back({node, true});
            return !skip(node);
        },
        [&](cmark_node* node) { events.push_back({node, false}); });
    return events;
}

std::vector<std::string> documents() {
    std::vector<std::string> docs = {
        "# h *e* **s** ~~d~~ `c` <b>x</b>\n\n- [ ] t\n- [x] u\n\n1. a\n\n   > q\n   > ![i *j*](p.png)\n",
        "| a | b |\n|:-|-:|\n| [l](#x) | |\n\nx[^1] y[^1]\n\n[^1]: n\n\n    code\n\n```js\nlet\n```\n\n***\n",
        "<div>\nraw\n</div>\n\nline  \nbreak\\\nsoft\nwww.example.com a@b.co\n\n>\n\n-\n\n[^e]:\n\n[r]: /u\n",
        "",
    };
    // If node_modules cannot be opened, the error code keeps this from throwing and the loop ends
    // at once, leaving the four documents above. The limit of 80 counts those four too.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(fs::path(SCRIPTORY_SOURCE_DIR) / "node_modules", error);
         it != fs::recursive_directory_iterator() && docs.size() < 80; it.increment(error)) {
        if (error) break;
        if (it->path().extension() != ".md") continue;
        std::ifstream in(it->path(), std::ios::binary);
        docs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return docs;
}

TEST(TreeWalk, MeetsTheNodesInTheOrderOfTheLibrarysIterator) {
    std::vector<std::string> docs = documents();
    // Fails when the packages are absent, so the test cannot pass on the written documents alone.
    ASSERT_GT(docs.size(), 20u) << "the page's npm packages are installed by scripts/setup.sh";
    auto none = [](cmark_node*) { return false; };
    // Images, paragraphs and links passed over, as the writer and the position table do.
    auto some = [](cmark_node* node) {
        return node->type == CMARK_NODE_IMAGE || node->type == CMARK_NODE_PARAGRAPH || node->type == CMARK_NODE_LINK;
    };
    for (const std::string& doc : docs) {
        MarkdownTree tree = parse_markdown_tree(doc);
        EXPECT_EQ(walked_events(tree.get(), none), library_events(tree.get(), none)) << doc.substr(0, 200);
        EXPECT_EQ(walked_events(tree.get(), some), library_events(tree.get(), some)) << doc.substr(0, 200);
        // From a node inside the tree, as the writer walks each top-level block.
        for (cmark_node* top = cmark_node_first_child(tree.get()); top; top = cmark_node_next(top)) {
            // Here the root has siblings and a parent, so the walk must end with `top` and not run
            // on into the next block.
            ASSERT_EQ(walked_events(top, none), library_events(top, none)) << doc.substr(0, 200);
        }
    }
}

TEST(NodeFields, LiteralsReadAsTheLibraryGivesThem) {
    for (const std::string& doc : documents()) {
        MarkdownTree tree = parse_markdown_tree(doc);
        // This walk passes only an enter callback, and one that returns nothing, so `walk_tree`
        // must go on accepting that form and still visit the children.
        walk_tree(tree.get(), [&](cmark_node* node) {
            std::string_view view = literal_view(node);
            const char* literal = cmark_node_get_literal(node);
            // The library returns null for a node without a literal, and a string_view must not be
            // built from null, so an empty view stands for it.
            EXPECT_EQ(view, literal ? std::string_view(literal) : std::string_view()) << cmark_node_get_type_string(node);
        });
    }
}

}  // namespace
}  // namespace scriptory
