#pragma once
// The user's own choice of default printer, as the lp and lpstat commands take it: LPDEST, else PRINTER
// (but not "lp"), else the last "Default" line of the user's ~/.cups/lpoptions, else of the system's
// lpoptions. Only regular files are read: an lpoptions that is a FIFO or a device would hold the caller.
#include <string>

namespace pb::cups {

// The queue's name (an instance after "/" left off), or "" when the user chose none.
std::string user_default();

// The user's home folder, where libcups keeps the user's files (HOME, else the password entry's).
std::string home_folder();

}  // namespace pb::cups
