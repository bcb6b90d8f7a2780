/*
 * Wraps the platform's UTF-8 and GBK converters so that a failed conversion throws
 * std::runtime_error with the status message instead of returning a Result.
 */
#include "tollbill/gbk.h"

#include <stdexcept>
#include <utility>

#include "platform/gbk.h"

namespace tollbill {
namespace {

std::string value_or_throw(platform::Result<std::string> r) {
  if (!r) throw std::runtime_error(r.status().message);
  return std::move(r.value());
}

}  // namespace

std::string to_gbk(std::string_view utf8) { return value_or_throw(platform::utf8_to_gbk(utf8)); }

std::string from_gbk(std::string_view gbk) { return value_or_throw(platform::gbk_to_utf8(gbk)); }

}  // namespace tollbill
