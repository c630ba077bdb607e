#pragma once
// libzip, bound at run time the first time a workbook is opened. It brings a
// cryptography library with it, and loading and relocating the two at every
// start would cost each command (a day's report on the terminal takes a few
// milliseconds in all) more than its own work, though only a spreadsheet
// report or a workbook edit ever uses them.
#include <zip.h>

#include <string>

namespace quorvan {

// clang-format off
// The functions the workbook package uses, listed once.
#define QUORVAN_ZIP_FUNCTIONS(X)                                                                          \
  X(zip_close) X(zip_delete) X(zip_discard) X(zip_error_fini) X(zip_error_init) X(zip_fclose)           \
  X(zip_file_add) X(zip_file_set_mtime)                                                                  \
  X(zip_file_replace) X(zip_fopen_index) X(zip_fread) X(zip_name_locate) X(zip_open_from_source)         \
  X(zip_set_file_compression) X(zip_source_buffer) X(zip_source_buffer_create) X(zip_source_close)       \
  X(zip_source_free) X(zip_source_keep) X(zip_source_open) X(zip_source_read) X(zip_source_seek)         \
  X(zip_source_tell) X(zip_stat_index) X(zip_stat_init) X(zip_strerror)
// clang-format on

struct ZipFunctions {
#define QUORVAN_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
  QUORVAN_ZIP_FUNCTIONS(QUORVAN_ZIP_MEMBER)
#undef QUORVAN_ZIP_MEMBER
};

// The library's file name as the build found it.
extern const char kZipLibraryFile[];

// Binds every function of the library file (through the normal library
// search); false with why in error when the library or a function is
// missing. The library then stays loaded for the rest of the process.
bool BindZipFunctions(const char* file, ZipFunctions& functions, std::string& error);

// kZipLibraryFile's functions, bound on the first call (from any thread);
// nullptr when they cannot be, with why in error.
const ZipFunctions* ZipLibrary(std::string* error = nullptr);

}  // namespace quorvan
