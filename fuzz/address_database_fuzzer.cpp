// The address lookup (get_addr_from_file) on any database file, at points the
// file itself suggests (its rectangle, its first block, its first point, so
// that lookups get past the header). Every result is one of the documented
// ones, the buffer always ends in a NUL within its size and says "No Data"
// when nothing was found, and the cache answers a point again as the file did.
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "geocode/address_lookup.h"
#include "geocode/gis_format.h"
#include "geocode/tessaly.h"

using namespace quorvan;

namespace {

std::string DegreesText(uint32_t millionths) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%06u", millionths / 1000000, millionths % 1000000);
  return text;
}

uint32_t At(std::string_view bytes, size_t offset) {
  if (offset + 4 > bytes.size()) return 0;
  return gis::Load32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

bool Documented(int32_t result) { return result >= GIS_ERR_NO_MEMORY; }

void CheckBuffer(const std::u16string& buffer, int32_t size, int32_t result) {
  const size_t nul = buffer.find(u'\0');
  FUZZ_CHECK(nul != std::u16string::npos && nul < static_cast<size_t>(size));
  const std::u16string text = buffer.substr(0, nul);
  if (result < 0 || result == GIS_NO_MATCH) FUZZ_CHECK(text == u"No Data");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const uint8_t choice = input.Byte();
  const int32_t addressSize = GIS_MIN_ADDRESS_SIZE + input.Byte() % 128;
  const std::string_view database = input.Rest();

  const size_t firstBlock = gis::kFileHeaderSize;
  const uint64_t names = 32ull * (uint64_t(At(database, firstBlock + gis::kBlockHeaderLevel1Count)) +
                                  At(database, firstBlock + gis::kBlockHeaderLevel2Count)) +
                         40ull * At(database, firstBlock + gis::kBlockHeaderLevel3Count);
  const uint64_t firstPoint = firstBlock + gis::kBlockHeaderSize + names;
  uint32_t lat = 0, lon = 0;
  switch (choice % 4) {
    case 0:
      lat = At(database, gis::kFileHeaderLatMin), lon = At(database, gis::kFileHeaderLonMin);
      break;
    case 1:
      lat = At(database, firstBlock + gis::kBlockHeaderLatMin),
      lon = At(database, firstBlock + gis::kBlockHeaderLonMin);
      break;
    case 2:
      if (firstPoint < database.size()) lat = At(database, firstPoint), lon = At(database, firstPoint + 4);
      break;
    default:
      lat = At(database, gis::kFileHeaderLatMax) - choice, lon = At(database, gis::kFileHeaderLonMax) - choice;
      break;
  }
  const std::string latText = DegreesText(lat), lonText = DegreesText(lon);

  const fuzz::MemoryFile file(database);
  gis::AddressLookup lookup(file.Path());
  std::u16string first(static_cast<size_t>(addressSize), u'\x7F');
  const int32_t result = lookup.GetAddress(latText.c_str(), lonText.c_str(), first.data(), addressSize);
  FUZZ_CHECK(Documented(result));
  CheckBuffer(first, addressSize, result);

  std::u16string again(static_cast<size_t>(addressSize), u'\x7F');
  const int32_t second = lookup.GetAddress(latText.c_str(), lonText.c_str(), again.data(), addressSize);
  if (result >= 0) FUZZ_CHECK(second == result);  // the same distance, from the cache or the file
  CheckBuffer(again, addressSize, second);
  return 0;
}
