// The program's own definitions of the parser library's list functions: the same lists as the
// library's walk from the head, whatever order lists are built, freed and their memory reused in.
#include <cmark-gfm.h>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

// The numbers stand in for data pointers and are not dereferenced; item(0) is a null pointer, so a
// list starting at 0 also shows that a null item is stored like another.
void* item(std::uintptr_t n) { return reinterpret_cast<void*>(n); }

// Follows next from the head alone, so it sees the links as they are and not an end that the
// appends may remember. A null head gives an empty vector.
std::vector<std::uintptr_t> items_of(const cmark_llist* head) {
    std::vector<std::uintptr_t> items;
    for (; head; head = head->next) items.push_back(reinterpret_cast<std::uintptr_t>(head->data));
    return items;
}

std::vector<std::uintptr_t> counting(std::uintptr_t from, std::uintptr_t to) {
    std::vector<std::uintptr_t> items;
    for (std::uintptr_t n = from; n < to; ++n) items.push_back(n);
    return items;
}

cmark_mem* plain() { return cmark_get_default_mem_allocator(); }

// Covers the half-open range from..to, so from == to gives a null head. The first append gets a
// null list and its result becomes the head; later ones must hand the same head back.
cmark_llist* build(std::uintptr_t from, std::uintptr_t to) {
    cmark_llist* head = nullptr;
    for (std::uintptr_t n = from; n < to; ++n) {
        cmark_llist* returned = cmark_llist_append(plain(), head, item(n));
        if (head) {
            EXPECT_EQ(returned, head);
        }
        head = returned;
    }
    return head;
}

TEST(ParserLists, TheLibrariesCallTheProgramsDefinitions) {
    // The table extension's appends reach these only when the executable exports them.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "cmark_llist_append"), reinterpret_cast<void*>(&cmark_llist_append));
    // A lookup from RTLD_DEFAULT returns the first definition in the global search order, which is
    // what a shared library's call binds to. Equal addresses mean that both resolve to the same
    // function.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "cmark_llist_free_full"), reinterpret_cast<void*>(&cmark_llist_free_full));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "cmark_llist_free"), reinterpret_cast<void*>(&cmark_llist_free));
}

TEST(ParserLists, ManyListsBuiltInTurnKeepTheirOrder) {
    // More lists at once than the appends remember ends of.
    for (std::size_t lists : {1u, 2u, 15u, 16u, 17u, 40u}) {
        std::vector<cmark_llist*> heads(lists, nullptr);
        for (std::uintptr_t round = 0; round < 30; ++round) {
            // The lists take turns, so lists - 1 other appends lie between two appends to the same
            // one. Values are i * 1000 + round, 2000 to 2029 for list 2, so a node hung on the
            // wrong list shows up as a foreign number.
            for (std::size_t i = 0; i < lists; ++i) {
                cmark_llist* returned = cmark_llist_append(plain(), heads[i], item(i * 1000 + round));
                if (heads[i]) {
                    ASSERT_EQ(returned, heads[i]);
                }
                heads[i] = returned;
            }
        }
        for (std::size_t i = 0; i < lists; ++i) {
            EXPECT_EQ(items_of(heads[i]), counting(i * 1000, i * 1000 + 30)) << lists << " lists, list " << i;
            cmark_llist_free(plain(), heads[i]);
        }
    }
}

TEST(ParserLists, ListsBuiltInFreedMemoryAreRightEachTime) {
    // The allocator hands freed nodes out again, so new heads and tails sit where old ones were.
    for (std::uintptr_t length = 1; length < 60; ++length) {
        // For length 10, first holds 10 nodes, second 100 to 103 (10 % 7 + 1 = 4 items) and third
        // 200 to 206 (50 % 11 + 1 = 7 items). The sizes vary so that third covers the freed nodes
        // of first in part or in full.
        cmark_llist* first = build(0, length);
        cmark_llist* second = build(100, 100 + length % 7 + 1);
        cmark_llist_free(plain(), first);
        cmark_llist* third = build(200, 200 + (length * 5) % 11 + 1);
        EXPECT_EQ(items_of(third), counting(200, 200 + (length * 5) % 11 + 1));
        // second was left alone while first was freed and third was built, so its end must still
        // be its own last node.
        second = cmark_llist_append(plain(), second, item(199));
        std::vector<std::uintptr_t> expected = counting(100, 100 + length % 7 + 1);
        expected.push_back(199);
        EXPECT_EQ(items_of(second), expected);
        cmark_llist_free(plain(), second);
        cmark_llist_free(plain(), third);
    }
}

TEST(ParserLists, AnAppendFromInsideAListMovesTheHeadsEnd) {
    cmark_llist* head = build(0, 5);
    cmark_llist* middle = head->next->next;
    // middle holds item 2, and the append still goes after item 4, the end of the chain they
    // share. If the next append to head still took 4 for the end, it would overwrite the link to 5
    // and lose it.
    EXPECT_EQ(cmark_llist_append(plain(), middle, item(5)), middle);
    EXPECT_EQ(cmark_llist_append(plain(), head, item(6)), head);
    EXPECT_EQ(cmark_llist_append(plain(), middle, item(7)), middle);
    EXPECT_EQ(items_of(head), counting(0, 8));
    cmark_llist_free(plain(), head);
}

TEST(ParserLists, AListCutShortByFreeingItsEndGrowsFromItsNewEnd) {
    cmark_llist* head = build(0, 6);
    cmark_llist* kept_end = head->next;
    cmark_llist* rest = kept_end->next;
    // The cut is made by hand, so no list function sees that head now ends at item 1. Only the
    // freeing of nodes 2 to 5 can tell that its former end is gone.
    kept_end->next = nullptr;
    cmark_llist_free(plain(), rest);
    cmark_llist* other = build(50, 54);  // likely in the freed nodes
    // An append after the old end could write into a node that now belongs to other, so both lists
    // are checked.
    head = cmark_llist_append(plain(), head, item(2));
    EXPECT_EQ(items_of(head), counting(0, 3));
    EXPECT_EQ(items_of(other), counting(50, 54));
    cmark_llist_free(plain(), head);
    cmark_llist_free(plain(), other);
}

// An allocator that keeps the nodes it handed out, for checking that each is freed once.
std::set<void*>* live_nodes = nullptr;
// A cmark_mem holds plain function pointers without a context argument, so the set is reached
// through a global.
void* counted_calloc(std::size_t count, std::size_t size) {
    void* node = std::calloc(count, size);
    live_nodes->insert(node);
    return node;
}
void* counted_realloc(void* old, std::size_t size) { return std::realloc(old, size); }
void counted_free(void* node) {
    // erase returns 0 for a pointer that was not handed out or was already freed, which fails the
    // test.
    EXPECT_EQ(live_nodes->erase(node), 1u);
    std::free(node);
}

std::vector<std::uintptr_t>* freed_items = nullptr;
void note_freed(cmark_mem*, void* data) { freed_items->push_back(reinterpret_cast<std::uintptr_t>(data)); }

TEST(ParserLists, FreeingGoesThroughTheListsAllocatorAndHandsEachItemOver) {
    std::set<void*> live;
    std::vector<std::uintptr_t> freed;
    live_nodes = &live;
    freed_items = &freed;
    cmark_mem counted{counted_calloc, counted_realloc, counted_free};
    cmark_llist* head = nullptr;
    for (std::uintptr_t n = 0; n < 9; ++n) head = cmark_llist_append(&counted, head, item(n));
    EXPECT_EQ(live.size(), 9u);
    cmark_llist_free_full(&counted, head, note_freed);
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(freed, counting(0, 9));
    // A null list must reach neither the callback nor the allocator's free, so the count stays at
    // 9.
    cmark_llist_free_full(&counted, nullptr, note_freed);
    cmark_llist_free(&counted, nullptr);
    EXPECT_EQ(freed.size(), 9u);
    // Both point at locals of this test and would dangle after it.
    live_nodes = nullptr;
    freed_items = nullptr;
}

TEST(ParserLists, ThreadsBuildingListsAtOnceEachGetTheirOwn) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([t, &wrong] {
            for (std::uintptr_t round = 0; round < 300; ++round) {
                // Thread 2 in round 3 starts at 2000300 and takes 1 + 23 % 40 = 24 items. Lengths
                // stay within 40 and offsets below 1000000, so no two lists share a number and a
                // node from another thread is noticed.
                std::uintptr_t from = t * 1'000'000 + round * 100;
                std::uintptr_t length = 1 + (round * 7 + t) % 40;
                cmark_llist* head = build(from, from + length);
                // Each thread writes its own element, and the vector is read after the joins, so
                // no lock is needed.
                if (items_of(head) != counting(from, from + length)) ++wrong[t];
                cmark_llist_free(plain(), head);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

}  // namespace
