#pragma once
// The code blocks of one render, highlighted ahead of the writer on a few helper threads. The
// blocks do not depend on one another, so while the writer writes the text before a block,
// helpers may already be highlighting it, and cleaning the result as the sanitiser would; the
// writer takes each block's HTML in document order. Helpers run at most a bounded number of blocks
// ahead, and the pool has fewer threads than the machine has processors.
#include <cmark-gfm.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scriptory {

struct CodeBlock {
    cmark_node* node;
    std::string_view language;  // first word of the info string
    std::string_view code;      // the node's literal; valid while the node lives
};

// The first whitespace-separated word of a code block's info string: its language.
std::string_view code_block_language(cmark_node* node);

// The highlighted code blocks of the tree under `root`, in the order the writer meets them;
// blocks without a language (written escaped, nothing to highlight) and "math" blocks are
// left out, and so are those in the top-level blocks marked in `skip` (by their number).
std::vector<CodeBlock> code_blocks_to_highlight(cmark_node* root, const std::vector<bool>& skip = {});
// The same for the given top-level blocks.
std::vector<CodeBlock> code_blocks_to_highlight(std::span<cmark_node* const> blocks, const std::vector<bool>& skip);

// The blocks highlight_code would run a grammar over: the memo holds none of them. The rest are
// left to the writer, which copies them from the memo as it meets them, with no thread to wake.
std::vector<CodeBlock> blocks_needing_grammar(std::vector<CodeBlock> blocks);

class CodeBlocksAhead {
public:
    // Starts helpers on the blocks (none without `share`: the writer highlights each as it takes
    // it); their nodes must live until each is taken, or until the object is destroyed.
    explicit CodeBlocksAhead(std::vector<CodeBlock> blocks, bool share = true);
    CodeBlocksAhead(const CodeBlocksAhead&) = delete;
    CodeBlocksAhead& operator=(const CodeBlocksAhead&) = delete;
    // Stops the helpers and waits for those inside a block.
    ~CodeBlocksAhead();

    // True when `node` is the next block the writer meets.
    bool is_next(cmark_node* node) const;
    // The writer goes past the next block, to take it later; blocks are still taken in order.
    void pass_next() { ++passed_; }
    // True when helpers may highlight blocks the writer has gone past.
    bool has_helpers() const;
    // True when the next block to take is highlighted already.
    bool next_done() const;
    // Appends the inside of the next block's code element: what highlight_code writes for it,
    // in its sanitised form when that is known (append_own_code_markup); true in that case.
    bool take_next(std::string& out);

    struct State;

private:
    std::shared_ptr<State> state_;
    std::size_t passed_ = 0;  // blocks the writer has met, taken or not
};

}  // namespace scriptory
