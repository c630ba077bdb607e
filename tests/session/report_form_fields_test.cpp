/*
 * Checks how a ReportForm turns into the texts its fields are edited as, and back. TextsOf writes
 * the form into an array indexed by the report_form field constants, and ReadTexts either fills a
 * form from such an array or returns a refusal holding the field and a message. The tests start
 * from the texts of one valid form and change single entries, so the changed entry decides the
 * result.
 */
#include "session/report_form_fields.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

using report_form::Texts;

Texts GoodTexts() {
  ReportForm form;
  form.companyName = "Quorvan Logistics";
  form.startHour = 8;
  form.startMinute = 5;
  form.endHour = 17;
  form.endMinute = 30;
  form.startMeter = 12345;
  form.reportNumber = "W20261214001";
  form.driverFirstName = "Taro";
  form.driverLastName = "Yamada";
  return report_form::TextsOf(form);
}

TEST(ReportFormFieldsTest, TextsReadBackIntoTheSameValues) {
  const Texts texts = GoodTexts();
  // Numbers are written without padding, so minute 5 gives "5" and not "05".
  EXPECT_EQ(texts[report_form::StartMinute], "5");
  EXPECT_EQ(texts[report_form::StartMeter], "12345");
  EXPECT_EQ(texts[report_form::DriverLast], "Yamada");
  ReportForm form;
  form.startDateText = "2026/12/14";
  ASSERT_FALSE(report_form::ReadTexts(texts, form).has_value());
  EXPECT_EQ(form.startHour, 8);
  EXPECT_EQ(form.endMinute, 30);
  EXPECT_EQ(form.startMeter, 12345u);
  EXPECT_EQ(form.driverFirstName, "Taro");
  EXPECT_EQ(form.reportNumber, "W20261214001");
  EXPECT_EQ(form.startDateText, "2026/12/14") << "the dates are not fields";
  Texts padded = texts;
  // Spaces around a number are ignored.
  padded[report_form::EndHour] = " 9 ";
  ASSERT_FALSE(report_form::ReadTexts(padded, form).has_value());
  EXPECT_EQ(form.endHour, 9);
}

TEST(ReportFormFieldsTest, RefusedValuesNameTheFieldAndLeaveTheFormAsItWas) {
  struct Case {
    int field;
    const char* text;
    const char* message;
  };
  // 24 and 60 lie one past their ranges. "3O" ends in the letter O, so a leading digit is not
  // enough, and 99999999999 is all digits but refused for its size.
  const Case cases[] = {
      {report_form::StartHour, "24", "Start hour: please enter an integer between 0 and 23."},
      {report_form::EndHour, "-1", "End hour: please enter an integer between 0 and 23."},
      {report_form::StartMinute, "60", "Start minute: please enter an integer between 0 and 59."},
      {report_form::EndMinute, "", "End minute: please enter an integer between 0 and 59."},
      {report_form::EndMinute, "3O", "End minute: please enter an integer between 0 and 59."},
      {report_form::StartMeter, "12.5", "Start meter: please enter a whole number of 0 or more."},
      {report_form::StartMeter, "99999999999", "Start meter: please enter a whole number of 0 or more."},
      {report_form::ReportNumber, "W202612140012", "Report number: please enter no more than 12 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Texts texts = GoodTexts();
    texts[static_cast<size_t>(c.field)] = c.text;
    ReportForm form;
    // Differs from the company name in the texts, so storing any of it before the refusal would
    // show.
    form.companyName = "before";
    const auto refusal = report_form::ReadTexts(texts, form);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, c.field);
    EXPECT_EQ(refusal->message, c.message);
    EXPECT_EQ(form.companyName, "before");
  }
  Texts japanese = GoodTexts();
  japanese[report_form::ReportNumber] = "日報二〇二六年十二月十四日";  // 13 characters, 39 bytes
  ReportForm form;
  EXPECT_TRUE(report_form::ReadTexts(japanese, form).has_value());
  // The limit counts characters, not bytes: these 12 take 36 bytes in UTF-8 and still pass.
  japanese[report_form::ReportNumber] = "日報二〇二六年十二月十四";  // 12 characters
  EXPECT_FALSE(report_form::ReadTexts(japanese, form).has_value());
}

}  // namespace
