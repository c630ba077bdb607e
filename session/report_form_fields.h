#pragma once
// The sixteen fields of the Excel form as texts: which skin entry places
// each, which value of the report's form it edits, and how a text is read
// back, with the message for a value that is refused.
#include <array>
#include <optional>
#include <string>

#include "export/spreadsheet_report.h"

namespace quorvan {

namespace report_form {

enum Field : int {
  Company,
  Branch,
  StartHour,
  StartMinute,
  EndHour,
  EndMinute,
  StartMeter,
  CarModel,
  CarNumber1,
  CarNumber2,
  CarNumber3,
  ReportNumber,
  DriverFirst,
  DriverLast,
  PassengerFirst,
  PassengerLast,
  kFieldCount
};

enum class Kind { Text, Hour, Minute, Unsigned, ReportNumber };

Kind KindOf(int field);
int SkinKeyOf(int field);   // the "UI_TEXT" entry whose rectangle places the field
int LabelKeyOf(int field);  // the message (SkinMessageKey) that names the field; -1 out of range
using Texts = std::array<std::string, kFieldCount>;

// The texts a form shows.
Texts TextsOf(const ReportForm& form);

struct Refusal {
  int field;            // the first field whose text was refused
  std::string message;  // what to tell the user
};

// Reads the texts into the form's values (the dates stay as they were).
// Numbers are whole decimal numbers without sign, blanks around them
// allowed; hours 0-23, minutes 0-59; the report number at most 12
// characters. On a refusal the form is left unchanged; the message is in
// the words of the skin given.
std::optional<Refusal> ReadTexts(const Texts& texts, ReportForm& form, const CSkinManager& words = NoSkin());

}  // namespace report_form

}  // namespace quorvan
