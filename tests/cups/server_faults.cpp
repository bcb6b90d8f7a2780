#include "tests/cups/server_faults.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace testcups {
namespace {

using Lineup = MisbehavingServer::Lineup;
using Reply = MisbehavingServer::Reply;
using Request = MisbehavingServer::Request;
using Way = MisbehavingServer::Way;

// Answers `operation` the given way and everything else at once.
MisbehavingServer::Script on(ipp_op_t operation, Reply reply) {
  return [operation, reply](const Request& r) { return r.operation == operation ? reply : Reply{}; };
}
MisbehavingServer::Script always(Reply reply) {
  return [reply](const Request&) { return reply; };
}
Reply sent(Way way, double bytes_per_second = 10) { return {way, bytes_per_second, IPP_STATUS_OK, {}}; }
// Answers everything at once, listing the queues `make` gives, made at the first request.
MisbehavingServer::Script listing(std::function<Lineup()> make) {
  struct Made {
    std::once_flag once;
    std::shared_ptr<const Lineup> lineup;
  };
  auto made = std::make_shared<Made>();
  return [made, make](const Request&) {
    std::call_once(made->once, [&] { made->lineup = std::make_shared<const Lineup>(make()); });
    Reply reply;
    reply.lineup = made->lineup;
    return reply;
  };
}

// "queue000000", "queue000001", ...
std::string numbered(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "queue%06d", n);
  return name;
}

// A server of 200,000 queues whose default is the last. Texts short enough to need no memory of their
// own make it quickly, even for the sanitizers.
Lineup two_hundred_thousand_queues() {
  Lineup out;
  out.queues.reserve(200000);
  for (int n = 0; n < 200000; ++n) {
    std::string name = numbered(n);
    out.queues.push_back({name, "Acme 3000", "lpd://" + name.substr(5)});
  }
  out.default_name = out.queues.back().name;
  return out;
}
std::vector<std::string> first_queues(int count) {
  std::vector<std::string> out;
  for (int n = 0; n < count; ++n) out.push_back(numbered(n));
  return out;
}

const std::string kNoAnswer = "The print server \"ADDRESS\" does not answer";
const std::string kBroken = "The print server \"ADDRESS\" gave a broken answer";
const std::string kNoEncryption =
    "The print server \"ADDRESS\" asked for an encrypted connection and did not complete it";

}  // namespace

std::string ServerFault::reason_at(const std::string& address) const {
  std::string out = reason;
  if (auto at = out.find("ADDRESS"); at != std::string::npos) out.replace(at, 7, address);
  return out;
}

std::vector<ServerFault> question_faults() {
  return {
      {"Silent", always(sent(Way::none)), 4, kNoAnswer},
      {"DripsTheList", on(IPP_OP_CUPS_GET_PRINTERS, sent(Way::drip, 10)), 4, kNoAnswer},
      {"DripsTheDefault", on(IPP_OP_CUPS_GET_DEFAULT, sent(Way::drip, 10)), 4, kNoAnswer, false, {"ledger"}},
      {"HangsUp", on(IPP_OP_CUPS_GET_PRINTERS, sent(Way::hang_up)), 0,
       "The print server \"ADDRESS\" closed the connection without an answer"},
      {"ClosesMidReply", on(IPP_OP_CUPS_GET_PRINTERS, sent(Way::cut)), 0, kBroken},
      {"SendsGarbage", on(IPP_OP_CUPS_GET_PRINTERS, sent(Way::garbage)), 0, kBroken},
      {"IsAWebServer", always(sent(Way::web_page)), 0, "\"ADDRESS\" is not a print server (it answers HTTP 404)"},
      {"AsksForALoginNoOneCanGive", always(sent(Way::login)), 0,
       "The print server \"ADDRESS\" refuses the request (HTTP 401)"},
      {"AsksForEncryptionAndStalls", always(sent(Way::tls_stall)), 4, kNoEncryption},
      // As many as are kept are listed, within the question's time; the default came later.
      {"ListsTwoHundredThousandQueues", listing(two_hundred_thousand_queues), 4,
       "The print server \"ADDRESS\" has more than 10000 queues; only 10000 are listed", false, first_queues(10000)},
      // With no default at all, a list cut short is not why there is none.
      {"ListsOneQueueTooManyAndNoDefault",
       listing([] {
         Lineup out;
         for (int n = 0; n <= 10000; ++n) out.queues.push_back({numbered(n), "Acme 3000", "socket://x"});
         return out;
       }),
       4, "No default printer", false, first_queues(10000)},
      // No list of queues a person can choose among is that large.
      {"GivesAnAnswerLargerThanSixteenMegabytes",
       listing([] {
         Lineup out;
         for (int n = 0; n < 600; ++n) out.queues.push_back({numbered(n), std::string(30000, 'M'), "socket://x"});
         return out;
       }),
       4, "The print server \"ADDRESS\" gave an answer larger than 16 MB"},
      // A name no line of the list can carry is no printer, nor the default (print() would send to "led").
      {"NamesItsDefaultWithATab",
       listing([] {
         return Lineup{{{"led\tger", "Acme Ledger 3000", "socket://ledger.example:9100"},
                        {"ledger", "Acme Ledger 3000", "socket://ledger.example:9100"},
                        {"office\nannex", "Acme OfficeJet 200", "socket://office.example:9100"}},
                       "led\tger"};
       }),
       0, "No default printer", false, {"ledger"}},
  };
}

std::vector<ServerFault> job_faults() {
  return {
      {"SilentOnTheJob", always(sent(Way::none)), 5, kNoAnswer},
      {"DripsTheQueuesState", on(IPP_OP_GET_PRINTER_ATTRIBUTES, sent(Way::drip, 1)), 5, kNoAnswer},
      {"ClosesMidReplyOnTheJob", on(IPP_OP_GET_PRINTER_ATTRIBUTES, sent(Way::cut)), 0, kBroken},
      {"AsksForEncryptionAndStallsOnTheJob", always(sent(Way::tls_stall)), 5, kNoEncryption},
      {"SwallowsTheDocument", on(IPP_OP_SEND_DOCUMENT, sent(Way::none)), 5, kNoAnswer, true},
      {"DripsTheDocumentsAnswer", on(IPP_OP_SEND_DOCUMENT, sent(Way::drip, 10)), 5, kNoAnswer, true},
      {"RefusesTheDocument",
       on(IPP_OP_SEND_DOCUMENT, Reply{Way::whole, 0, IPP_STATUS_ERROR_DOCUMENT_FORMAT_ERROR, "Bad PDF"}), 0,
       "The print queue \"ledger\" did not take the document: Bad PDF", true},
  };
}

}  // namespace testcups
