// Text and format commands.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/regular_file.h"
#include "slipdrv/internal.h"

namespace slipdrv {
namespace {

const unsigned char kRecover[] = {0x10, 0x05, 0x02};      // DLE ENQ 2
const unsigned char kInitialize[] = {0x1B, 0x40};         // ESC @
const unsigned char kPaperStatusBack[] = {0x1D, 0x61, 0x08};  // GS a 8
const unsigned char kLeftMargin[] = {0x1D, 0x4C};         // GS L nL nH
const unsigned char kBold[] = {0x1B, 0x45};               // ESC E n
const unsigned char kLineSpacing[] = {0x1B, 0x33};        // ESC 3 n
const unsigned char kDefaultSpacing[] = {0x1B, 0x32};     // ESC 2
const unsigned char kUnderline[] = {0x1B, 0x2D};          // ESC - n
const unsigned char kKanjiUnderline[] = {0x1C, 0x2D};     // FS - n
const unsigned char kCrLf[] = {0x0D, 0x0A};
const unsigned char kPartialCut[] = {0x1D, 0x56, 0x31};   // GS V 49
const unsigned char kCharSize[] = {0x1D, 0x21};           // GS ! n
const unsigned char kRotate[] = {0x1B, 0x56};             // ESC V n

constexpr std::size_t kPiece = 400;  // bytes per write of a text
constexpr std::uint32_t kPiecePauseMs = 10;
constexpr std::uint32_t kRecoverPauseMs = 100;
// The largest file PrtPrintFile prints: about 20 minutes of text at 9600 baud.
constexpr std::size_t kPrintFileMax = 1 << 20;

// A command constant with n argument bytes behind it, built in a buffer of the call's own.
int send_with(HANDLE hPort, const unsigned char (&command)[2], std::initializer_list<unsigned char> args) {
    unsigned char buf[50] = {};
    std::memcpy(buf, command, sizeof command);
    std::size_t n = sizeof command;
    for (unsigned char a : args) buf[n++] = a;
    return send(hPort, buf, n);
}

unsigned char low8(int v) { return static_cast<unsigned char>(static_cast<unsigned>(v) & 0xFFu); }

int print_text(HANDLE hPort, const char* text, std::size_t len) {
    for (std::size_t pos = 0; pos < len; pos += kPiece) {
        const std::size_t n = len - pos < kPiece ? len - pos : kPiece;
        if (send(hPort, text + pos, n) != 0) return -1;
        platform::system().sleep_ms(kPiecePauseMs);
    }
    return 0;
}

int print_with_line_end(HANDLE hPort, const char* text, std::size_t len) {
    if (print_text(hPort, text, len) != 0) return -1;
    if (len >= 2) {
        const char a = text[len - 2];
        const char b = text[len - 1];
        if ((a == '\r' && b == '\n') || (a == '\n' && b == '\r')) return 0;
    }
    return send(hPort, kCrLf);
}

}  // namespace
}  // namespace slipdrv

using namespace slipdrv;

extern "C" int PrtInitDevice(HANDLE hPort) {
    return guarded([&] {
        if (send(hPort, kRecover) != 0) return -1;
        platform::system().sleep_ms(kRecoverPauseMs);
        if (send(hPort, kInitialize) != 0) return -1;
        return send(hPort, kPaperStatusBack);
    });
}

extern "C" int PrtSetLeft(HANDLE hPort, int left) {
    return guarded([&] {
        unsigned char nL = 0;
        unsigned char nH = 0;
        if (left > 255) {
            nL = static_cast<unsigned char>(left % 256);
            nH = low8(left / 256);
        } else {
            nL = low8(left);
        }
        return send_with(hPort, kLeftMargin, {nL, nH});
    });
}

extern "C" int PrtPrint(HANDLE hPort, const char* text) {
    return guarded([&] {
        if (text == nullptr) return -1;
        return print_with_line_end(hPort, text, std::strlen(text));
    });
}

extern "C" int PrtPrintLine(HANDLE hPort, const char* text) {
    return guarded([&] {
        if (text == nullptr) return -1;
        return print_text(hPort, text, std::strlen(text));
    });
}

extern "C" int PrtSetBold(HANDLE hPort, int n) { return guarded([&] { return send_with(hPort, kBold, {low8(n)}); }); }

extern "C" int PrtSetLineHeight(HANDLE hPort, float height) {
    return guarded([&] {
        if (height == 0.0f) return send(hPort, kDefaultSpacing);
        // n = height * 8 truncated, low 8 bits. What has no int value (NaN, infinities,
        // beyond +-2^31) gives 0 rather than an undefined conversion.
        const double dots = static_cast<double>(height) * 8.0;
        unsigned char n = 0;
        if (dots > -2147483649.0 && dots < 2147483648.0) n = low8(static_cast<int>(dots));
        return send_with(hPort, kLineSpacing, {n});
    });
}

extern "C" int PrtSetUnderLine(HANDLE hPort, int n) {
    return guarded([&] {
        if (send_with(hPort, kUnderline, {low8(n)}) != 0) return -1;
        return send_with(hPort, kKanjiUnderline, {low8(n)});
    });
}

extern "C" int PrtFeed(HANDLE hPort) { return guarded([&] { return send(hPort, kCrLf); }); }

extern "C" int PrtCut(HANDLE hPort) { return guarded([&] { return send(hPort, kPartialCut); }); }

extern "C" int PrtSetFontSize(HANDLE hPort, int width, int height) {
    return guarded([&] {
        if (width < 1 || width > 6 || height < 1 || height > 6) return -1;
        return send_with(hPort, kCharSize, {static_cast<unsigned char>((width - 1) * 16 + (height - 1))});
    });
}

extern "C" int PrtCricu(HANDLE hPort, int n) { return guarded([&] { return send_with(hPort, kRotate, {low8(n)}); }); }

extern "C" int PrtPrintFile(HANDLE hPort, const char* fileName) {
    return guarded([&] {
        if (fileName == nullptr) return -1;
        if (send(hPort, kPaperStatusBack) != 0) return -1;

        // Only a regular file, and one a receipt printer can print in reasonable time: a FIFO, a device or a
        // huge file is one that cannot be opened.
        const platform::FileContents file = platform::read_regular_file(fileName, kPrintFileMax);
        if (!file.ok()) return -1;
        const std::string& raw = file.bytes;

        // The whole file, line by line, each through PrtPrint so every line ends in CR LF.
        // A Windows text file's CR LF is one line end, as text mode reads it.
        std::size_t pos = 0;
        while (pos < raw.size()) {
            std::size_t end = raw.find('\n', pos);
            const bool last = end == std::string::npos;
            if (last) end = raw.size();
            std::size_t len = end - pos;
            if (!last && len > 0 && raw[end - 1] == '\r') --len;
            const std::string line = raw.substr(pos, len);
            if (print_with_line_end(hPort, line.c_str(), line.size()) != 0) break;  // the port failed: stop
            pos = end + 1;
        }

        int status = 0;
        PrtState(hPort, &status);
        return send(hPort, kCrLf);
    });
}
