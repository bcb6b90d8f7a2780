#include "tests/cups/server_faults.h"

namespace testcups {
namespace {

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

const std::string kNoAnswer = "The print server \"ADDRESS\" does not answer";
const std::string kBroken = "The print server \"ADDRESS\" gave a broken answer";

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
  };
}

std::vector<ServerFault> job_faults() {
  return {
      {"SilentOnTheJob", always(sent(Way::none)), 5, kNoAnswer},
      {"DripsTheQueuesState", on(IPP_OP_GET_PRINTER_ATTRIBUTES, sent(Way::drip, 1)), 5, kNoAnswer},
      {"ClosesMidReplyOnTheJob", on(IPP_OP_GET_PRINTER_ATTRIBUTES, sent(Way::cut)), 0, kBroken},
      {"SwallowsTheDocument", on(IPP_OP_SEND_DOCUMENT, sent(Way::none)), 5, kNoAnswer, true},
      {"DripsTheDocumentsAnswer", on(IPP_OP_SEND_DOCUMENT, sent(Way::drip, 10)), 5, kNoAnswer, true},
      {"RefusesTheDocument",
       on(IPP_OP_SEND_DOCUMENT, Reply{Way::whole, 0, IPP_STATUS_ERROR_DOCUMENT_FORMAT_ERROR, "Bad PDF"}), 0,
       "The print queue \"ledger\" did not take the document: Bad PDF", true},
  };
}

}  // namespace testcups
