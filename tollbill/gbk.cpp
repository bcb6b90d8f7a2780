#include "tollbill/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace tollbill {
namespace {

std::string convert(std::string_view in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
  std::string out(in.size() * 2 + 4, '\0');
  char* src = const_cast<char*>(in.data());  // iconv's interface is not const-correct
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  const std::size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
  const int err = errno;
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) || src_left != 0)
    throw std::runtime_error(err == EILSEQ || err == EINVAL ? "text has no " + std::string(to) + " form"
                                                            : "conversion failed");
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace

std::string to_gbk(std::string_view utf8) { return convert(utf8, "GBK", "UTF-8"); }

std::string from_gbk(std::string_view gbk) { return convert(gbk, "UTF-8", "GBK"); }

}  // namespace tollbill
