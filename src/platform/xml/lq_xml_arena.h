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

    void *allocate(size_t size, size_t align)
    {
        const size_t at = (used + align - 1) & ~(align - 1);
        if (blocks.empty() || at + size > blockSize)
            return allocateInNewBlock(size);
        used = at + size;
        return blocks.back().get() + at;
    }
    // Only once none of the items made here is alive any more.
    void reset();

private:
    // Blocks grow from the first one up to the last size, so that small documents stay small
    // and large ones take memory in few large steps; blocks from the huge page's size up are
    // aligned to it.
    static constexpr size_t FirstBlockBytes = 64 * 1024;
    static constexpr size_t LastBlockBytes = 4 * 1024 * 1024;
    static constexpr size_t HugeBytes = 2 * 1024 * 1024;
    struct Free {
        void operator()(std::byte *block) const;
    };
    void addBlock(size_t least);
    void *allocateInNewBlock(size_t size);

    std::vector<std::unique_ptr<std::byte, Free>> blocks;
    size_t blockSize = 0;
    size_t used = 0;
};

// Many copies of one string for the price of a few changes to its shared count: the count is
// raised by a batch ahead of need and what was not handed out is given back at the end. A copy
// made here is an ordinary string that lives as long as anyone keeps it.
class CountedCopies
{
public:
    CountedCopies() = default;
    CountedCopies(const CountedCopies &) = delete;
    CountedCopies &operator=(const CountedCopies &) = delete;
    ~CountedCopies() { giveBack(); }

    void keep(QString s)
    {
        giveBack();
        text = std::move(s);
    }
    QString copy() { return piece(text.data_ptr().data(), text.size()); }
    // A string of `length` units at `at`, which lies within the kept string's storage.
    QString piece(char16_t *at, qsizetype length)
    {
        QString::DataPointer &whole = text.data_ptr();
        if (!whole.d_ptr())
            return QString(reinterpret_cast<const QChar *>(at), length);
        if (spare == 0) {
            whole.d_ptr()->ref_.fetchAndAddRelaxed(Batch);
            spare = Batch;
        }
        --spare;
        return QString(QString::DataPointer(whole.d_ptr(), at, length));
    }

private:
    static constexpr int Batch = 1 << 16;
    // The kept string's own reference stays, so the count never reaches zero here.
    void giveBack()
    {
        if (spare > 0)
            text.data_ptr().d_ptr()->ref_.fetchAndSubOrdered(spare);
        spare = 0;
    }

    QString text;
    int spare = 0;
};

// Texts cut from large strings: every piece shares its block's storage (and keeps it alive
// as long as the piece lives), ends with a '\0' like any other string, and copies itself
// away from the block the first time it is changed while the block is still shared.
class TextArena
{
public:
    // A string of `length` units, which the caller fills through `out` before asking again.
    QString make(qsizetype length, char16_t *&out)
    {
        if (length > BlockUnits / 16 || !base || used + length + 1 > BlockUnits)
            return makeElsewhere(length, out);
        return cut(length, out);
    }

private:
    // Long texts, and the first piece of every block.
    QString makeElsewhere(qsizetype length, char16_t *&out);
    QString cut(qsizetype length, char16_t *&out)
    {
        out = base + used;
        base[used + length] = u'\0';
        used += length + 1;
        return block.piece(out, length);
    }

    static constexpr qsizetype BlockUnits = 16 * 1024;
    CountedCopies block;
    char16_t *base = nullptr;
    qsizetype used = 0;
};

} // namespace lqxml
