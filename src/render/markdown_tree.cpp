#include "render/markdown_tree.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm/parser.h>
#include <cmark-gfm/references.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace scriptory {

namespace {

constexpr int kParseOptions = CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8;

// Whether a character reference for "^" starts at `at` ("&#94;", "&#x5E;", "&Hat;").
bool is_caret_reference(std::string_view text, std::size_t at) {
    if (text.substr(at).starts_with("&Hat;")) return true;
    if (!text.substr(at).starts_with("&#")) return false;
    std::size_t i = at + 2;
    bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    i += hex;
    unsigned long value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && digits < 8; i++, digits++) {
        int digit = text[i] >= '0' && text[i] <= '9' ? text[i] - '0'
                    : hex && (text[i] | 0x20) >= 'a' && (text[i] | 0x20) <= 'f' ? (text[i] | 0x20) - 'a' + 10
                                                                                : -1;
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    return digits > 0 && value == '^' && i < text.size() && text[i] == ';';
}

// The library reads a bracket followed by a caret written as a character reference as a
// footnote reference, frees the reference's text and then reads the label from it: memory
// already freed, and past its end. A text holding such a bracket is read without footnotes,
// which leaves the bracket plain text.
int parse_options(std::string_view text) {
    for (std::size_t at = text.find("[&"); at != std::string_view::npos; at = text.find("[&", at + 1))
        if (is_caret_reference(text, at + 1)) return kParseOptions & ~CMARK_OPT_FOOTNOTES;
    return kParseOptions;
}

constexpr std::array<const char*, 4> kExtensions = {"table", "strikethrough", "autolink", "tasklist"};

std::mutex& parser_lock() {
    static std::mutex lock;
    return lock;
}

// Where the parse under the lock records its reference definitions; null when not asked.
std::string* recorded_references = nullptr;

void append_chunk(std::string& out, const unsigned char* data, std::size_t size) {
    out.append(reinterpret_cast<const char*>(data), size);
    out += '\0';
}

// Runs once the parser has resolved every link, before it drops its map of definitions.
cmark_node* record_references(cmark_syntax_extension*, cmark_parser* parser, cmark_node*) {
    if (!recorded_references || !parser->refmap) return nullptr;
    std::string& out = *recorded_references;
    for (cmark_map_entry* entry = parser->refmap->refs; entry; entry = entry->next) {
        const auto* reference = reinterpret_cast<const cmark_reference*>(entry);
        const auto* label = entry->label;
        append_chunk(out, label, std::strlen(reinterpret_cast<const char*>(label)));
        append_chunk(out, reference->url.data, static_cast<std::size_t>(reference->url.len));
        append_chunk(out, reference->title.data, static_cast<std::size_t>(reference->title.len));
    }
    return nullptr;
}

cmark_syntax_extension* reference_recorder() {
    // Made once and kept for the life of the process, as the library's own extensions are.
    static cmark_syntax_extension* recorder = [] {
        cmark_syntax_extension* extension = cmark_syntax_extension_new("scriptory-references");
        cmark_syntax_extension_set_postprocess_func(extension, record_references);
        return extension;
    }();
    return recorder;
}

cmark_node* parse_locked(std::string_view text, cmark_llist** extensions_out, std::string* references = nullptr) {
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
    std::lock_guard<std::mutex> hold(parser_lock());
    cmark_parser* parser = cmark_parser_new(parse_options(text));
    for (const char* name : kExtensions) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
            cmark_parser_attach_syntax_extension(parser, extension);
        }
    }
    if (references) {
        references->clear();
        recorded_references = references;
        cmark_parser_attach_syntax_extension(parser, reference_recorder());
    }
    cmark_parser_feed(parser, text.data(), text.size());
    cmark_node* root = cmark_parser_finish(parser);
    recorded_references = nullptr;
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

MarkdownTree parse_markdown_tree(std::string_view text, std::string& references) {
    return MarkdownTree(parse_locked(text, nullptr, &references));
}

std::string library_html(std::string_view text) {
    cmark_llist* extensions = nullptr;
    MarkdownTree root(parse_locked(text, &extensions));
    char* html = cmark_render_html(root.get(), parse_options(text) | CMARK_OPT_UNSAFE | CMARK_OPT_SOURCEPOS, extensions);
    std::string result = html;
    std::free(html);
    cmark_llist_free(cmark_get_default_mem_allocator(), extensions);
    return result;
}

}  // namespace scriptory
