#include "acquisition/rmc_reader.h"

#include "base/lenient_numbers.h"
#include "base/local_time.h"

namespace quorvan {

namespace {

constexpr double kKnotsToKmh = 1.852;  // as CGps::Init converts
constexpr int kUtcToJapanHours = 9;    // as CGps::Init enters fixes

// Reads the usual shape of the sentence's fields from p on, one field after
// the other. Every read returns false at a shape it does not know, and the
// whole line then goes to CGps::Init.
class UsualFields {
 public:
  explicit UsualFields(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

  // Past the next comma.
  bool SkipField() {
    const char* p = p_;  // a local: stores through p_ would alias the text
    while (p < end_ && *p != ',') ++p;
    p_ = p;
    return Comma();
  }

  // The first character of a field (0 for an empty one), and past it.
  bool FirstChar(char& c) {
    c = p_ < end_ && *p_ != ',' ? *p_ : '\0';
    return SkipField();
  }

  // A plain decimal (digits with at most one point, at most kPlainDigits
  // digits, nothing else) that ends at a comma: LenientDouble reads it as
  // PlainDecimal does.
  bool Decimal(double& value) {
    uint64_t digits = 0;
    int count = 0, fraction = 0;
    ReadDigits(digits, count);
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      ReadDigits(digits, fraction);
      count += fraction;
    }
    if (count > kPlainDigits || !Comma()) return false;
    value = PlainDecimal(digits, fraction);
    return true;
  }

  // n digits at p, read as pairs; the field may go on (its rest is not read).
  bool Digits(int* pairs, int n) {
    if (end_ - p_ < 2 * n) return false;
    for (int k = 0; k < n; ++k) {
      const unsigned a = static_cast<unsigned char>(p_[2 * k]) - '0',
                     b = static_cast<unsigned char>(p_[2 * k + 1]) - '0';
      if (a > 9 || b > 9) return false;
      pairs[k] = static_cast<int>(a * 10 + b);
    }
    p_ += 2 * n;
    return true;
  }

  bool Char(char c) {
    if (p_ >= end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

 private:
  void ReadDigits(uint64_t& digits, int& count) {
    const char* p = p_;
    uint64_t value = digits;
    for (; p < end_; ++p) {
      const unsigned d = static_cast<unsigned char>(*p) - '0';
      if (d > 9) break;
      value = value * 10 + d;  // past kPlainDigits digits the value is not used
    }
    count = static_cast<int>(p - p_);
    digits = value;
    p_ = p;
  }
  // Past the comma at p; a line that ends early goes the long way.
  bool Comma() { return Char(','); }

  const char* p_;
  const char* end_;
};

}  // namespace

void ReadRmcSentence(std::string_view line, int powerOnFlag, LocalTimeCache& times, CGps& sample) {
  UsualFields f(line);
  int hms[3], hundredths, dmy[3];
  char status, north, east;
  double latitude, longitude, knots, course;
  // tag,hhmmss.ss,A,ddmm.mmmm,N,dddmm.mmmm,E,knots,course,ddmmyy
  const bool usual = f.SkipField() && f.Digits(hms, 3) && f.Char('.') && f.Digits(&hundredths, 1) && f.SkipField() &&
                     f.FirstChar(status) && f.Decimal(latitude) && f.FirstChar(north) && f.Decimal(longitude) &&
                     f.FirstChar(east) && f.Decimal(knots) && f.Decimal(course) && f.Digits(dmy, 3);
  if (!usual) {
    sample.Init(line, powerOnFlag, &times);
    return;
  }
  sample.hour = static_cast<int8_t>(hms[0] + kUtcToJapanHours);
  sample.minute = static_cast<int8_t>(hms[1]);
  // The seconds are the five characters "ss.hh", rounded half up: ss.hh /
  // 100 + 0.5 truncated, which in whole hundredths is (sshh + 50) / 100.
  sample.second = static_cast<int8_t>((hms[2] * 100 + hundredths + 50) / 100);
  sample.valid = status == 'A' ? 1 : 0;
  sample.latitude = static_cast<float>(latitude);
  if (north != 'N') sample.latitude = -sample.latitude;
  sample.longitude = static_cast<float>(longitude);
  if (east != 'E') sample.longitude = -sample.longitude;
  sample.speed = static_cast<float>(knots * kKnotsToKmh);
  sample.course = static_cast<float>(course);
  sample.day = static_cast<int8_t>(dmy[0]);
  sample.month = static_cast<int8_t>(dmy[1]);
  sample.year = static_cast<int8_t>(dmy[2]);
  sample.time = times.Convert(FullYearFromTwoDigits(sample.year), sample.month, sample.day, sample.hour, sample.minute,
                              sample.second);
  sample.flags = 0;
  sample.distance = 0;
  sample.fuelEconomy = 0;
  sample.addressSet = 0;
  sample.powerOn = powerOnFlag;
}

}  // namespace quorvan
