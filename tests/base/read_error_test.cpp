// The one text every caller builds its message on: path, line and reason,
// each left out where there is none.
#include "base/read_error.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

using quorvan::PathShown;
using quorvan::ReadError;

TEST(ReadErrorText, LeavesOutWhatThereIsNot) {
  struct Case {
    ReadError error;
    PathShown shown;
    const char* text;
  };
  const Case cases[] = {
      {{"/d/Config.ini", 0, 0, true, "it is empty"}, PathShown::Plain, "/d/Config.ini: it is empty"},
      {{"places.csv", 7, 0, true, "expected 6 fields, found 2"},
       PathShown::Plain,
       "places.csv: line 7: expected 6 fields, found 2"},
      {{"", 7, 0, true, "a quoted field is not closed"}, PathShown::Plain, "line 7: a quoted field is not closed"},
      {{"", 0, 0, true, "it is not one quoted text"}, PathShown::Quoted, "it is not one quoted text"},
      {{"a b.gog", 0, 2, false, "No such file or directory"},
       PathShown::Quoted,
       "'a b.gog': No such file or directory"},
      {{"x.csv", 3, 5, false, "Input/output error"}, PathShown::Quoted, "'x.csv': line 3: Input/output error"},
      {{}, PathShown::Plain, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadErrorText(c.error, c.shown), c.text) << c.text;
}

}  // namespace
