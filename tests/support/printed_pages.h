#pragma once
// A workbook printed as a person would print it: converted to PDF by
// LibreOffice, and the text of each page read back with pdftotext. The
// conversion takes seconds, so a test converts once and checks much.
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace printed_pages {

// The standard output of a shell command, when it exits with 0.
inline std::optional<std::string> CommandOutput(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

inline std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// LibreOffice and the PDF tools are there.
inline bool CanPrint() {
  return CommandOutput("command -v soffice").has_value() && CommandOutput("command -v pdftotext").has_value() &&
         CommandOutput("command -v pdfinfo").has_value();
}

// The text of each printed page of the workbook (PDF and a LibreOffice
// profile go into work); nothing when the conversion fails.
inline std::optional<std::vector<std::string>> PrintedPages(const std::string& workbook, const std::string& work) {
  std::filesystem::create_directories(work + "/profile");
  std::string stem = std::filesystem::path(workbook).stem().string();
  if (!CommandOutput("cd " + ShellQuoted(work) + " && HOME=" + ShellQuoted(work + "/profile") +
                     " timeout 180 soffice --headless --norestore --convert-to pdf " + ShellQuoted(workbook)))
    return std::nullopt;
  std::string pdf = work + "/" + stem + ".pdf";
  std::optional<std::string> info = CommandOutput("pdfinfo " + ShellQuoted(pdf));
  if (!info) return std::nullopt;
  size_t at = info->find("Pages:");
  if (at == std::string::npos) return std::nullopt;
  int count = std::stoi(info->substr(at + 6));
  std::vector<std::string> pages;
  for (int page = 1; page <= count; ++page) {
    std::optional<std::string> text = CommandOutput("pdftotext -f " + std::to_string(page) + " -l " +
                                                    std::to_string(page) + " " + ShellQuoted(pdf) + " -");
    if (!text) return std::nullopt;
    pages.push_back(*text);
  }
  return pages;
}

}  // namespace printed_pages
