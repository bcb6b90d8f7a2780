#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pb {

struct PrinterInfo {
  std::string name;
  std::string driver;
  std::string port;
  bool operator==(const PrinterInfo&) const = default;
};

// A set of printers with the name of the default one ("" when there is none).
struct PrinterQueues {
  std::vector<PrinterInfo> printers;
  std::string default_name;
  std::string problem;  // why the server gave no list or no default (its trouble); "" when it did
};

// The printers installed on the machine, as the run time reports them.
//
// They are the machine's print queues (print_queue::machine_queues(): CUPS), asked afresh each time the run
// time is asked for its printer list or its default printer, so a queue added or removed while the program
// runs shows at the next asking; the other questions answer from the last asking. Printers the host adds
// with add() follow the machine's queues and stay across askings. set() and clear() put a fixed list in
// place of the machine's queues for the rest of the application's life (a host or test that knows its
// printers): the machine is not asked again. A printer whose name holds a control character is not
// listed, nor found, nor the default (a list line could not carry it); control characters in a driver or
// port are shown as blanks.
class PrinterRegistry {
 public:
  PrinterRegistry();

  void set(std::vector<PrinterInfo> printers, std::string default_name);
  void add(PrinterInfo p);
  // The application's choice of default printer: it wins over the machine's default from now on.
  void set_default(std::string name);
  void clear();

  const std::vector<PrinterInfo>& list();
  const PrinterInfo* find(const std::string& name);

  // "name\tdriver\tport" lines joined by "\n", as the run time's printer list.
  std::string printer_list();
  // "name\tdriver\tport" of the default printer, or "" when there is none.
  std::string default_printer();
  // Why the last asking gave no default printer: the print server's trouble (it cannot be reached, it does
  // not answer) when there was any, else "No default printer".
  std::string no_default_reason() const;

  // While one lives, the machine is asked once: every asking answers from the first. A dialog that asks
  // for the default printer and then for the list waits at most once for a server that does not answer.
  class OneAsking {
   public:
    explicit OneAsking(PrinterRegistry& registry) : registry_(registry) {
      if (registry_.holding_++ == 0) registry_.held_asked_ = false;
    }
    ~OneAsking() { --registry_.holding_; }
    OneAsking(const OneAsking&) = delete;
    OneAsking& operator=(const OneAsking&) = delete;

   private:
    PrinterRegistry& registry_;
  };

 private:
  void ask_machine();
  void ask_machine_once();

  std::function<PrinterQueues()> source_;  // empty once a fixed list is in place
  bool asked_ = false;
  PrinterQueues machine_;
  std::vector<PrinterInfo> added_;
  std::optional<std::string> chosen_default_;
  std::vector<PrinterInfo> printers_;  // the machine's queues, then the added printers, as lines carry them
  int holding_ = 0;                    // OneAsking guards alive
  bool held_asked_ = false;            // the machine was asked while they live
};

}  // namespace pb
