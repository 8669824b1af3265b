// Compact keeping of the rows a data set has fetched: each row packed into a
// byte block (null bits, fixed values, length-prefixed texts), plus rows
// changed or added locally kept as values until the data set is reopened.
#pragma once

#include "platform/db/field.h"

#include <QVariant>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kalvora::db
{

class RowStore
{
public:
    explicit RowStore(const std::vector<FieldDef> &fields);

    int rowCount() const { return m_ordered ? int(m_order.size()) : int(m_stored); }

    // Packs one row of an output message.
    void appendMessage(const unsigned char *message, const std::vector<unsigned> &nullOffsets,
                       const std::vector<unsigned> &dataOffsets);
    void insertRow(int at, std::vector<QVariant> values);
    void removeRow(int row);
    void replaceRow(int row, std::vector<QVariant> values);

    // Values of a row changed or added locally, or null for a fetched row.
    const std::vector<QVariant> *localRow(int row) const;
    // A fetched row's value in the engine's representation.
    void rawField(int row, int column, const unsigned char **data, unsigned *length, bool *null) const;

    std::size_t memoryUsage() const;

private:
    struct Block {
        std::vector<std::uint32_t> starts;
        std::vector<unsigned char> bytes;
    };
    static constexpr std::uint32_t rowsPerBlock = 4096;
    static constexpr std::uint32_t localSlot = 0x80000000u;

    std::uint32_t slotOf(int row) const { return m_ordered ? m_order[std::size_t(row)] : std::uint32_t(row); }
    void materializeOrder();

    const std::vector<FieldDef> &m_fields;
    std::vector<int> m_fixedSize; // -1 for length-prefixed texts
    std::size_t m_nullBytes;
    std::vector<Block> m_blocks;
    std::uint32_t m_stored = 0;
    bool m_ordered = false;
    std::vector<std::uint32_t> m_order;
    std::unordered_map<std::uint32_t, std::vector<QVariant>> m_local;
    std::uint32_t m_nextLocal = localSlot;

    // Where each field of the row read last lies in its block.
    struct FieldPlace {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        bool null = true;
    };
    mutable std::uint32_t m_laidOutSlot = 0xFFFFFFFFu;
    mutable std::vector<FieldPlace> m_layout;
};

} // namespace kalvora::db
