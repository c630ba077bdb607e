#pragma once
// The skin's bitmaps as the shaping code needs them: the pixel rows in the
// file's own depth (8-bit with its colour table, 16-bit 5-6-5, 24-bit and
// 32-bit blue-green-red), and the picture to draw. Windows and buttons are cut
// from the rows, so a 16-bit bitmap is matched in its own 5-6-5 form rather
// than after a conversion that would round its colours.
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QRgb>
#include <QString>
#include <QVector>

namespace quorvan {

struct PixelRows {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;   // 8, 16, 24 or 32
  int bytesPerRow = 0;    // rounded up to a multiple of 4
  QByteArray bytes;       // the rows from the top row down
  QVector<QRgb> colours;  // colour table of an 8-bit bitmap

  bool IsNull() const { return width <= 0 || height <= 0; }
};

// The rows of an uncompressed BMP file (8, 16, 24 or 32 bits per pixel);
// empty rows for anything else.
PixelRows PixelRowsFromBmp(const QByteArray& file);
// The rows of any picture Qt reads, as 32-bit pixels (0xAARRGGBB).
PixelRows PixelRowsFromImage(const QImage& image);

// A bitmap of the skin, loaded once.
struct SkinBitmap {
  PixelRows rows;  // for regions
  QImage image;    // for drawing
  bool IsNull() const { return image.isNull(); }
};

// Loads a BMP (rows in its own depth) or any other picture Qt reads. A file
// that is missing or unreadable gives a null bitmap.
SkinBitmap LoadSkinBitmap(const QString& path);

// The region of the pixels that differ from the transparent colour, one
// rectangle per run of such pixels in a row, from the top row down. Only
// columns firstColumn .. firstColumn + columns - 1 are looked at (all when
// columns is negative); the region's x starts at 0 for firstColumn.
QRegion RegionFromBitmap(const PixelRows& rows, QRgb transparent, int firstColumn = 0, int columns = -1);

// The picture with every pixel of the key colour made fully transparent, for
// drawing bitmaps whose background is a key colour.
QPixmap PixmapWithoutKey(const QImage& image, QRgb key);

}  // namespace quorvan
