/*
 * Converts text between UTF-8 and GBK through one helper that opens an iconv converter, runs it
 * once over the whole input and closes it again. A process-wide count of live GbkConverterMissing
 * objects is checked before each open, so conversions fail as unsupported while it is above zero.
 */
#include "platform/gbk.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

std::atomic<int> g_missing{0};

// iconv_open, failing as iconv_open does where the converter is not installed while a
// GbkConverterMissing lives.
iconv_t open_converter(const char* to, const char* from) {
    if (g_missing.load() > 0) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return ::iconv_open(to, from);
}

Result<std::string> convert(std::string_view in, const char* to, const char* from) {
    iconv_t cd = open_converter(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return Status::fail(Errc::unsupported, std::string("no converter from ") + from + " to " + to, errno);
    // Room for the worst growth: two GBK bytes become at most three in UTF-8, so 10 bytes of input
    // get 36 and one call is enough.
    std::string out(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());  // iconv's signature, it does not write
    std::size_t src_left = in.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    const std::size_t r = ::iconv(cd, &src, &src_left, &dst, &dst_left);
    // Saved first, as iconv_close() may change errno.
    const int err = errno;
    ::iconv_close(cd);
    if (r == static_cast<std::size_t>(-1))
        return Status::fail(Errc::invalid, std::string("text cannot be converted from ") + from + " to " + to, err);
    out.resize(out.size() - dst_left);
    return out;
}

}  // namespace

Result<std::string> utf8_to_gbk(std::string_view utf8) { return convert(utf8, "GBK", "UTF-8"); }
Result<std::string> gbk_to_utf8(std::string_view gbk) { return convert(gbk, "UTF-8", "GBK"); }

GbkConverterMissing::GbkConverterMissing() { ++g_missing; }
GbkConverterMissing::~GbkConverterMissing() { --g_missing; }

}  // namespace platform
