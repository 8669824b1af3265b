// A row source over any cursor with first/next/eof and fields by name (the
// database data sets have that shape), without the engine linking to it.
#pragma once

#include "platform/report/rowsource.h"

#include <concepts>

namespace kalvora::report
{

template <typename Cursor>
concept RowCursor = requires(Cursor &cursor, const Cursor &reading, const QString &name)
{
    cursor.first();
    cursor.next();
    {
        reading.eof()
        } -> std::convertible_to<bool>;
    {
        reading.hasField(name)
        } -> std::convertible_to<bool>;
    {
        reading.value(name)
        } -> std::convertible_to<QVariant>;
};

// Walks the cursor itself: after a report the cursor stands past its last row.
template <RowCursor Cursor> class CursorRows : public RowSource
{
public:
    explicit CursorRows(Cursor &cursor) : cursor_(cursor) {}

    void first() override { cursor_.first(); }
    void next() override { cursor_.next(); }
    bool atEnd() const override { return cursor_.eof(); }
    int rowCount() const override
    {
        // A lazily fetching cursor knows its count only once it has read to the end.
        if constexpr (requires { cursor_.fetchAll(); })
            cursor_.fetchAll();
        if constexpr (requires { cursor_.rowCount(); })
            return int(cursor_.rowCount());
        else
            return -1;
    }
    bool hasField(const QString &name) const override { return cursor_.hasField(name); }
    QVariant value(const QString &field) const override { return cursor_.value(field); }

private:
    Cursor &cursor_;
};

} // namespace kalvora::report
