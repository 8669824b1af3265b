// The blocks behind a load's nodes, attributes and texts.
#include "platform/xml/lq_xml_arena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace lqxml
{

void ItemArena::Free::operator()(std::byte *block) const
{
    std::free(block);
}

void ItemArena::addBlock(size_t least)
{
    const size_t next = blocks.empty() ? FirstBlockBytes : std::min(blockSize * 2, LastBlockBytes);
    const size_t size = std::max(next, least);
    void *block = nullptr;
    if (size >= HugeBytes) {
        // A large load's blocks are whole huge pages, which a system set to use them
        // everywhere maps with one fault each instead of one per small page. They are not
        // asked for in particular: where huge pages come on request only, a request can make a
        // fault wait while the system gathers free memory, longer than huge pages save.
        block = std::aligned_alloc(HugeBytes, (size + HugeBytes - 1) & ~(HugeBytes - 1));
    } else {
        block = std::malloc(size);
    }
    if (!block)
        throw std::bad_alloc();
    blocks.emplace_back(static_cast<std::byte *>(block));
    blockSize = size;
    used = 0;
}

void *ItemArena::allocateInNewBlock(size_t size)
{
    addBlock(size);
    used = size;
    return blocks.back().get();
}

void ItemArena::reset()
{
    blocks.clear();
    blockSize = 0;
    used = 0;
}

QString TextArena::makeElsewhere(qsizetype length, char16_t *&out)
{
    // Long texts get strings of their own: a kept piece should not hold much more than itself.
    if (length > BlockUnits / 16) {
        QString own(length, Qt::Uninitialized);
        out = reinterpret_cast<char16_t *>(own.data());
        return own;
    }
    QString fresh(BlockUnits, Qt::Uninitialized);
    base = reinterpret_cast<char16_t *>(fresh.data());
    block.keep(std::move(fresh));
    used = 0;
    return cut(length, out);
}

} // namespace lqxml
