// The owned children of a node and the attributes of its tag: a list one pointer wide, for
// trees that hold a great many of them and mostly leave them empty. A load keeps the lists it
// fills in its arena; a list grown later by hand moves to the heap.
#pragma once

#include "platform/xml/lq_xml_arena.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace lqxml
{

template <typename T> class OwnedList
{
public:
    using Owned = std::unique_ptr<T>;

    OwnedList() = default;
    OwnedList(OwnedList &&other) noexcept : block(std::exchange(other.block, nullptr)) {}
    OwnedList &operator=(OwnedList &&other) noexcept
    {
        if (this != &other) {
            clear();
            block = std::exchange(other.block, nullptr);
        }
        return *this;
    }
    OwnedList(const OwnedList &) = delete;
    OwnedList &operator=(const OwnedList &) = delete;
    ~OwnedList() { clear(); }

    size_t size() const { return block ? block->size : 0; }
    bool empty() const { return size() == 0; }
    Owned *begin() const { return block ? items() : nullptr; }
    Owned *end() const { return begin() + size(); }
    Owned &operator[](size_t i) const { return items()[i]; }
    Owned &back() const { return items()[size() - 1]; }

    void reserve(size_t least, ItemArena *arena = nullptr)
    {
        if (least <= capacity())
            return;
        Block *grown = allocate(least, arena);
        const size_t count = size();
        for (size_t i = 0; i < count; ++i) {
            new (itemsOf(grown) + i) Owned(std::move(items()[i]));
            items()[i].~Owned();
        }
        grown->size = count;
        release(block);
        block = grown;
    }
    void push_back(Owned &&item, ItemArena *arena = nullptr)
    {
        if (size() == capacity())
            reserve(capacity() < 4 ? 4 : capacity() * 2, arena);
        new (items() + block->size) Owned(std::move(item));
        ++block->size;
    }
    void emplace_back(T *item) { push_back(Owned(item)); }
    void pop_back() { items()[--block->size].~Owned(); }
    // Removes and destroys the item at `at`.
    void erase(Owned *at)
    {
        Owned doomed = std::move(*at);
        std::move(at + 1, end(), at);
        pop_back();
    }
    // Moves the items of [from, to) in before `at`, which must be within this list.
    void insert(Owned *at, Owned *from, Owned *to)
    {
        const size_t index = size_t(at - begin());
        const size_t count = size_t(to - from);
        reserve(size() + count);
        for (size_t i = 0; i < count; ++i)
            push_back(std::move(from[i]));
        std::rotate(begin() + index, end() - count, end());
    }
    void clear()
    {
        if (!block)
            return;
        // The items go first: one may still be reached through this list while it goes.
        while (block->size > 0)
            pop_back();
        release(std::exchange(block, nullptr));
    }

private:
    struct Block {
        size_t size;
        uint32_t capacity;
        bool inArena;
    };
    static_assert(sizeof(Block) % alignof(Owned) == 0);

    static Owned *itemsOf(Block *b) { return reinterpret_cast<Owned *>(b + 1); }
    Owned *items() const { return itemsOf(block); }
    size_t capacity() const { return block ? block->capacity : 0; }
    static Block *allocate(size_t capacity, ItemArena *arena)
    {
        if (capacity > UINT32_MAX)
            throw std::bad_alloc();
        const size_t bytes = sizeof(Block) + capacity * sizeof(Owned);
        auto *b = static_cast<Block *>(arena ? arena->allocate(bytes, alignof(Block)) : std::malloc(bytes));
        if (!b)
            throw std::bad_alloc();
        b->size = 0;
        b->capacity = uint32_t(capacity);
        b->inArena = arena != nullptr;
        return b;
    }
    static void release(Block *b)
    {
        if (b && !b->inArena)
            std::free(b);
    }

    Block *block = nullptr;
};

} // namespace lqxml
