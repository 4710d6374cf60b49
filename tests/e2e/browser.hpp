/*
 * Runs a browser as a child process and turns PNG bytes into RGB triples, so that a test can check
 * single pixels. The path from findChromium goes into runChromium, which hands back standard
 * output alone. decodePng takes the content of an image, not its path, so the caller reads the
 * file first. The calls share no state except a profile directory the caller may name twice, and
 * that is emptied before each run. A browser that cannot be run and an image that is refused both
 * end in a runtime_error.
 */
#pragma once
// Headless Chromium for the page tests: found on PATH (chromium-headless-shell, then chromium),
// run with a fresh empty profile, no network chatter, and no sandbox only when the tests run as
// root (the sandbox cannot start there). A test skips when no browser is installed.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "corvane/core/process.hpp"

namespace corvane::e2e {

inline std::optional<std::string> findChromium() {
  for (const char* name : {"chromium-headless-shell", "chromium"})
    if (const auto found = process::findOnPath(name)) return found->string();
  return std::nullopt;
}

// Runs the browser on `url` with the extra arguments; its standard output.
inline std::string runChromium(const std::string& browser, const std::filesystem::path& profile,
                               const std::vector<std::string>& extra, const std::string& url) {
  // Deletes whatever lies at this path, so it must be a directory kept for this purpose.
  std::filesystem::remove_all(profile);
  std::filesystem::create_directories(profile);
  process::Spec spec;
  spec.argv = {browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile.string()};
  if (::geteuid() == 0) spec.argv.push_back("--no-sandbox");
  spec.argv.insert(spec.argv.end(), extra.begin(), extra.end());
  spec.argv.push_back(url);
  const auto ran = process::run(spec);
  if (!ran) throw std::runtime_error(ran.error());
  return ran->out;
}

// The pixels of an 8-bit RGB or RGBA PNG (not interlaced), as RGB triples row by row.
struct Pixels {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // Packs a pixel as 0xRRGGBB: 255, 128, 0 gives 0xFF8000. x and y must lie inside the image, as
  // nothing checks them.
  std::uint32_t at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

inline Pixels decodePng(const std::string& file) {
  // Each byte goes through uint8_t first, since a signed char above 127 would spread its sign over
  // the higher bits.
  const auto be32 = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(file[at])) << 24) | (std::uint32_t(std::uint8_t(file[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(file[at + 2])) << 8) | std::uint32_t(std::uint8_t(file[at + 3]));
  };
  if (file.size() < 8 || file.compare(1, 3, "PNG") != 0) throw std::runtime_error("not a PNG");
  Pixels out;
  int channels = 0;
  std::string compressed;
  // The chunks follow the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and a
  // 4-byte checksum, hence the step of 12 + length.
  for (std::size_t at = 8; at + 8 <= file.size();) {
    const std::uint32_t length = be32(at);
    const std::string type = file.substr(at + 4, 4);
    if (type == "IHDR") {
      out.width = be32(at + 8);
      out.height = be32(at + 12);
      const int depth = std::uint8_t(file[at + 16]), colourType = std::uint8_t(file[at + 17]);
      if (depth != 8 || (colourType != 2 && colourType != 6) || file[at + 20] != 0)
        throw std::runtime_error("unsupported PNG layout");
      channels = colourType == 2 ? 3 : 4;
    } else if (type == "IDAT") {
      // All IDAT chunks together form one zlib stream, so they are joined before inflating.
      compressed += file.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(out.width) * channels;
  // Each row starts with a filter byte: 2 RGB pixels make a stride of 6 and 7 raw bytes.
  std::vector<std::uint8_t> raw((stride + 1) * out.height);
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK)
    throw std::runtime_error("PNG data does not inflate");
  // The row above the first counts as zeros.
  std::vector<std::uint8_t> previous(stride, 0), line(stride);
  out.rgb.reserve(static_cast<std::size_t>(out.width) * out.height * 3);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    for (std::size_t i = 0; i < stride; ++i) {
      // The neighbour is one pixel back, not one byte: red is predicted from red.
      const int a = i >= std::size_t(channels) ? line[i - channels] : 0;
      const int b = previous[i];
      const int c = i >= std::size_t(channels) ? previous[i - channels] : 0;
      int predictor = 0;
      switch (filter) {
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: {
          // With a=10, b=20, c=15, p is 15 and the nearest is c. Ties go to a, then b.
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: break;
      }
      // The sum wraps at 256, as the format requires: 250 + 10 gives 4.
      line[i] = static_cast<std::uint8_t>(in[i] + predictor);
    }
    for (std::uint32_t x = 0; x < out.width; ++x)
      for (int k = 0; k < 3; ++k) out.rgb.push_back(line[x * channels + k]);
    previous = line;
  }
  return out;
}

}  // namespace corvane::e2e
