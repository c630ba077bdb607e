#include "geocode/sjis_text.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <new>

namespace quorvan {

namespace gis {
namespace {

// One iconv run over the whole input. On a byte sequence the source code
// set cannot read, replacement (when given) is written to the output and the
// offending byte is skipped; without it the conversion fails.
bool Run(iconv_t cd, std::string_view in, std::string& out, std::string_view replacement, size_t badSequenceBytes) {
  out.clear();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char buffer[256];
  bool ok = true;
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, size_t(outPtr - buffer));
    if (r != size_t(-1)) continue;
    if (errno == E2BIG) continue;
    if (replacement.empty()) {
      ok = false;
      break;
    }
    // EILSEQ or EINVAL (a cut multi-byte sequence at the end).
    out.append(replacement);
    size_t skip = badSequenceBytes < inLeft ? badSequenceBytes : inLeft;
    inPtr += skip;
    inLeft -= skip;
  }
  if (ok) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, size_t(outPtr - buffer));
  }
  return ok;
}

bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return false;
  bool ok = Run(cd, in, out, {}, 0);
  iconv_close(cd);
  return ok;
}

// Lookups decode a few names each; opening a converter costs more than the
// conversion, so the library keeps converters open while it is loaded. A
// converter serves one thread at a time, and lookups on several threads each
// take the converter of their own slot, so that they seldom wait for one.
struct Decoder {
  std::mutex lock;
  iconv_t cd = iconv_t(-1);
};
constexpr unsigned kDecoders = 8;
Decoder decoders[kDecoders];
std::atomic<unsigned> nextDecoder{0};

Decoder& ThreadDecoder() {
  thread_local const unsigned slot = nextDecoder++ % kDecoders;
  return decoders[slot];
}

bool IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

std::u16string ShiftJisToUtf16(std::string_view sjis) {
  static const char kReplacement[] = "\xFD\xFF";  // U+FFFD, little-endian
  std::string bytes;
  {
    Decoder& decoder = ThreadDecoder();
    std::lock_guard<std::mutex> hold(decoder.lock);
    if (decoder.cd == iconv_t(-1)) decoder.cd = iconv_open("UTF-16LE", "CP932");
    // The converter ships with the C library: one that cannot be opened is
    // memory (or the modules it loads) run out, and the lookup fails for it.
    if (decoder.cd == iconv_t(-1)) throw std::bad_alloc();
    Run(decoder.cd, sjis, bytes, std::string_view(kReplacement, 2), 1);
  }
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
  return text;
}

void ReleaseShiftJisDecoder() {
  for (Decoder& decoder : decoders) {
    std::lock_guard<std::mutex> hold(decoder.lock);
    if (decoder.cd != iconv_t(-1)) iconv_close(decoder.cd);
    decoder.cd = iconv_t(-1);
  }
}

bool Utf8ToShiftJis(std::string_view utf8, std::string& sjis) { return Convert("CP932", "UTF-8", utf8, sjis); }

bool ShiftJisToUtf8(std::string_view sjis, std::string& utf8) { return Convert("UTF-8", "CP932", sjis, utf8); }

std::string_view CutShiftJis(std::string_view sjis, size_t maxBytes) {
  size_t end = 0;
  while (end < sjis.size()) {
    size_t width = IsShiftJisLeadByte(static_cast<unsigned char>(sjis[end])) ? 2 : 1;
    if (end + width > maxBytes) break;
    end += width;
  }
  return sjis.substr(0, end < sjis.size() ? end : sjis.size());
}

}  // namespace gis

}  // namespace quorvan
