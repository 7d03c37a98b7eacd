/*
 * Turns sqlite3 calls into owned handles and exceptions. A database opens a connection and
 * prepares statements on it; a statement is bound, stepped and then read column by column while
 * its row is current. Failing result codes become SqliteError with a message taken from the
 * connection where it fits. Statements keep a plain pointer to the connection for those messages,
 * so the database should outlive their use. Transactions are built from the begin, commit and
 * rollback steps at the end.
 */
#include "OstrelStore/index/Sqlite.h"

#include <sqlite3.h>

namespace ostrel {

namespace {

constexpr int busyTimeoutMs = 5000;

// The connection's message describes its latest error, so it is used only when that error has the
// given code. Otherwise, or without a connection, the general text for the code is returned.
std::string describe(sqlite3 *connection, int code)
{
    if (connection && sqlite3_extended_errcode(connection) == code)
        return sqlite3_errmsg(connection);
    return sqlite3_errstr(code);
}

} // namespace

SqliteError::SqliteError(int code, const std::string &message) : std::runtime_error(message), m_code(code) {}

bool SqliteError::isDamagedFile() const noexcept
{
    // The low byte of an extended code is its primary code. SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT, so the variants count as damage too.
    const int primary = m_code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void SqliteConnectionDeleter::operator()(sqlite3 *connection) const
{
    // The v2 form accepts a connection that still has unfinalized statements and puts off the real
    // close until they are gone.
    sqlite3_close_v2(connection);
}

void SqliteStatementDeleter::operator()(sqlite3_stmt *statement) const
{
    // The returned code is ignored because it only repeats the error of the last step, which
    // step() has already thrown.
    sqlite3_finalize(statement);
}

// ---- statement ---------------------------------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3 *connection, std::unique_ptr<sqlite3_stmt, SqliteStatementDeleter> statement)
    : m_connection(connection), m_statement(std::move(statement))
{}

void SqliteStatement::check(int code) const
{
    if (code != SQLITE_OK)
        throw SqliteError(code, describe(m_connection, code));
}

SqliteStatement &SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so callers may pass a
    // temporary such as the result of uuidText().
    check(sqlite3_bind_text64(m_statement.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement &SqliteStatement::bindBlob(int index, std::string_view bytes)
{
    // A zero-length blob must still be a blob, not NULL: SQLite takes a null pointer as NULL.
    static const char empty = 0;
    check(sqlite3_bind_blob64(m_statement.get(), index, bytes.empty() ? &empty : bytes.data(), bytes.size(),
                              SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, int64_t value)
{
    check(sqlite3_bind_int64(m_statement.get(), index, value));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_statement.get(), index, value));
    return *this;
}

bool SqliteStatement::step()
{
    const int code = sqlite3_step(m_statement.get());
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    const int extended = sqlite3_extended_errcode(m_connection);
    throw SqliteError(extended, describe(m_connection, extended));
}

void SqliteStatement::run()
{
    // Any rows are passed over unread; what counts is reaching the end, since that completes the
    // statement.
    while (step()) {
    }
}

std::string SqliteStatement::text(int column) const
{
    // The order matters: sqlite3_column_text may convert the value, and the byte count must be
    // that of the converted text. Using the count also keeps embedded zero bytes. NULL reads as an
    // empty string, so isNull() is needed to tell them apart.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement.get(), column));
    const int size = sqlite3_column_bytes(m_statement.get(), column);
    return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string SqliteStatement::blob(int column) const
{
    // SQLite returns a null pointer for a zero-length blob as well as for NULL; both become an
    // empty string.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement.get(), column));
    const int size = sqlite3_column_bytes(m_statement.get(), column);
    return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement.get(), column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement.get(), column);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL;
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement.get());
}

std::string SqliteStatement::columnName(int column) const
{
    const char *name = sqlite3_column_name(m_statement.get(), column);
    return name ? name : "";
}

int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(m_statement.get(), column);
}

// ---- connection --------------------------------------------------------------------------------

SqliteDatabase::SqliteDatabase(std::unique_ptr<sqlite3, SqliteConnectionDeleter> connection)
    : m_connection(std::move(connection))
{}

SqliteDatabase SqliteDatabase::open(const std::string &path, Mode mode)
{
    sqlite3 *raw = nullptr;
    // SQLITE_OPEN_NOMUTEX drops the connection's own lock, which is why it must not be used by two
    // threads at once.
    const int flags = (mode == Mode::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, and it must still be closed.
    // Taking ownership before the check covers the throw below.
    std::unique_ptr<sqlite3, SqliteConnectionDeleter> connection(raw);
    if (code != SQLITE_OK) {
        const int extended = raw ? sqlite3_extended_errcode(raw) : code;
        throw SqliteError(extended, describe(raw, extended));
    }
    // From here on, calls return extended codes. describe() relies on this when it compares a
    // returned code with the connection's extended one.
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    return SqliteDatabase(std::move(connection));
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql) const
{
    sqlite3_stmt *raw = nullptr;
    // The length is passed, so the text need not end in a zero byte. With no tail pointer, only
    // the first statement in the text is compiled.
    const int code = sqlite3_prepare_v2(m_connection.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, SqliteStatementDeleter> statement(raw);
    if (code != SQLITE_OK) {
        const int extended = sqlite3_extended_errcode(m_connection.get());
        throw SqliteError(extended, describe(m_connection.get(), extended));
    }
    return SqliteStatement(m_connection.get(), std::move(statement));
}

void SqliteDatabase::exec(const std::string &sql) const
{
    char *message = nullptr;
    const int code = sqlite3_exec(m_connection.get(), sql.c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before being freed, and freed before the
        // throw.
        const std::string text = message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw SqliteError(sqlite3_extended_errcode(m_connection.get()), text);
    }
}

// A row whose first column is NULL gives an empty string; no value is kept for the case without a
// row.
std::optional<std::string> SqliteDatabase::queryText(const std::string &sql) const
{
    auto statement = prepare(sql);
    if (!statement.step())
        return std::nullopt;
    return statement.text(0);
}

int64_t SqliteDatabase::queryInteger(const std::string &sql) const
{
    auto statement = prepare(sql);
    // Without a row the answer is 0, the same as for a stored zero.
    return statement.step() ? statement.integer(0) : 0;
}

void SqliteDatabase::begin() const
{
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens before
    // the transaction's work and not halfway through it.
    exec("BEGIN IMMEDIATE");
}

void SqliteDatabase::commit() const
{
    exec("COMMIT");
}

// Calls sqlite3_exec directly because exec() throws: this runs while another exception is being
// handled, and that one must reach the caller.
void SqliteDatabase::rollback() const noexcept
{
    // After some errors SQLite has already rolled back; then there is no transaction left to end.
    if (!sqlite3_get_autocommit(m_connection.get()))
        sqlite3_exec(m_connection.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace ostrel
