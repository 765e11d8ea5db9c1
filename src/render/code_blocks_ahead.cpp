#include "render/code_blocks_ahead.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "commands/thread_pools.hpp"
#include "render/block_walk.hpp"
#include "render/highlight.hpp"
#include "render/node_fields.hpp"
#include "render/own_markup.hpp"

namespace scriptory {

namespace {

// Blocks a helper may run ahead of the writer, per thread that takes blocks: enough to keep
// them busy over blocks of uneven size, few enough that waiting results stay small.
constexpr std::size_t kAheadPerThread = 4;

// What highlight_code writes for the block, in its sanitised form where the reader knows it.
bool write_block(std::string& out, const CodeBlock& block) {
    std::string html;
    highlight_code(html, block.language, block.code);
    if (append_own_code_markup(out, html)) return true;
    out += html;
    return false;
}

}  // namespace

std::string_view code_block_language(cmark_node* node) {
    std::string_view info = cmark_node_get_fence_info(node);
    return info.substr(0, info.find_first_of(" \t\r\n"));
}

namespace {

void add_code_blocks(std::vector<CodeBlock>& blocks, cmark_node* top) {
    walk_blocks(top, [&](cmark_node* node) {
        if (cmark_node_get_type(node) != CMARK_NODE_CODE_BLOCK) return;
        std::string_view language = code_block_language(node);
        if (!language.empty() && language != "math") blocks.push_back({node, language, literal_view(node)});
    });
}

}  // namespace

std::vector<CodeBlock> code_blocks_to_highlight(cmark_node* root, const std::vector<bool>& skip) {
    std::vector<cmark_node*> tops;
    for (cmark_node* top = cmark_node_first_child(root); top; top = cmark_node_next(top)) tops.push_back(top);
    return code_blocks_to_highlight(tops, skip);
}

std::vector<CodeBlock> code_blocks_to_highlight(std::span<cmark_node* const> tops, const std::vector<bool>& skip) {
    std::vector<CodeBlock> blocks;
    for (std::size_t number = 0; number < tops.size(); ++number) {
        if (number >= skip.size() || !skip[number]) add_code_blocks(blocks, tops[number]);
    }
    return blocks;
}

std::vector<CodeBlock> blocks_needing_grammar(std::vector<CodeBlock> blocks) {
    std::erase_if(blocks, [](const CodeBlock& block) { return !highlight_needs_grammar(block.language, block.code); });
    return blocks;
}

struct CodeBlocksAhead::State {
    std::vector<CodeBlock> blocks;
    std::vector<std::string> html;
    std::vector<std::exception_ptr> failures;
    std::vector<bool> done, clean;
    std::size_t claimed = 0;  // blocks begun, by a helper or the writer
    std::size_t taken = 0;    // blocks the writer has taken
    std::size_t ahead = 0;    // how far past `taken` a block may begin
    std::size_t running = 0;  // threads inside a block
    std::size_t helpers_wanted = 0, helpers_asked = 0;
    bool stopped = false;
    std::mutex mutex;
    std::condition_variable finished;  // a block is done: the writer may take it
    std::condition_variable moved;     // the writer took a block: a helper may begin one more

    bool all_claimed() const { return claimed >= blocks.size(); }
    bool may_begin() const { return !stopped && !all_claimed() && claimed < taken + ahead; }

    // Takes the next unclaimed block to begin; called with the mutex held.
    std::size_t claim() {
        std::size_t index = claimed++;
        // Helpers that wait for room leave once nothing is left to begin.
        if (all_claimed()) moved.notify_all();
        return index;
    }

    // Highlights the next unclaimed block into its slot; called and left with `lock` held.
    void run_one(std::unique_lock<std::mutex>& lock) {
        std::size_t index = claim();
        ++running;
        lock.unlock();
        std::string written;
        std::exception_ptr failure;
        bool is_clean = false;
        try {
            is_clean = write_block(written, blocks[index]);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        html[index] = std::move(written);
        clean[index] = is_clean;
        failures[index] = failure;
        done[index] = true;
        --running;
        finished.notify_one();
    }
};

namespace {

void help(const std::shared_ptr<CodeBlocksAhead::State>& state);

// Waking a thread costs the waker more than a small block takes to highlight, so the writer
// wakes one helper and each helper that starts wakes up to two more, while more are wanted and
// blocks are left to begin.
void ask_helpers(const std::shared_ptr<CodeBlocksAhead::State>& state, std::unique_lock<std::mutex>& lock,
                 std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (state->stopped || state->all_claimed() || state->helpers_asked >= state->helpers_wanted) return;
        ++state->helpers_asked;
        lock.unlock();
        try {
            helper_pool().post([state] { help(state); });
        } catch (const std::exception&) {
            lock.lock();
            // No thread to spare: the helpers already running do the rest, and without any the
            // writer highlights in line.
            state->helpers_wanted = --state->helpers_asked;
            return;
        }
        lock.lock();
    }
}

void help(const std::shared_ptr<CodeBlocksAhead::State>& state) {
    std::unique_lock lock(state->mutex);
    ask_helpers(state, lock, 2);
    for (;;) {
        state->moved.wait(lock, [&] { return state->stopped || state->all_claimed() || state->may_begin(); });
        if (state->stopped || state->all_claimed()) return;
        state->run_one(lock);
    }
}

}  // namespace

CodeBlocksAhead::CodeBlocksAhead(std::vector<CodeBlock> blocks, bool share) : state_(std::make_shared<State>()) {
    std::size_t count = blocks.size();
    state_->blocks = std::move(blocks);
    state_->html.resize(count);
    state_->failures.resize(count);
    state_->done.resize(count);
    state_->clean.resize(count);
    // Too few blocks to share: the writer highlights them itself, as it goes.
    std::size_t helpers = count < 2 || !share ? 0 : std::min(helper_thread_count(), count - 1);
    state_->ahead = kAheadPerThread * (helpers + 1);
    state_->helpers_wanted = helpers;
    std::unique_lock lock(state_->mutex);
    ask_helpers(state_, lock, 1);
}

CodeBlocksAhead::~CodeBlocksAhead() {
    std::unique_lock lock(state_->mutex);
    state_->stopped = true;
    state_->moved.notify_all();
    // A helper inside a block reads that block's node.
    state_->finished.wait(lock, [&] { return state_->running == 0; });
}

bool CodeBlocksAhead::is_next(cmark_node* node) const {
    // Only the writer changes the list's place and reads it; the list itself stays as it is.
    return passed_ < state_->blocks.size() && state_->blocks[passed_].node == node;
}

bool CodeBlocksAhead::has_helpers() const {
    std::lock_guard lock(state_->mutex);
    return state_->helpers_wanted > 0;
}

bool CodeBlocksAhead::next_done() const {
    std::lock_guard lock(state_->mutex);
    return state_->taken < state_->blocks.size() && state_->done[state_->taken];
}

bool CodeBlocksAhead::take_next(std::string& out) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    std::size_t index = state.taken;
    passed_ = std::max(passed_, index + 1);
    if (state.claimed == index) {
        // No helper has begun it: the writer highlights it straight into the output.
        state.claim();
        lock.unlock();
        bool is_clean = write_block(out, state.blocks[index]);
        lock.lock();
        ++state.taken;
        state.moved.notify_one();
        return is_clean;
    }
    // A helper has it; rather than wait idle, the writer begins blocks further on meanwhile.
    while (!state.done[index]) {
        if (state.may_begin()) state.run_one(lock);
        else state.finished.wait(lock);
    }
    std::string html = std::move(state.html[index]);
    std::exception_ptr failure = state.failures[index];
    bool is_clean = state.clean[index];
    ++state.taken;
    state.moved.notify_one();
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
    out += html;
    return is_clean;
}

}  // namespace scriptory
