#pragma once
// The archive as the recordings of a run: the button beside Browse picks
// "the archive of this vehicle" (the vehicle of the vehicle field), so that
// the period runs over every log the archive holds for it, any number of
// them; its menu also imports the camera card's new recordings now. Browse
// goes back to files picked by hand (at most 20).
#include <QObject>
#include <QPointer>
#include <QToolButton>

#include <cstdint>
#include <string>
#include <vector>

class QLineEdit;

namespace quorvan {

class CardImport;
struct WindowContext;

class ArchiveSource : public QObject {
  Q_OBJECT
 public:
  // Its button goes beside Browse; the archive shows in recordingField, named
  // after the vehicle of carField.
  ArchiveSource(WindowContext& context, CardImport& import, QLineEdit& recordingField, QLineEdit& carField,
                QObject* parent);

  QToolButton& Button() { return *button_; }
  bool Active() const { return active_; }
  // Takes the archive as the recordings (the field says so), or lets go of it.
  void SetActive(bool active);
  // The logs of the vehicle's archive that a run over [from, to] needs;
  // false (the user told why) when it holds none or cannot be read.
  bool LogsFor(const std::string& vehicle, int64_t from, int64_t to, std::vector<std::string>& logs);

 private:
  void ShowInField();

  WindowContext& context_;
  QLineEdit& recordingField_;
  QLineEdit& carField_;
  QPointer<QToolButton> button_;
  bool active_ = false;
};

}  // namespace quorvan
