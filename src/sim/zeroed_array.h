// An array of plain values, all zero at first, in pages of its own that the system zeroes: as
// each is first touched, so that a run pays only for the part it uses, or all at once, in one call
// instead of a fault a page, for an array that is soon written whole.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <type_traits>

namespace sim {

enum class ZeroedPages { on_first_touch, at_once };

// T must be a type whose all-zero bytes are its zero value.
template <typename T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit ZeroedArray(std::size_t count, ZeroedPages pages = ZeroedPages::on_first_touch)
        : count_(count)
    {
        const int populate = pages == ZeroedPages::at_once ? MAP_POPULATE : 0;
        void* memory = mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        items_ = static_cast<T*>(memory);
    }
    ~ZeroedArray() { munmap(items_, count_ * sizeof(T)); }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;

    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T* data() { return items_; }
    const T* data() const { return items_; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }

private:
    std::size_t count_;
    T* items_ = nullptr;
};

}  // namespace sim
