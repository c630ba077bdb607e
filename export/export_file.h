#pragma once
// Writing an export: as a whole, or as a stream of text handed on block by
// block while it is made, so that no export holds all of its text. A file is
// replaced only when the new one is complete; a device or a FIFO (the null
// device, a pipe a reader holds) and an open descriptor such as standard
// output are written directly. Every write is checked.
#include <optional>
#include <string>
#include <string_view>

#include "base/file_replace.h"
#include "config/skin_manager.h"

namespace quorvan {

// Where text goes as it is made: writers append to Text() and call Spill()
// now and then, which hands the text on once it has grown past a block.
class TextSink {
 public:
  static constexpr size_t kBlockBytes = 256 * 1024;

  virtual ~TextSink() = default;
  std::string& Text() { return text_; }
  void Spill() {
    if (text_.size() >= kBlockBytes) Drain();
  }
  // Text made elsewhere (a block formatted on another thread), after what
  // Text() holds.
  void Append(std::string_view more);

 protected:
  // Hands the text on and empties it.
  void Drain();
  virtual void Put(std::string_view bytes) = 0;

 private:
  std::string text_;
};

// A sink that keeps all of the text, for exports wanted as one string.
class StringSink : public TextSink {
 public:
  // Everything written, once the writer is done.
  std::string Take();

 private:
  void Put(std::string_view bytes) override { kept_ += bytes; }
  std::string kept_;
};

// An export's file. Until Finish succeeds nothing is under the file's name
// but what was there before (an output dropped unfinished, by an error or by
// an exception, leaves no part of itself).
class ExportOutput : public TextSink {
 public:
  explicit ExportOutput(const std::string& path);
  // An open descriptor (standard output), written directly and left open;
  // name says where it goes in messages.
  ExportOutput(int fd, std::string name);
  ~ExportOutput() override;
  ExportOutput(const ExportOutput&) = delete;
  ExportOutput& operator=(const ExportOutput&) = delete;

  // Writes what is left and completes the file. False, with "Cannot write
  // 'NAME': reason" (in the words of the skin given) in error, when any
  // write failed or the file could not be completed.
  bool Finish(std::string* error, const CSkinManager& words = NoSkin());

 private:
  void Put(std::string_view bytes) override;
  std::string name_;
  std::optional<FileReplacement> replacement_;  // for a regular file
  int fd_ = -1;                                 // written directly
  bool ownFd_ = false;
  int error_ = 0;  // errno of the first failure
};

// Writes the bytes into path as an export, replacing a file only once the
// new one is complete. False, with "Cannot write 'PATH': reason" (in the
// words of the skin given) in error, when it cannot be written.
bool SaveExportFile(const std::string& path, const std::string& bytes, std::string* error,
                    const CSkinManager& words = NoSkin());

}  // namespace quorvan
