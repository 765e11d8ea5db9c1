#pragma once
// Independent pieces of one render's work, run on the calling thread and the helper pool. The
// caller takes the results in order: waiting for a piece, it runs pieces no thread has begun
// yet, so the work finishes even when no helper is free.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace scriptory {

// The size of the pieces to cut `total` into, from about `smallest` up to four times that: a few
// pieces per thread where that is enough to even out pieces of unequal cost, and small ones in
// long work, so that what waits to be taken stays small.
std::size_t shared_piece_size(std::size_t total, std::size_t smallest);

class SharedWork {
public:
    // Begins `count` pieces; `piece(k, stopping)` runs once for each k, on some thread.
    // `stopping` is set once nothing waits for the pieces any more: a long piece may end early.
    using Piece = std::function<void(std::size_t, const std::atomic<bool>& stopping)>;
    SharedWork(std::size_t count, Piece piece);
    SharedWork(const SharedWork&) = delete;
    SharedWork& operator=(const SharedWork&) = delete;
    // Sets `stopping` and waits for the pieces begun; the rest never run.
    ~SharedWork();

    // Returns once piece `k` has run; rethrows what it threw. Pieces begin at most a few past
    // the last `k` asked for.
    void wait_for(std::size_t k);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace scriptory
