#include "session/report_form_fields.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "app/config/skin_keys.h"

namespace report_form {
namespace {

struct Spec {
  int skinKey;
  Kind kind;
  const char* label;  // names the field in a message
  std::string ReportForm::*text = nullptr;
  int ReportForm::*number = nullptr;
};

const Spec kSpecs[kFieldCount] = {
    {TXT_XlsCompanyEdit, Kind::Text, "Company", &ReportForm::companyName},
    {TXT_XlsBranchEdit, Kind::Text, "Branch", &ReportForm::branchName},
    {TXT_XlsStartHourEdit, Kind::Hour, "Start hour", nullptr, &ReportForm::startHour},
    {TXT_XlsStartMinuteEdit, Kind::Minute, "Start minute", nullptr, &ReportForm::startMinute},
    {TXT_XlsEndHourEdit, Kind::Hour, "End hour", nullptr, &ReportForm::endHour},
    {TXT_XlsEndMinuteEdit, Kind::Minute, "End minute", nullptr, &ReportForm::endMinute},
    {TXT_XlsStartMeterEdit, Kind::Unsigned, "Start meter"},
    {TXT_XlsCarModelEdit, Kind::Text, "Car model", &ReportForm::carModel},
    {TXT_XlsCarNumEdit1, Kind::Text, "Car number", &ReportForm::carNumber1},
    {TXT_XlsCarNumEdit2, Kind::Text, "Car number", &ReportForm::carNumber2},
    {TXT_XlsCarNumEdit3, Kind::Text, "Car number", &ReportForm::carNumber3},
    {TXT_XlsReportNumEdit, Kind::ReportNumber, "Report number", &ReportForm::reportNumber},
    {TXT_XlsDriverFirstEdit, Kind::Text, "Driver's first name", &ReportForm::driverFirstName},
    {TXT_XlsDriverLastEdit, Kind::Text, "Driver's last name", &ReportForm::driverLastName},
    {TXT_XlsPassengerFirstEdit, Kind::Text, "Passenger's first name", &ReportForm::passengerFirstName},
    {TXT_XlsPassengerLastEdit, Kind::Text, "Passenger's last name", &ReportForm::passengerLastName},
};

// Decimal digits with blanks around them; nothing for anything else or a
// number beyond what an unsigned int holds.
std::optional<unsigned> ReadUnsigned(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const size_t last = text.find_last_not_of(" \t");
  const std::string digits = text.substr(first, last - first + 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  errno = 0;
  const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
  if (errno == ERANGE || value > UINT_MAX) return std::nullopt;
  return static_cast<unsigned>(value);
}

Refusal Refuse(int field, const std::string& what) { return {field, std::string(kSpecs[field].label) + ": " + what}; }

}  // namespace

Kind KindOf(int field) { return field >= 0 && field < kFieldCount ? kSpecs[field].kind : Kind::Text; }
int SkinKeyOf(int field) { return field >= 0 && field < kFieldCount ? kSpecs[field].skinKey : -1; }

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

std::optional<Refusal> ReadTexts(const Texts& texts, ReportForm& form) {
  ReportForm read = form;
  for (int f = 0; f < kFieldCount; ++f) {
    const std::string& text = texts[static_cast<size_t>(f)];
    const Kind kind = kSpecs[f].kind;
    if (kind == Kind::Text || kind == Kind::ReportNumber) {
      read.*kSpecs[f].text = text;
      continue;
    }
    const std::optional<unsigned> value = ReadUnsigned(text);
    if (kind == Kind::Unsigned) {
      if (!value) return Refuse(f, "please enter a whole number of 0 or more.");
      read.startMeter = *value;
      continue;
    }
    const unsigned high = kind == Kind::Hour ? 23 : 59;
    if (!value || *value > high)
      return Refuse(f, "please enter an integer between 0 and " + std::to_string(high) + ".");
    read.*kSpecs[f].number = static_cast<int>(*value);
  }
  // The remaining checks (the report number's length) are the report's own.
  if (std::optional<std::string> error = FindFormError(read)) return Refusal{ReportNumber, *error};
  form = read;
  return std::nullopt;
}

}  // namespace report_form
