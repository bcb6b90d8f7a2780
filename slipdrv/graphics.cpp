// Bitmaps (downloaded bit image) and bar codes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/regular_file.h"
#include "slipdrv/internal.h"

namespace slipdrv {
namespace {

const unsigned char kSelectImage0[] = {0x1D, 0x23, 0x00};  // GS # 0
constexpr std::size_t kWorkBuffer = 10240;                  // the image and its command must fit
constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
// Far more than any bitmap the printer takes (10236 data bytes, headers and a colour table).
constexpr std::size_t kBmpFileMax = 1 << 20;

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::size_t stride_of(int w) { return (static_cast<std::size_t>(w) + 31) / 32 * 4; }

// The printable image of a BMP file: GS * x y and its data, or empty when the printer
// cannot take the file.
std::vector<unsigned char> image_command(const std::string& file) {
    unsigned char header[kFileHeader + kInfoHeader] = {};
    // A short file leaves zeros, which are refused below.
    std::memcpy(header, file.data(), std::min(file.size(), sizeof header));
    const std::uint32_t offset = le32(header + 10);
    const auto w = static_cast<std::int32_t>(le32(header + kFileHeader + 4));
    const auto h = static_cast<std::int32_t>(le32(header + kFileHeader + 8));
    const std::uint16_t bits = le16(header + kFileHeader + 14);
    const std::uint32_t compression = le32(header + kFileHeader + 16);

    if (bits != 1 || compression != 0) return {};
    if (w <= 0 || h <= 0 || w % 8 != 0 || h % 8 != 0) return {};
    const std::size_t stride = stride_of(w);
    const std::size_t groups = static_cast<std::size_t>(h) / 8;
    if (stride > 255 || groups > 255) return {};  // x and y of GS * are one byte each
    const std::size_t size = stride * static_cast<std::size_t>(h);  // = x * y * 8
    if (4 + size > kWorkBuffer) return {};

    if (offset > file.size() || file.size() - offset < size) return {};  // the rows end early
    std::vector<unsigned char> pixels(file.begin() + offset, file.begin() + offset + size);

    std::vector<unsigned char> command(4 + size, 0);
    command[0] = 0x1D;
    command[1] = 0x2A;
    command[2] = static_cast<unsigned char>(stride);
    command[3] = static_cast<unsigned char>(groups);
    // Columns w .. stride * 8 - 1 stay blank.
    if (ConvertBmpData(pixels.data(), pixels.size(), w, h, command.data() + 4, size) != 0) return {};
    return command;
}

}  // namespace

int ConvertBmpData(const unsigned char* src, std::size_t src_size, int w, int h, unsigned char* dst,
                   std::size_t dst_size) {
    if (src == nullptr || dst == nullptr || w <= 0 || h <= 0 || w % 8 != 0 || h % 8 != 0) return -1;
    const std::size_t stride = stride_of(w);
    const std::size_t groups = static_cast<std::size_t>(h) / 8;
    if (src_size < stride * static_cast<std::size_t>(h)) return -1;
    if (dst_size < static_cast<std::size_t>(w) * groups) return -1;
    for (std::size_t x = 0; x < static_cast<std::size_t>(w); ++x) {
        for (std::size_t g = 0; g < groups; ++g) {
            unsigned char out = 0;
            for (std::size_t j = 0; j < 8; ++j) {
                const std::size_t row = static_cast<std::size_t>(h) - 1 - (8 * g + j);  // file rows are bottom-up
                const unsigned char byte = src[row * stride + x / 8];
                const bool white = (byte >> (7 - x % 8) & 1) != 0;
                if (!white) out = static_cast<unsigned char>(out | 1u << (7 - j));
            }
            dst[x * groups + g] = out;
        }
    }
    return 0;
}

int PrtLoadBmp(HANDLE hPort, const char* FilePath) {
    // Only a regular file of a bitmap's size: a FIFO, a device (/dev/zero) or a huge file is a file that
    // does not open, as is a directory.
    const platform::FileContents file = platform::read_regular_file(FilePath, kBmpFileMax);
    if (!file.ok()) {
        WriteLog(0, msg::bmp_open_failed, FilePath);
        return -1;
    }
    const std::vector<unsigned char> command = image_command(file.bytes);
    if (command.empty()) {
        WriteLog(0, msg::bmp_convert_failed, FilePath);
        return -1;
    }
    if (send(hPort, kSelectImage0) != 0) {
        WriteLog(0, msg::load_select_failed);
        return -1;
    }
    if (send(hPort, command.data(), command.size()) != 0) {
        WriteLog(0, msg::load_download_failed);
        return -1;
    }
    return 0;
}

}  // namespace slipdrv

using namespace slipdrv;

extern "C" int PrtPrintBmp(HANDLE hPort, const char* FilePath, int m) {
    return guarded([&] {
        if (FilePath == nullptr) return -1;
        if (PrtLoadBmp(hPort, FilePath) != 0) {
            WriteLog(0, msg::bmp_load_failed, FilePath);
            return -1;
        }
        if (send(hPort, kSelectImage0) != 0) {
            WriteLog(0, msg::print_select_failed);
            return -1;
        }
        if (m < 0 || m > 3) m = 0;
        const unsigned char print[] = {0x1D, 0x2F, static_cast<unsigned char>(m)};  // GS / m
        if (send(hPort, print) != 0) {
            WriteLog(0, msg::print_bitmap_failed);
            return -1;
        }
        return 0;
    });
}

extern "C" int PrtCODE(HANDLE hPort, int hri, int height, int width, int type, const char* data, int length) {
    return guarded([&] {
        if (length < 0 || length > 255 || (data == nullptr && length > 0)) return -1;
        const auto low8 = [](int v) { return static_cast<unsigned char>(static_cast<unsigned>(v) & 0xFFu); };
        const unsigned char settings[3][3] = {
            {0x1D, 0x48, low8(hri)},     // GS H n: where the human-readable text goes
            {0x1D, 0x68, low8(height)},  // GS h n: bar height in dots
            {0x1D, 0x77, low8(width)},   // GS w n: module width
        };
        for (const auto& s : settings) {
            if (send(hPort, s) != 0) return -1;
        }
        const unsigned char t = low8(type);
        const auto k = static_cast<std::size_t>(length);
        unsigned char command[4 + 255] = {0x1D, 0x6B, t};  // GS k, built for the whole data
        std::size_t n = 3;
        if (t <= 6) {
            if (k > 0) std::memcpy(command + n, data, k);  // NUL-terminated form
            n += k;
            command[n++] = 0x00;
        } else {
            command[n++] = static_cast<unsigned char>(k);  // counted form
            if (k > 0) std::memcpy(command + n, data, k);
            n += k;
        }
        return send(hPort, command, n);
    });
}
