#pragma once
// A thin layer over the sqlite3 C API: the connection and its statements, each wrapped once, and a
// transaction that commits or rolls back as a whole.
//
//     SqliteDatabase db = SqliteDatabase::open("/path/Offline.store", SqliteDatabase::Mode::readWrite);
//     db.transaction([&] {
//         auto insert = db.prepare("INSERT INTO ReportRecord (accountKey, held) VALUES (?, ?)");
//         insert.bind(1, key).bind(2, false);
//         insert.run();
//     });                                      // committed; an exception inside rolled it back and passes on
//
// Every value from outside is bound as a parameter; SQL text is only ever made of constants.
// Errors are SqliteError, carrying SQLite's extended result code and message.
// Thread: a connection and its statements are used on one thread (the main thread for the index).
#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ostrel {

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string &message);
    // SQLite's extended result code (SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_CONSTRAINT_TRIGGER, ...).
    int code() const noexcept { return m_code; }
    // True for the codes that say the file is not a usable database (not SQLite, damaged, truncated).
    bool isDamagedFile() const noexcept;

private:
    int m_code;
};

struct SqliteConnectionDeleter {
    void operator()(sqlite3 *connection) const; // sqlite3_close_v2
};
struct SqliteStatementDeleter {
    void operator()(sqlite3_stmt *statement) const; // sqlite3_finalize
};

// One prepared statement. Parameters are numbered from 1, columns from 0.
class SqliteStatement {
public:
    SqliteStatement(sqlite3 *connection, std::unique_ptr<sqlite3_stmt, SqliteStatementDeleter> statement);

    SqliteStatement &bind(int index, std::string_view text);
    SqliteStatement &bind(int index, const char *text) { return bind(index, std::string_view(text)); }
    SqliteStatement &bindBlob(int index, std::string_view bytes);
    SqliteStatement &bind(int index, int64_t value);
    SqliteStatement &bind(int index, int value) { return bind(index, int64_t(value)); }
    SqliteStatement &bind(int index, bool value) { return bind(index, int64_t(value ? 1 : 0)); }
    SqliteStatement &bind(int index, double value);

    // Steps once: true when a row is ready, false when done. Throws SqliteError on failure.
    bool step();
    // Steps to the end (for statements that return no rows).
    void run();

    std::string text(int column) const;
    std::string blob(int column) const;
    int64_t integer(int column) const;
    double real(int column) const;
    bool isNull(int column) const;
    int columnCount() const;
    std::string columnName(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int columnType(int column) const;

private:
    void check(int code) const;

    sqlite3 *m_connection;
    std::unique_ptr<sqlite3_stmt, SqliteStatementDeleter> m_statement;
};

class SqliteDatabase {
public:
    enum class Mode { readWrite, readOnly };

    // Opens (readWrite: creating when missing) the file, or an in-memory database for ":memory:".
    // A busy database is waited for up to five seconds before a statement fails.
    static SqliteDatabase open(const std::string &path, Mode mode);

    SqliteStatement prepare(std::string_view sql) const;
    // Runs one or more statements that bind nothing.
    void exec(const std::string &sql) const;
    // The first column of the first row of a statement that binds nothing; none without a row.
    std::optional<std::string> queryText(const std::string &sql) const;
    int64_t queryInteger(const std::string &sql) const;

    // Runs fn inside BEGIN IMMEDIATE ... COMMIT. When fn or the commit throws, the transaction is
    // rolled back and the exception passes on. Transactions do not nest.
    template <typename F>
    void transaction(F &&fn) const
    {
        begin();
        try {
            fn();
            commit();
        } catch (...) {
            rollback();
            throw;
        }
    }

    sqlite3 *handle() const { return m_connection.get(); }

private:
    explicit SqliteDatabase(std::unique_ptr<sqlite3, SqliteConnectionDeleter> connection);
    void begin() const;
    void commit() const;
    void rollback() const noexcept;

    std::unique_ptr<sqlite3, SqliteConnectionDeleter> m_connection;
};

} // namespace ostrel
