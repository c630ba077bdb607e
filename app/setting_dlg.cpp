#include "app/setting_dlg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The name of each field (SkinMessageKey), in the fields' order.
constexpr int kFieldNames[settings::kFieldCount] = {
    MSG_FieldParkSpeed,  MSG_FieldParkMinutes,    MSG_FieldParkSeconds,  MSG_FieldAccelSpeed,
    MSG_FieldBrakeSpeed, MSG_FieldOverSpeedLimit, MSG_FieldOverSpeedTime};

int NonDigits(const QString& text) {
  int count = 0;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) ++count;
  return count;
}

}  // namespace

CSettingDlg::CSettingDlg(CIniConfigSetup& config, const CSkinManager& skin, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), config_(config), skin_(skin) {
  setModal(true);
  background_ = LoadShapedBackground(skin_, IMG_BG_Setting, kShapeColour, kShapeColour);
  const SkinEntry entry = skin_.GetEntry(SKIN_IMAGE, IMG_BG_Setting);
  const QSize size(std::max(0, entry.width), std::max(0, entry.height));
  setFixedSize(size);
  CentreOnScreen(*this, size);
  if (!background_.IsNull()) setMask(background_.shape.isEmpty() ? QRegion(-1, -1, 1, 1) : background_.shape);

  form_ = settings::LoadForm(config_);
  SetUpButton(close_, IMG_Close_Setting);
  SetUpButton(save_, IMG_Save_Setting);
  SetUpButton(cancel_, IMG_Cancel_Setting);
  connect(save_, &QAbstractButton::clicked, this, &CSettingDlg::OnSave);
  connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);

  fieldFont_ = ConfiguredFont(config_, CFG_SettingFontSize);
  helpFont_ = fieldFont_;
  for (int f = 0; f < settings::kFieldCount; ++f) {
    QLineEdit* edit = new QLineEdit(this);
    edit->setFont(fieldFont_);
    edit->setGeometry(SkinRectOf(skin_, SKIN_TEXT, settings::SkinKeyOf(f)));
    NameField(*edit, skin_, settings::SkinKeyOf(f), SkinMessage(skin_, kFieldNames[f]));
    connect(edit, &QLineEdit::textChanged, this, [this, f] { OnTextChanged(f); });
    connect(edit, &QLineEdit::textEdited, this, [this, f] { OnTextEdited(f); });
    fields_[static_cast<size_t>(f)] = edit;
  }
  unit_ = new QLabel(QString::fromStdString(form_.unit), this);
  unit_->setTextFormat(Qt::PlainText);
  unit_->setFont(fieldFont_);
  unit_->setAttribute(Qt::WA_TranslucentBackground);
  unit_->setAutoFillBackground(false);
  unit_->setGeometry(SkinRectOf(skin_, SKIN_TEXT, settings::UnitSkinKey()));
  ShowForm();

  const auto lines = settings::HelpLines(skin_, form_.unit);
  for (int i = 0; i < settings::kHelpLineCount; ++i) {
    helpLines_[static_cast<size_t>(i)] = QString::fromStdString(lines[static_cast<size_t>(i)]);
    helpRects_[static_cast<size_t>(i)] = SkinRectOf(skin_, SKIN_TEXT, settings::HelpLineSkinKey(i));
  }
  // The fields in the order they are read, then SAVE, Cancel and close.
  QWidget* previous = nullptr;
  auto chain = [&](QWidget* next) {
    if (previous) setTabOrder(previous, next);
    previous = next;
  };
  for (int f : {settings::ParkSpeed, settings::ParkMinutes, settings::ParkSeconds, settings::AccelSpeed,
                settings::BrakeSpeed, settings::EcoSpeed, settings::EcoTime})
    chain(fields_[static_cast<size_t>(f)]);
  for (QWidget* button : {save_, cancel_, close_}) chain(button);
  fields_[settings::ParkSpeed]->setFocus();
  setWindowTitle(SkinText(skin_, TXT_ProgramTitle));
}

void CSettingDlg::SetUpButton(CImgButton*& button, int imageKey) {
  button = new CImgButton(this);
  button->SetSkin(skin_, imageKey, kShapeColour, 3, true);
  button->SetCommandText(skin_, imageKey);
}

void CSettingDlg::ShowForm() {
  showing_ = true;
  for (int f = 0; f < settings::kFieldCount; ++f) {
    QLineEdit* edit = fields_[static_cast<size_t>(f)];
    const QString text = QString::fromStdString(form_.fields[static_cast<size_t>(f)]);
    if (edit->text() != text) {
      const int caret = edit->cursorPosition();
      edit->setText(text);
      edit->setCursorPosition(std::min(caret, static_cast<int>(text.size())));
    }
    accepted_[static_cast<size_t>(f)] = text;
  }
  showing_ = false;
}

// The fields take digits only: an edit that brings in any other character is
// undone. A value stored with a decimal point still shows as it is, and
// removing characters from it is allowed.
void CSettingDlg::OnTextEdited(int field) {
  QLineEdit* edit = fields_[static_cast<size_t>(field)];
  const QString& before = accepted_[static_cast<size_t>(field)];
  if (NonDigits(edit->text()) > NonDigits(before)) {
    const int caret = std::max(0, edit->cursorPosition() - static_cast<int>(edit->text().size() - before.size()));
    showing_ = true;
    edit->setText(before);
    edit->setCursorPosition(std::min(caret, static_cast<int>(before.size())));
    showing_ = false;
  }
}

void CSettingDlg::OnTextChanged(int field) {
  if (showing_) return;
  QLineEdit* edit = fields_[static_cast<size_t>(field)];
  if (NonDigits(edit->text()) > NonDigits(accepted_[static_cast<size_t>(field)])) return;  // undone by OnTextEdited
  for (int f = 0; f < settings::kFieldCount; ++f)
    form_.fields[static_cast<size_t>(f)] = fields_[static_cast<size_t>(f)]->text().toStdString();
  const bool emptied = edit->text().isEmpty();
  if (settings::ApplyEditingRules(form_, field))
    ShowForm();
  else
    accepted_[static_cast<size_t>(field)] = edit->text();
  // An emptied field shows "0" with the caret after it.
  if (emptied) edit->setCursorPosition(1);
}

void CSettingDlg::OnSave() {
  for (int f = 0; f < settings::kFieldCount; ++f)
    form_.fields[static_cast<size_t>(f)] = fields_[static_cast<size_t>(f)]->text().toStdString();
  settings::StoreForm(form_, config_);
  accept();
}

void CSettingDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (background_.IsNull()) {
    painter.fillRect(rect(), palette().window());
  } else {
    painter.drawPixmap(0, 0, background_.pixmap);
  }
  painter.setFont(helpFont_);
  painter.setPen(QColor(0x1F, 0x29, 0x33));
  for (int i = 0; i < settings::kHelpLineCount; ++i) {
    const QRect& r = helpRects_[static_cast<size_t>(i)];
    const QString& text = helpLines_[static_cast<size_t>(i)];
    painter.drawText(r, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
  }
}

void CSettingDlg::mousePressEvent(QMouseEvent* event) {
  drag_.Press(*this, *event);
  QDialog::mousePressEvent(event);
}

void CSettingDlg::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_.Move(*this, *event)) QDialog::mouseMoveEvent(event);
}

void CSettingDlg::mouseReleaseEvent(QMouseEvent* event) {
  drag_.Release();
  QDialog::mouseReleaseEvent(event);
}

void CSettingDlg::keyPressEvent(QKeyEvent* event) {
  if (!KeepOpenOnDialogKeys(*event)) QDialog::keyPressEvent(event);
}
