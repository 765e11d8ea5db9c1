// The parser library's singly linked lists, appended in constant time.
//
// The library appends by walking from the head, and its table extension appends each cell of a
// row that way, so one row of n cells costs n² steps: a wide table took ten times longer per byte
// than any other Markdown. The program provides the library's three list functions itself (the
// executable's definitions come first for the shared libraries too, and both libraries call them
// through their symbol tables), with the library's exact results, and remembers the tails of the
// lists it appended to, so an append to a remembered list links at the tail at once.
//
// Why a remembered tail is still the end of its list. An entry names a head and the node at the
// end of the head's chain. Every list node in the process is linked by the append below and freed
// by the frees below; the libraries change list links through no other path. Only an append can
// make the end stop being the end, and every append reaches the real end of its chain, whichever
// node it starts from, so it finds and moves the entry that names that end. Only a free can end
// the end node's life, and a free of any part of the chain reaches the same end, so it drops the
// entry before any node goes. Hence each entry names live nodes and a true end; at most one entry
// names an end, and dropping an entry (when there are too many) only loses time. A list whose
// nodes a caller links or frees by hand must not be passed to these functions, as before.
#include <cmark-gfm.h>

#include <array>
#include <cstddef>
#include <mutex>

namespace {

struct ListEnd {
    cmark_llist* head = nullptr;
    cmark_llist* tail = nullptr;
};

// A few lists are built at once (one table row per parse, the extension lists); the slots are
// shared by all threads, each list being used by one thread at a time as the library requires.
class ListEnds {
public:
    // The end of the list that starts at head, when it is remembered.
    cmark_llist* tail_of(cmark_llist* head) {
        std::lock_guard<std::mutex> hold(lock_);
        for (const ListEnd& end : ends_) {
            if (end.head == head) return end.tail;
        }
        return nullptr;
    }

    // node was just linked after old_tail, the end of the chain that passes through head.
    void moved(cmark_llist* head, cmark_llist* old_tail, cmark_llist* node) {
        std::lock_guard<std::mutex> hold(lock_);
        for (ListEnd& end : ends_) {
            if (end.tail == old_tail) {
                end.tail = node;
                return;
            }
        }
        ends_[next_slot_] = {head, node};
        next_slot_ = (next_slot_ + 1) % ends_.size();
    }

    // The chain ending at tail is about to be freed, wholly or from a node inside it.
    void freeing(const cmark_llist* tail) {
        std::lock_guard<std::mutex> hold(lock_);
        for (ListEnd& end : ends_) {
            if (end.tail == tail) end = {};
        }
    }

private:
    std::mutex lock_;
    std::array<ListEnd, 16> ends_{};
    std::size_t next_slot_ = 0;
};

ListEnds& list_ends() {
    static ListEnds* ends = new ListEnds();  // never destroyed: lists are freed until the process ends
    return *ends;
}

}  // namespace

extern "C" {

cmark_llist* cmark_llist_append(cmark_mem* mem, cmark_llist* head, void* data) {
    auto* node = static_cast<cmark_llist*>(mem->calloc(1, sizeof(cmark_llist)));
    node->data = data;
    node->next = nullptr;
    if (!head) {
        list_ends().moved(node, node, node);
        return node;
    }
    cmark_llist* tail = list_ends().tail_of(head);
    if (!tail) {
        for (tail = head; tail->next; tail = tail->next) {
        }
    }
    tail->next = node;
    list_ends().moved(head, tail, node);
    return head;
}

void cmark_llist_free_full(cmark_mem* mem, cmark_llist* head, cmark_free_func free_func) {
    if (!head) return;
    const cmark_llist* tail = head;
    while (tail->next) tail = tail->next;
    list_ends().freeing(tail);
    for (cmark_llist* node = head; node;) {
        if (free_func) free_func(mem, node->data);
        cmark_llist* next = node->next;
        mem->free(node);
        node = next;
    }
}

void cmark_llist_free(cmark_mem* mem, cmark_llist* head) { cmark_llist_free_full(mem, head, nullptr); }

}  // extern "C"
