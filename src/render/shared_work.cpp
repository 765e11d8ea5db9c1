#include "render/shared_work.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "commands/thread_pools.hpp"

namespace scriptory {

struct SharedWork::State {
    Piece piece;
    std::atomic<bool> stopping{false};
    std::vector<bool> done;
    std::vector<std::exception_ptr> failures;
    std::size_t begun = 0;    // pieces claimed by some thread
    std::size_t running = 0;  // threads inside a piece
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t awaited = kNone;  // the piece the caller waits for
    std::size_t reached = 0;      // the piece the caller is at: pieces begin at most `ahead` past it
    std::size_t ahead = 0;
    std::size_t idle = 0;  // helpers waiting for the caller to move on
    bool stopped = false;
    std::mutex mutex;
    std::condition_variable finished;  // the piece the caller waits for is done
    std::condition_variable moved;     // the caller moved on, or stops

    bool all_begun() const { return stopped || begun >= done.size(); }
    bool may_begin() const { return !all_begun() && begun < reached + ahead; }

    // Runs the next unclaimed piece; called and left with `lock` held.
    void run_one(std::unique_lock<std::mutex>& lock) {
        std::size_t index = begun++;
        ++running;
        lock.unlock();
        std::exception_ptr failure;
        try {
            piece(index, stopping);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failures[index] = failure;
        done[index] = true;
        --running;
        // Only the caller waits, and only for one piece (or, stopping, for the last to end).
        if (index == awaited || (stopped && running == 0)) finished.notify_one();
    }
};

namespace {

// Results wait for the caller to take them in order, so helpers run only a few pieces ahead
// of it: what waits stays small.
void help(const std::shared_ptr<SharedWork::State>& state) {
    std::unique_lock lock(state->mutex);
    while (!state->all_begun()) {
        if (state->may_begin()) {
            state->run_one(lock);
            continue;
        }
        ++state->idle;
        state->moved.wait(lock);
        --state->idle;
    }
}

}  // namespace

std::size_t shared_piece_size(std::size_t total, std::size_t smallest) {
    return std::clamp(total / (4 * (helper_thread_count() + 1)), smallest, 4 * smallest);
}

SharedWork::SharedWork(std::size_t count, Piece piece) : state_(std::make_shared<State>()) {
    state_->piece = std::move(piece);
    state_->done.resize(count);
    state_->failures.resize(count);
    std::size_t helpers = count < 2 ? 0 : std::min(helper_thread_count(), count - 1);
    state_->ahead = 2 * (helpers + 1);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            helper_pool().post([state = state_] { help(state); });
        } catch (const std::exception&) {
            break;  // no thread to spare: the caller and the helpers begun do the rest
        }
    }
}

SharedWork::~SharedWork() {
    state_->stopping = true;
    std::unique_lock lock(state_->mutex);
    state_->stopped = true;
    state_->moved.notify_all();
    // A helper inside a piece reads what the caller gave it.
    state_->finished.wait(lock, [&] { return state_->running == 0; });
}

void SharedWork::wait_for(std::size_t k) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    if (k > state.reached) {
        // Each step on lets one more piece begin: one helper for each, not all of them.
        for (std::size_t woken = 0; woken < std::min(k - state.reached, state.idle); ++woken) state.moved.notify_one();
        state.reached = k;
    }
    while (!state.done[k]) {
        if (state.may_begin()) {
            state.run_one(lock);
            continue;
        }
        state.awaited = k;
        state.finished.wait(lock);
        state.awaited = State::kNone;
    }
    if (state.failures[k]) std::rethrow_exception(state.failures[k]);
}

}  // namespace scriptory
