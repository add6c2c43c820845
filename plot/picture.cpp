// The renderings of a plot screen: braille text, sixel, PNG and PBM.
#include <png.h>

#include <cstdlib>
#include <string>

#include "plot/presenter.h"

namespace zarb {
namespace {

constexpr int kPictureRows = kTextRows * kCellDots * 2;  // every dot row twice

// Braille dot bits of the 2 x 4 grid of one character (column, row).
constexpr unsigned kBrailleBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

void appendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Braille character of one 8 x 8 cell: each braille dot stands for 4 x 2
// raster dots and is shown when any of them is set.
unsigned brailleCell(const Raster& raster, int cellX, int cellY) {
  unsigned bits = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c)
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 4; ++dx)
          if (raster.dot(cellX * 8 + c * 4 + dx, cellY * 8 + r * 2 + dy)) bits |= kBrailleBit[r][c];
  return bits;
}

}  // namespace

std::vector<std::string> brailleLines(const PlotScreen& screen) {
  std::vector<std::string> lines;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string line;
    std::size_t used = 0;  // bytes up to the last cell that is not blank
    for (int col = 1; col <= kTextColumns; ++col) {
      const char l = screen.label(row, col);
      if (l != 0) {
        // Labels are the program's own ASCII texts; anything else shows as '?'.
        line += (l >= 0x20 && l < 0x7F) ? l : '?';
      } else if (unsigned bits = brailleCell(screen.raster(), col - 1, row - 1); bits != 0) {
        appendUtf8(line, 0x2800 + bits);
      } else {
        line += ' ';
        continue;
      }
      if (line.back() != ' ') used = line.size();
    }
    line.resize(used);
    lines.push_back(line);
  }
  return lines;
}

std::string sixelImage(const PlotScreen& screen) {
  std::string out = "\x1bP0;0;0q\"1;1;640;384#0;2;0;0;0#1;2;100;100;100";
  std::string run;
  auto flush = [&out](char c, int count) {
    if (count >= 4) {
      out += '!';
      out += std::to_string(count);
      out += c;
    } else {
      out.append(static_cast<std::size_t>(count), c);
    }
  };
  for (int band = 0; band < kPictureRows / 6; ++band) {
    for (int colour = 0; colour < 2; ++colour) {
      out += colour == 0 ? "#0" : "$#1";
      char last = 0;
      int count = 0;
      for (int x = 0; x < kRasterWidth; ++x) {
        int bits = 0;
        for (int r = 0; r < 6; ++r) {
          const bool lit = screen.shownDot(x, (band * 6 + r) / 2);
          if (lit == (colour == 1)) bits |= 1 << r;
        }
        const char c = static_cast<char>(63 + bits);
        if (c == last) {
          ++count;
          continue;
        }
        if (count) flush(last, count);
        last = c;
        count = 1;
      }
      if (count) flush(last, count);
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

bool announcesSixel(std::string_view answer) {
  // ESC [ ? Ps ; Ps ... c: attribute 4 is sixel graphics.
  const std::size_t start = answer.find("[?");
  if (start == std::string_view::npos) return false;
  std::size_t pos = start + 2;
  int value = 0;
  bool digits = false;
  for (; pos < answer.size(); ++pos) {
    const char c = answer[pos];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      digits = true;
      if (value > 10000) return false;
      continue;
    }
    if (digits && value == 4 && (c == ';' || c == 'c')) return true;
    if (c != ';') return false;
    value = 0;
    digits = false;
  }
  return false;
}

std::optional<std::vector<std::uint8_t>> pngImage(const PlotScreen& screen) {
  std::vector<png_byte> pixels(static_cast<std::size_t>(kRasterWidth) * kPictureRows);
  for (int y = 0; y < kPictureRows; ++y)
    for (int x = 0; x < kRasterWidth; ++x)
      pixels[static_cast<std::size_t>(y) * kRasterWidth + static_cast<std::size_t>(x)] =
          screen.shownDot(x, y / 2) ? 0 : 255;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kRasterWidth;
  image.height = kPictureRows;
  image.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return std::nullopt;
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) return std::nullopt;
  bytes.resize(size);
  return bytes;
}

std::string rasterPbm(const Raster& raster) {
  const int height = raster.plotHeight();
  std::string out = "P4\n" + std::to_string(kRasterWidth) + " " + std::to_string(height) + "\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < kRasterWidth; x += 8) {
      unsigned byte = 0;
      for (int b = 0; b < 8; ++b)
        if (raster.dot(x + b, y)) byte |= 0x80u >> b;
      out += static_cast<char>(byte);
    }
  return out;
}

}  // namespace zarb
