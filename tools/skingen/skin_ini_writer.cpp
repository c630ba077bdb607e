/*
 * Builds a skin file as one string: a commented head, then the sections for the language, images,
 * texts, tips and messages. SkinFileText walks two tables of key ranges, takes rectangles and file
 * names from the layout and words from the language, and hands over to TipSection and
 * MessageSection. Values are checked before they are appended, and the first bad one ends the run
 * with an error. The key ranges rely on the numeric order of the key enumerations.
 */
#include "tools/skingen/skin_ini_writer.h"

#include "config/skin_keys.h"
#include "config/skin_messages.h"
#include "tools/skingen/skin_layout.h"

namespace quorvan {

namespace skingen {

namespace {

// A run of consecutive keys, both ends included, written under one comment.
struct Group {
  int first, last;
  const char* comment;  // lines separated by '\n'
};

// The file lists the images in this order. No check compares these ranges with the full set of
// image keys, so a new image key has to be put into a range by hand.
const Group kImageGroups[] = {
    {IMG_BG_Main, IMG_Eco_Start, "Window background (its magenta pixels are cut away) and the fuel tab's overlays"},
    {IMG_Minimize_Main, IMG_Close_Main,
     "Title bar buttons: three frames side by side (normal, hover, pressed);\n"
     "width and height are one frame's"},
    {IMG_DriveS_Main, IMG_SummaryS_Main, "Tabs; their rectangles are where a click selects them"},
    {IMG_DriveL_Main, IMG_SummaryL_Main, "Selected tabs, joined to the page below"},
    {IMG_Print_Main, IMG_Play_Main, "Buttons"},
    {IMG_SelDrvRecFileBG_Main, IMG_SelDrvRecTimeBG_Main, "Backgrounds of the recordings and period cards"},
    {IMG_Dot1_Main, IMG_DotEco2_Main, "Bullets of the rule captions and of the report form's labels"},
    {IMG_BG_Setting, IMG_Save_Setting, "Settings dialog: background and buttons"},
    {IMG_Save_Oil, IMG_Save_Oil, "Shown on the fuel tab only"},
};

// These ranges must follow one another without a gap or overlap, from key 0 to the last text key.
// SkinFileText checks this, so a new text key outside them makes every skin fail until it is given
// a group.
const Group kTextGroups[] = {
    {TXT_ProgramTitle, TXT_ProgramTitle, "Title, drawn in the title bar"},
    {TXT_DriveColCount, TXT_SpeedColCount, "Number of columns of each report table"},
    {TXT_DriveCol1, TXT_DriveRow2, "Drive table: %s is the distance unit (Km or mp)"},
    {TXT_ParkCol1, TXT_ParkCol5, "Parking table"},
    {TXT_AccCol1, TXT_BrakeCol4, "Sudden acceleration and braking tables: %s is the speed unit"},
    {TXT_SummaryCol1, TXT_SummaryRow1,
     "Summary table: %s is the distance unit in columns 2, 8 and 9, the speed unit in column 5"},
    {TXT_OverSpeedCol1, TXT_OverSpeedCol2_2, "Over-speed table: %s is the distance unit"},
    {TXT_OilCol1, TXT_OilRow1, "Fuel table: %s is the distance unit"},
    {TXT_SpeedCol1, TXT_SpeedCol4, "Speed table (always in km/h)"},
    {TXT_SettingPark1, TXT_SettingOverSpeed3,
     "Settings dialog help lines, drawn bottom-aligned in their rectangles: %s is the speed unit;\n"
     "SettingPark4: speed (%f) unit (%s) minutes (%d) seconds (%d);\n"
     "SettingAcc2/Brake2: speed (%f) unit (%s); SettingOverSpeed3: speed (%f) unit (%s) seconds (%d)"},
    {TXT_SettingParkSpeed, TXT_SettingEcoTime, "Positions of the settings dialog's fields"},
    {TXT_CarInfoEdit, TXT_GridListEco, "Main window fields, tables and map"},
    {TXT_RuleDrive1, TXT_RuleSpeed2,
     "Rule lines above each table. Line 1 (the thresholds):\n"
     "  RuleDrive1      minutes (%d) and seconds (%d) of the parking time the run uses,\n"
     "                  the one of the camera's card when it is read (a drive is not split there)\n"
     "  RulePark1       speed (%f) unit (%s) minutes (%d) seconds (%d)\n"
     "  RuleAcc1/Brake1 speed (%f) unit (%s)\n"
     "  RuleOverSpeed1  speed (%f) unit (%s) seconds (%d)\n"
     "Line 2 (the period): start year month day (%d) weekday (%s)\n"
     "then end year month day (%d) weekday (%s)\n"
     "The fuel and summary tabs show only line 2, in the first line's place."},
    {TXT_WaitForAddress, TXT_FileOpenXlsm,
     "Progress and file dialogs (filters: description|pattern pairs ending in ||)"},
    {TXT_PrintHeaderReport, TXT_PrintHeaderSpeed, "Report titles (printouts and the Excel report)"},
    {TXT_CloseRequest, TXT_TITLEURL,
     "Messages; the title link's rectangle and address (a web address, or a page from the program's folder)"},
    {TXT_Sun, TXT_TimeSecond, "Weekday names (Sunday first) and duration units"},
    {TXT_SystemFormat, TXT_CustomTime, "Date and time style: 1 = the system's style; 0 = the separators below"},
    {TXT_XlsCompanyName, TXT_XlsLastName,
     "Excel report form: labels (a bullet and the text; the start and end dates are drawn 30 px\n"
     "right of their labels, the units 10 px right of their fields, the name captions above the\n"
     "driver's fields)"},
    {TXT_XlsCompanyEdit, TXT_XlsPassengerFirstEdit, "Excel report form: fields"},
    {TXT_XlsTimeError, TXT_XlsTimeError, "Excel report form: message"},
};

// Puts "; " before each line, so "a\nb" becomes "; a\n; b\n". An empty line becomes a bare ";"
// with no trailing blank.
std::string Comment(const char* text) {
  std::string out;
  std::string line;
  for (const char* c = text;; ++c) {
    // The terminator ends a line just as '\n' does, so the last line is written without needing a
    // line break of its own.
    if (*c == '\n' || *c == '\0') {
      out += line.empty() ? ";\n" : "; " + line + "\n";
      line.clear();
      if (*c == '\0') break;
    } else {
      line += *c;
    }
  }
  return out;
}

// A box of 58, 16, 300, 24 with the text Title gives "key=58,16,300,24,Title". A position without
// a text still ends in the fourth comma.
std::string Entry(const char* key, const Box& b, const std::string& text) {
  return std::string(key) + "=" + std::to_string(b.x) + "," + std::to_string(b.y) + "," + std::to_string(b.w) + "," +
         std::to_string(b.h) + "," + text + "\n";
}

// Keys whose entry is a position only; every other key needs its text.
bool PositionOnly(int key) {
  // The ranges include both ends and follow the enumeration's order, so a key inserted inside one
  // becomes a position only and is then refused a text.
  return (key >= TXT_SettingParkSpeed && key <= TXT_CarInfoEdit) ||
         (key >= TXT_SelDrvFileEdit && key <= TXT_GridListEco) ||
         (key >= TXT_XlsCompanyEdit && key <= TXT_XlsPassengerFirstEdit);
}

// Texts a language may leave empty: the words after a duration's seconds,
// for durations written 00:05:02.
bool MayBeEmpty(int key) { return key == TXT_TimeSecond; }

// A value the file gives back as written: one line, no blanks around it.
bool OneLine(const std::string& text) {
  // An empty text passes; whether a key may be empty is for the callers to decide.
  return text.find_first_of("\r\n") == std::string::npos &&
         (text.empty() || (text.front() != ' ' && text.back() != ' '));
}
// An entry's text also ends at a comma, and "\n" in it is a line break.
bool Writable(const std::string& text) {
  // The last search is for the two characters backslash and n. A real line break has already
  // failed in OneLine.
  return OneLine(text) && text.find(',') == std::string::npos && text.find("\\n") == std::string::npos;
}

// Tabs count by their normal images; the images of the selected tabs take no tip, so a tab's words
// stand in the file once.
bool HasTip(int imageKey) {
  return IsButton(imageKey) || (imageKey >= IMG_DriveS_Main && imageKey <= IMG_SummaryS_Main);
}

// The tips of one section's keys: every key that wants one has one, no
// other key has one.
bool WriteTips(const LanguageTexts& lang, const std::map<int, std::string>& tips, int keyCount,
               const char* (*keyName)(int), bool (*wantsTip)(int), std::string& text, std::string& error) {
  for (int key = 0; key < keyCount; ++key) {
    auto found = tips.find(key);
    // A missing tip and an empty one are treated alike.
    const std::string tip = found == tips.end() ? std::string() : found->second;
    // True when the two disagree, in either direction: a wanted tip that is empty, or a tip on a
    // key that shows none. The message below tells the two cases apart by whether the tip is
    // empty.
    if (tip.empty() != !wantsTip(key)) {
      error = lang.name + ": " + keyName(key) + (tip.empty() ? " has no tip" : " shows no tip");
      return false;
    }
    // Commas are allowed here, since a tip's line holds no rectangle before its text.
    if (!OneLine(tip)) {
      error = lang.name + ": the tip of " + keyName(key) + " holds a line break or outer blanks";
      return false;
    }
    if (!tip.empty()) text += std::string(keyName(key)) + "=" + tip + "\n";
  }
  return true;
}

// What every button and tab does, and what goes into every field, for their
// tooltips and for screen readers.
bool TipSection(const LanguageTexts& lang, std::string& text, std::string& error) {
  // Image keys and text keys share this one section, each with its own name function and its own
  // test of which keys want a tip. A failure among the images ends it before the fields are looked
  // at.
  text += "\n[UI_TIP]\n";
  text += "\n" + Comment(
                     "What each button and tab does: its tooltip, and the name screen readers say.\n"
                     "Keyed by the image key; a tab by its normal image.");
  if (!WriteTips(lang, lang.tips, IMG_KEY_COUNT, SkinImageKeyName, HasTip, text, error)) return false;
  text += "\n" + Comment(
                     "What goes into each field: its tooltip, and what screen readers say after its\n"
                     "name (the names are messages of UI_MESSAGE). Keyed by the text key that places it.");
  return WriteTips(lang, lang.fieldTips, TXT_KEY_COUNT, SkinTextKeyName, IsField, text, error);
}

// A text as the file holds it: a line break as "\n".
std::string WithEscapedLineBreaks(const std::string& text) {
  // A text of "a", a line break and "b" grows from three characters to four, as the break becomes
  // a backslash and an n.
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

// The window's own texts, every one in the language's words, keeping the
// placeholders of the English so that no file name or cause goes missing.
bool MessageSection(const LanguageTexts& lang, std::string& text, std::string& error) {
  text += "\n[UI_MESSAGE]\n";
  text += "\n" + Comment(
                     "The program's own messages and captions, and the words of the map's route and\n"
                     "of the speed chart. \"\\n\" is a line break; %1, %2, ... are\n"
                     "what the program puts in (a file name, a cause, a number): keep every one.\n"
                     "A key left out, or a text without one of its placeholders, shows in English.");
  // Goes through every message key, not through the language's map, so a message that was
  // forgotten is found and named.
  for (int key = 0; key < MSG_KEY_COUNT; ++key) {
    const char* name = SkinMessageKeyName(key);
    auto found = lang.messages.find(key);
    const std::string message = found == lang.messages.end() ? std::string() : found->second;
    if (message.empty()) {
      error = lang.name + ": the message " + name + " has no text";
      return false;
    }
    // The English fallback is the measure: a translation that drops a %1 found there is refused
    // here.
    if (quorvan::PlaceholdersOf(message) != quorvan::PlaceholdersOf(SkinMessageFallback(key))) {
      error = lang.name + ": the message " + name + " does not keep the placeholders of its English";
      return false;
    }
    const std::string written = WithEscapedLineBreaks(message);
    // The line breaks are escaped by now, so OneLine can fail only on a carriage return or outer
    // blanks. A backslash and n typed in the message must be looked for in the unescaped text,
    // because after escaping it looks the same as a real break.
    if (!OneLine(written) || message.find("\\n") != std::string::npos) {
      error = lang.name + ": the message " + name + " holds a carriage return, \"\\n\" or outer blanks";
      return false;
    }
    text += std::string(name) + "=" + written + "\n";
  }
  return true;
}

}  // namespace

// The text is replaced, then grows section by section, so after a false result it holds an
// unfinished file and must not be written. The error is set on each failure and left alone on
// success.
bool SkinFileText(const LanguageTexts& lang, std::string& text, std::string& error) {
  text = Comment(lang.header.c_str());
  text += Comment(
      "\n"
      "Every entry is \"x,y,width,height,text\". A comma ends the text, so texts\n"
      "hold no commas; \"\\n\" in a text is a line break. For a column header the\n"
      "width is the column's width in pixels. Texts with \"%\" conversions are\n"
      "filled in by the program: keep their conversions and their order.\n"
      "Image names are relative to the image folder (ImagePath in Config.ini).\n"
      "\n"
      "This file and its bitmaps are made by quorvan_make_skin (tools/skingen):\n"
      "change the layout or the texts there and make the skin again.");
  // Writable accepts an empty text, so emptiness is tested separately.
  if (!Writable(lang.language) || lang.language.empty()) {
    error = lang.name + ": the skin names no language, or one that is not a plain code";
    return false;
  }
  text += "\n[UI_SKIN]\n";
  text += "\n" + Comment(
                     "The language of the skin's words, as a code (en, ja, de_CH): the buttons\n"
                     "and dialogs the program takes from Qt speak it too. English when left out.");
  text += "Language=" + lang.language + "\n";
  text += "\n[UI_IMAGE]\n";
  for (const Group& g : kImageGroups) {
    text += "\n" + Comment(g.comment);
    for (int key = g.first; key <= g.last; ++key)
      text += Entry(SkinImageKeyName(key), ImageBox(key), ImageFileName(key, lang.folder));
  }
  text += "\n[UI_TEXT]\n";
  // The key the next group has to start with. If a group ends at key 4, the next must start at 5;
  // any other number is a gap, an overlap or a wrong order.
  int expected = 0;
  for (const Group& g : kTextGroups) {
    if (g.first != expected) {
      error = std::string("text keys out of order at ") + SkinTextKeyName(g.first);
      return false;
    }
    text += "\n" + Comment(g.comment);
    for (int key = g.first; key <= g.last; ++key) {
      auto found = lang.keys.find(key);
      const std::string value = found == lang.keys.end() ? std::string() : found->second;
      // Fails when a key that needs a text has none, or when a position-only key has one. An empty
      // TXT_TimeSecond would fail the first test, and MayBeEmpty lets it through.
      if (value.empty() != PositionOnly(key) && !(value.empty() && MayBeEmpty(key))) {
        error = lang.name + ": " + SkinTextKeyName(key) + (value.empty() ? " has no text" : " is a position only");
        return false;
      }
      if (!Writable(value)) {
        error = lang.name + ": the text of " + SkinTextKeyName(key) + " holds a comma, a line break or outer blanks";
        return false;
      }
      text += Entry(SkinTextKeyName(key), TextBox(key), value);
    }
    expected = g.last + 1;
  }
  // The loop has shown that the groups join up from key 0, so ending at the key count means that
  // each text key was written once.
  if (expected != TXT_KEY_COUNT) {
    error = "not every text key has a group";
    return false;
  }
  // The tips come before the messages, and a failure in the tips leaves the messages unchecked, so
  // the error names the first problem found.
  return TipSection(lang, text, error) && MessageSection(lang, text, error);
}

}  // namespace skingen

}  // namespace quorvan
