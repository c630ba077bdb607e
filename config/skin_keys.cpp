#include "config/skin_keys.h"

namespace quorvan {

namespace {
#define QUORVAN_KEY_NAME(name) #name,
const char* const kImageKeys[IMG_KEY_COUNT] = {QUORVAN_SKIN_IMAGE_KEYS(QUORVAN_KEY_NAME)};
const char* const kTextKeys[TXT_KEY_COUNT] = {QUORVAN_SKIN_TEXT_KEYS(QUORVAN_KEY_NAME)};
#undef QUORVAN_KEY_NAME
}  // namespace

const char* SkinImageKeyName(int index) { return index >= 0 && index < IMG_KEY_COUNT ? kImageKeys[index] : ""; }
const char* SkinTextKeyName(int index) { return index >= 0 && index < TXT_KEY_COUNT ? kTextKeys[index] : ""; }

}  // namespace quorvan
