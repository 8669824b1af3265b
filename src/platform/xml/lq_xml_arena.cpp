// The blocks behind a load's nodes, attributes and texts.
#include "platform/xml/lq_xml_arena.h"

#include <algorithm>

namespace lqxml
{

void *ItemArena::allocate(size_t size, size_t align)
{
    size_t at = (used + align - 1) & ~(align - 1);
    if (blocks.empty() || at + size > BlockBytes) {
        // Nothing the tree holds is near a block's size; an odd large item still gets its own.
        const size_t bytes = std::max(size, BlockBytes);
        blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
        at = 0;
        used = bytes == BlockBytes ? 0 : BlockBytes;
        if (bytes != BlockBytes)
            return blocks.back().get();
    }
    used = at + size;
    return blocks.back().get() + at;
}

void ItemArena::reset()
{
    blocks.clear();
    used = BlockBytes;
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
