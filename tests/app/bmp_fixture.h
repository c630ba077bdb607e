#pragma once
// Small BMP files built byte by byte, in every depth the skin may use, so
// tests see exactly the pixel values a file holds.
#include <QByteArray>
#include <QVector>

#include <cstdint>

// Pixels are given top row first, as 8-bit palette indexes, 16-bit values or
// 0x00RRGGBB colours (24- and 32-bit; for 32-bit the top byte is written as is).
inline QByteArray MakeBmp(int bits, int width, int height, const QVector<uint32_t>& pixels,
                          const QVector<uint32_t>& palette = {}) {
  const int rowBytes = ((width * bits + 31) / 32) * 4;
  QByteArray rows;
  for (int y = height - 1; y >= 0; --y) {  // stored bottom-up
    QByteArray row;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[y * width + x];
      if (bits == 8) row.append(char(p));
      if (bits == 16) row.append(char(p & 0xFF)).append(char(p >> 8));
      if (bits == 24) row.append(char(p & 0xFF)).append(char((p >> 8) & 0xFF)).append(char((p >> 16) & 0xFF));
      if (bits == 32)
        row.append(char(p & 0xFF)).append(char((p >> 8) & 0xFF)).append(char((p >> 16) & 0xFF)).append(char(p >> 24));
    }
    row.resize(rowBytes, '\0');
    rows += row;
  }
  const bool bitFields = bits == 16;
  const int tableBytes = int(palette.size()) * 4 + (bitFields ? 12 : 0);
  const int offset = 14 + 40 + tableBytes;
  QByteArray file;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) file.append(char((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) { file.append(char(v & 0xFF)).append(char(v >> 8)); };
  file += "BM";
  u32(offset + rows.size());
  u32(0);
  u32(offset);
  u32(40);
  u32(width);
  u32(height);
  u16(1);
  u16(bits);
  u32(bitFields ? 3 : 0);
  u32(rows.size());
  u32(2835);
  u32(2835);
  u32(palette.size());
  u32(0);
  if (bitFields) {
    u32(0xF800);
    u32(0x07E0);
    u32(0x001F);
  }
  for (uint32_t c : palette) u32(c);
  file += rows;
  return file;
}
