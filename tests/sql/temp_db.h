#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/sql/transaction.h"

// A fresh database file per test, with the host's sqlca connected to it.
// Lock waits are off, so a lock shows at once as a failure.
class TempDb : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pbsql-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path = (dir_ / "app.db").string();
        sqlca.Database = path;
        sqlca.BusyTimeout = 0;
        ASSERT_EQ(sqlca.connect(), 0) << sqlca.SQLErrText;
    }

    void TearDown() override {
        if (sqlca.connected()) sqlca.disconnect();
        std::filesystem::remove_all(dir_);
    }

    // Another connection to the same file, as a second program would hold.
    std::unique_ptr<pb::Transaction> other() {
        auto t = std::make_unique<pb::Transaction>();
        t->Database = path;
        t->BusyTimeout = 0;
        EXPECT_EQ(t->connect(), 0) << t->SQLErrText;
        return t;
    }

    // Runs a statement that must succeed.
    static void run(pb::Transaction& t, std::string_view sql, const std::vector<pb::SqlValue>& params = {}) {
        ASSERT_EQ(t.execute(sql, params), 0) << sql << ": " << t.SQLErrText;
    }

    static long long count(pb::Transaction& t, std::string_view table) {
        std::vector<pb::SqlValue> into;
        if (t.select_into("SELECT count(*) FROM " + std::string(table), {}, into) != 0) return -1;
        return *into.at(0).as_integer();
    }

    std::filesystem::path dir_;
    std::string path;
    pb::Transaction sqlca;
};
