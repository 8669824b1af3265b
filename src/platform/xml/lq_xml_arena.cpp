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
    void *block = std::malloc(size);
    if (!block)
        throw std::bad_alloc();
    blocks.emplace_back(static_cast<std::byte *>(block));
    blockSize = size;
    used = 0;
}

void *ItemArena::allocate(size_t size, size_t align)
{
    size_t at = (used + align - 1) & ~(align - 1);
    if (blocks.empty() || at + size > blockSize) {
        addBlock(size);
        at = 0;
    }
    used = at + size;
    return blocks.back().get() + at;
}

void ItemArena::reset()
{
    blocks.clear();
    blockSize = 0;
    used = 0;
}

QString TextArena::make(qsizetype length, char16_t *&out)
{
    // Long texts get strings of their own: a kept piece should not hold much more than itself.
    if (length > BlockUnits / 16) {
        QString own(length, Qt::Uninitialized);
        out = reinterpret_cast<char16_t *>(own.data());
        return own;
    }
    if (!base || used + length + 1 > BlockUnits) {
        block = QString(BlockUnits, Qt::Uninitialized);
        base = reinterpret_cast<char16_t *>(block.data());
        used = 0;
    }
    QString::DataPointer piece = block.data_ptr();
    piece.ptr = base + used;
    piece.size = length;
    out = base + used;
    base[used + length] = u'\0';
    used += length + 1;
    return QString(std::move(piece));
}

} // namespace lqxml
