/*
 * Holds the application's shared directory, organisation name and transaction, and connects that
 * transaction to a database file. The default path is built from gs_apppath at the time of the
 * call, so set the directory first.
 */
#include "host/globals.h"

#include "runtime/sql/template_tables.h"

namespace host {

std::string gs_apppath;
std::string gs_commname;
pb::Transaction sqlca;

std::string default_database_path() {
  std::string dir = gs_apppath.empty() ? std::string(".") : gs_apppath;
  if (dir.back() != '/') dir += '/';
  return dir + "printing.db";
}

long connect_database(const std::string& path) {
  if (sqlca.connected()) sqlca.disconnect();
  sqlca.Database = path.empty() ? default_database_path() : path;
  if (sqlca.connect() != 0) return sqlca.SQLCode;
  return pb::ensure_template_tables(sqlca);
}

}  // namespace host
