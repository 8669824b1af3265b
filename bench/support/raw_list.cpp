/*
 * Runs a list statement with little more than the engine's own calls. One status wrapper serves
 * them all and turns engine errors into exceptions; the attachment comes from the connection,
 * which must stay open while the object is used. Each read prepares, binds, fetches and frees
 * anew, so its cost includes the preparation.
 */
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
}

RawList::~RawList()
{
    status_.dispose();
}

int RawList::read(const QString &sql, const QString &pattern, int rows)
{
    // The engine takes positional markers; the lists name their one parameter.
    const QByteArray text =
        text::toWin1250(QString(sql).replace(QStringLiteral(":SZUKAJ"), QStringLiteral("?")));
    ITransaction *tra = att_->startTransaction(&status_, 0, nullptr);
    IStatement *st =
        att_->prepare(&status_, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata *in = st->getInputMetadata(&status_);
    std::vector<unsigned char> input(in->getMessageLength(&status_));
    if (in->getCount(&status_) > 0)
        putText(in, input, 0, pattern);
    IMessageMetadata *out = st->getOutputMetadata(&status_);
    std::vector<unsigned char> buffer(out->getMessageLength(&status_));
    IResultSet *rs = st->openCursor(&status_, tra, in, input.data(), out, 0);
    int n = 0;
    // The limit is tested first, so no row beyond it is fetched, and rows = 0 fetches none.
    while (n < rows && rs->fetchNext(&status_, buffer.data()) == IStatus::RESULT_OK)
        ++n;
    rs->close(&status_);
    out->release();
    in->release();
    st->free(&status_);
    tra->commit(&status_);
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
