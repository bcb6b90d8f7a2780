// What the exports share inside the library: the port layer, the daily log and the
// bitmap loader.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/port.h"
#include "platform/system.h"
#include "slipdrv/slipdrv.h"

namespace slipdrv {

// Runs an export's body. Nothing may leave an export as an exception (its caller is C): a call that
// cannot go on (no memory left) fails.
template <class Body>
int guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return -1;
    }
}

// 1 while the latest OpenPort named an LPT port; selects PrtState's parallel path.
extern int g_bParallel;

// The port behind a handle that OpenPort issued and ClosePort has not closed.
platform::Port* port_of(HANDLE hPort);

int PortOpen(const char* name, HANDLE* phPort);
// Purges, then writes all n bytes; 0 only when every byte went out (and drained).
int PortWrite(HANDLE hPort, const void* data, std::uint32_t n, std::uint32_t* written);
// Reads up to n bytes within the time-outs, purges, then puts a 0 byte behind them:
// buf must hold n + 1 bytes.
int PortRead(HANDLE hPort, void* buf, std::uint32_t n, std::uint32_t* count);
int PortClose(HANDLE hPort);

// Writes a command held in a constant or a buffer of the caller's.
inline int send(HANDLE hPort, const void* bytes, std::size_t n) {
    std::uint32_t written = 0;
    return PortWrite(hPort, bytes, static_cast<std::uint32_t>(n), &written);
}
template <std::size_t N>
int send(HANDLE hPort, const unsigned char (&bytes)[N]) {
    return send(hPort, bytes, N);
}

// A log message as formatted, cut to 10240 bytes; a message that ends in a line end keeps it when cut.
std::string FormatLogMessage(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Daily log. Levels above 2 are dropped.
void WriteLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Log texts, GBK bytes (the UTF-8 text in the comment).
namespace msg {
// "pcPortName:%s 并口\n"
inline constexpr char parallel_port[] = "pcPortName:%s \xb2\xa2\xbf\xda\n";
// "获取打印机异常状态:%d\n"
inline constexpr char odd_status[] = "\xbb\xf1\xc8\xa1\xb4\xf2\xd3\xa1\xbb\xfa\xd2\xec\xb3\xa3\xd7\xb4\xcc\xac:%d\n";
// "PrtLoadBmp打开文件:%s 失败\n"
inline constexpr char bmp_open_failed[] = "PrtLoadBmp\xb4\xf2\xbf\xaa\xce\xc4\xbc\xfe:%s \xca\xa7\xb0\xdc\n";
// "转换打印数据失败 FilePath:%s \n"
inline constexpr char bmp_convert_failed[] = "\xd7\xaa\xbb\xbb\xb4\xf2\xd3\xa1\xca\xfd\xbe\xdd\xca\xa7\xb0\xdc FilePath:%s \n";
// "PrtLoadBmp选择位图号失败\n"
inline constexpr char load_select_failed[] = "PrtLoadBmp\xd1\xa1\xd4\xf1\xce\xbb\xcd\xbc\xba\xc5\xca\xa7\xb0\xdc\n";
// "PrtLoadBmp下载位图失败\n"
inline constexpr char load_download_failed[] = "PrtLoadBmp\xcf\xc2\xd4\xd8\xce\xbb\xcd\xbc\xca\xa7\xb0\xdc\n";
// "加载位图失败 FilePath:%s \n"
inline constexpr char bmp_load_failed[] = "\xbc\xd3\xd4\xd8\xce\xbb\xcd\xbc\xca\xa7\xb0\xdc FilePath:%s \n";
// "PrtPrintBmp选择位图号失败\n"
inline constexpr char print_select_failed[] = "PrtPrintBmp\xd1\xa1\xd4\xf1\xce\xbb\xcd\xbc\xba\xc5\xca\xa7\xb0\xdc\n";
// "PrtPrintBmp打印位图失败\n"
inline constexpr char print_bitmap_failed[] = "PrtPrintBmp\xb4\xf2\xd3\xa1\xce\xbb\xcd\xbc\xca\xa7\xb0\xdc\n";
}  // namespace msg

// "20091021", "[2009-10-21 08:05:09] ", "<root>/Receipt20091021.txt": all of one reading.
std::string DateString(const platform::LocalTime& t);
std::string TimeStamp(const platform::LocalTime& t);
std::string LogFileName(const std::string& root, const platform::LocalTime& t);

// Bitmap: the file's 1-bit rows (bottom-up, `stride` bytes each) into the printer's
// columns (top to bottom, high bit on top, dots where the file holds 0). Writes
// w * h / 8 bytes; -1 for a size it cannot take or buffers too small.
int ConvertBmpData(const unsigned char* src, std::size_t src_size, int w, int h, unsigned char* dst,
                   std::size_t dst_size);
// Reads the file and downloads it as image 0.
int PrtLoadBmp(HANDLE hPort, const char* FilePath);

}  // namespace slipdrv
