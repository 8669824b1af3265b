// Compact keeping of the rows a data set has fetched: each row packed into a
// byte block (null bits, the fixed-size values each at the same place in every
// row, then the length-prefixed texts), plus rows changed or added locally kept
// as values until the data set is reopened.
#pragma once

#include "platform/db/field.h"

#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kalvora::db
{

class RowStore
{
public:
    // `nullOffsets` and `dataOffsets`: where each field's null indicator and value lie in the
    // statement's output message.
    RowStore(const std::vector<FieldDef> &fields, const std::vector<unsigned> &nullOffsets,
             const std::vector<unsigned> &dataOffsets);

    int rowCount() const { return m_ordered ? int(m_order.size()) : int(m_stored); }

    // Packs one row of an output message.
    void appendMessage(const unsigned char *message);
    void insertRow(int at, std::vector<QVariant> values);
    void removeRow(int row);
    void replaceRow(int row, std::vector<QVariant> values);

    // Values of a row changed or added locally, or null for a fetched row.
    const std::vector<QVariant> *localRow(int row) const
    {
        return m_local.empty() ? nullptr : findLocal(row);
    }
    // A fetched row's value in the engine's representation.
    void rawField(int row, int column, const unsigned char **data, unsigned *length, bool *null) const
    {
        const std::uint32_t slot = slotOf(row);
        const Block &block = m_blocks[slot / rowsPerBlock];
        const std::uint32_t start = block.starts[slot % rowsPerBlock];
        const unsigned char *const nulls = block.bytes.data() + start;
        const Column &c = m_columns[std::size_t(column)];
        *null = nulls[column / 8] & (1u << (column % 8));
        if (c.fixed < 0) {
            textField(slot, start, c.place, data, length);
            return;
        }
        // Every row holds it at the same place.
        *data = nulls + m_nullBytes + c.place;
        *length = *null ? 0 : unsigned(c.fixed);
    }
    // The same value read from the output message it is packed from (the row the statement fetched
    // last, while it still holds it).
    void messageField(const unsigned char *message, int column, const unsigned char **data, unsigned *length,
                      bool *null) const
    {
        const Column &c = m_columns[std::size_t(column)];
        short indicator;
        std::memcpy(&indicator, message + c.nullOffset, sizeof indicator);
        const unsigned char *p = message + c.dataOffset;
        *null = indicator != 0;
        if (c.fixed >= 0) {
            *data = p;
            *length = *null ? 0 : unsigned(c.fixed);
            return;
        }
        unsigned short textLength;
        std::memcpy(&textLength, p, sizeof textLength);
        *data = p + 2;
        *length = *null ? 0 : textLength;
    }

    std::size_t memoryUsage() const;

private:
    // A block's packed rows: grown and cut with realloc, which trims a block in place where a
    // vector's shrink_to_fit would copy it.
    class Bytes
    {
    public:
        Bytes() = default;
        Bytes(Bytes &&other) noexcept
            : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
              m_capacity(std::exchange(other.m_capacity, 0))
        {
        }
        Bytes &operator=(Bytes &&other) noexcept
        {
            std::swap(m_data, other.m_data);
            std::swap(m_size, other.m_size);
            std::swap(m_capacity, other.m_capacity);
            return *this;
        }
        ~Bytes() { std::free(m_data); }

        unsigned char *data() const { return m_data; }
        std::size_t size() const { return m_size; }
        std::size_t capacity() const { return m_capacity; }
        void setSize(std::size_t size) { m_size = size; }
        // At least `more` bytes free after the end.
        void makeRoom(std::size_t more)
        {
            if (m_capacity - m_size < more)
                reallocate(std::max(m_size + more, m_capacity * 2));
        }
        void reserve(std::size_t capacity)
        {
            if (capacity > m_capacity)
                reallocate(capacity);
        }
        void shrinkToFit()
        {
            if (m_size < m_capacity && m_size > 0)
                reallocate(m_size);
        }

    private:
        void reallocate(std::size_t capacity);
        unsigned char *m_data = nullptr;
        std::size_t m_size = 0;
        std::size_t m_capacity = 0;
    };
    struct Block {
        std::vector<std::uint32_t> starts;
        Bytes bytes;
    };
    // One field of the output message: where its indicator and value lie, its size in a row (-1 for
    // a length-prefixed text), and where a fixed-size value lies after the null bits (for a text: how
    // many texts come before it).
    struct Column {
        unsigned nullOffset;
        unsigned dataOffset;
        int fixed;
        unsigned place;
    };
    void startBlock();
    // The `text`-th text of the row in `slot`, whose bytes start at `start` of its block.
    void textField(std::uint32_t slot, std::uint32_t start, unsigned text, const unsigned char **data,
                   unsigned *length) const;
    const std::vector<QVariant> *findLocal(int row) const;
    static constexpr std::uint32_t rowsPerBlock = 4096;
    static constexpr std::uint32_t localSlot = 0x80000000u;

    std::uint32_t slotOf(int row) const { return m_ordered ? m_order[std::size_t(row)] : std::uint32_t(row); }
    void materializeOrder();

    const std::vector<FieldDef> &m_fields;
    std::vector<Column> m_columns;
    std::vector<std::uint32_t> m_fixedColumns, m_textColumns; // indexes, in the order they are packed
    std::size_t m_nullBytes;
    std::size_t m_fixedBytes = 0; // the fixed-size values of a row, nulls included
    std::size_t m_longestRow;     // the most bytes one row can take
    std::vector<Block> m_blocks;
    std::uint32_t m_stored = 0;
    bool m_ordered = false;
    std::vector<std::uint32_t> m_order;
    std::unordered_map<std::uint32_t, std::vector<QVariant>> m_local;
    std::uint32_t m_nextLocal = localSlot;

    // Where each text of the row read last lies in its block.
    struct TextPlace {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    mutable std::uint32_t m_laidOutSlot = 0xFFFFFFFFu;
    mutable std::vector<TextPlace> m_layout;
};

} // namespace kalvora::db
