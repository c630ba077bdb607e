/*
 * Checks that binding the zip library at run time either succeeds with its functions set, or fails
 * with a message naming the cause and leaves zip_strerror null.
 */
#include "export/zip_library.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

TEST(ZipLibrary, BindsEveryFunctionOrSaysWhatIsMissing) {
  struct Case {
    const char* file;
    bool bound;
    std::string error;
  };
  // Errors are compared by their beginnings, as the loader's own words follow the first. libc.so.6
  // loads but lacks the functions.
  const Case cases[] = {
      {quorvan::kZipLibraryFile, true, ""},
      {"libzip-not-there.so.9", false, "cannot load the zip library libzip-not-there.so.9: "},
      {"libc.so.6", false, "the zip library libc.so.6 has no function zip_close"},
  };
  for (const Case& c : cases) {
    quorvan::ZipFunctions functions;
    std::string error;
    EXPECT_EQ(quorvan::BindZipFunctions(c.file, functions, error), c.bound) << c.file;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.file;
    EXPECT_EQ(functions.zip_strerror != nullptr, c.bound) << c.file;
  }
  EXPECT_NE(quorvan::ZipLibrary(), nullptr);
}

}  // namespace
