// The shared library shows exactly its two C functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

// Reads the library's dynamic symbol table through nm and compares the defined names as a set, so
// an extra visible symbol fails the test just as a missing function does.
TEST(TessalyExports, ExactlyTheTwoFunctions) {
  FILE* nm = popen("nm -D --defined-only " QUORVAN_LIB_DIR "/libTessaly.so", "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, nm)) {
    char type = 0;
    char name[400];
    if (std::sscanf(line, "%*s %c %399s", &type, name) == 2) names.insert(name);
  }
  ASSERT_EQ(pclose(nm), 0);
  EXPECT_EQ(names, (std::set<std::string>{"SetGisDbFileName", "get_addr_from_file"}));
}
