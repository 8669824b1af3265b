// Runs SQL scripts as the program carries them; see script_runner.h.
#include "platform/db/script_runner.h"

#include "platform/db/connection.h"
#include "platform/db/fb_api.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"

namespace kalvora::db
{

namespace
{

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The statement with comments and surrounding white space removed, words separated by one space, in
// upper case: enough to recognise SET TERM, COMMIT and isql's session settings.
QByteArray normalised(QByteArrayView text)
{
    QByteArray out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool pendingSpace = false;
    while (i < n) {
        const char c = text[i];
        if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            while (i < n && text[i] != '\n')
                ++i;
            pendingSpace = true;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/'))
                ++i;
            i += 2;
            pendingSpace = true;
            continue;
        }
        if (isSpace(c)) {
            pendingSpace = true;
            ++i;
            continue;
        }
        // The space is written only ahead of a further character, so neither end of the result
        // gets one.
        if (pendingSpace && !out.isEmpty())
            out.append(' ');
        pendingSpace = false;
        out.append(c);
        ++i;
    }
    return out.toUpper();
}

// These are commands of the isql tool, not SQL for the engine, so split drops them.
bool isSessionSetting(const QByteArray &upper)
{
    return upper.startsWith("SET SQL DIALECT") || upper.startsWith("SET NAMES ") ||
           upper.startsWith("SET AUTODDL") || upper.startsWith("SET AUTO ");
}

bool isCommit(const QByteArray &upper)
{
    return upper == "COMMIT" || upper == "COMMIT WORK";
}

// "SET TERM <new>" gives the new terminator; anything else gives an empty one.
QByteArray newTerminator(const QByteArray &normalisedText)
{
    static const QByteArray prefix = "SET TERM ";
    if (!normalisedText.startsWith(prefix))
        return {};
    QByteArray rest = normalisedText.mid(prefix.size()).trimmed();
    // More than one word after SET TERM is not taken as a terminator; the text then stays an
    // ordinary statement.
    if (rest.isEmpty() || rest.contains(' '))
        return {};
    return rest;
}

} // namespace

// Carries over the cause's codes, so a handler that catches DbError can still tell the errors
// apart.
ScriptError::ScriptError(const DbError &cause, const QString &statement, int line)
    : DbError(cause.message(), cause.sqlCode(), cause.sqlState(), cause.gdsCodes()), m_statement(statement),
      m_line(line)
{
}

QString ScriptError::fullText() const
{
    return QStringLiteral("%1\n\nLinia %2:\n%3").arg(message()).arg(m_line).arg(m_statement);
}

ScriptRunner::ScriptRunner(Transaction &transaction) : m_transaction(&transaction) {}

void ScriptRunner::setScriptText(const QString &text)
{
    // The engine gets the script as bytes in the connection's character set, WIN1250. One byte per
    // character also lets split compare byte by byte.
    m_script = text::toWin1250(text);
}

std::vector<ScriptStatement> ScriptRunner::split(QByteArrayView script)
{
    std::vector<ScriptStatement> result;
    QByteArray terminator = ";";
    const qsizetype n = script.size();
    qsizetype start = 0;
    int line = 1;
    int startLine = 1;
    bool startSeen = false; // the first character of the statement that is not white space

    auto finish = [&](qsizetype end) {
        const QByteArrayView raw = script.sliced(start, end - start);
        const QByteArray upper = normalised(raw);
        // Nothing but blanks or comments, as between two terminators in a row, adds no statement.
        if (upper.isEmpty())
            return;
        const QByteArray term = newTerminator(upper);
        if (!term.isEmpty()) {
            // SET TERM is itself ended by the old terminator and governs the text after it; it is
            // not passed on as a statement.
            terminator = term;
            return;
        }
        if (isSessionSetting(upper))
            return;
        ScriptStatement statement;
        // The original text is kept, not the normalised one, since literals and quoted names
        // depend on case and spacing.
        statement.text = raw.toByteArray().trimmed();
        statement.line = startLine;
        statement.commit = isCommit(upper);
        result.push_back(std::move(statement));
    };

    qsizetype i = 0;
    while (i < n) {
        const char c = script[i];
        // A leading comment counts as the start: it stays in the statement's text, and the line
        // reported is the comment's.
        if (!startSeen && !isSpace(c)) {
            startSeen = true;
            startLine = line;
        }
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            // Stops at the newline, not past it, so that the branch above counts the line, and
            // counts it once.
            while (i < n && script[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            i += 2;
            while (i < n && !(script[i] == '*' && i + 1 < n && script[i + 1] == '/')) {
                if (script[i] == '\n')
                    ++line;
                ++i;
            }
            i = qMin(n, i + 2);
            continue;
        }
        if (c == '\'' || c == '"') {
            // A doubled quote inside the text is the quote itself: the loop simply re-enters.
            ++i;
            // A terminator inside quotes must not cut the statement, while line breaks there still
            // have to be counted.
            while (i < n && script[i] != c) {
                if (script[i] == '\n')
                    ++line;
                ++i;
            }
            ++i;
            continue;
        }
        if (script.sliced(i).startsWith(QByteArrayView(terminator))) {
            finish(i);
            i += terminator.size();
            start = i;
            startSeen = false;
            continue;
        }
        ++i;
    }
    // The last statement may come without a terminator.
    if (start < n)
        finish(n);
    return result;
}

void ScriptRunner::executeStatement(Transaction &transaction, QByteArrayView win1250)
{
    Firebird::IAttachment *attachment = transaction.connection().requireAttachment();
    Firebird::ITransaction *handle = transaction.requireHandle();
    const unsigned dialect = unsigned(transaction.connection().sqlDialect());
    detail::guarded([&](Firebird::ThrowStatusWrapper *status) {
        // The size is passed along, so the text need not end in a zero byte; the null pointers
        // stand for no parameters and no result row.
        attachment->execute(status, handle, unsigned(win1250.size()), win1250.data(), dialect, nullptr,
                            nullptr, nullptr, nullptr);
    });
}

// A part is the run of statements up to and including a COMMIT. Parts already committed stay in
// the database when a later statement fails, and what follows the last COMMIT is left in the open
// transaction for the caller to end.
void ScriptRunner::execute()
{
    m_executed = 0;
    const std::vector<ScriptStatement> statements = split(m_script);
    if (!m_transaction->isActive())
        m_transaction->start();
    int parts = 0;
    for (const ScriptStatement &statement : statements) {
        // With m_skippedParts at 2, everything through the second COMMIT is passed over, neither
        // run nor counted in m_executed, and the next part is number 3.
        if (parts < m_skippedParts) {
            parts += statement.commit ? 1 : 0;
            continue;
        }
        try {
            if (statement.commit) {
                // Raised first, so the hook gets the number of the part about to be committed,
                // counted from 1. The transaction is still open, so what the hook writes in it is
                // committed together with the part.
                ++parts;
                if (m_beforeCommit)
                    m_beforeCommit(parts);
                m_transaction->commit();
                m_transaction->start();
            } else {
                executeStatement(*m_transaction, statement.text);
            }
        } catch (const DbError &error) {
            throw ScriptError(error, text::fromWin1250(statement.text), statement.line);
        }
        ++m_executed;
    }
}

} // namespace kalvora::db
