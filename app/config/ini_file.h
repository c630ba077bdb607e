#pragma once
// A small INI layer with the profile-file semantics the system relies on:
// section and key names match without regard to case; a write replaces the
// value in its own line and keeps every other line (comments included), adds
// the key or the section when missing, and creates the file.
#include <string>

// Reads section/key of the file; returns fallback when the file, the section
// or the key is missing. The value is cut to maxChars characters (UTF-8 code
// points). Leading and trailing blanks of the value are dropped.
std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& fallback, size_t maxChars);

// Writes section/key = value; returns false when the file cannot be written.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);
