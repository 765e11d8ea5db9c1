/*
 * Writes text and scope changes into one growing string, with a stack of open spans and another of
 * the scopes that clears took away. Both stacks outlast a call of write_line, so a span can open
 * on one line and close on a later one. The text before a change is written first, so changes must
 * come in the order they take effect.
 */
#include "render/syntax_html.hpp"

#include <algorithm>

#include "render/html_escape.hpp"

namespace scriptory::syntax {

void HtmlBuilder::open(const Scope* scope) {
    std::size_t tag_start = out_.size();
    out_ += scope->open_tag;
    open_.push_back({scope, tag_start, out_.size()});
}

void HtmlBuilder::close() {
    if (open_.empty()) return;
    OpenSpan span = open_.back();
    open_.pop_back();
    // A span that received no text is taken out again, opening tag included.
    if (out_.size() == span.text_start) out_.resize(span.tag_start);
    else out_ += "</span>";
}

void HtmlBuilder::write_text(std::string_view text) { append_html_escaped(out_, text); }

void HtmlBuilder::write_line(std::string_view line, const std::vector<ScopeOp>& ops) {
    std::size_t written = 0;
    for (const ScopeOp& op : ops) {
        // Groups of a lookbehind can lie before text already written; such text stays written.
        std::size_t offset = std::min(op.offset, line.size());
        if (offset > written) {
            write_text(line.substr(written, offset - written));
            written = offset;
        }
        switch (op.kind) {
            case ScopeOp::Kind::Push: open(op.scope); break;
            case ScopeOp::Kind::Pop:
                for (std::size_t i = 0; i < op.count; ++i) close();
                break;
            case ScopeOp::Kind::Clear: {
                std::size_t count = op.clear.all ? open_.size() : std::min(op.clear.count, open_.size());
                std::vector<const Scope*> removed(count);
                // Scopes come off the stack top first but are stored bottom first, so Restore can
                // reopen them in their old order: with A, B, C open and a count of 2, removed
                // holds B, C.
                for (std::size_t i = count; i-- > 0;) {
                    removed[i] = open_.back().scope;
                    close();
                }
                // Even an empty list is kept, so that each Restore meets the list of its own
                // Clear.
                cleared_.push_back(std::move(removed));
                break;
            }
            case ScopeOp::Kind::Restore:
                if (!cleared_.empty()) {
                    for (const Scope* scope : cleared_.back()) open(scope);
                    cleared_.pop_back();
                }
                break;
        }
    }
    if (written < line.size()) write_text(line.substr(written));
}

std::string HtmlBuilder::finish() {
    while (!open_.empty()) close();
    return std::move(out_);
}

}  // namespace scriptory::syntax
