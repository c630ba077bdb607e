/*
 * Carries the analysis thresholds from the configuration into a form of texts, lets the user edit
 * them in skinned fields and stores them back on SAVE. The constructor loads form_ first, since
 * validators, tips and help lines are made from it, then fills the fields. Each edit goes from the
 * fields into form_, through the editing rules and, when these ask for it, back into the fields;
 * showing_ keeps that way back from counting as another edit. OnSave reads, checks and stores in
 * that order, so a refused form never reaches the configuration.
 */
#include "app/setting_dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QToolTip>

namespace quorvan {

namespace {

// What a field takes while it is typed in: digits (leading zeros aside, no
// more than its range's top has), and for a speed one point with up to two
// decimals. Whether the number lies in the range is SAVE's question, so that
// "0" on the way to "0.5" can be typed.
QValidator* FieldValidator(const settings::Form& form, int field, QObject* parent) {
  // Leading zeros fall outside the count: with two digits allowed, "0075" passes and "750" is
  // refused. An empty text passes too.
  const QString digits = QStringLiteral("0*[0-9]{0,%1}").arg(settings::MaxIntegerDigits(form, field));
  // The digits on both sides of the point are optional, so "12." and ".5" can stand while typing,
  // but "12.345" cannot.
  const QString pattern = settings::IsSpeedField(field) ? digits + QStringLiteral("(\\.[0-9]{0,2})?") : digits;
  return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

}  // namespace

// Services passed in are only borrowed and must outlive the dialog; without them the dialog makes
// and owns its own.
CSettingDlg::CSettingDlg(CIniConfigSetup& config, const CSkinManager& skin, QWidget* parent, WindowServices* services)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      config_(config),
      skin_(skin),
      ownServices_(services ? nullptr : std::make_unique<QtWindowServices>(this)),
      services_(services ? services : ownServices_.get()) {
  setModal(true);
  background_ = LoadShapedBackground(skin_, IMG_BG_Setting, kShapeColour, kShapeColour);
  const SkinEntry entry = skin_.GetEntry(SKIN_IMAGE, IMG_BG_Setting);
  const QSize size(std::max(0, entry.width), std::max(0, entry.height));
  setFixedSize(size);
  CentreOnScreen(*this, size);
  // setMask takes an empty region as no mask and would show the full rectangle, so a picture that
  // is cut out entirely gets one pixel outside the window instead.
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
    edit->setValidator(FieldValidator(form_, f, edit));
    NameField(*edit, skin_, settings::SkinKeyOf(f), SkinMessage(skin_, settings::NameKeyOf(f)));
    // The tip says what goes in, and within which range.
    const QString rule = QString::fromStdString(settings::FieldRule(form_, f, skin_));
    // Appended to the tip the field has by now, so this must stay after NameField.
    edit->setToolTip(edit->toolTip() + QLatin1Char('\n') + rule);
    connect(edit, &QLineEdit::textChanged, this, [this, f] { OnTextChanged(f); });
    connect(edit, &QLineEdit::inputRejected, this, [this, f] { RefuseKey(f); });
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
  // setText emits textChanged at once. Without this flag OnTextChanged would run after the first
  // field was set and read the others, not yet filled, back into form_.
  showing_ = true;
  for (int f = 0; f < settings::kFieldCount; ++f) {
    QLineEdit* edit = fields_[static_cast<size_t>(f)];
    const QString text = QString::fromStdString(form_.fields[static_cast<size_t>(f)]);
    if (edit->text() != text) {
      // setText puts the caret at the end and drops the selection, so only fields that differ are
      // set and the caret is put back, at most to the new end: 4 in "0012" becomes 2 in "12".
      const int caret = edit->cursorPosition();
      edit->setText(text);
      edit->setCursorPosition(std::min(caret, static_cast<int>(text.size())));
    }
  }
  showing_ = false;
}

void CSettingDlg::ReadFields() {
  for (int f = 0; f < settings::kFieldCount; ++f)
    form_.fields[static_cast<size_t>(f)] = fields_[static_cast<size_t>(f)]->text().toStdString();
}

// The validator has kept the text and its selection; the user hears and
// sees why.
void CSettingDlg::RefuseKey(int field) {
  QLineEdit* edit = fields_[static_cast<size_t>(field)];
  lastRefusal_ = QString::fromStdString(settings::FieldRule(form_, field, skin_));
  QApplication::beep();
  // The tip opens at the field's lower left corner, leaving the text itself in view.
  QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), lastRefusal_, edit);
}

void CSettingDlg::OnTextChanged(int field) {
  if (showing_) return;
  QLineEdit* edit = fields_[static_cast<size_t>(field)];
  // The rules work on form_, so it must hold the typed text before they run.
  ReadFields();
  // Noted before the rules run, because ShowForm may fill the field again and the text would no
  // longer tell.
  const bool emptied = edit->text().isEmpty();
  if (settings::ApplyEditingRules(form_, field)) ShowForm();
  // An emptied field shows "0" with the caret after it.
  if (emptied) edit->setCursorPosition(1);
}

void CSettingDlg::OnSave() {
  ReadFields();
  if (const auto refusal = settings::CheckForm(form_, skin_)) {
    QLineEdit* edit = fields_[static_cast<size_t>(refusal->field)];
    // form_ keeps the refused text, but nothing is stored. After the message the field is selected
    // whole, so the next key replaces the value.
    services_->ShowMessage(QString::fromStdString(refusal->message), MessageIcon::Warning);
    edit->setFocus();
    edit->selectAll();
    return;
  }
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
    // A line wider than its rectangle in the skin ends in an ellipsis instead of running over the
    // picture.
    painter.drawText(r, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
  }
}

void CSettingDlg::mousePressEvent(QMouseEvent* event) {
  drag_.Press(*this, *event);
  QDialog::mousePressEvent(event);
}

void CSettingDlg::mouseMoveEvent(QMouseEvent* event) {
  // The base class sees the move only when the window drag did not take it.
  if (!drag_.Move(*this, *event)) QDialog::mouseMoveEvent(event);
}

void CSettingDlg::mouseReleaseEvent(QMouseEvent* event) {
  drag_.Release();
  QDialog::mouseReleaseEvent(event);
}

void CSettingDlg::keyPressEvent(QKeyEvent* event) {
  // Keys taken here never reach QDialog, which would close on Escape and press the default button
  // on Enter.
  if (!KeepOpenOnDialogKeys(*event)) QDialog::keyPressEvent(event);
}

}  // namespace quorvan
