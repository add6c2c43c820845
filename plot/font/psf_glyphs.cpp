// Build tool: turns an 8 x 8 console font in PSF version 1 form (with its
// Unicode table) into the glyph table of the plot screen, indexed by the
// code points 0 to 255. Code points the font lacks get an empty glyph.
//
//   psf_glyphs FONT.psf OUT.inc
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: psf_glyphs FONT.psf OUT.inc\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> font((std::istreambuf_iterator<char>(in)), {});
  if (font.size() < 4 || font[0] != 0x36 || font[1] != 0x04 || font[3] != 8) {
    std::fprintf(stderr, "psf_glyphs: %s is not an 8-line PSF1 font\n", argv[1]);
    return 1;
  }
  const std::size_t count = (font[2] & 0x01) ? 512 : 256;
  const bool hasTable = (font[2] & 0x06) != 0;
  const std::size_t tableStart = 4 + count * 8;
  if (!hasTable || font.size() < tableStart) {
    std::fprintf(stderr, "psf_glyphs: %s has no Unicode table\n", argv[1]);
    return 1;
  }
  std::array<int, 256> glyphOf{};
  glyphOf.fill(-1);
  std::size_t pos = tableStart;
  for (std::size_t g = 0; g < count && pos + 1 < font.size(); ++g) {
    bool inSequence = false;
    while (pos + 1 < font.size()) {
      unsigned u = font[pos] | (font[pos + 1] << 8);
      pos += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) inSequence = true;
      if (!inSequence && u < 256 && glyphOf[u] < 0) glyphOf[u] = static_cast<int>(g);
    }
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out, "// Generated from %s by psf_glyphs; do not edit.\n", argv[1]);
  for (int c = 0; c < 256; ++c) {
    std::fprintf(out, "{{");
    for (int r = 0; r < 8; ++r) {
      unsigned v = glyphOf[c] < 0 ? 0u : font[4 + static_cast<std::size_t>(glyphOf[c]) * 8 + r];
      std::fprintf(out, "0x%02X%s", v, r < 7 ? "," : "");
    }
    std::fprintf(out, "}},\n");
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
