#include "runtime/printers.h"

#include <algorithm>

#include "runtime/print_queue.h"

namespace pb {
namespace {

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// The printers a "name\tdriver\tport" line can carry, appended to `out`. A name with a control character
// (a tab or a line end would split the line, or the list) is left out: no line can carry it, and a
// cleaned name would send a job to a queue of another name. A driver or port, only ever shown, has
// blanks for them.
void add_listable(std::vector<PrinterInfo>& out, const std::vector<PrinterInfo>& printers) {
  for (PrinterInfo p : printers) {
    if (std::any_of(p.name.begin(), p.name.end(), is_control)) continue;
    std::replace_if(p.driver.begin(), p.driver.end(), is_control, ' ');
    std::replace_if(p.port.begin(), p.port.end(), is_control, ' ');
    out.push_back(std::move(p));
  }
}

}  // namespace

PrinterRegistry::PrinterRegistry() : source_(print_queue::machine_queues) {}

void PrinterRegistry::ask_machine() {
  if (source_ && !(holding_ > 0 && held_asked_)) machine_ = source_();
  if (holding_ > 0) held_asked_ = true;
  asked_ = true;
  printers_.clear();
  add_listable(printers_, machine_.printers);
  add_listable(printers_, added_);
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
  add_listable(printers_, {std::move(p)});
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
