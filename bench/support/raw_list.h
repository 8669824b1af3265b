// The raw path of the list benchmarks: a window's statement straight through the Firebird OO API on
// the attachment of our own connection, to set beside the data set on the same data, as a competent
// programmer would write it: one transaction kept open, each statement prepared once and kept.
#pragma once

#include <QString>
#include <firebird/Interface.h>
#include <map>
#include <vector>

namespace kalvora::db
{
class Connection;
}

namespace kalvora::bench
{

class RawList
{
public:
    explicit RawList(db::Connection &connection);
    ~RawList();
    RawList(const RawList &) = delete;
    RawList &operator=(const RawList &) = delete;

    // The statement (prepared at its first read), its one parameter (:SZUKAJ) bound to `pattern` when
    // it has one, a cursor opened and up to `rows` rows fetched, the cursor left open until the next
    // read; the rows fetched.
    int read(const QString &sql, const QString &pattern, int rows);

protected:
    // Puts `value` as not-null text in parameter `index` of a message laid out by `in`.
    void putText(Firebird::IMessageMetadata *in, std::vector<unsigned char> &input, unsigned index,
                 const QString &value);

    struct Prepared {
        Firebird::IStatement *statement = nullptr;
        Firebird::IMessageMetadata *in = nullptr;
        Firebird::IMessageMetadata *out = nullptr;
        std::vector<unsigned char> input, buffer;
    };
    Prepared &prepared(const QString &sql);
    // Closes the cursor of the previous read and opens the statement's with `pattern` bound.
    Prepared &openCursor(const QString &sql, const QString &pattern);

    Firebird::ThrowStatusWrapper status_;
    Firebird::IAttachment *att_;
    Firebird::ITransaction *tra_ = nullptr;
    Firebird::IResultSet *open_ = nullptr;
    std::map<QString, Prepared> statements_;
};

} // namespace kalvora::bench
