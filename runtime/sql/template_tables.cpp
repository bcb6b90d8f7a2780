/*
 * Creates the report template tables, committing or rolling back only when no transaction was open
 * on entry.
 */
#include "runtime/sql/template_tables.h"

#include "runtime/sql/transaction.h"

namespace pb {

long ensure_template_tables(Transaction& sqlca) {
    // Must be read before the loop, because execute() opens a transaction itself.
    const bool own_work = !sqlca.in_transaction();
    for (const auto ddl : template_tables_ddl) {
        if (sqlca.execute(ddl) == 0) continue;
        if (own_work) sqlca.rollback_after_failure();
        return -1;
    }
    return own_work ? sqlca.commit() : 0;
}

}  // namespace pb
