#pragma once
// A set of table files written so that a reader never sees a mix of two
// runs: the whole set is written into a fresh directory beside the target
// directory, which then takes the target's place in one step (the two
// directories are exchanged, and the old one removed). Files in the target
// that are not part of the set (the other format's tables, a user's notes)
// are carried over into the new directory. Writers of the same directory
// take turns (an exclusive lock on the directory that holds it), so two runs
// at once leave the set of one of them.
#include <string>
#include <vector>

#include "config/skin_manager.h"
#include "export/table_files.h"

namespace quorvan {

// Writes the files into dir (made, with its parents, when missing). A link at
// dir is followed: the directory it names gets the set. False, with
// "Cannot write 'PATH': reason" in error, when it cannot; dir then holds what
// it held before.
bool WriteTableSet(const std::string& dir, const std::vector<NamedFile>& files, std::string* error,
                   const CSkinManager& words = NoSkin());

}  // namespace quorvan
