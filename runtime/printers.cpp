#include "runtime/printers.h"

namespace pb {

void PrinterRegistry::set(std::vector<PrinterInfo> printers, std::string default_name) {
  printers_ = std::move(printers);
  default_ = std::move(default_name);
}

void PrinterRegistry::add(PrinterInfo p) { printers_.push_back(std::move(p)); }

void PrinterRegistry::clear() {
  printers_.clear();
  default_.clear();
}

const PrinterInfo* PrinterRegistry::find(const std::string& name) const {
  for (auto& p : printers_)
    if (p.name == name) return &p;
  return nullptr;
}

static std::string line_of(const PrinterInfo& p) { return p.name + "\t" + p.driver + "\t" + p.port; }

std::string PrinterRegistry::printer_list() const {
  std::string out;
  for (auto& p : printers_) {
    if (!out.empty()) out += "\n";
    out += line_of(p);
  }
  return out;
}

std::string PrinterRegistry::default_printer() const {
  const PrinterInfo* p = find(default_);
  return p ? line_of(*p) : std::string{};
}

}  // namespace pb
