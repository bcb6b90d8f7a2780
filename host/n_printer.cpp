/*
 * Answers driver and port questions along one shared path: record the request, run the hook if one
 * is set, then look the printer up in the application's registry. The record and the hook are
 * static, so they are shared by all n_printer objects.
 */
#include "host/n_printer.h"

#include "host/recent_records.h"
#include "runtime/application.h"

namespace host {
namespace {

const pb::PrinterInfo* lookup(const std::string& function, const std::string& name) {
  n_printer::Request r{function, name};
  keep_recent(n_printer::requests(), r);
  // The request is recorded before the hook runs, so a call that the hook ends by throwing still
  // shows in requests().
  if (auto& hook = n_printer::request_hook()) hook(r);
  return pb::app().printers().find(name);
}

}  // namespace

std::string n_printer::of_getdrivername(const std::string& printer_name) {
  const pb::PrinterInfo* p = lookup("of_getdrivername", printer_name);
  return p ? p->driver : std::string{};
}

std::string n_printer::of_getportname(const std::string& printer_name) {
  const pb::PrinterInfo* p = lookup("of_getportname", printer_name);
  return p ? p->port : std::string{};
}

std::vector<n_printer::Request>& n_printer::requests() {
  static std::vector<Request> log;
  return log;
}

std::function<void(const n_printer::Request&)>& n_printer::request_hook() {
  static std::function<void(const Request&)> hook;
  return hook;
}

}  // namespace host
