/*
 * Packs fetched rows into byte blocks of 4096 rows and reads them back by slot number.
 * appendMessage and textField rely on the same row layout, so they must change together. A row's
 * position equals its slot until the first insert or removal builds an order list. Rows held as
 * values sit in a map keyed by slot; callers must ask localRow before rawField, as an inserted row
 * has no packed bytes.
 */
#include "platform/db/row_store.h"

#include <algorithm>
#include <cstring>
#include <firebird/Interface.h>
#include <new>
#include <numeric>

namespace kalvora::db
{

// The field list is kept by reference, so it must outlive the store. Example: a 4-byte integer, a
// varying text of 10 and an 8-byte integer give one null byte, fixed places 0 and 4, and a longest
// row of 1 + 4 + 12 + 8 = 25 bytes.
RowStore::RowStore(const std::vector<FieldDef> &fields, const std::vector<unsigned> &nullOffsets,
                   const std::vector<unsigned> &dataOffsets)
    : m_fields(fields), m_nullBytes((fields.size() + 7) / 8), m_longestRow(m_nullBytes)
{
    m_columns.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        const int fixed = f.sqlType == SQL_VARYING ? -1 : int(f.length);
        if (fixed >= 0) {
            m_columns.push_back({nullOffsets[i], dataOffsets[i], fixed, unsigned(m_fixedBytes)});
            m_fixedColumns.push_back(std::uint32_t(i));
            m_fixedBytes += std::size_t(fixed);
            m_longestRow += std::size_t(fixed);
        } else {
            m_columns.push_back({nullOffsets[i], dataOffsets[i], fixed, unsigned(m_textColumns.size())});
            m_textColumns.push_back(std::uint32_t(i));
            // A text's length takes at most two bytes.
            m_longestRow += 2 + std::size_t(f.length);
        }
    }
}

void RowStore::Bytes::reallocate(std::size_t capacity)
{
    // A failed realloc leaves the old buffer alone, so the members still describe it when the
    // exception leaves.
    void *grown = std::realloc(m_data, capacity);
    if (!grown)
        throw std::bad_alloc();
    m_data = static_cast<unsigned char *>(grown);
    m_capacity = capacity;
}

void RowStore::startBlock()
{
    std::size_t previous = 0;
    if (!m_blocks.empty()) {
        // The full block takes no more rows, so its spare capacity goes back; this may move its
        // bytes, and pointers from earlier reads then dangle.
        m_blocks.back().bytes.shrinkToFit();
        previous = m_blocks.back().bytes.size();
    }
    m_blocks.emplace_back();
    m_blocks.back().starts.reserve(rowsPerBlock);
    // The next block of a long scan holds about as much as the last one.
    m_blocks.back().bytes.reserve(std::max(previous + previous / 16, m_longestRow));
}

void RowStore::appendMessage(const unsigned char *message)
{
    if (m_stored % rowsPerBlock == 0)
        startBlock();
    Block &block = m_blocks.back();
    Bytes &out = block.bytes;
    const std::size_t start = out.size();
    block.starts.push_back(std::uint32_t(start));
    // Room for the longest row, written in one pass; the size then counts what it took.
    out.makeRoom(m_longestRow);
    // Taken after makeRoom, which may move the buffer. The new bytes are uninitialised, so the
    // null bits are cleared first.
    unsigned char *const nulls = out.data() + start;
    std::memset(nulls, 0, m_nullBytes);
    unsigned char *const fixedValues = nulls + m_nullBytes;
    for (const std::uint32_t i : m_fixedColumns) {
        const Column &column = m_columns[i];
        short indicator;
        std::memcpy(&indicator, message + column.nullOffset, sizeof indicator);
        if (indicator) {
            // Its place stays, unread.
            nulls[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
            continue;
        }
        const unsigned char *data = message + column.dataOffset;
        unsigned char *p = fixedValues + column.place;
        // The common sizes as single moves.
        switch (column.fixed) {
        case 2:
            std::memcpy(p, data, 2);
            break;
        case 4:
            std::memcpy(p, data, 4);
            break;
        case 8:
            std::memcpy(p, data, 8);
            break;
        default:
            std::memcpy(p, data, std::size_t(column.fixed));
        }
    }
    // A null text writes nothing, not even a length byte. A length of 300 (0x12C) is stored as
    // 0x81 0x2C: the top bit marks the long form, leaving 15 bits for the length.
    unsigned char *p = fixedValues + m_fixedBytes;
    for (const std::uint32_t i : m_textColumns) {
        const Column &column = m_columns[i];
        short indicator;
        std::memcpy(&indicator, message + column.nullOffset, sizeof indicator);
        if (indicator) {
            nulls[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
            continue;
        }
        const unsigned char *data = message + column.dataOffset;
        unsigned short length;
        std::memcpy(&length, data, sizeof length);
        // Most texts are short: one length byte below 128.
        if (length < 0x80) {
            *p++ = static_cast<unsigned char>(length);
        } else {
            *p++ = static_cast<unsigned char>(0x80 | (length >> 8));
            *p++ = static_cast<unsigned char>(length & 0xFF);
        }
        std::memcpy(p, data + 2, length);
        p += length;
    }
    out.setSize(std::size_t(p - out.data()));
    if (m_ordered)
        m_order.push_back(m_stored);
    ++m_stored;
}

// The cached layout never needs clearing, since a slot's packed bytes stay as written. Const reads
// write to it, so two threads must not read one store at once.
void RowStore::textField(std::uint32_t slot, std::uint32_t start, unsigned text, const unsigned char **data,
                         unsigned *length) const
{
    const Block &block = m_blocks[slot / rowsPerBlock];
    // The texts of a row are read one after another: where they lie is worked out once, as offsets
    // into the block (whose bytes may move while later rows are appended, but never change).
    if (slot != m_laidOutSlot) {
        const unsigned char *const nulls = block.bytes.data() + start;
        m_layout.resize(m_textColumns.size());
        std::uint32_t at = start + std::uint32_t(m_nullBytes + m_fixedBytes);
        for (std::size_t t = 0; t < m_textColumns.size(); ++t) {
            const std::uint32_t i = m_textColumns[t];
            TextPlace &place = m_layout[t];
            if (nulls[i / 8] & (1u << (i % 8))) {
                place = {at, 0};
                continue;
            }
            const unsigned char *p = block.bytes.data() + at;
            const bool shortText = p[0] < 0x80;
            place.length = shortText ? p[0] : (unsigned(p[0] & 0x7F) << 8) | p[1];
            place.offset = at + (shortText ? 1 : 2);
            at = place.offset + place.length;
        }
        m_laidOutSlot = slot;
    }
    const TextPlace &place = m_layout[text];
    *data = block.bytes.data() + place.offset;
    *length = place.length;
}

// The list starts as 0, 1, 2 and so on, matching the positions so far; from here on appendMessage
// extends it too.
void RowStore::materializeOrder()
{
    if (m_ordered)
        return;
    m_order.resize(m_stored);
    std::iota(m_order.begin(), m_order.end(), 0u);
    m_ordered = true;
}

// `at` runs from 0 to rowCount(), the latter adding at the end. New slots count up from
// 0x80000000, apart from the packed ones, and are not reused after a removal.
void RowStore::insertRow(int at, std::vector<QVariant> values)
{
    materializeOrder();
    const std::uint32_t slot = m_nextLocal++;
    m_local[slot] = std::move(values);
    m_order.insert(m_order.begin() + at, slot);
}

// A fetched row's packed bytes stay in their block; the map erase does nothing unless the row was
// replaced or inserted. The slot comes from the order list, so that entry goes last.
void RowStore::removeRow(int row)
{
    materializeOrder();
    m_local.erase(m_order[std::size_t(row)]);
    m_order.erase(m_order.begin() + row);
}

// Needs no order list: the values go under the row's existing slot, where localRow finds them
// ahead of the packed bytes.
void RowStore::replaceRow(int row, std::vector<QVariant> values)
{
    m_local[slotOf(row)] = std::move(values);
}

const std::vector<QVariant> *RowStore::findLocal(int row) const
{
    const auto it = m_local.find(slotOf(row));
    return it == m_local.end() ? nullptr : &it->second;
}

// An estimate: heap memory held by the values themselves, such as long strings, is not counted.
std::size_t RowStore::memoryUsage() const
{
    std::size_t bytes =
        sizeof *this + m_order.capacity() * sizeof(std::uint32_t) + m_blocks.capacity() * sizeof(Block);
    for (const Block &b : m_blocks)
        bytes += b.bytes.capacity() + b.starts.capacity() * sizeof(std::uint32_t);
    bytes += m_local.size() * (m_fields.size() * sizeof(QVariant) + 64);
    return bytes;
}

} // namespace kalvora::db
