// Storage for what one load builds, so that a load allocates per block instead of per item:
// nodes and attributes side by side in large blocks, texts as pieces of large shared strings.
#pragma once

#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

namespace lqxml
{

// Room for the nodes, attributes and lists of one load. Deleting an item runs its destructor and
// leaves its room here; the rooms go when the document is cleared for the next load or
// destroyed, after every item in them.
class ItemArena
{
public:
    ItemArena() = default;
    ItemArena(const ItemArena &) = delete;
    ItemArena &operator=(const ItemArena &) = delete;

    void *allocate(size_t size, size_t align);
    // Only once none of the items made here is alive any more.
    void reset();

private:
    // Blocks grow from the first one up to the last size, so that small documents stay small
    // and large ones take memory in few large steps.
    static constexpr size_t FirstBlockBytes = 64 * 1024;
    static constexpr size_t LastBlockBytes = 1024 * 1024;
    struct Free {
        void operator()(std::byte *block) const;
    };
    void addBlock(size_t least);

    std::vector<std::unique_ptr<std::byte, Free>> blocks;
    size_t blockSize = 0;
    size_t used = 0;
};

// Texts cut from large strings: every piece shares its block's storage (and keeps it alive
// as long as the piece lives), ends with a '\0' like any other string, and copies itself
// away from the block the first time it is changed while the block is still shared.
class TextArena
{
public:
    // A string of `length` units, which the caller fills through `out` before asking again.
    QString make(qsizetype length, char16_t *&out);

private:
    static constexpr qsizetype BlockUnits = 16 * 1024;
    QString block;
    char16_t *base = nullptr;
    qsizetype used = 0;
};

} // namespace lqxml
