// Built into every program, test and benchmark of a sanitizer build, so
// that each run gets these settings whoever starts it: the test run, a
// developer's ctest, a program started by hand. Settings given in
// ASAN_OPTIONS or TSAN_OPTIONS come on top of them.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVAN_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define QUORVAN_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORVAN_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define QUORVAN_THREAD_SANITIZER 1
#endif

extern "C" {

#if defined(QUORVAN_ADDRESS_SANITIZER)
// The leak checker leaves the thread storage of shared libraries alone: this
// compiler's runtime takes some of its blocks for those of a glibc long gone
// and dies reading them ("Tracer caught signal 11").
const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

#if defined(QUORVAN_THREAD_SANITIZER)
// ICU sets up its shared tables once, behind atomics compiled into ICU
// itself, which ThreadSanitizer does not see: two threads that format their
// first date at the same moment then look like a race inside ICU. Each of
// our threads has formatters of its own, so no race of ours hides here.
const char* __tsan_default_suppressions() { return "race:libicuuc.so\nrace:libicui18n.so\n"; }
#endif

}  // extern "C"
