#pragma once
#include <functional>
#include <string>
#include <vector>

#include "runtime/object.h"

namespace host {

// The host's printer object: the driver and port of an installed printer, by name. It answers from the
// run time's printer registry (the one the printer list comes from); a printer it does not know has an
// empty driver and port.
class n_printer : public pb::NonVisualObject {
 public:
  n_printer() : pb::NonVisualObject("n_printer") {}
  std::string of_getdrivername(const std::string& printer_name);
  std::string of_getportname(const std::string& printer_name);

  struct Request {
    std::string function;  // "of_getdrivername" or "of_getportname"
    std::string name;
    bool operator==(const Request&) const = default;
  };
  // The latest questions asked of any n_printer (kKeptRecords), oldest first (tests clear it).
  static std::vector<Request>& requests();
  // Runs before each answer with the request; a test may throw pb::RuntimeError here to make the
  // host's call fail.
  static std::function<void(const Request&)>& request_hook();
};

}  // namespace host
