#include "host/globals.h"

namespace host {

std::string gs_apppath;
std::string gs_commname;

}  // namespace host
