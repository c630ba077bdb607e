// Window and button shapes cut from bitmaps of every depth.
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "app/skin_bitmap.h"
#include "tests/app/bmp_fixture.h"

using namespace quorvan;

namespace {
constexpr QRgb kMagenta = 0xFFFF00FF;
// Magenta and a near-magenta in each depth's own pixel form.
struct Depth {
  int bits;
  uint32_t key, other;
  QVector<uint32_t> palette;
};
const Depth kDepths[] = {
    {8, 1, 2, {0x000000, 0xFF00FF, 0xFE00FF}},
    {16, 0xF81F, 0xF81E, {}},  // 5-6-5: red and blue bits all set, no green
    {24, 0xFF00FF, 0xFE00FF, {}},
    {32, 0x00FF00FF, 0x00FE00FF, {}},
};
}  // namespace

class SkinBitmapTest : public QObject {
  Q_OBJECT
 private slots:
  void RegionOfEachDepth_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("layout");  // rows of 4 pixels: K key colour, o other colour
    QTest::addColumn<QRegion>("expected");
    for (int d = 0; d < 4; ++d) {
      const QByteArray bits = QByteArray::number(kDepths[d].bits);
      QTest::newRow(bits + "-bit no transparent pixel") << d << "oooo|oooo" << QRegion(0, 0, 4, 2);
      QTest::newRow(bits + "-bit all transparent") << d << "KKKK|KKKK" << QRegion();
      QRegion two = QRegion(0, 0, 1, 1) + QRegion(3, 0, 1, 1) + QRegion(0, 1, 4, 1);
      QTest::newRow(bits + "-bit two runs in a row") << d << "oKKo|oooo" << two;
      QTest::newRow(bits + "-bit run to the row's end")
          << d << "KKoo|Kooo" << (QRegion(2, 0, 2, 1) + QRegion(1, 1, 3, 1));
    }
  }
  void RegionOfEachDepth() {
    QFETCH(int, depth);
    QFETCH(QString, layout);
    QFETCH(QRegion, expected);
    const Depth& d = kDepths[depth];
    QVector<uint32_t> pixels;
    for (QChar c : layout)
      if (c != QLatin1Char('|')) pixels << (c == QLatin1Char('K') ? d.key : d.other);
    const PixelRows rows = PixelRowsFromBmp(MakeBmp(d.bits, 4, 2, pixels, d.palette));
    QCOMPARE(rows.bitsPerPixel, d.bits);
    QCOMPARE(RegionFromBitmap(rows, kMagenta), expected);
  }

  // The file stores rows bottom-up; the region's row 0 is the picture's top.
  void TopRowFirst() {
    const PixelRows rows = PixelRowsFromBmp(MakeBmp(24, 2, 2, {0xFF00FF, 0xFF00FF, 0x000000, 0xFF00FF}));
    QCOMPARE(RegionFromBitmap(rows, kMagenta), QRegion(0, 1, 1, 1));
  }

  // A 32-bit pixel is matched on all four bytes, as the file holds them.
  void ThirtyTwoBitsCompareTheFourthByte() {
    const PixelRows rows = PixelRowsFromBmp(MakeBmp(32, 2, 1, {0xFFFF00FF, 0x00FF00FF}));
    QCOMPARE(RegionFromBitmap(rows, kMagenta), QRegion(0, 0, 1, 1));
  }

  // Button frames: one frame's columns, with x counted from the frame's left.
  void RegionOfOneFrame() {
    const PixelRows rows = PixelRowsFromBmp(MakeBmp(24, 6, 1, {0, 0, 0xFF00FF, 0xFF00FF, 0xFF00FF, 0}));
    QCOMPARE(RegionFromBitmap(rows, kMagenta, 0, 2), QRegion(0, 0, 2, 1));
    QCOMPARE(RegionFromBitmap(rows, kMagenta, 2, 2), QRegion());
    QCOMPARE(RegionFromBitmap(rows, kMagenta, 4, 2), QRegion(1, 0, 1, 1));
    QCOMPARE(RegionFromBitmap(rows, kMagenta, 6, 2), QRegion());  // beyond the strip
  }

  void LoadingFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(LoadSkinBitmap(dir.filePath("missing.bmp")).IsNull());
    QFile broken(dir.filePath("broken.bmp"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("BM not a picture");
    broken.close();
    QVERIFY(LoadSkinBitmap(dir.filePath("broken.bmp")).IsNull());
    // Pictures Qt reads in other formats are matched on their colours.
    QImage png(3, 1, QImage::Format_RGB32);
    png.fill(QColor(255, 0, 255));
    png.setPixel(1, 0, qRgb(10, 20, 30));
    QVERIFY(png.save(dir.filePath("shape.png")));
    const SkinBitmap bitmap = LoadSkinBitmap(dir.filePath("shape.png"));
    QVERIFY(!bitmap.IsNull());
    QCOMPARE(RegionFromBitmap(bitmap.rows, kMagenta), QRegion(1, 0, 1, 1));
  }

  // Bitmaps drawn on the window leave out their red-254 pixels.
  void PictureKeyBecomesTransparent() {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(254, 0, 0));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    const QImage drawn = PixmapWithoutKey(image, qRgb(254, 0, 0)).toImage();
    QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
    QCOMPARE(drawn.pixel(1, 0), qRgb(255, 0, 0));
  }
};

QTEST_MAIN(SkinBitmapTest)
#include "skin_bitmap_test.moc"
