// Writes the physical keys of the keyboard picture as a tab-separated table:
// row, key code, key index, button id, name (UTF-8). The skin generator places
// one key button per line and the skin check compares the skin against it, so
// both read the program's own table instead of a copy that could drift.
//
// Built for the build machine (not for Windows) while the skin is made.
#include <cstdio>

#include "model/key_tables.h"

namespace {

void PutUtf8(std::FILE* out, char32_t c) {
  if (c < 0x80) {
    std::fputc(static_cast<int>(c), out);
  } else if (c < 0x800) {
    std::fputc(static_cast<int>(0xC0 | (c >> 6)), out);
    std::fputc(static_cast<int>(0x80 | (c & 0x3F)), out);
  } else if (c < 0x10000) {
    std::fputc(static_cast<int>(0xE0 | (c >> 12)), out);
    std::fputc(static_cast<int>(0x80 | ((c >> 6) & 0x3F)), out);
    std::fputc(static_cast<int>(0x80 | (c & 0x3F)), out);
  } else {
    std::fputc(static_cast<int>(0xF0 | (c >> 18)), out);
    std::fputc(static_cast<int>(0x80 | ((c >> 12) & 0x3F)), out);
    std::fputc(static_cast<int>(0x80 | ((c >> 6) & 0x3F)), out);
    std::fputc(static_cast<int>(0x80 | (c & 0x3F)), out);
  }
}

void PutName(std::FILE* out, const char16_t* name) {
  for (const char16_t* p = name; *p != 0; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    PutUtf8(out, c);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: print_physical_keys OUT.tsv\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "row\tcode\tindex\tbutton\tname\n");
  for (int row = 0; row < zentaric::kPhysicalKeyCount; ++row) {
    const zentaric::PhysicalKey& key = zentaric::PhysicalKeyTable[row];
    std::fprintf(out, "%d\t0x%03X\t0x%03X\t%u\t", row, static_cast<unsigned>(key.code),
                 static_cast<unsigned>(zentaric::KeyIndexFromCode(key.code)),
                 static_cast<unsigned>(key.buttonId));
    PutName(out, key.name);
    std::fputc('\n', out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
