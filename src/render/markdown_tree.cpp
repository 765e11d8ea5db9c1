#include "render/markdown_tree.hpp"

#include <cmark-gfm-core-extensions.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <string>

namespace scriptory {

namespace {

constexpr int kParseOptions = CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8;
constexpr std::array<const char*, 4> kExtensions = {"table", "strikethrough", "autolink", "tasklist"};

std::mutex& parser_lock() {
    static std::mutex lock;
    return lock;
}

cmark_node* parse_locked(std::string_view text, cmark_llist** extensions_out) {
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
    std::lock_guard<std::mutex> hold(parser_lock());
    cmark_parser* parser = cmark_parser_new(kParseOptions);
    for (const char* name : kExtensions) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
            cmark_parser_attach_syntax_extension(parser, extension);
        }
    }
    cmark_parser_feed(parser, text.data(), text.size());
    cmark_node* root = cmark_parser_finish(parser);
    if (extensions_out) {
        // The library's writer needs the list; copy it out before the parser goes.
        *extensions_out = nullptr;
        for (cmark_llist* item = cmark_parser_get_syntax_extensions(parser); item; item = item->next) {
            *extensions_out = cmark_llist_append(cmark_get_default_mem_allocator(), *extensions_out, item->data);
        }
    }
    cmark_parser_free(parser);
    return root;
}

}  // namespace

MarkdownTree parse_markdown_tree(std::string_view text) { return MarkdownTree(parse_locked(text, nullptr)); }

std::string library_html(std::string_view text) {
    cmark_llist* extensions = nullptr;
    MarkdownTree root(parse_locked(text, &extensions));
    char* html = cmark_render_html(root.get(), kParseOptions | CMARK_OPT_UNSAFE | CMARK_OPT_SOURCEPOS, extensions);
    std::string result = html;
    std::free(html);
    cmark_llist_free(cmark_get_default_mem_allocator(), extensions);
    return result;
}

}  // namespace scriptory
