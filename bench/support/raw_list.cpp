#include "support/raw_list.h"

#include "platform/db/connection.h"
#include "platform/text/win1250.h"

#include <cstring>

using namespace Firebird;

namespace kalvora::bench
{

RawList::RawList(db::Connection &c)
    : status_(fb_get_master_interface()->getStatus()), att_(c.requireAttachment())
{
    // Read committed and read only, as a list that only reads and never holds old versions.
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
    tra_ = att_->startTransaction(&status_, sizeof tpb, tpb);
}

RawList::~RawList()
{
    if (open_)
        open_->close(&status_);
    for (auto &[sql, p] : statements_) {
        p.out->release();
        p.in->release();
        p.statement->free(&status_);
    }
    tra_->commit(&status_);
    status_.dispose();
}

RawList::Prepared &RawList::prepared(const QString &sql)
{
    auto found = statements_.find(sql);
    if (found != statements_.end())
        return found->second;
    // The engine takes positional markers; the lists name their one parameter.
    const QByteArray text =
        text::toWin1250(QString(sql).replace(QStringLiteral(":SZUKAJ"), QStringLiteral("?")));
    Prepared p;
    p.statement =
        att_->prepare(&status_, tra_, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    p.in = p.statement->getInputMetadata(&status_);
    p.input.resize(p.in->getMessageLength(&status_));
    p.out = p.statement->getOutputMetadata(&status_);
    p.buffer.resize(p.out->getMessageLength(&status_));
    return statements_.emplace(sql, std::move(p)).first->second;
}

RawList::Prepared &RawList::openCursor(const QString &sql, const QString &pattern)
{
    // A lazy list keeps its cursor open for the rows below the screen, as the data set does, and
    // closes it when the list is read again.
    if (open_) {
        open_->close(&status_);
        open_ = nullptr;
    }
    Prepared &p = prepared(sql);
    if (p.in->getCount(&status_) > 0)
        putText(p.in, p.input, 0, pattern);
    open_ = p.statement->openCursor(&status_, tra_, p.in, p.input.data(), p.out, 0);
    return p;
}

int RawList::read(const QString &sql, const QString &pattern, int rows)
{
    Prepared &p = openCursor(sql, pattern);
    int n = 0;
    while (n < rows && open_->fetchNext(&status_, p.buffer.data()) == IStatus::RESULT_OK)
        ++n;
    return n;
}

void RawList::putText(IMessageMetadata *in, std::vector<unsigned char> &input, unsigned index,
                      const QString &value)
{
    const QByteArray bytes = text::toWin1250(value);
    const unsigned short len = static_cast<unsigned short>(bytes.size());
    // A varying text parameter is a two-byte length followed by its bytes: KOW% is stored as 4 and
    // then four bytes from offset + 2.
    std::memcpy(input.data() + in->getOffset(&status_, index), &len, sizeof len);
    std::memcpy(input.data() + in->getOffset(&status_, index) + 2, bytes.constData(), len);
    const short notNull = 0;
    std::memcpy(input.data() + in->getNullOffset(&status_, index), &notNull, sizeof notNull);
}

} // namespace kalvora::bench
