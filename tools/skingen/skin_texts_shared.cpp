/*
 * Adds the texts that need no translation, mostly table column counts, to the key table a language
 * has filled.
 */
#include "config/skin_keys.h"
#include "tools/skingen/skin_texts.h"

namespace quorvan {

namespace skingen {

void AddSharedTexts(std::map<int, std::string>& keys) {
  const std::pair<int, const char*> shared[] = {
      {TXT_DriveColCount, "4"},         {TXT_ParkColCount, "5"},
      {TXT_ACCColCount, "4"},           {TXT_BrakeColCount, "4"},
      {TXT_OverSpeedColCount, "6"},     {TXT_OilColCount, "4"},
      {TXT_SummaryColCount, "9"},       {TXT_SpeedColCount, "4"},
      {TXT_CarInfoEditMaxLength, "32"}, {TXT_URL, "https://www.example.com/quorvan/"}};
  // emplace leaves an existing key untouched, so a language's own text wins.
  for (const auto& [key, text] : shared) keys.emplace(key, text);
}

}  // namespace skingen

}  // namespace quorvan
