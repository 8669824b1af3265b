// A data set over a select: a lazily fetched cursor with a current row, typed
// field access, editing posted through the insert/modify/delete statements its
// window gives, generator-drawn keys, hooks and master-detail binding.
#pragma once

#include "platform/db/field.h"
#include "platform/db/transaction.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace kalvora::db
{

class Statement;
class RowStore;

class DataSet : public QObject, public TransactionMember
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    // When the generator key is drawn: as the row is posted, or as soon as a
    // row is appended/inserted (the window then shows the key while editing).
    enum class GeneratorApply { OnPost, OnNewRecord };
    enum LocateOption { NoLocateOptions = 0, CaseInsensitive = 1, PartialKey = 2 };
    using Hook = std::function<void(DataSet &)>;

    explicit DataSet(QObject *parent = nullptr);
    explicit DataSet(Transaction &transaction, QObject *parent = nullptr);
    ~DataSet() override;

    void setTransaction(Transaction *transaction);
    Transaction *transaction() const { return m_transaction; }

    // Statements. Parameters of the modify/insert/delete statements are field
    // names (the new values) and OLD_<field> (the row's values before the edit).
    void setSelectSql(const QString &sql);
    // The same for the next open() without closing now: an open data set keeps its rows until then,
    // and the reopening replaces them in one go.
    void setSelectSqlForReopen(const QString &sql);
    const QString &selectSql() const { return m_selectSql; }
    void setInsertSql(const QString &sql) { m_insertSql = sql; }
    void setModifySql(const QString &sql) { m_modifySql = sql; }
    void setDeleteSql(const QString &sql) { m_deleteSql = sql; }
    const QString &insertSql() const { return m_insertSql; }
    const QString &modifySql() const { return m_modifySql; }
    const QString &deleteSql() const { return m_deleteSql; }

    // Parameters of the select, kept across openings.
    void setParam(const QString &name, const QVariant &value);
    // By position among the distinct parameters (paramNames()), also for bare '?'.
    void setParam(int index, const QVariant &value) { m_indexParams.insert(index, value); }
    QVariant paramValue(const QString &name) const { return m_params.value(name.toUpper()); }
    void clearParams()
    {
        m_params.clear();
        m_indexParams.clear();
    }
    // Parameter names of the select text.
    QStringList paramNames() const;

    // The key drawn from a generator for new rows.
    void setGeneratorField(const QString &field, const QString &generator,
                           GeneratorApply apply = GeneratorApply::OnPost);

    // Starts the transaction when needed, runs the select and moves to the
    // first row (fetching only that one).
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    bool isActive() const { return isOpen(); }
    // Reopens the select. With a key field, moves back to the row holding the
    // current row's key (or stays on the first row when it is gone); without,
    // stays at the same row number as far as the new result reaches.
    void refresh(const QString &keyField = {});

    // Cursor. Rows are fetched from the engine only as far as they are asked for.
    int rowCount() const; // rows fetched so far
    bool allFetched() const { return m_allFetched; }
    bool isEmpty() const;                        // fetches the first row when needed
    int currentRow() const { return m_current; } // -1 when there is none
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool first();
    bool last(); // fetches everything
    bool next();
    bool prior();
    bool moveTo(int row); // fetches up to `row`; false when it is past the end
    void fetchAll();
    // Fetches until the row exists (or the result ends); true when it does.
    bool ensureFetched(int row);

    // Columns.
    int fieldCount() const { return int(m_fields.size()); }
    const std::vector<FieldDef> &fieldDefs() const { return m_fields; }
    const FieldDef &fieldDef(int index) const
    {
        if (index < 0 || index >= fieldCount())
            throwNoFieldIndex(index);
        return m_fields[std::size_t(index)];
    }
    int fieldIndex(const QString &name) const; // -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // The current row's values (the pending values while editing). Unknown
    // names throw DbError.
    Value field(const QString &name) const;
    Value field(int index) const;
    QVariant value(const QString &name) const { return field(name).toVariant(); }
    // Any fetched row, for grids; the row being edited shows its pending values
    // (a row being inserted is not among the rows until it is posted).
    QVariant value(int row, int column) const;
    // The same as a Value (exact NUMERIC text, blobs read on demand).
    Value fieldAt(int row, int column) const;
    // Display text of a value: numbers with their scale, ISO dates.
    QString text(int row, int column) const { return fieldAt(row, column).toString(); }
    bool isNull(int row, int column) const;

    // Editing.
    State state() const { return m_state; }
    // The row an edit changes, or where a row being inserted will stand once posted; -1 when browsing.
    int editRow() const { return m_editRow; }
    // True once a value of the pending edit or insert has been set.
    bool isModified() const { return m_modified; }
    void edit();
    void append(); // a new row after the last one
    void insert(); // a new row before the current one
    void setValue(const QString &name, const QVariant &value);
    void setValue(int column, const QVariant &value);
    void setNull(const QString &name) { setValue(name, QVariant()); }
    // Runs beforePost, draws a pending generator key, executes the insert or
    // modify statement and keeps the posted values as the row's own.
    void post();
    void cancel();
    // Deletes the current row through the delete statement.
    void remove();
    // Rows the last post() or remove() statement changed (0 when another user
    // had removed the row meanwhile).
    qint64 lastRowsAffected() const { return m_lastRowsAffected; }

    bool locate(const QString &field, const QVariant &value, int options = NoLocateOptions);

    // Hooks.
    void setBeforePost(Hook hook) { m_beforePost = std::move(hook); }
    void setAfterOpen(Hook hook) { m_afterOpen = std::move(hook); }
    void setAfterScroll(Hook hook) { m_afterScroll = std::move(hook); }

    // Master-detail: parameters of this select named as fields of the master
    // take the master's current-row values; an open detail reopens when the
    // master scrolls or reopens and closes with it.
    void setMaster(DataSet *master);
    DataSet *master() const { return m_master; }

    // Bytes held for fetched rows (benchmarks, diagnostics).
    std::size_t memoryUsage() const;

    void transactionEnding() override;
    void connectionClosing() override;
    void transactionGone() override;

signals:
    // Every row signal comes after the change: rowCount() already counts the
    // rows of rowsFetched/rowsInserted and no longer counts those of rowsRemoved.
    // Do not reopen the data set from closed(): it may come from the end of
    // its transaction, which is still finishing.
    void opened();
    void closed();
    // Rows changed wholesale (open, close, refresh): a grid rebuilds.
    void reset();
    void rowsFetched(int from, int to);
    void rowsInserted(int from, int to);
    void rowsRemoved(int from, int to);
    void currentRowChanged(int row);
    void rowChanged(int row);
    // A value of the row being edited or inserted was set (bound edit controls redisplay it).
    void fieldChanged(int column);
    void stateChanged(kalvora::db::DataSet::State state);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void requireOpen() const
    {
        if (!isOpen())
            throwNotOpen();
    }
    [[noreturn]] void throwNotOpen() const;
    [[noreturn]] void throwNoFieldIndex(int index) const;
    // A fetched row's value in the engine's representation.
    void fetchedField(int row, int column, const unsigned char **data, unsigned *length, bool *null) const;
    void requireTransaction() const;
    int fetchRows(int upTo); // fetches until rowCount() > upTo or the end
    void setCurrent(int row, bool force = false);
    void setState(State state);
    void startNewRow(int at);
    void checkBrowseMode(); // posts a modified pending edit, drops an untouched one
    void masterScrolled();
    void bindStatement(Statement &st, int row, const std::vector<QVariant> *newValues);
    QVariant storedValue(int row, int column) const;
    void drawGeneratorKey();
    void closeCursor();
    void openSelect();
    // Set while open() closes the data set it reopens: the reset comes once, with the new rows.
    bool m_quietClose = false;

    Transaction *m_transaction = nullptr;
    QString m_selectSql, m_insertSql, m_modifySql, m_deleteSql;
    QHash<QString, QVariant> m_params;
    QHash<int, QVariant> m_indexParams;
    QString m_generatorField, m_generatorName;
    GeneratorApply m_generatorApply = GeneratorApply::OnPost;

    std::unique_ptr<Statement> m_select;
    // Selects this data set ran before its current one, still prepared, so that a list going back to
    // a statement it had (a filter cleared, a sort turned back) does not prepare it again.
    std::vector<std::unique_ptr<Statement>> m_keptSelects;
    static constexpr std::size_t keptSelectCount = 3;
    void useSelectFor(const QString &sql);
    void dropSelects();
    std::vector<FieldDef> m_fields;
    std::unique_ptr<RowStore> m_rows;
    // The row whose values the select's message still holds (the one fetched last), or -1.
    int m_messageRow = -1;
    bool m_allFetched = false;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Inactive;

    std::vector<QVariant> m_editValues;
    int m_editRow = -1;
    bool m_modified = false;
    qint64 m_lastRowsAffected = 0;

    Hook m_beforePost, m_afterOpen, m_afterScroll;
    // Whether anything was ever connected to the signals sent once a row: a scan with nothing
    // listening does not send them.
    bool m_fetchWatched = false;
    bool m_scrollWatched = false;
    DataSet *m_master = nullptr;
    QList<DataSet *> m_details;
};

} // namespace kalvora::db
