#pragma once
// The client configuration libcups reads before it asks a server anything (the system's client.conf under
// CUPS_SERVERROOT, else /etc/cups, and ~/.cups/client.conf). libcups opens them blocking: one that is a
// FIFO would hold every print and every printer list for ever, so they are looked at first.
#include <string>

namespace pb::cups {

// Why libcups must not be asked: a client.conf that is there but is no regular file. "" when none is.
std::string unusable_client_conf();

}  // namespace pb::cups
