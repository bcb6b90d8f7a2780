#include "runtime/sql/template_tables.h"

#include <string>

#include "runtime/sql/transaction.h"

namespace pb {

long ensure_template_tables(Transaction& sqlca) {
    const bool own_work = !sqlca.in_transaction();
    for (const auto ddl : template_tables_ddl) {
        if (sqlca.execute(ddl) == 0) continue;
        if (own_work) {
            // Keep the failure the caller should see, not the rollback's answer.
            const long code = sqlca.SQLDBCode;
            std::string text = sqlca.SQLErrText;
            sqlca.rollback();
            sqlca.SQLCode = -1;
            sqlca.SQLDBCode = code;
            sqlca.SQLErrText = std::move(text);
            sqlca.SQLNRows = 0;
        }
        return -1;
    }
    return own_work ? sqlca.commit() : 0;
}

}  // namespace pb
