#pragma once
// The settings dialog: the analysis thresholds in a skinned, shaped dialog.
// Each field takes what its threshold holds (speeds with up to two
// decimals, the times in whole numbers, never a sign): a key it cannot take
// is refused with a beep and a tip that names the field's range, and the
// text and its selection stay as they were. SAVE refuses a value outside its
// range with a message naming the range and leaves the dialog open on that
// field; otherwise it puts the edited values into the configuration object
// (in memory; the Setup command writes the file). Cancel and the close
// button leave it as it was.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <array>

#include <memory>

#include "app/img_button.h"
#include "app/skin_ui.h"
#include "app/window_services.h"
#include "session/settings_form.h"

namespace quorvan {

class CSettingDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr QRgb kShapeColour = 0xFFFF00FF;  // magenta: cut out of the dialog and its buttons

  // Messages go through services (the window's); without them, Qt's message boxes.
  CSettingDlg(CIniConfigSetup& config, const CSkinManager& skin, QWidget* parent = nullptr,
              WindowServices* services = nullptr);

  QLineEdit& Field(int field) { return *fields_[static_cast<size_t>(field)]; }
  QLabel& UnitLabel() { return *unit_; }
  CImgButton& SaveButton() { return *save_; }
  CImgButton& CancelButton() { return *cancel_; }
  const std::array<QString, settings::kHelpLineCount>& HelpLines() const { return helpLines_; }
  const QRegion& Shape() const { return background_.shape; }
  // What the last refused key told (the field's rule), for tests; empty when none was.
  const QString& LastRefusal() const { return lastRefusal_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SetUpButton(CImgButton*& button, int imageKey);
  void OnTextChanged(int field);
  void RefuseKey(int field);
  void ShowForm();
  void ReadFields();
  void OnSave();

  CIniConfigSetup& config_;
  const CSkinManager& skin_;
  std::unique_ptr<WindowServices> ownServices_;
  WindowServices* services_;
  settings::Form form_;
  ShapedBackground background_;
  QFont fieldFont_, helpFont_;
  std::array<QLineEdit*, settings::kFieldCount> fields_{};
  QString lastRefusal_;
  QLabel* unit_ = nullptr;
  CImgButton* save_ = nullptr;
  CImgButton* cancel_ = nullptr;
  CImgButton* close_ = nullptr;
  std::array<QString, settings::kHelpLineCount> helpLines_;
  std::array<QRect, settings::kHelpLineCount> helpRects_;
  BackgroundDrag drag_;
  bool showing_ = false;  // the form is being put into the fields
};

}  // namespace quorvan
