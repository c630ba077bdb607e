/*
 * Turns the report form's values into edit texts and back, driven by one table with a row for each
 * field. TextsOf writes the values out; ReadTexts parses the texts in field order into a copy of
 * the form, has FindFormProblem check the result, and hands the copy over only when nothing was
 * refused. Both find a value through the member pointers in its row.
 */
#include "session/report_form_fields.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "config/skin_keys.h"

namespace quorvan {

namespace report_form {
namespace {

struct Spec {
  int skinKey;
  Kind kind;
  int label;  // names the field in a message (SkinMessageKey)
  // At most one of the two pointers is set. With both null the row stands for startMeter, which
  // TextsOf and ReadTexts reach by name.
  std::string ReportForm::*text = nullptr;
  int ReportForm::*number = nullptr;
};

// Rows are found by Field value, so their order must be that of the enum; a row out of place would
// tie a text to the wrong value.
const Spec kSpecs[kFieldCount] = {
    {TXT_XlsCompanyEdit, Kind::Text, MSG_FormCompany, &ReportForm::companyName},
    {TXT_XlsBranchEdit, Kind::Text, MSG_FormBranch, &ReportForm::branchName},
    {TXT_XlsStartHourEdit, Kind::Hour, MSG_FormStartHour, nullptr, &ReportForm::startHour},
    {TXT_XlsStartMinuteEdit, Kind::Minute, MSG_FormStartMinute, nullptr, &ReportForm::startMinute},
    {TXT_XlsEndHourEdit, Kind::Hour, MSG_FormEndHour, nullptr, &ReportForm::endHour},
    {TXT_XlsEndMinuteEdit, Kind::Minute, MSG_FormEndMinute, nullptr, &ReportForm::endMinute},
    {TXT_XlsStartMeterEdit, Kind::Unsigned, MSG_FormStartMeter},
    {TXT_XlsCarModelEdit, Kind::Text, MSG_FormCarModel, &ReportForm::carModel},
    {TXT_XlsCarNumEdit1, Kind::Text, MSG_FormCarNumber, &ReportForm::carNumber1},
    {TXT_XlsCarNumEdit2, Kind::Text, MSG_FormCarNumber, &ReportForm::carNumber2},
    {TXT_XlsCarNumEdit3, Kind::Text, MSG_FormCarNumber, &ReportForm::carNumber3},
    {TXT_XlsReportNumEdit, Kind::ReportNumber, MSG_FormReportNumber, &ReportForm::reportNumber},
    {TXT_XlsDriverFirstEdit, Kind::Text, MSG_FormDriverFirstName, &ReportForm::driverFirstName},
    {TXT_XlsDriverLastEdit, Kind::Text, MSG_FormDriverLastName, &ReportForm::driverLastName},
    {TXT_XlsPassengerFirstEdit, Kind::Text, MSG_FormPassengerFirstName, &ReportForm::passengerFirstName},
    {TXT_XlsPassengerLastEdit, Kind::Text, MSG_FormPassengerLastName, &ReportForm::passengerLastName},
};

// Decimal digits with blanks around them; nothing for anything else or a
// number beyond what an unsigned int holds.
std::optional<unsigned> ReadUnsigned(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const size_t last = text.find_last_not_of(" \t");
  // For " 42 " first is 1 and last is 2, which leaves "42". A blank inside, as in "4 2", or a sign
  // is refused by the digit check.
  const std::string digits = text.substr(first, last - first + 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // strtoull sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
  // number. The second test catches values that fit its wider type but not an unsigned int.
  errno = 0;
  const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
  if (errno == ERANGE || value > UINT_MAX) return std::nullopt;
  return static_cast<unsigned>(value);
}

// The field a problem the report found is about.
int FieldOf(const FormProblem& problem) {
  for (int f = 0; f < kFieldCount; ++f)
    if ((problem.text && kSpecs[f].text == problem.text) || (problem.number && kSpecs[f].number == problem.number))
      return f;
  return ReportNumber;
}

}  // namespace

// These three accept any int, so a caller may pass a field number without checking it first.
Kind KindOf(int field) { return field >= 0 && field < kFieldCount ? kSpecs[field].kind : Kind::Text; }
int SkinKeyOf(int field) { return field >= 0 && field < kFieldCount ? kSpecs[field].skinKey : -1; }
int LabelKeyOf(int field) { return field >= 0 && field < kFieldCount ? kSpecs[field].label : -1; }

Texts TextsOf(const ReportForm& form) {
  Texts texts;
  for (int f = 0; f < kFieldCount; ++f) {
    const Spec& field = kSpecs[f];
    texts[static_cast<size_t>(f)] = field.text     ? form.*field.text
                                    : field.number ? std::to_string(form.*field.number)
                                                   : std::to_string(form.startMeter);
  }
  return texts;
}

std::optional<Refusal> ReadTexts(const Texts& texts, ReportForm& form, const CSkinManager& words) {
  // Work goes into a copy, so a refusal at a later field cannot leave earlier ones changed in
  // form.
  ReportForm read = form;
  for (int f = 0; f < kFieldCount; ++f) {
    const std::string& text = texts[static_cast<size_t>(f)];
    const Kind kind = kSpecs[f].kind;
    // Rows of these two kinds must have a text pointer, as it is used here unchecked.
    if (kind == Kind::Text || kind == Kind::ReportNumber) {
      read.*kSpecs[f].text = text;
      continue;
    }
    const std::optional<unsigned> value = ReadUnsigned(text);
    const std::string& label = words.GetMessage(kSpecs[f].label);
    if (kind == Kind::Unsigned) {
      if (!value) return Refusal{f, words.Message(MSG_FormWholeNumber, {label})};
      read.startMeter = *value;
      continue;
    }
    // An hour of "23" passes and "24" is refused with the bounds 0 and 23 in the message; an empty
    // text is refused the same way.
    const unsigned high = kind == Kind::Hour ? 23 : 59;
    if (!value || *value > high)
      return Refusal{f, words.Message(MSG_FormIntegerRange, {label, "0", std::to_string(high)})};
    read.*kSpecs[f].number = static_cast<int>(*value);
  }
  // The remaining checks (line breaks, the report number's length) are the
  // report's own.
  if (const std::optional<FormProblem> problem = FindFormProblem(read))
    return Refusal{FieldOf(*problem), FormProblemMessage(*problem, words)};
  form = read;
  return std::nullopt;
}

}  // namespace report_form

}  // namespace quorvan
