// Prints a sample receipt through libslipdrv.so to a pseudo-terminal standing in for a
// receipt printer on COM1, and shows, call by call, the ESC/POS commands it received.
#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "examples/work_folder.h"
#include "platform/fake.h"  // platform::hex
#include "platform/gbk.h"
#include "platform/pty.h"
#include "slipdrv/slipdrv.h"

namespace {

// main opens the pseudo-terminal, writes a logo and a footer file, then walks a fixed table of
// library calls that share one port handle, so the port opens first and closes last. watch runs a
// call while a second thread collects its bytes and answers status requests. decode cuts those
// bytes into commands and text, tidy aligns the descriptions, and show_image draws a downloaded
// image as characters. Text goes to the library as GBK and is shown on the console as UTF-8. An
// unexpected result from a call makes the exit code 1.
std::string gbk(const char* utf8) {
    auto r = platform::utf8_to_gbk(utf8);
    return r.ok() ? *r : std::string(utf8);
}

std::string utf8(const std::string& gbk_text) {
    auto r = platform::gbk_to_utf8(gbk_text);
    return r.ok() ? *r : gbk_text;
}

// The printer's reading of a byte stream: one line per command or run of text.
std::vector<std::pair<std::string, std::string>> decode(const std::string& s) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = 0;
    // Past the end this yields 0, so looking ahead to c1, c2 and i + 3 stays in bounds when a
    // command is cut short.
    const auto at = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    // Records the next n bytes and moves past them. n is clamped to what is left, so a command cut
    // off at the end takes the remainder.
    const auto take = [&](std::size_t n, std::string what) {
        n = std::min(n, s.size() - i);
        out.emplace_back(s.substr(i, n), std::move(what));
        i += n;
    };
    while (i < s.size()) {
        const unsigned c = at(i), c1 = at(i + 1), c2 = at(i + 2);
        const std::string n = std::to_string(c2);
        if (c == 0x10 && c1 == 0x05) take(3, "DLE ENQ " + n + "   recover from an error, clear the buffers");
        else if (c == 0x10 && c1 == 0x04) take(3, "DLE EOT " + n + "   real-time status request");
        else if (c == 0x1B && c1 == '@') take(2, "ESC @       initialise");
        else if (c == 0x1B && c1 == 'E') take(3, "ESC E " + n + "     bold " + (c2 & 1 ? "on" : "off"));
        else if (c == 0x1B && c1 == '-') take(3, "ESC - " + n + "     underline " + n + " dot(s)");
        else if (c == 0x1C && c1 == '-') take(3, "FS - " + n + "      double-byte underline " + n + " dot(s)");
        else if (c == 0x1B && c1 == '3') take(3, "ESC 3 " + n + "    line spacing " + n + " units");
        else if (c == 0x1B && c1 == '2') take(2, "ESC 2       default line spacing");
        else if (c == 0x1B && c1 == 'V') take(3, "ESC V " + n + "     90-degree rotation");
        else if (c == 0x1D && c1 == 'L') take(4, "GS L        left margin " + std::to_string(c2 + 256 * at(i + 3)) + " units");
        else if (c == 0x1D && c1 == 'a') take(3, "GS a " + n + "      automatic status back");
        else if (c == 0x1D && c1 == 'V') take(3, "GS V " + n + "     partial cut");
        else if (c == 0x1D && c1 == '!')
            take(3, "GS ! " + n + "     character size " + std::to_string((c2 >> 4) + 1) + " x " + std::to_string((c2 & 15) + 1));
        else if (c == 0x1D && c1 == '#') take(3, "GS # " + n + "      select downloaded image " + n);
        else if (c == 0x1D && c1 == '/') take(3, "GS / " + n + "      print downloaded image, mode " + n);
        else if (c == 0x1D && c1 == '*') {
            // x counts groups of 8 dot columns and y the bytes of height. With x = 4 and y = 2 the
            // image is 32 x 16 dots and the command takes 4 + 64 = 68 bytes.
            const std::size_t x = c2, y = at(i + 3);
            take(4 + x * y * 8, "GS * " + std::to_string(x) + " " + std::to_string(y) + "    download image " +
                                    std::to_string(x * 8) + " x " + std::to_string(y * 8) + " dots (" +
                                    std::to_string(x * y * 8) + " data bytes)");
        } else if (c == 0x1D && c1 == 'H') take(3, "GS H " + n + "      bar-code text position");
        else if (c == 0x1D && c1 == 'h') take(3, "GS h " + n + "    bar-code height " + n + " dots");
        else if (c == 0x1D && c1 == 'w') take(3, "GS w " + n + "      bar-code module width");
        else if (c == 0x1D && c1 == 'k') {
            // The bar-code type picks the framing: up to 6 the data runs to a NUL, above that a
            // count byte precedes it.
            if (c2 <= 6) {
                const std::size_t end = s.find('\0', i + 3);
                // The length counts the 3-byte head and the closing NUL, hence len - 4 for the
                // text: five digits give len 9.
                const std::size_t len = (end == std::string::npos ? s.size() : end + 1) - i;
                take(len, "GS k " + n + "      bar code \"" + s.substr(i + 3, len - 4) + "\"");
            } else {
                const std::size_t k = at(i + 3);
                take(4 + k, "GS k " + n + " " + std::to_string(k) + "  bar code \"" + s.substr(i + 4, k) + "\"");
            }
        } else if (c == 0x0D && c1 == 0x0A) take(2, "CR LF");
        else if (c == 0x0A) take(1, "LF          print and feed");
        else if (c < 0x20 && c != '\t') take(1, "control byte");
        else {
            // Both bytes of a GBK character are 0x40 or more, so a run does not break inside one,
            // while ESC, FS, GS and line ends stop it.
            std::size_t j = i;
            while (j < s.size() && (at(j) >= 0x20 || at(j) == '\t')) ++j;
            take(j - i, "text \"" + utf8(s.substr(i, j - i)) + "\"");
        }
    }
    return out;
}

// "GS ! 0     character size" -> "GS ! 0       character size": the mnemonic in 12 columns.
std::string tidy(const std::string& what) {
    const std::size_t gap = what.find("  ");
    // A text run may hold double spaces of its own, such as "Tea      2 x 3.50", and must not be
    // padded as if they were the gap after a mnemonic.
    if (gap == std::string::npos || what.rfind("text ", 0) == 0) return what;
    std::string name = what.substr(0, gap);
    const std::size_t text = what.find_first_not_of(' ', gap);
    name.resize(std::max<std::size_t>(name.size() + 1, 12), ' ');
    return name + what.substr(text);
}

// Display columns of a UTF-8 text, Chinese characters taking two.
int columns(const std::string& s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length, so continuation bytes are skipped. Three-byte
        // sequences count double: 东方小店 is 12 bytes and 8 columns.
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        n += len == 3 ? 2 : 1;
        i += len;
    }
    return n;
}

// The downloaded image as the printer will print it: columns of y bytes, high bit on top.
void show_image(const std::string& command) {
    const std::size_t x = static_cast<unsigned char>(command[2]);
    const std::size_t y = static_cast<unsigned char>(command[3]);
    for (std::size_t row = 0; row < y * 8; ++row) {
        std::string line = "        ";
        for (std::size_t col = 0; col < x * 8; ++col) {
            // With y = 2, row 9 of column 3 is in byte 4 + 3 * 2 + 1 = 11, bit 7 - 1 = 6.
            const std::size_t at = 4 + col * y + row / 8;
            const bool dot = at < command.size() && (static_cast<unsigned char>(command[at]) >> (7 - row % 8) & 1) != 0;
            line += dot ? '#' : '.';
        }
        std::printf("%s\n", line.c_str());
    }
}

// Reads what the library sent while `call` runs, answering status requests as a ready
// printer with paper would. Reads until the call has returned and nothing more is queued.
int watch(platform::PseudoTerminal& pty, std::string& received, const std::function<int()>& call) {
    std::atomic<bool> done{false};
    // Reading needs its own thread because the call occupies this one, and a status request has to
    // be answered while the call is still running.
    std::thread printer([&] {
        std::size_t scanned = received.size();
        for (;;) {
            // Taken before the read, so that one more read follows once the call is seen to have
            // returned. Testing done after the read could lose bytes that arrived in between.
            const bool last = done.load();
            auto r = pty.read(last ? 0 : 10);
            if (r.ok()) received += *r;
            // A request split over two reads is still found, as scanned waits at its first byte
            // until three are there. It never moves back, so no request is answered twice.
            for (; scanned + 3 <= received.size(); ++scanned) {
                if (received[scanned] == 0x10 && received[scanned + 1] == 0x04) pty.write("\x12");  // all fine
            }
            if (last) break;
        }
    });
    const int result = call();
    done = true;
    // The join must precede the return, because the caller then reads received without a lock.
    printer.join();
    return result;
}

}  // namespace

int main() {
    auto opened = platform::PseudoTerminal::open();
    if (!opened) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", opened.status().message.c_str());
        return 1;
    }
    platform::PseudoTerminal pty = std::move(*opened);
    const std::string dir = example::new_work_folder("receipt_example").string();
    // Both variables are set before the first library call; the 1 replaces a value already in the
    // environment.
    setenv("PRINTING_PORTS", ("COM1=" + pty.slave_path()).c_str(), 1);
    setenv("PRINTING_LOG_DIR", (dir + "/logfile").c_str(), 1);

    // A 32 x 16 logo: a frame with a diagonal. Rows bottom-up, 1 = white, 0 = a dot.
    {
        std::string bmp(62, '\0');
        const auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int k = 0; k < 4; ++k) bmp[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k) & 0xFF);
        };
        bmp[0] = 'B', bmp[1] = 'M';
        // File size 126, pixel offset 62 (14 + 40 bytes of headers and an 8-byte palette), info
        // header 40, width 32, height 16, pixel data 64. The positive height makes the rows
        // bottom-up.
        put32(2, 62 + 64), put32(10, 62), put32(14, 40), put32(18, 32), put32(22, 16), put32(34, 64);
        bmp[26] = 1, bmp[28] = 1;
        bmp[58] = bmp[59] = bmp[60] = '\xff';
        for (int stored = 0; stored < 16; ++stored) {  // file order: the bottom row first
            const int y = 15 - stored;                   // from the top
            std::uint32_t bits = 0xFFFFFFFF;
            for (int x = 0; x < 32; ++x) {
                // Bit 31 is the leftmost pixel. Row y = 3 clears x = 0, 6 and 31, which leaves
                // 0x7DFFFFFE.
                if (x == 0 || x == 31 || y == 0 || y == 15 || x == 2 * y) bits &= ~(0x80000000u >> x);
            }
            for (int k = 3; k >= 0; --k) bmp += static_cast<char>(bits >> (8 * k) & 0xFF);
        }
        // The stream is a temporary that closes at the end of the statement, so the file is
        // written out before a step reads it.
        std::ofstream(dir + "/logo.bmp", std::ios::binary) << bmp;
        std::ofstream(dir + "/footer.txt", std::ios::binary) << gbk("谢谢惠顾\r\nThank you\r\n");
    }

    const std::string shop = gbk("东方小店");
    const std::string total = gbk("合计          12.00");
    const std::string logo = dir + "/logo.bmp";
    const std::string footer = dir + "/footer.txt";
    // The first step fills this in through its reference capture; later steps read the handle when
    // they run, not when the table is built.
    HANDLE h = INVALID_HANDLE_VALUE;
    int status = -1;
    std::string received;

    // shown is more than a caption: the loop below compares it to find the PrtState step and the
    // call expected to fail.
    struct Step {
        std::string shown;
        std::function<int()> call;
    };
    const std::vector<Step> steps = {
        {"OpenPort(\"COM1\", &h)", [&] { return OpenPort("COM1", &h); }},
        {"PrtInitDevice(h)", [&] { return PrtInitDevice(h); }},
        {"PrtSetLeft(h, 16)", [&] { return PrtSetLeft(h, 16); }},
        {"PrtSetFontSize(h, 2, 2)", [&] { return PrtSetFontSize(h, 2, 2); }},
        {"PrtPrint(h, \"东方小店\")", [&] { return PrtPrint(h, shop.c_str()); }},
        {"PrtSetFontSize(h, 1, 1)", [&] { return PrtSetFontSize(h, 1, 1); }},
        {"PrtSetFontSize(h, 7, 1)", [&] { return PrtSetFontSize(h, 7, 1); }},
        {"PrtSetLineHeight(h, 3.75f)", [&] { return PrtSetLineHeight(h, 3.75f); }},
        {"PrtPrint(h, \"Tea      2 x 3.50\\r\\n\")", [&] { return PrtPrint(h, "Tea      2 x 3.50\r\n"); }},
        {"PrtPrint(h, \"Cake     1 x 5.00\")", [&] { return PrtPrint(h, "Cake     1 x 5.00"); }},
        {"PrtSetUnderLine(h, 1)", [&] { return PrtSetUnderLine(h, 1); }},
        {"PrtPrintLine(h, \"                 \")", [&] { return PrtPrintLine(h, "                 "); }},
        {"PrtSetUnderLine(h, 0)", [&] { return PrtSetUnderLine(h, 0); }},
        {"PrtFeed(h)", [&] { return PrtFeed(h); }},
        {"PrtSetBold(h, 1)", [&] { return PrtSetBold(h, 1); }},
        {"PrtPrint(h, \"合计          12.00\")", [&] { return PrtPrint(h, total.c_str()); }},
        {"PrtSetBold(h, 0)", [&] { return PrtSetBold(h, 0); }},
        {"PrtSetLineHeight(h, 0)", [&] { return PrtSetLineHeight(h, 0.0f); }},
        {"PrtPrintBmp(h, \"logo.bmp\", 0)", [&] { return PrtPrintBmp(h, logo.c_str(), 0); }},
        {"PrtCODE(h, 2, 80, 2, 73, \"{B20091021\", 10)", [&] { return PrtCODE(h, 2, 80, 2, 73, "{B20091021", 10); }},
        {"PrtPrintFile(h, \"footer.txt\")", [&] { return PrtPrintFile(h, footer.c_str()); }},
        {"PrtState(h, &status)", [&] { return PrtState(h, &status); }},
        {"PrtFeed(h)", [&] { return PrtFeed(h); }},
        {"PrtCut(h)", [&] { return PrtCut(h); }},
        {"ClosePort(h)", [&] { return ClosePort(h); }},
    };

    std::printf("A receipt printer on COM1 = %s\n\n", pty.slave_path().c_str());
    int failures = 0;
    for (const auto& step : steps) {
        std::string got;
        const int r = watch(pty, got, step.call);
        // Pads to 48 display columns, not bytes, so the results line up after Chinese text too.
        std::printf("%s%*s -> %d\n", step.shown.c_str(), std::max(0, 48 - columns(step.shown)), "", r);
        if (step.shown.rfind("PrtState", 0) == 0) std::printf("    status %d (3: ready)\n", status);
        if (got.empty()) std::printf("    (nothing sent)\n");
        for (const auto& [b, what] : decode(got)) {
            std::string shown = platform::hex(b.size() > 12 ? b.substr(0, 12) : b);
            if (b.size() > 12) shown += " ...";
            std::printf("    %-40s %s\n", shown.c_str(), tidy(what).c_str());
            if (b.size() > 4 && b[0] == 0x1D && b[1] == 0x2A) show_image(b);
        }
        // This step must return nonzero and the others 0; a mismatch either way counts as a
        // failure. If its text in the table changes, this literal must follow.
        const bool refused = step.shown == "PrtSetFontSize(h, 7, 1)";
        if ((r != 0) != refused) ++failures;
    }

    // Runs after the ClosePort step, because the log directory lies in this folder too.
    std::filesystem::remove_all(dir);
    if (failures != 0) {
        std::printf("\n%d call(s) did not answer as expected\n", failures);
        return 1;
    }
    return 0;
}
