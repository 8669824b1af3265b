// The raw path of the list benchmarks: a window's statement straight through the Firebird OO API on
// the attachment of our own connection, to set beside the data set on the same data.
#pragma once

#include <QString>
#include <firebird/Interface.h>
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

    // The statement prepared, its one parameter (:SZUKAJ) bound to `pattern` when it has one, a
    // cursor opened and up to `rows` rows fetched, in a transaction of its own; the rows fetched.
    int read(const QString &sql, const QString &pattern, int rows);

protected:
    // Puts `value` as not-null text in parameter `index` of a message laid out by `in`.
    void putText(Firebird::IMessageMetadata *in, std::vector<unsigned char> &input, unsigned index,
                 const QString &value);

    Firebird::ThrowStatusWrapper status_;
    Firebird::IAttachment *att_;
};

} // namespace kalvora::bench
