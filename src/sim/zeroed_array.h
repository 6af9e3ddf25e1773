// An array of plain values, all zero at first, in pages of its own that the system zeroes as each
// is first touched: a run pays only for the part it uses, not for clearing all of it at power-on.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <type_traits>

namespace sim {

// T must be a type whose all-zero bytes are its zero value.
template <typename T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit ZeroedArray(std::size_t count) : bytes_(count * sizeof(T))
    {
        void* pages =
            mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) throw std::bad_alloc();
        items_ = static_cast<T*>(pages);
    }
    ~ZeroedArray() { munmap(items_, bytes_); }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;

    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }

private:
    std::size_t bytes_;
    T* items_ = nullptr;
};

}  // namespace sim
