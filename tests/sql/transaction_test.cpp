/*
 * Exercises a connection to an SQLite file: connecting, binding and reading values, SELECT INTO,
 * transactions, kept prepared statements and failures. Calls answer 0, -1 or, for a SELECT INTO
 * without a row, 100, and leave the details in the SQL fields of the connection, which the next
 * call sets anew, so they are checked right after the call they belong to. The first statement
 * opens a transaction that lasts until commit, rollback or disconnect, and its locks last as long.
 * Many tests therefore let a second connection play another program, and the order in which the
 * two commit or roll back decides the outcome.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/sql/transaction.h"
#include "temp_db.h"

using pb::SqlRow;
using pb::SqlRows;
using pb::Transaction;
using pb::SqlValue;

namespace {

constexpr long kBusy = 5;      // SQLITE_BUSY
constexpr long kError = 1;     // SQLITE_ERROR
constexpr long kCantOpen = 14; // SQLITE_CANTOPEN
constexpr long kNotADb = 26;   // SQLITE_NOTADB

// Gives each test a committed table t with an integer, a real and a text column. Without the
// commit the table would be invisible to other connections, and tests would start inside an open
// transaction.
class TransactionTest : public TempDb {
protected:
    void SetUp() override {
        TempDb::SetUp();
        run(sqlca, "CREATE TABLE t (i INTEGER, r REAL, s TEXT)");
        ASSERT_EQ(sqlca.commit(), 0);
    }
};

// ---- connecting -----------------------------------------------------------

TEST(TransactionConnect, FailuresAreReportedNotThrown) {
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test runs that go on at the same time from sharing the file.
    const std::string garbage = (dir / ("pbsql-garbage-" + std::to_string(::getpid()))).string();
    {
        // The inner scope closes the stream, so the bytes are in the file before connect() looks
        // at it. SQLite opens a file without reading it; connect() must touch the content for
        // garbage to be reported here and not at the first statement.
        std::ofstream f(garbage, std::ios::binary);
        f << std::string(4096, 'x');
    }
    struct Case {
        std::string database;
        long dbcode;
        std::string text;
    } cases[] = {
        {"", 0, "No database file given"},
        {(dir / "no-such-dir-pbsql" / "x" / "app.db").string(), kCantOpen, "unable to open database file"},
        {garbage, kNotADb, "file is not a database"},
    };
    // The empty name is refused with SQLDBCode 0, since that error has no SQLite code behind it;
    // the other two cases carry SQLite's own code and text.
    for (const auto& c : cases) {
        Transaction t;
        t.Database = c.database;
        EXPECT_EQ(t.connect(), -1) << c.database;
        EXPECT_EQ(t.SQLCode, -1);
        EXPECT_EQ(t.SQLDBCode, c.dbcode) << c.database;
        EXPECT_EQ(t.SQLErrText, c.text);
        EXPECT_FALSE(t.connected());
    }
    std::filesystem::remove(garbage);
}

TEST(TransactionConnect, EveryCallWithoutConnectionFails) {
    Transaction t;
    // Both outputs hold something beforehand, so the checks below can tell "left untouched" from
    // "cleared" when a call fails.
    std::vector<SqlValue> into{SqlValue(7)};
    SqlRows rows;
    rows.columns = {"kept"};
    EXPECT_EQ(t.execute("CREATE TABLE x (a)"), -1);
    EXPECT_EQ(t.SQLErrText, "Transaction not connected");
    EXPECT_EQ(t.select_into("SELECT 1", {}, into), -1);
    EXPECT_EQ(into, std::vector<SqlValue>{SqlValue(7)});
    EXPECT_EQ(t.query("SELECT 1", {}, rows), -1);
    EXPECT_EQ(rows.columns, std::vector<std::string>{"kept"});
    EXPECT_EQ(t.commit(), -1);
    EXPECT_EQ(t.rollback(), -1);
    EXPECT_EQ(t.disconnect(), -1);
    EXPECT_EQ(t.SQLErrText, "Transaction not connected");
}

TEST_F(TransactionTest, ConnectTwiceIsAnErrorAndKeepsTheConnection) {
    // The second connect() reports the error but must not close or replace the open connection,
    // which the insert then proves.
    EXPECT_EQ(sqlca.connect(), -1);
    EXPECT_EQ(sqlca.SQLErrText, "Transaction already connected");
    EXPECT_EQ(sqlca.execute("INSERT INTO t (i) VALUES (1)"), 0);
}

TEST_F(TransactionTest, MissingFileIsCreated) {
    Transaction t;
    t.Database = (dir_ / "new.db").string();
    ASSERT_EQ(t.connect(), 0) << t.SQLErrText;
    // No statement has run yet, so connecting alone must have made the file.
    EXPECT_TRUE(std::filesystem::exists(t.Database));
}

// ---- values ---------------------------------------------------------------

TEST_F(TransactionTest, ValuesOfEveryTypeRoundTrip) {
    // 9007199254740993 is 2^53 + 1, which a double can't hold: passed through one it would come
    // back ending in 992. The text with a zero byte is given its length of 3, and would come back
    // as "a" if it were handled as a C string.
    const std::vector<std::vector<SqlValue>> written = {
        {SqlValue(42), SqlValue(2.5), SqlValue("text")},
        {SqlValue(-32768), SqlValue(-0.125), SqlValue("")},
        {SqlValue(9007199254740993LL), SqlValue(1e300), SqlValue(std::string("a\0b", 3))},
        {SqlValue(), SqlValue(), SqlValue()},
    };
    for (const auto& row : written) run(sqlca, "INSERT INTO t (i, r, s) VALUES (?, ?, ?)", row);

    SqlRows rows;
    ASSERT_EQ(sqlca.query("SELECT i, r AS real_value, s FROM t ORDER BY rowid", {}, rows), 0);
    // Column names come from the statement, so r appears under its alias.
    EXPECT_EQ(rows.columns, (std::vector<std::string>{"i", "real_value", "s"}));
    EXPECT_EQ(rows.rows, written);
    EXPECT_EQ(sqlca.SQLNRows, 4);
}

TEST_F(TransactionTest, NullIsNotEmptyText) {
    run(sqlca, "INSERT INTO t (i, s) VALUES (1, ?)", {SqlValue()});
    run(sqlca, "INSERT INTO t (i, s) VALUES (2, ?)", {SqlValue("")});
    run(sqlca, "INSERT INTO t (i, s) VALUES (3, ?)", {SqlValue(std::optional<std::string>())});

    std::vector<SqlValue> into;
    ASSERT_EQ(sqlca.select_into("SELECT s FROM t WHERE i = 1", {}, into), 0);
    EXPECT_TRUE(into.at(0).is_null());
    EXPECT_EQ(into.at(0).as_text(), std::nullopt);
    ASSERT_EQ(sqlca.select_into("SELECT s FROM t WHERE i = 2", {}, into), 0);
    EXPECT_EQ(into.at(0).type(), SqlValue::Type::Text);
    EXPECT_EQ(into.at(0).as_text(), "");

    // Rows 1 and 3 hold null, bound once from a default value and once from an empty optional,
    // which makes 2. The comparison with the empty string then finds row 2 alone, because in SQL a
    // null is not equal to anything.
    ASSERT_EQ(sqlca.select_into("SELECT count(*) FROM t WHERE s IS NULL", {}, into), 0);
    EXPECT_EQ(into.at(0).as_integer(), 2);
    ASSERT_EQ(sqlca.select_into("SELECT count(*) FROM t WHERE s = ?", {SqlValue("")}, into), 0);
    EXPECT_EQ(into.at(0).as_integer(), 1);
}

TEST_F(TransactionTest, HostileTextIsStoredVerbatim) {
    run(sqlca, "CREATE TABLE report_setting (report_id INTEGER, report_name TEXT)");
    // The index in this list becomes the report_id. The entries must differ from each other, since
    // the lookup by text further down would find two rows for a repeated entry and fail. The entry
    // with a zero byte inside needs its explicit length of 10 to be stored whole.
    const std::vector<std::string> hostile = {
        "it's",
        "'",
        "''",
        "\"quoted\"",
        "a; b; c;",
        "'); DROP TABLE report_setting; --",
        "x' OR '1'='1",
        "?",
        ":report_id",
        "%s%n%d",
        "\\' \\\" \\\\",
        "\t\r\n",
        "主标题 \"楷体_GB2312\"",
        std::string("nul\0inside", 10),
        std::string(100000, '\''),
    };
    // The statement text is the same for each entry and the value is bound apart from it, so
    // quotes, semicolons and placeholders such as ? in the value are plain characters to SQLite.
    for (std::size_t i = 0; i < hostile.size(); ++i)
        run(sqlca, "INSERT INTO report_setting (report_id, report_name) VALUES (?, ?)",
            {SqlValue(static_cast<int>(i)), SqlValue(hostile[i])});
    ASSERT_EQ(sqlca.commit(), 0);

    for (std::size_t i = 0; i < hostile.size(); ++i) {
        std::vector<SqlValue> into;
        ASSERT_EQ(sqlca.select_into("SELECT report_name FROM report_setting WHERE report_id = ?",
                                    {SqlValue(static_cast<int>(i))}, into),
                  0);
        EXPECT_EQ(into.at(0).as_text(), hostile[i]) << i;
        // ... and the same text finds exactly its own row as a bound value.
        ASSERT_EQ(sqlca.select_into("SELECT report_id FROM report_setting WHERE report_name = ?",
                                    {SqlValue(hostile[i])}, into),
                  0)
            << i << ": " << sqlca.SQLErrText;
        EXPECT_EQ(into.at(0).as_integer(), static_cast<long long>(i));
    }
    // The table still exists and has exactly one row per entry, so no stored text ran as SQL.
    EXPECT_EQ(count(sqlca, "report_setting"), static_cast<long long>(hostile.size()));
}

// ---- SELECT ... INTO ------------------------------------------------------

TEST_F(TransactionTest, SelectIntoAnswersAsTheRunTimeDoes) {
    // The value 3 is inserted twice to give a SELECT INTO that finds too many rows.
    run(sqlca, "INSERT INTO t (i, s) VALUES (1, 'one'), (2, NULL), (3, 'three'), (3, 'again')");
    struct Case {
        const char* sql;
        std::vector<SqlValue> params;
        long code;
        long nrows;
        std::vector<SqlValue> into;  // expected afterwards; starts as {"before"}
    } cases[] = {
        {"SELECT s, i FROM t WHERE i = ?", {SqlValue(1)}, 0, 1, {SqlValue("one"), SqlValue(1)}},
        {"SELECT s FROM t WHERE i = :id", {SqlValue(2)}, 0, 1, {SqlValue()}},
        {"SELECT s FROM t WHERE i = ?", {SqlValue(9)}, 100, 0, {SqlValue("before")}},
        {"SELECT max(i) FROM t WHERE i > ?", {SqlValue(9)}, 0, 1, {SqlValue()}},
        {"SELECT s FROM t WHERE i = ?", {SqlValue(3)}, -1, 0, {SqlValue("before")}},
    };
    // No row gives 100 and leaves the target as it was. max() over no rows is different: it yields
    // one row holding null, so the code is 0 and the target is overwritten. Two rows for i = 3
    // give -1, a row count of 0, and an untouched target, so the first row must not be stored
    // before the second is looked for.
    for (const auto& c : cases) {
        std::vector<SqlValue> into{SqlValue("before")};
        EXPECT_EQ(sqlca.select_into(c.sql, c.params, into), c.code) << c.sql;
        EXPECT_EQ(sqlca.SQLCode, c.code);
        EXPECT_EQ(sqlca.SQLNRows, c.nrows) << c.sql;
        EXPECT_EQ(into, c.into) << c.sql;
        if (c.code == -1)
            EXPECT_EQ(sqlca.SQLErrText, "Select returned more than one row");
        else
            EXPECT_EQ(sqlca.SQLErrText, "");
    }
}

TEST_F(TransactionTest, NextTemplateNumberStatement) {
    run(sqlca, "CREATE TABLE report_setting (report_id INTEGER, report_num INTEGER)");
    const char* next = "Select max ( report_num ) From report_setting Where report_id = ? ";
    std::vector<SqlValue> into;
    // With no rows for the key, max() still answers with one null row, so a caller has to handle
    // null here and not code 100.
    ASSERT_EQ(sqlca.select_into(next, {SqlValue(1)}, into), 0);
    EXPECT_TRUE(into.at(0).is_null());
    for (int n : {1, 2, 5}) run(sqlca, "INSERT INTO report_setting VALUES (1, ?)", {SqlValue(n)});
    run(sqlca, "INSERT INTO report_setting VALUES (2, 9)");
    // The 9 belongs to report_id 2, so the answer for 1 is the largest of 1, 2 and 5.
    ASSERT_EQ(sqlca.select_into(next, {SqlValue(1)}, into), 0);
    EXPECT_EQ(into.at(0).as_integer(), 5);
}

// ---- statements -----------------------------------------------------------

TEST_F(TransactionTest, SQLNRowsCountsRowsOfTheLastStatementOnly) {
    run(sqlca, "INSERT INTO t (i) VALUES (1), (1), (1), (2)");
    EXPECT_EQ(sqlca.SQLNRows, 4);
    struct Case {
        const char* sql;
        long nrows;
    } cases[] = {
        {"UPDATE t SET s = 'x' WHERE i = 1", 3},
        {"UPDATE t SET s = 'y' WHERE i = 7", 0},  // not the 3 of the statement before
        {"DELETE FROM t WHERE i = 1", 3},
        {"CREATE TABLE u (a)", 0},
        {"DELETE FROM t WHERE i = 2", 1},
        {"DELETE FROM t", 0},
    };
    // The cases build on each other and their order matters: three rows with i = 1 and one with i
    // = 2 are removed step by step until the last DELETE finds none. CREATE TABLE needs care,
    // because SQLite's own change counter would still show the 3 of the DELETE before it.
    for (const auto& c : cases) {
        EXPECT_EQ(sqlca.execute(c.sql), 0) << c.sql;
        EXPECT_EQ(sqlca.SQLNRows, c.nrows) << c.sql;
    }
}

TEST_F(TransactionTest, MalformedCallsRunNothing) {
    struct Case {
        const char* sql;
        std::vector<SqlValue> params;
        std::string text;
    } cases[] = {
        {"INSERT INTO t (i) VALUES (1); DROP TABLE t", {}, "Only one statement may be given"},
        {"INSERT INTO t (i) VALUES (?); DELETE FROM t", {SqlValue(1)}, "Only one statement may be given"},
        {"INSERT INTO t (i, s) VALUES (?, ?)", {SqlValue(1)}, "Statement takes 2 values, 1 given"},
        {"INSERT INTO t (i) VALUES (1)", {SqlValue(1)}, "Statement takes 0 values, 1 given"},
        {"", {}, "No statement given"},
        {" ; ", {}, "No statement given"},
        {"INSERT INTO t VALUES (", {}, "incomplete input"},
    };
    // In the first two cases the leading INSERT is valid by itself, so the whole text has to be
    // examined before anything runs. The number of bound values must match exactly; too many is an
    // error just as too few is.
    for (const auto& c : cases) {
        EXPECT_EQ(sqlca.execute(c.sql, c.params), -1) << c.sql;
        EXPECT_EQ(sqlca.SQLErrText, c.text) << c.sql;
    }
    // A count above 0 would mean that a rejected call had run its first statement, and -1 that t
    // was dropped.
    EXPECT_EQ(count(sqlca, "t"), 0);
}

TEST_F(TransactionTest, TrailingSemicolonAndCommentAreOneStatement) {
    // What follows the semicolon is blanks and a comment, which must not be taken for a second
    // statement.
    EXPECT_EQ(sqlca.execute("INSERT INTO t (i) VALUES (1);  -- one row\n"), 0) << sqlca.SQLErrText;
    EXPECT_EQ(count(sqlca, "t"), 1);
}

// ---- transactions ---------------------------------------------------------

TEST_F(TransactionTest, TransactionBeginsAtTheFirstStatement) {
    EXPECT_FALSE(sqlca.in_transaction());
    std::vector<SqlValue> into;
    ASSERT_EQ(sqlca.select_into("SELECT count(*) FROM t", {}, into), 0);
    EXPECT_TRUE(sqlca.in_transaction());  // a read begins it too
    ASSERT_EQ(sqlca.commit(), 0);
    EXPECT_FALSE(sqlca.in_transaction());

    run(sqlca, "INSERT INTO t (i) VALUES (1)");
    EXPECT_TRUE(sqlca.in_transaction());
    auto reader = other();
    EXPECT_EQ(count(*reader, "t"), 0);  // not visible before the commit
    // The reader's count opened a transaction with a read lock. It has to end first, or the commit
    // below would fail as busy.
    ASSERT_EQ(reader->rollback(), 0);
    ASSERT_EQ(sqlca.commit(), 0);
    EXPECT_EQ(count(*reader, "t"), 1);
}

TEST_F(TransactionTest, RollbackUndoesEverythingSinceTheLastCommit) {
    run(sqlca, "INSERT INTO t (i) VALUES (1)");
    ASSERT_EQ(sqlca.commit(), 0);

    // Four kinds of change, a new row, an update, a delete and a new table, go into one
    // transaction, so one rollback has to undo data and schema together.
    run(sqlca, "INSERT INTO t (i) VALUES (2)");
    run(sqlca, "UPDATE t SET s = 'changed'");
    run(sqlca, "DELETE FROM t WHERE i = 1");
    run(sqlca, "CREATE TABLE later (a)");
    ASSERT_EQ(sqlca.rollback(), 0);
    EXPECT_FALSE(sqlca.in_transaction());

    // Nothing of it is left, seen from this connection and from a new one.
    ASSERT_EQ(sqlca.disconnect(), 0);
    auto fresh = other();
    SqlRows rows;
    ASSERT_EQ(fresh->query("SELECT i, s FROM t", {}, rows), 0);
    // Row 1 is back with its null text, so the delete and the update are both undone and row 2 is
    // gone.
    EXPECT_EQ(rows.rows, (std::vector<std::vector<SqlValue>>{{SqlValue(1), SqlValue()}}));
    EXPECT_EQ(fresh->execute("INSERT INTO later VALUES (1)"), -1);
    EXPECT_EQ(fresh->SQLErrText, "no such table: later");
}

TEST_F(TransactionTest, CommitAndRollbackWithNothingPendingSucceed) {
    // SQLite itself rejects a COMMIT or ROLLBACK outside a transaction, so these calls have to
    // answer success without passing that error on.
    EXPECT_EQ(sqlca.commit(), 0);
    EXPECT_EQ(sqlca.rollback(), 0);
    EXPECT_EQ(sqlca.SQLCode, 0);
}

TEST_F(TransactionTest, DisconnectCommitsPendingWork) {
    run(sqlca, "INSERT INTO t (i) VALUES (1)");
    EXPECT_EQ(sqlca.disconnect(), 0);
    EXPECT_FALSE(sqlca.connected());
    {
        // This connection is not disconnected by hand: its destructor has to commit the second row
        // as it leaves the scope.
        Transaction closing;
        closing.Database = path;
        ASSERT_EQ(closing.connect(), 0);
        ASSERT_EQ(closing.execute("INSERT INTO t (i) VALUES (2)"), 0);
    }  // closing the application disconnects
    auto fresh = other();
    EXPECT_EQ(count(*fresh, "t"), 2);
}

TEST_F(TransactionTest, DisconnectWhoseCommitFailsRollsBackAndCloses) {
    auto reader = other();
    EXPECT_EQ(count(*reader, "t"), 0);  // keeps a read lock
    // The insert succeeds beside a reader; it is the commit that needs the file to itself and
    // fails.
    run(sqlca, "INSERT INTO t (i) VALUES (1)");
    EXPECT_EQ(sqlca.disconnect(), -1);
    EXPECT_EQ(sqlca.SQLDBCode, kBusy);
    EXPECT_EQ(sqlca.SQLErrText, "database is locked");
    // The failure is reported, yet the connection is closed all the same and its pending row is
    // dropped, so a caller can't retry the commit after disconnect().
    EXPECT_FALSE(sqlca.connected());
    // Ending the old read makes the next count look at the file anew, so 0 means the row was
    // really dropped.
    ASSERT_EQ(reader->commit(), 0);
    EXPECT_EQ(count(*reader, "t"), 0);
}

TEST_F(TransactionTest, LastInsertRowidKeysANewRow) {
    run(sqlca, "INSERT INTO t (i) VALUES (1)");
    run(sqlca, "INSERT INTO t (i) VALUES (1)");
    // Both rows hold the same value, so the key is what separates the new one: the update must hit
    // one row, not two.
    const auto key = sqlca.last_insert_rowid();
    run(sqlca, "UPDATE t SET s = 'mine' WHERE rowid = ?", {SqlValue(key)});
    EXPECT_EQ(sqlca.SQLNRows, 1);
    std::vector<SqlValue> into;
    ASSERT_EQ(sqlca.select_into("SELECT count(*) FROM t WHERE s = 'mine'", {}, into), 0);
    EXPECT_EQ(into.at(0).as_integer(), 1);
}

// ---- prepared statements kept per connection -----------------------------

TEST_F(TransactionTest, KeptStatementsRunAgainWithTheirNewValues) {
    const char* insert = "INSERT INTO t (i, s) VALUES (?, ?)";
    for (int i = 1; i <= 3; ++i) run(sqlca, insert, {SqlValue(i), SqlValue("row " + std::to_string(i))});
    run(sqlca, insert, {SqlValue(4), SqlValue()});  // a null after texts: nothing of the last values stays
    std::vector<SqlValue> into;
    // Each lookup reuses one statement text with another value. Rows 1 to 3 return their own text
    // and row 4 returns null, so neither bound values nor results carry over from the run before.
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(sqlca.select_into("SELECT s FROM t WHERE i = ?", {SqlValue(i)}, into), 0) << i;
        EXPECT_EQ(into.at(0), i < 4 ? SqlValue("row " + std::to_string(i)) : SqlValue()) << i;
    }
    // A kept statement still checks its values.
    EXPECT_EQ(sqlca.execute(insert, {SqlValue(5)}), -1);
    EXPECT_EQ(sqlca.SQLErrText, "Statement takes 2 values, 1 given");
    EXPECT_EQ(count(sqlca, "t"), 4);

    // Far more texts than are kept at once: each still runs, the first ones again at the end.
    for (int round = 0; round < 2; ++round)
        for (int n = 0; n < 300; ++n) {
            ASSERT_EQ(sqlca.select_into("SELECT count(*) + " + std::to_string(n) + " FROM t", {}, into), 0);
            // The table has 4 rows throughout, so text n must answer 4 + n, for example 303 for n
            // = 299. A kept statement mixed up with another text would give a different sum.
            ASSERT_EQ(into.at(0).as_integer(), 4 + n);
        }
}

TEST_F(TransactionTest, KeptStatementHoldsNoLockAfterItsCall) {
    run(sqlca, "INSERT INTO t (i) VALUES (1), (2), (3)");
    ASSERT_EQ(sqlca.commit(), 0);
    std::vector<SqlValue> into;
    SqlRows rows;
    // A select stopped after its one row, and a query read to its end, both kept for later.
    ASSERT_EQ(sqlca.select_into("SELECT i FROM t WHERE i = ?", {SqlValue(2)}, into), 0);
    ASSERT_EQ(sqlca.query("SELECT i FROM t", {}, rows), 0);
    // In SQLite a statement stopped halfway keeps its read lock even past a COMMIT. Both
    // statements must therefore be reset when their call returns, or the writer's commit below
    // would fail as busy.
    ASSERT_EQ(sqlca.commit(), 0);
    auto writer = other();
    run(*writer, "INSERT INTO t (i) VALUES (4)");
    EXPECT_EQ(writer->commit(), 0) << writer->SQLErrText;
}

TEST_F(TransactionTest, OwnSchemaChangeMakesAKeptStatementFailAsANewOneWould) {
    run(sqlca, "CREATE TABLE u (a INTEGER)");
    run(sqlca, "INSERT INTO u (a) VALUES (?)", {SqlValue(1)});
    SqlRows rows;
    // This same text is run against each later form of the table, so a kept statement with
    // outdated columns would show up in one of the checks.
    ASSERT_EQ(sqlca.query("SELECT * FROM u", {}, rows), 0);
    run(sqlca, "DROP TABLE u");
    ASSERT_EQ(sqlca.commit(), 0);

    // The same INSERT text worked before the drop, so a statement kept from then must not be used
    // as if the table were still there.
    EXPECT_EQ(sqlca.execute("INSERT INTO u (a) VALUES (?)", {SqlValue(2)}), -1);
    EXPECT_EQ(sqlca.SQLDBCode, kError);
    EXPECT_EQ(sqlca.SQLErrText, "no such table: u");
    EXPECT_FALSE(sqlca.in_transaction());  // failed before it began one, as a new statement does

    // The same text over a table made anew with other columns reads those.
    run(sqlca, "CREATE TABLE u (b TEXT, c TEXT)");
    run(sqlca, "INSERT INTO u VALUES ('x', 'y')");
    ASSERT_EQ(sqlca.query("SELECT * FROM u", {}, rows), 0);
    EXPECT_EQ(rows.columns, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(rows.rows, (std::vector<std::vector<SqlValue>>{{SqlValue("x"), SqlValue("y")}}));

    // Another program's change is seen as the statement runs, as by a new statement.
    ASSERT_EQ(sqlca.commit(), 0);
    // The commit just before released the read lock of the last query; otherwise the changer could
    // not commit its new table.
    auto changer = other();
    run(*changer, "DROP TABLE u");
    run(*changer, "CREATE TABLE u (d INTEGER, e INTEGER, f INTEGER)");
    run(*changer, "INSERT INTO u VALUES (1, 2, 3)");
    ASSERT_EQ(changer->commit(), 0);
    // The table went from two columns to three. SQLite notices a foreign schema change when a
    // statement steps, so column names or counts taken before that would still describe b and c.
    ASSERT_EQ(sqlca.query("SELECT * FROM u", {}, rows), 0);
    EXPECT_EQ(rows.columns, (std::vector<std::string>{"d", "e", "f"}));
    EXPECT_EQ(rows.rows, (std::vector<std::vector<SqlValue>>{{SqlValue(1), SqlValue(2), SqlValue(3)}}));
    // Again the read lock has to go before the other connection can commit its drop.
    ASSERT_EQ(sqlca.commit(), 0);
    run(*changer, "DROP TABLE u");
    ASSERT_EQ(changer->commit(), 0);
    EXPECT_EQ(sqlca.query("SELECT * FROM u", {}, rows), -1);
    EXPECT_EQ(sqlca.SQLErrText, "no such table: u");

    // A schema change rolled back takes the statements prepared on it along.
    ASSERT_EQ(sqlca.rollback(), 0);
    run(sqlca, "CREATE TABLE v (a INTEGER)");
    run(sqlca, "INSERT INTO v VALUES (1)");
    ASSERT_EQ(sqlca.rollback(), 0);
    // The INSERT was first prepared while v existed inside the transaction. The rollback removed
    // v, so the text has to fail as if it had not been seen before, and before a transaction
    // begins.
    EXPECT_EQ(sqlca.execute("INSERT INTO v VALUES (1)"), -1);
    EXPECT_EQ(sqlca.SQLErrText, "no such table: v");
    EXPECT_FALSE(sqlca.in_transaction());
}

TEST_F(TransactionTest, DisconnectClosesTheFileWithItsKeptStatements) {
    // Counts the entries of /proc/self/fd, which exists on Linux. The directory iterator holds a
    // descriptor of its own while counting, but it adds the same one to each result, so results
    // can be compared.
    auto open_files = [] {
        long n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    ASSERT_EQ(sqlca.disconnect(), 0);
    // The baseline is taken while disconnected. A prepared statement that is not finalized keeps
    // SQLite from really closing the file, and the count after a later disconnect() would then be
    // higher than this.
    const long before = open_files();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(sqlca.connect(), 0);
        std::vector<SqlValue> into;
        run(sqlca, "INSERT INTO t (i) VALUES (?)", {SqlValue(round)});
        ASSERT_EQ(sqlca.select_into("SELECT count(*) FROM t", {}, into), 0);
        // Each disconnect() commits its row, so round 0 sees 1 row and round 1 sees 2.
        EXPECT_EQ(into.at(0).as_integer(), round + 1);  // a new connection, its statements new too
        ASSERT_EQ(sqlca.disconnect(), 0);
        EXPECT_EQ(open_files(), before) << "round " << round;
    }
}

TEST_F(TransactionTest, QueryRowsHandsOverEveryRowInOrder) {
    for (int i = 1; i <= 3; ++i) run(sqlca, "INSERT INTO t (i, s) VALUES (?, ?)", {SqlValue(i), SqlValue(std::to_string(i))});
    std::vector<std::vector<SqlValue>> seen;
    // Copies the values out of the row as it is handed over, so that the whole sequence can be
    // compared after the call has returned.
    auto keep = [&](const SqlRow& row) {
        std::vector<SqlValue> values;
        for (int c = 0; c < row.size(); ++c) values.push_back(row.value(c));
        seen.push_back(std::move(values));
    };
    ASSERT_EQ(sqlca.query_rows("SELECT i, s FROM t WHERE i > ? ORDER BY i", {SqlValue(1)}, keep), 0);
    EXPECT_EQ(sqlca.SQLNRows, 2);
    EXPECT_EQ(seen, (std::vector<std::vector<SqlValue>>{{SqlValue(2), SqlValue("2")}, {SqlValue(3), SqlValue("3")}}));

    // Emptied so that a callback made by the failing query would be noticed. The row count must
    // likewise drop from 2 to 0.
    seen.clear();
    EXPECT_EQ(sqlca.query_rows("SELECT i FROM missing", {}, keep), -1);
    EXPECT_EQ(sqlca.SQLErrText, "no such table: missing");
    EXPECT_EQ(sqlca.SQLNRows, 0);
    EXPECT_TRUE(seen.empty());
}

// ---- failures -------------------------------------------------------------

TEST_F(TransactionTest, LockedFileFailsTheStatement) {
    auto holder = other();
    run(*holder, "INSERT INTO t (i) VALUES (100)");  // holds the write lock, uncommitted

    EXPECT_EQ(sqlca.execute("INSERT INTO t (i) VALUES (1)"), -1);
    EXPECT_EQ(sqlca.SQLCode, -1);
    EXPECT_EQ(sqlca.SQLDBCode, kBusy);
    EXPECT_EQ(sqlca.SQLErrText, "database is locked");
    EXPECT_EQ(sqlca.SQLNRows, 0);

    // Our failed attempt still holds a read lock until we roll back; then the
    // other program commits and our next try goes through.
    ASSERT_EQ(sqlca.rollback(), 0);
    ASSERT_EQ(holder->commit(), 0) << holder->SQLErrText;
    EXPECT_EQ(sqlca.execute("INSERT INTO t (i) VALUES (1)"), 0) << sqlca.SQLErrText;
    ASSERT_EQ(sqlca.commit(), 0);
    // The holder's 100 and our 1 are both stored: the failed attempt left no row behind and cost
    // the other program nothing.
    EXPECT_EQ(count(sqlca, "t"), 2);
}

TEST_F(TransactionTest, FailingCommitLeavesTheWorkToRollBack) {
    auto reader = other();
    EXPECT_EQ(count(*reader, "t"), 0);  // the reader's open transaction keeps its read lock

    run(sqlca, "INSERT INTO t (i) VALUES (1)");
    EXPECT_EQ(sqlca.commit(), -1);
    EXPECT_EQ(sqlca.SQLDBCode, kBusy);
    EXPECT_EQ(sqlca.SQLErrText, "database is locked");
    // A commit refused as busy doesn't end the transaction. The insert is still pending, and the
    // caller chooses between rolling back, as here, and committing again.
    EXPECT_TRUE(sqlca.in_transaction());

    ASSERT_EQ(sqlca.rollback(), 0);
    ASSERT_EQ(reader->commit(), 0);
    // The reader has started a new transaction by now, so it would see the row if the failed
    // commit had written it.
    EXPECT_EQ(count(*reader, "t"), 0);
}

TEST_F(TransactionTest, FailingCommitCanBeRetried) {
    auto reader = other();
    EXPECT_EQ(count(*reader, "t"), 0);
    run(sqlca, "INSERT INTO t (i) VALUES (1)");
    ASSERT_EQ(sqlca.commit(), -1);
    // Once the reader lets go of its lock, the same commit goes through without the insert being
    // run again, and the reader's next count finds exactly 1 row.
    ASSERT_EQ(reader->commit(), 0);
    EXPECT_EQ(sqlca.commit(), 0) << sqlca.SQLErrText;
    EXPECT_EQ(count(*reader, "t"), 1);
}

TEST_F(TransactionTest, MissingTableFailsEveryKindOfStatement) {
    run(sqlca, "CREATE TABLE report_setting (report_id INTEGER)");
    ASSERT_EQ(sqlca.commit(), 0);
    // The table is dropped by another connection after sqlca created it, so sqlca can still hold
    // an outdated picture of the schema. The commit before this is needed for the dropper to see
    // the table and get the lock.
    auto dropper = other();
    run(*dropper, "DROP TABLE report_setting");
    ASSERT_EQ(dropper->commit(), 0);

    std::vector<SqlValue> into{SqlValue("kept")};
    SqlRows rows;
    EXPECT_EQ(sqlca.execute("INSERT INTO report_setting VALUES (?)", {SqlValue(1)}), -1);
    EXPECT_EQ(sqlca.SQLDBCode, kError);
    EXPECT_EQ(sqlca.SQLErrText, "no such table: report_setting");
    EXPECT_EQ(sqlca.select_into("SELECT max(report_id) FROM report_setting", {}, into), -1);
    EXPECT_EQ(sqlca.SQLErrText, "no such table: report_setting");
    // The failed SELECT INTO must leave its target alone, just as one that finds no row does.
    EXPECT_EQ(into, std::vector<SqlValue>{SqlValue("kept")});
    EXPECT_EQ(sqlca.query("SELECT * FROM report_setting", {}, rows), -1);
    EXPECT_EQ(sqlca.SQLErrText, "no such table: report_setting");
}

TEST_F(TransactionTest, FailingStatementKeepsTheTransactionsEarlierWork) {
    // A trigger that refuses a row: how a test makes one chosen step fail.
    run(sqlca, "CREATE TRIGGER refuse BEFORE INSERT ON t WHEN new.i < 0 "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_EQ(sqlca.commit(), 0);

    // RAISE(ABORT) undoes the statement that fired the trigger and leaves the transaction open.
    // Row 1 is therefore still there after the refusal, and goes away with the rollback and not
    // before.
    run(sqlca, "INSERT INTO t (i) VALUES (1)");
    EXPECT_EQ(sqlca.execute("INSERT INTO t (i) VALUES (-1)"), -1);
    EXPECT_EQ(sqlca.SQLDBCode, 19);  // SQLITE_CONSTRAINT
    EXPECT_EQ(sqlca.SQLErrText, "refused");
    EXPECT_TRUE(sqlca.in_transaction());
    EXPECT_EQ(count(sqlca, "t"), 1);

    ASSERT_EQ(sqlca.rollback(), 0);
    EXPECT_EQ(count(sqlca, "t"), 0);
}

TEST_F(TransactionTest, SuccessClearsTheLastFailure) {
    // Sets SQLCode, SQLDBCode and SQLErrText to a failure first, so the checks below show that the
    // next success resets each of them and does not merely find them unset.
    EXPECT_EQ(sqlca.execute("INSERT INTO missing VALUES (1)"), -1);
    EXPECT_EQ(sqlca.execute("INSERT INTO t (i) VALUES (1)"), 0);
    EXPECT_EQ(sqlca.SQLCode, 0);
    EXPECT_EQ(sqlca.SQLDBCode, 0);
    EXPECT_EQ(sqlca.SQLErrText, "");
    EXPECT_EQ(sqlca.SQLNRows, 1);
}

}  // namespace
