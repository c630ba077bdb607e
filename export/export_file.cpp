/*
 * Buffers export text in blocks and hands it either to a replacement of the target file or
 * straight to a descriptor. Text passes from a sink's buffer through Drain to Put; ExportOutput
 * keeps the first failure and ignores writes after it, so the check in Finish covers them all.
 * Finish has to be called, because the destructor neither writes buffered text nor commits the
 * replacement.
 */
#include "export/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvan {

namespace {

// Whether the path, links followed, is something written in place rather
// than replaced: a device, a FIFO or a socket.
bool WrittenInPlace(const std::string& path) {
  struct stat st;
  // A path that does not exist fails stat and so counts as a file to be replaced, which is how a
  // new export is made.
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

void TextSink::Append(std::string_view more) {
  if (more.size() < kBlockBytes) {
    text_ += more;
    Spill();
    return;
  }
  // The buffered text is older than more and has to go first.
  Drain();
  Put(more);
}

void TextSink::Drain() {
  if (text_.empty()) return;
  Put(text_);
  text_.clear();
}

std::string StringSink::Take() {
  Drain();
  return std::move(kept_);
}

ExportOutput::ExportOutput(const std::string& path) : name_(path) {
  if (!WrittenInPlace(path)) {
    replacement_.emplace(path);
    error_ = replacement_->Status().error;
    return;
  }
  fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ownFd_ = true;
  if (fd_ < 0) error_ = errno;
}

ExportOutput::ExportOutput(int fd, std::string name) : name_(std::move(name)), fd_(fd) {}

ExportOutput::~ExportOutput() {
  if (ownFd_ && fd_ >= 0) close(fd_);
}

void ExportOutput::Put(std::string_view bytes) {
  if (error_ != 0) return;  // the first failure is the one to tell
  if (replacement_) {
    if (!replacement_->Write(bytes.data(), bytes.size())) error_ = replacement_->Status().error;
  } else if (!WriteAllBytes(fd_, bytes.data(), bytes.size())) {
    error_ = errno;
  }
}

bool ExportOutput::Finish(std::string* error, const CSkinManager& words) {
  Drain();
  if (error_ == 0 && replacement_) {
    const FileReplaceResult committed = replacement_->Commit();
    if (!committed.ok()) error_ = committed.error != 0 ? committed.error : EIO;
  }
  if (error_ == 0 && ownFd_) {
    const int closed = close(fd_);
    // Keeps the destructor from closing the descriptor a second time, even when close failed.
    fd_ = -1;
    if (closed != 0) error_ = errno;
  }
  if (error_ == 0) return true;
  replacement_.reset();  // the temporary goes at once
  if (error) *error = words.Message(MSG_ExportNotWritten, {name_, std::strerror(error_)});
  return false;
}

bool SaveExportFile(const std::string& path, const std::string& bytes, std::string* error, const CSkinManager& words) {
  ExportOutput output(path);
  output.Append(bytes);
  return output.Finish(error, words);
}

}  // namespace quorvan
