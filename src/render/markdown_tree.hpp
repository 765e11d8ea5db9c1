#pragma once
// The Markdown parser: CommonMark with the GitHub extensions (tables, strikethrough, autolinks,
// task lists, footnotes), raw HTML kept for the sanitiser to judge.
#include <cmark-gfm.h>

#include <memory>
#include <string>
#include <string_view>

namespace scriptory {

struct MarkdownTreeFree {
    void operator()(cmark_node* root) const { cmark_node_free(root); }
};
using MarkdownTree = std::unique_ptr<cmark_node, MarkdownTreeFree>;

// Parses the text. The parser library keeps global tables that parsers with extensions
// rewrite, so every parse in the process runs under one lock; the tree is then private.
MarkdownTree parse_markdown_tree(std::string_view text);
// The same, also giving the document's link reference definitions as the parser resolved
// links with them (labels normalised, every definition in the parser's order): two texts with
// equal `references` resolve every link alike.
MarkdownTree parse_markdown_tree(std::string_view text, std::string& references);

// The parser library's own HTML of the text, with the same extensions and options; for
// comparisons in the benchmark only.
std::string library_html(std::string_view text);

}  // namespace scriptory
