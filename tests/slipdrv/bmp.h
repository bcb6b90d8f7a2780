// Builds 1-bit BMP files for the tests: white everywhere, dots where set.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace slipdrv_test {

struct Bmp {
    int width = 0;
    int height = 0;  // positive: rows stored bottom-up
    std::uint16_t bits = 1;
    std::uint32_t compression = 0;
    std::uint32_t size_image = 0;    // written as given: the driver does not rely on it
    std::uint32_t offset = 62;       // 14 + 40 + a two-colour palette
    std::vector<unsigned char> pixels;  // the file's pixel data, bottom row first

    static std::size_t stride_of(int w) { return (static_cast<std::size_t>(w < 0 ? -w : w) + 31) / 32 * 4; }

    // A white picture (every bit 1: no dot).
    static Bmp white(int w, int h) {
        Bmp b;
        b.width = w;
        b.height = h;
        b.pixels.assign(stride_of(w) * static_cast<std::size_t>(h < 0 ? -h : h), 0xFF);
        b.size_image = static_cast<std::uint32_t>(b.pixels.size());
        return b;
    }

    // A dot at column x, row y counted from the top of the picture.
    Bmp& dot(int x, int y) {
        const std::size_t row = static_cast<std::size_t>(height - 1 - y);
        pixels[row * stride_of(width) + static_cast<std::size_t>(x) / 8] &=
            static_cast<unsigned char>(~(0x80u >> (x % 8)));
        return *this;
    }

    std::string file() const {
        std::string f(offset, '\0');
        const auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) f[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
        };
        f[0] = 'B';
        f[1] = 'M';
        put32(2, static_cast<std::uint32_t>(offset + pixels.size()));
        put32(10, offset);
        put32(14, 40);
        put32(18, static_cast<std::uint32_t>(width));
        put32(22, static_cast<std::uint32_t>(height));
        f[26] = 1;
        f[28] = static_cast<char>(bits & 0xFF);
        f[29] = static_cast<char>(bits >> 8);
        put32(30, compression);
        put32(34, size_image);
        if (offset >= 62) {
            // palette: 0 black, 1 white
            f[58] = f[59] = f[60] = static_cast<char>(0xFF);
        }
        f.append(pixels.begin(), pixels.end());
        return f;
    }

    void save(const std::string& path) const { std::ofstream(path, std::ios::binary) << file(); }
};

}  // namespace slipdrv_test
