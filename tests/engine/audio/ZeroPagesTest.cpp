#include <gtest/gtest.h>

#include "engine/audio/AlContext.h"

#ifdef KESTRUN_ZERO_PAGES
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#endif

namespace {

using engine::audio_detail::CurrentMappings;
using engine::audio_detail::ReleaseZeroPages;

#ifdef KESTRUN_ZERO_PAGES
struct Region {
    size_t size;
    unsigned char* at;
    Region(size_t s, unsigned char* where) : size(s) {
        void* p =
            mmap(where, s, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        at = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    ~Region() {
        if (at) munmap(at, size);
    }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    // Pages resident now (mincore).
    size_t resident(size_t page) const {
        std::vector<unsigned char> in(size / page);
        if (mincore(at, size, in.data()) != 0) return 0;
        size_t n = 0;
        for (unsigned char c : in)
            n += c & 1;
        return n;
    }
};
#endif

TEST(ZeroPagesTest, OnlyNewPagesOfZerosGoAndEveryByteReadsTheSame) {
    if (!engine::audio_detail::kReleasesZeroPages) GTEST_SKIP() << "not on this build";
#ifdef KESTRUN_ZERO_PAGES
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE)), pages = 600;
    // Regions a page apart, so that none merges with the next.
    const size_t room = 1024 * page, span = pages + 2 + 1024;
    void* area = mmap(nullptr, 4 * span * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    munmap(area, 4 * span * page);
    auto* at = static_cast<unsigned char*>(area);
    Region old(pages * page, at);
    ASSERT_NE(old.at, nullptr);
    std::memset(old.at, 0, old.size); // resident zeros, but mapped before: kept
    const auto before = CurrentMappings();

    Region fresh(pages * page, at + span * page);
    ASSERT_NE(fresh.at, nullptr);
    std::memset(fresh.at, 0, fresh.size);
    // Data in the first, a middle and the last page, one byte at each end of a page.
    const size_t marks[] = {0, 300 * page + page - 1, 301 * page, fresh.size - 1};
    for (size_t i = 0; i < std::size(marks); ++i)
        fresh.at[marks[i]] = static_cast<unsigned char>(i + 1);
    // A thread's stack: its guard page below, never looked at.
    Region stack(pages * page + page, at + 2 * span * page);
    ASSERT_NE(stack.at, nullptr);
    ASSERT_EQ(mprotect(stack.at, page, PROT_NONE), 0);
    std::memset(stack.at + page, 0, stack.size - page);
    // A thread's heap: the room it grows into above it.
    Region heap(pages * page + room, at + 3 * span * page);
    ASSERT_NE(heap.at, nullptr);
    ASSERT_EQ(mprotect(heap.at + pages * page, room, PROT_NONE), 0);
    std::memset(heap.at, 0, pages * page);
    ASSERT_EQ(fresh.resident(page), pages);

    const size_t released = ReleaseZeroPages(before);
    EXPECT_GE(released, (pages - 4) * page);
    EXPECT_EQ(fresh.resident(page), 4u); // the pages holding the marks
    EXPECT_EQ(old.resident(page), pages);
    EXPECT_EQ(stack.resident(page), pages); // of pages + its guard page
    EXPECT_EQ(heap.resident(page), pages);
    for (size_t i = 0; i < fresh.size; ++i) {
        size_t k = 0;
        while (k < std::size(marks) && marks[k] != i)
            ++k;
        const unsigned char want = k < std::size(marks) ? static_cast<unsigned char>(k + 1) : 0;
        ASSERT_EQ(fresh.at[i], want) << "byte " << i;
    }
#endif
}

} // namespace
