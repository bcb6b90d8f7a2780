#pragma once
#include <string>
#include <vector>

namespace pb {

struct PrinterInfo {
  std::string name;
  std::string driver;
  std::string port;
};

// The printers installed on the machine, as the run time reports them. Tests and the host fill it.
class PrinterRegistry {
 public:
  void set(std::vector<PrinterInfo> printers, std::string default_name);
  void add(PrinterInfo p);
  void set_default(std::string name) { default_ = std::move(name); }
  void clear();
  const std::vector<PrinterInfo>& list() const { return printers_; }
  const PrinterInfo* find(const std::string& name) const;

  // "name\tdriver\tport" lines joined by "\n", as the run time's printer list.
  std::string printer_list() const;
  // "name\tdriver\tport" of the default printer, or "" when there is none.
  std::string default_printer() const;

 private:
  std::vector<PrinterInfo> printers_;
  std::string default_;
};

}  // namespace pb
