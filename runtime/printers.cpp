#include "runtime/printers.h"

#include "runtime/print_queue.h"

namespace pb {

PrinterRegistry::PrinterRegistry() : source_(print_queue::machine_queues) {}

void PrinterRegistry::ask_machine() {
  if (source_ && !(holding_ > 0 && held_asked_)) machine_ = source_();
  if (holding_ > 0) held_asked_ = true;
  asked_ = true;
  printers_ = machine_.printers;
  printers_.insert(printers_.end(), added_.begin(), added_.end());
}

void PrinterRegistry::ask_machine_once() {
  if (!asked_) ask_machine();
}

void PrinterRegistry::set(std::vector<PrinterInfo> printers, std::string default_name) {
  source_ = nullptr;
  machine_ = {std::move(printers), std::move(default_name), {}};
  added_.clear();
  chosen_default_.reset();
  ask_machine();
}

void PrinterRegistry::add(PrinterInfo p) {
  ask_machine_once();
  added_.push_back(p);
  printers_.push_back(std::move(p));
}

void PrinterRegistry::set_default(std::string name) { chosen_default_ = std::move(name); }

void PrinterRegistry::clear() { set({}, {}); }

const std::vector<PrinterInfo>& PrinterRegistry::list() {
  ask_machine_once();
  return printers_;
}

const PrinterInfo* PrinterRegistry::find(const std::string& name) {
  for (auto& p : list())
    if (p.name == name) return &p;
  return nullptr;
}

static std::string line_of(const PrinterInfo& p) { return p.name + "\t" + p.driver + "\t" + p.port; }

std::string PrinterRegistry::printer_list() {
  ask_machine();
  std::string out;
  for (auto& p : printers_) {
    if (!out.empty()) out += "\n";
    out += line_of(p);
  }
  return out;
}

std::string PrinterRegistry::default_printer() {
  ask_machine();
  const PrinterInfo* p = find(chosen_default_.value_or(machine_.default_name));
  return p ? line_of(*p) : std::string{};
}

std::string PrinterRegistry::no_default_reason() const {
  return machine_.problem.empty() ? std::string("No default printer") : machine_.problem;
}

}  // namespace pb
