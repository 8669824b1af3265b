/*
 * A table model keeps fetched rows as raw engine messages and decodes a cell only when the view
 * asks for its text. RawGrid::show opens the cursor through RawList, switches the model to the
 * statement's layout, fetches copies of the message buffer and swaps them in as row removals and
 * insertions. The model borrows the layout and status from RawList, so both must outlive its use.
 */
#include "support/raw_grid.h"

#include "platform/text/win1250.h"

#include <QDate>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

using namespace Firebird;

namespace kalvora::bench
{

class RawGrid::Model : public QAbstractTableModel
{
public:
    IMessageMetadata *meta = nullptr;
    ThrowStatusWrapper *status = nullptr;
    std::vector<std::vector<unsigned char>> rows;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !meta ? 0 : int(meta->getCount(status));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Other roles, such as colours and alignment, get an empty value without touching the row.
        if (role != Qt::DisplayRole || !meta)
            return {};
        const unsigned column = unsigned(index.column());
        const unsigned char *row = rows[std::size_t(index.row())].data();
        short null = 0;
        // Each column has a two-byte null indicator in the message, nonzero for null. Values are
        // copied out with memcpy because nothing here relies on their alignment in the byte
        // buffer.
        std::memcpy(&null, row + meta->getNullOffset(status, column), sizeof null);
        if (null)
            return {};
        const unsigned char *at = row + meta->getOffset(status, column);
        // The lowest bit of a Firebird type code only marks the column nullable, so it is masked
        // off before matching.
        switch (meta->getType(status, column) & ~1u) {
        case SQL_VARYING: {
            unsigned short length = 0;
            std::memcpy(&length, at, sizeof length);
            // The text follows its two-byte length. fromRawData wraps the row's bytes without
            // copying them.
            return text::fromWin1250(QByteArray::fromRawData(reinterpret_cast<const char *>(at) + 2, length));
        }
        case SQL_TEXT:
            // CHAR values arrive padded with blanks to their full length, hence the trim.
            return text::fromWin1250(QByteArray::fromRawData(reinterpret_cast<const char *>(at),
                                                             int(meta->getLength(status, column))))
                .trimmed();
        case SQL_SHORT: {
            short v = 0;
            std::memcpy(&v, at, sizeof v);
            return int(v);
        }
        case SQL_LONG: {
            int v = 0;
            std::memcpy(&v, at, sizeof v);
            return v;
        }
        case SQL_INT64: {
            qint64 v = 0;
            std::memcpy(&v, at, sizeof v);
            return v;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE v = 0;
            std::memcpy(&v, at, sizeof v);
            // The engine counts days from 17 November 1858.
            return QDate(1858, 11, 17).addDays(v);
        }
        default:
            return {};
        }
    }

    // The message layout of another statement; the columns start again only when their count changes.
    void use(IMessageMetadata *layout)
    {
        // The old rows go first, while the layout that decodes them is still set.
        replace({});
        if (meta && meta->getCount(status) == layout->getCount(status)) {
            meta = layout;
            return;
        }
        beginResetModel();
        meta = layout;
        endResetModel();
    }

    void replace(std::vector<std::vector<unsigned char>> fresh)
    {
        // An empty range would give Qt a last row of -1, so removal and insertion are each
        // announced only when there are rows.
        if (!rows.empty()) {
            beginRemoveRows({}, 0, int(rows.size()) - 1);
            rows.clear();
            endRemoveRows();
        }
        if (!fresh.empty()) {
            beginInsertRows({}, 0, int(fresh.size()) - 1);
            rows = std::move(fresh);
            endInsertRows();
        }
    }
};

RawGrid::RawGrid(db::Connection &connection)
    : RawList(connection), model_(std::make_unique<Model>()), edit_(new QLineEdit(&window_)),
      view_(new QTableView(&window_))
{
    model_->status = &status_;
    view_->setModel(model_.get());
    auto *layout = new QVBoxLayout(&window_);
    layout->addWidget(edit_);
    layout->addWidget(view_);
}

RawGrid::~RawGrid()
{
    // The view lets go of the model before the members are destroyed.
    view_->setModel(nullptr);
}

int RawGrid::show(const QString &sql, const QString &pattern, int rows)
{
    Prepared &p = openCursor(sql, pattern);
    // A statement stays prepared with the same layout, so repeating a search skips the switch.
    if (model_->meta != p.out)
        model_->use(p.out);
    std::vector<std::vector<unsigned char>> fetched;
    fetched.reserve(std::size_t(rows));
    // The row limit is tested before fetching, so no extra row is read. Each fetch overwrites the
    // same buffer, so push_back must copy it.
    while (int(fetched.size()) < rows && open_->fetchNext(&status_, p.buffer.data()) == IStatus::RESULT_OK)
        fetched.push_back(p.buffer);
    model_->replace(std::move(fetched));
    return int(model_->rows.size());
}

void printPlainWindowHeading()
{
    std::printf("  the same statement typed into a plain QLineEdit, its rows in a plain QTableView (no aim: "
                "what Qt's widgets add):\n");
}

void printBesidePlainWindow(const QString &label, const Medians &m)
{
    std::printf("  %-34s ours %9.2f ms  plain grid %9.2f ms  ratio %.2f\n", qPrintable(label), m.ours / 1e6,
                m.raw / 1e6, m.ratio());
    std::fflush(stdout);
}

} // namespace kalvora::bench
