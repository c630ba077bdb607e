// Image buttons: the frame shown and the outline that follows it.
#include <QEnterEvent>
#include <QTemporaryDir>
#include <QtTest>

#include "app/img_button.h"
#include "tests/app/bmp_fixture.h"

using namespace quorvan;

namespace {
// Drives real image buttons from a small skin written to a temporary folder and checks the frame
// index, the widget mask and the names they end up with. The skin manager and folder are shared by
// the tests, but init() writes the files and loads the skin again before each one. A mask is
// expected to cover exactly the pixels of the current frame that differ from the key colour, so
// each change of frame is checked together with its outline.
constexpr QRgb kMagenta = 0xFFFF00FF;
// K is kMagenta without its alpha byte, so its pixels are cut away; o stands for a visible pixel.
constexpr uint32_t K = 0xFF00FF, o = 0x336699;

// Three 4 x 2 frames: normal is whole, hover keeps the left half, pressed the
// top row.
const QVector<uint32_t> kStrip = {o, o, o, o, o, o, K, K, o, o, o, o,  //
                                  o, o, o, o, o, o, K, K, K, K, K, K};
}  // namespace

class ImgButtonTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  CSkinManager skin_;

  void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

 private slots:
  // The three entries load differently: Play_Main has a good strip and a tip, Close_Main a strip
  // wholly in the key colour, and Print_Main names a bitmap that is not written.
  void init() {
    QVERIFY(dir_.isValid());
    WriteFile("play.bmp", MakeBmp(24, 12, 2, kStrip));
    WriteFile("clear.bmp", MakeBmp(24, 12, 2, QVector<uint32_t>(24, K)));
    WriteFile("skin.ini",
              "[UI_IMAGE]\nPlay_Main=30,40,4,2,play.bmp\nClose_Main=0,0,4,2,clear.bmp\nPrint_Main=0,0,4,2,none.bmp\n"
              "[UI_TIP]\nPlay_Main=Load the recordings\n");
    skin_.SetImageFolder(dir_.path().toStdString());
    skin_.SetSkinFile(dir_.filePath("skin.ini").toStdString());
    skin_.LoadSkin();
  }

  void FramesFollowTheMouse() {
    QWidget window;
    CImgButton button(&window);
    QVERIFY(button.SetSkin(skin_, IMG_Play_Main, kMagenta, 3, true));
    window.show();
    QCOMPARE(button.geometry(), QRect(30, 40, 4, 2));
    QCOMPARE(button.CurrentFrame(), int(CImgButton::FrameNormal));
    QCOMPARE(button.mask(), QRegion(0, 0, 4, 2));

    // The event is sent by hand, so no real pointer is needed. The button sits at 30,40, which
    // makes local 1,1 the window point 31,41.
    QEnterEvent enter(QPointF(1, 1), QPointF(31, 41), QPointF(31, 41));
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(button.CurrentFrame(), int(CImgButton::FrameHover));
    QCOMPARE(button.mask(), QRegion(0, 0, 2, 2));

    // Point 1,0 is opaque in the normal, hover and pressed frames alike, so the pointer stays on
    // the button as the mask changes.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(1, 0));
    QCOMPARE(button.CurrentFrame(), int(CImgButton::FramePressed));
    QCOMPARE(button.mask(), QRegion(0, 0, 4, 1));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(1, 0));
    QCOMPARE(clicked.count(), 1);
    // The pointer has not left, so a release goes back to hover and not to normal.
    QCOMPARE(button.CurrentFrame(), int(CImgButton::FrameHover));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(button.CurrentFrame(), int(CImgButton::FrameNormal));
    QCOMPARE(button.mask(), QRegion(0, 0, 4, 2));
  }

  // A strip of three frames has no disabled one: the button keeps its normal
  // frame rather than vanish while its window is disabled.
  void DisabledShowsNormalFrame() {
    QWidget window;
    CImgButton button(&window);
    button.SetSkin(skin_, IMG_Play_Main, kMagenta, 3, true);
    window.setEnabled(false);
    QCOMPARE(button.CurrentFrame(), int(CImgButton::FrameNormal));
    QCOMPARE(button.mask(), QRegion(0, 0, 4, 2));
  }

  void NamedForTooltipAndAssistiveTechnology() {
    CImgButton button;
    button.SetSkin(skin_, IMG_Play_Main, kMagenta, 3, true);
    button.SetCommandText(skin_, IMG_Play_Main);
    QCOMPARE(button.toolTip(), QStringLiteral("Load the recordings"));
    QCOMPARE(button.accessibleName(), QStringLiteral("Load the recordings"));
    QVERIFY(button.focusPolicy() & Qt::TabFocus);
  }

  // The skin's tip wins over the fallback; without either the key names the button.
  void NamedByTipThenFallbackThenKey() {
    // Close_Main has no entry under UI_TIP, which lets the fallback and then the key come through.
    const struct {
      int key;
      QString fallback, expected;
    } cases[] = {
        {IMG_Play_Main, QStringLiteral("Cancel"), QStringLiteral("Load the recordings")},
        {IMG_Close_Main, QStringLiteral("Cancel"), QStringLiteral("Cancel")},
        {IMG_Close_Main, QString(), QStringLiteral("Close_Main")},
    };
    for (const auto& c : cases) {
      CImgButton button;
      button.SetCommandText(skin_, c.key, c.fallback);
      QCOMPARE(button.toolTip(), c.expected);
      QCOMPARE(button.accessibleName(), c.expected);
    }
  }

  // Nothing opaque, or nothing loaded: nothing to see or click.
  void EmptyFramesHideTheButton() {
    CImgButton clear;
    // The bitmap loads, so SetSkin succeeds even though no pixel is left to show.
    QVERIFY(clear.SetSkin(skin_, IMG_Close_Main, kMagenta, 3, true));
    QVERIFY(!clear.mask().intersects(clear.rect()));
    CImgButton missing;
    QVERIFY(!missing.SetSkin(skin_, IMG_Print_Main, kMagenta, 3, true));
    QVERIFY(!missing.mask().intersects(missing.rect()));
    CImgButton noEntry;
    QVERIFY(!noEntry.SetSkin(skin_, IMG_Report_Main, kMagenta, 3, true));
    QCOMPARE(noEntry.geometry().size(), QSize(0, 0));
  }
};

QTEST_MAIN(ImgButtonTest)
#include "img_button_test.moc"
