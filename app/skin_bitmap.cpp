/*
 * Loads a skin picture as an image and as raw pixel rows, and cuts one transparent colour out of
 * it, either as a region or as a pixmap. LoadSkinBitmap lets Qt decode the file, then takes the
 * rows from the BMP bytes, or from the decoded image when PixelRowsFromBmp returns none.
 * RegionFromBitmap scans the rows through OpaqueTest, which compares in the rows' own pixel form,
 * while PixmapWithoutKey works on the decoded image. Rows are held top row first, whatever their
 * order in the file.
 */
#include "app/skin_bitmap.h"

#include <QFile>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvan {

namespace {

// Reads little-endian, from the highest byte down: 36 00 00 00 gives 0x36, or 54. The caller must
// have checked that at + 3 lies within the data.
uint32_t U32(const QByteArray& b, qsizetype at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
uint16_t U16(const QByteArray& b, qsizetype at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

constexpr qsizetype kFileHeaderSize = 14;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;

}  // namespace

PixelRows PixelRowsFromBmp(const QByteArray& file) {
  // 14 + 40 = 54 bytes cover each fixed header field read below, the last of which ends at byte
  // 49.
  if (file.size() < kFileHeaderSize + 40 || file[0] != 'B' || file[1] != 'M') return {};
  const uint32_t pixelOffset = U32(file, 10);
  const uint32_t headerSize = U32(file, kFileHeaderSize);
  if (headerSize < 40 || kFileHeaderSize + qsizetype(headerSize) > file.size()) return {};
  const int32_t width = static_cast<int32_t>(U32(file, kFileHeaderSize + 4));
  const int32_t rawHeight = static_cast<int32_t>(U32(file, kFileHeaderSize + 8));
  const int bits = U16(file, kFileHeaderSize + 14);
  const uint32_t compression = U32(file, kFileHeaderSize + 16);
  const uint32_t coloursUsed = U32(file, kFileHeaderSize + 32);
  // A negative height is legal and means top-down rows, but INT32_MIN has no positive counterpart
  // and could not be negated.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return {};
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
  if (compression != kUncompressed && !(compression == kBitFields && (bits == 16 || bits == 32))) return {};
  const bool bottomUp = rawHeight > 0;
  const int height = bottomUp ? rawHeight : -rawHeight;
  // The limit also keeps the row arithmetic within int: 65536 pixels of 32 bits are 2097152 bits.
  if (width > 65536 || height > 65536) return {};

  PixelRows rows;
  rows.width = width;
  rows.height = height;
  rows.bitsPerPixel = bits;
  // Rows are padded to whole 4-byte words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, 16 bytes for 15 of colour.
  rows.bytesPerRow = ((width * bits + 31) / 32) * 4;
  // The offset is checked first, so that the subtraction cannot wrap below zero; the product is
  // taken in 64 bits.
  if (pixelOffset > uint64_t(file.size()) ||
      uint64_t(rows.bytesPerRow) * uint64_t(height) > uint64_t(file.size()) - pixelOffset)
    return {};
  if (bits == 8) {
    qsizetype tableAt = kFileHeaderSize + headerSize;
    // A count of 0 stands for the full 256 colours. The loop also stops where the pixels begin, so
    // a short table yields fewer entries.
    const qsizetype entries = coloursUsed == 0 || coloursUsed > 256 ? 256 : coloursUsed;
    for (qsizetype i = 0; i < entries && tableAt + 4 <= qsizetype(pixelOffset); ++i, tableAt += 4)
      rows.colours.push_back(qRgb(static_cast<uint8_t>(file[tableAt + 2]), static_cast<uint8_t>(file[tableAt + 1]),
                                  static_cast<uint8_t>(file[tableAt])));
  }
  rows.bytes.resize(qsizetype(rows.bytesPerRow) * height);
  for (int y = 0; y < height; ++y) {
    // In a bottom-up file of height 3, row 0 comes from file row 2 and row 2 from file row 0.
    const int fileRow = bottomUp ? height - 1 - y : y;
    std::memcpy(rows.bytes.data() + qsizetype(y) * rows.bytesPerRow,
                file.constData() + pixelOffset + qsizetype(fileRow) * rows.bytesPerRow, rows.bytesPerRow);
  }
  return rows;
}

PixelRows PixelRowsFromImage(const QImage& image) {
  if (image.isNull()) return {};
  // Qt's own reading gives colours, not the file's pixel values: 24-bit rows
  // keep the colours exactly and leave the alpha channel out of the match.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  PixelRows rows;
  rows.width = rgb.width();
  rows.height = rgb.height();
  rows.bitsPerPixel = 24;
  rows.bytesPerRow = ((rows.width * 24 + 31) / 32) * 4;
  rows.bytes.resize(qsizetype(rows.bytesPerRow) * rows.height);
  for (int y = 0; y < rows.height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    char* out = rows.bytes.data() + qsizetype(y) * rows.bytesPerRow;
    for (int x = 0; x < rows.width; ++x) {
      // Blue, green, red: the byte order of a 24-bit BMP row, which OpaqueTest expects.
      out[3 * x] = static_cast<char>(qBlue(line[x]));
      out[3 * x + 1] = static_cast<char>(qGreen(line[x]));
      out[3 * x + 2] = static_cast<char>(qRed(line[x]));
    }
  }
  return rows;
}

SkinBitmap LoadSkinBitmap(const QString& path) {
  SkinBitmap bitmap;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return bitmap;
  const QByteArray bytes = file.readAll();
  bitmap.image = QImage::fromData(bytes);
  // A file Qt cannot decode gives neither image nor rows, even if its BMP header could be read.
  if (bitmap.image.isNull()) return bitmap;
  bitmap.rows = PixelRowsFromBmp(bytes);
  if (bitmap.rows.IsNull()) bitmap.rows = PixelRowsFromImage(bitmap.image);
  return bitmap;
}

namespace {

// Whether the pixel at (x, y) is not of the transparent colour, compared in
// the bitmap's own pixel form.
class OpaqueTest {
 public:
  OpaqueTest(const PixelRows& rows, QRgb transparent) : rows_(rows) {
    const unsigned r = qRed(transparent), g = qGreen(transparent), b = qBlue(transparent);
    key16_ = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    key32_ = (r << 16) | (g << 8) | b;  // blue, green, red, 0 as the row's bytes
    keyColour_ = qRgb(r, g, b);
  }
  bool operator()(const uint8_t* row, int x) const {
    switch (rows_.bitsPerPixel) {
      case 8: {
        const int index = row[x];
        // An index beyond the colour table counts as opaque. The masks drop the alpha byte, which
        // qRgb sets to 0xFF.
        return index >= rows_.colours.size() || (rows_.colours[index] & 0xFFFFFF) != (keyColour_ & 0xFFFFFF);
      }
      case 16:
        return uint16_t(row[2 * x] | (row[2 * x + 1] << 8)) != key16_;
      case 24: {
        const uint32_t v = row[3 * x] | (row[3 * x + 1] << 8) | (uint32_t(row[3 * x + 2]) << 16);
        return v != key32_;
      }
      case 32: {
        const uint32_t v =
            row[4 * x] | (row[4 * x + 1] << 8) | (uint32_t(row[4 * x + 2]) << 16) | (uint32_t(row[4 * x + 3]) << 24);
        return v != key32_;
      }
      default:
        return true;
    }
  }

 private:
  // Held by reference: the rows must outlive the test.
  const PixelRows& rows_;
  uint16_t key16_ = 0;
  uint32_t key32_ = 0;
  QRgb keyColour_ = 0;
};

}  // namespace

QRegion RegionFromBitmap(const PixelRows& rows, QRgb transparent, int firstColumn, int columns) {
  if (rows.IsNull() || firstColumn < 0 || firstColumn >= rows.width) return {};
  // A negative count means up to the right edge, and a count reaching past that edge is cut there.
  const int end = columns < 0 ? rows.width : std::min(rows.width, firstColumn + columns);
  const OpaqueTest opaque(rows, transparent);
  // Rows whose runs equal the row above's extend that band downwards: the
  // canonical banded form, so regions compare and combine as expected.
  std::vector<QRect> bands;
  std::vector<QRect> row;
  size_t previousBand = 0;  // first rectangle of the band above
  bool previousEmpty = true;
  for (int y = 0; y < rows.height; ++y) {
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(rows.bytes.constData()) + qsizetype(y) * rows.bytesPerRow;
    row.clear();
    int x = firstColumn;
    while (x < end) {
      while (x < end && !opaque(pixels, x)) ++x;
      const int start = x;
      while (x < end && opaque(pixels, x)) ++x;
      // Positions count from firstColumn: with firstColumn 20, a run starting at column 25 is
      // stored at 5.
      if (x > start) row.emplace_back(start - firstColumn, y, x - start, 1);
    }
    // After an empty row previousBand still points at the band above the gap; without the
    // previousEmpty check an equal row below would stretch that band across it.
    const bool sameAsAbove =
        !previousEmpty && row.size() == bands.size() - previousBand &&
        std::equal(row.begin(), row.end(), bands.begin() + previousBand,
                   [](const QRect& a, const QRect& b) { return a.left() == b.left() && a.right() == b.right(); });
    if (sameAsAbove) {
      // Three equal rows 0 to 2 thus end as one set of rectangles of height 3, not three sets.
      for (size_t i = previousBand; i < bands.size(); ++i) bands[i].setBottom(y);
    } else if (!row.empty()) {
      previousBand = bands.size();
      bands.insert(bands.end(), row.begin(), row.end());
    }
    previousEmpty = row.empty();
  }
  QRegion region;
  // setRects relies on rectangles sorted by row, then from left to right, without overlap, which
  // is the order the scan made them in.
  if (!bands.empty()) region.setRects(bands.data(), static_cast<int>(bands.size()));
  return region;
}

QPixmap PixmapWithoutKey(const QImage& image, QRgb key) {
  if (image.isNull()) return {};
  QImage picture = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb match = key & 0xFFFFFF;
  for (int y = 0; y < picture.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    // Colour alone decides, whatever the pixel's alpha; a match becomes 0, fully transparent.
    for (int x = 0; x < picture.width(); ++x)
      if ((line[x] & 0xFFFFFF) == match) line[x] = 0;
  }
  return QPixmap::fromImage(picture);
}

}  // namespace quorvan
