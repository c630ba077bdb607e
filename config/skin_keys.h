#pragma once
// Key lists of the skin file: the index of a key in its list is the key index
// every caller uses.
#include "config/skin_key_list.h"

namespace quorvan {

// Keys of section "UI_IMAGE".
enum SkinImageKey : int {
#define QUORVAN_IMAGE_KEY(name) IMG_##name,
  QUORVAN_SKIN_IMAGE_KEYS(QUORVAN_IMAGE_KEY)
#undef QUORVAN_IMAGE_KEY
      IMG_KEY_COUNT
};

// Keys of section "UI_TEXT".
enum SkinTextKey : int {
#define QUORVAN_TEXT_KEY(name) TXT_##name,
  QUORVAN_SKIN_TEXT_KEYS(QUORVAN_TEXT_KEY)
#undef QUORVAN_TEXT_KEY
      TXT_KEY_COUNT
};

// The indices the report tables and the files of other installations rely on.
static_assert(IMG_KEY_COUNT == 39 && TXT_KEY_COUNT == 164);
static_assert(IMG_Save_Oil == 38 && IMG_BG_Setting == 34);
static_assert(TXT_DriveCol1 == 9 && TXT_ParkCol1 == 16 && TXT_AccCol1 == 21 && TXT_BrakeCol1 == 25 &&
              TXT_SummaryCol1 == 29 && TXT_OverSpeedCol1 == 39 && TXT_OilCol1 == 46 && TXT_SpeedCol1 == 51);
static_assert(TXT_XlsTimeError == 163);

// The key names, by index.
const char* SkinImageKeyName(int index);
const char* SkinTextKeyName(int index);

}  // namespace quorvan
