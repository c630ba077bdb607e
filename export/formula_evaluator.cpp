/*
 * Parses spreadsheet formulas into nodes and works out cell results on demand. A formula's text is
 * parsed when it is set; Result then goes through CellValue to Evaluate and Call, which come back
 * to CellValue for the cells a formula refers to, and each outcome is kept in its cell. An empty
 * optional means that a result cannot be known, while errors such as #N/A are ordinary values. Add
 * sheets before formulas that name them, since names are looked up during parsing, and set cells
 * before the first Result, since kept results do not follow later changes.
 */
#include "export/formula_evaluator.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace quorvan {
namespace {

using Value = FormulaValue;
using Type = FormulaValue::Type;
// A result that cannot be known (a function we do not know, a cycle).
using Maybe = std::optional<Value>;

const char kValueError[] = "#VALUE!";
const char kNotAvailable[] = "#N/A";
const char kRefError[] = "#REF!";
const char kDivisionError[] = "#DIV/0!";
const char kNumberError[] = "#NUM!";

// ---------------------------------------------------------------- texts

std::u32string Decode(std::string_view text) {
  std::u32string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    // U8_NEXT moves i past what it read and gives a negative value for an ill-formed sequence,
    // which becomes U+FFFD. The text functions that decode first count code points and cannot cut
    // a sequence in two.
    U8_NEXT(bytes, i, length, c);
    out += static_cast<char32_t>(c < 0 ? 0xFFFD : c);
  }
  return out;
}

std::string Encode(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) {
    uint8_t buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, 4, static_cast<UChar32>(c), error);
    // A value that UTF-8 cannot encode, such as a surrogate, sets error and is left out.
    if (!error) out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
  }
  return out;
}

std::string AsciiLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// ---------------------------------------------------------------- references

struct Ref {
  int sheet = -1;  // -1: the formula's own sheet
  int row = 0, column = 0;
  // An absolute part stays as written wherever the formula is evaluated; a relative one moves with
  // the cell of a shared formula.
  bool rowAbsolute = false, columnAbsolute = false;
  bool wholeColumn = false;  // "$A": every row
};

// Reads "$A$1", "B7" (wholeColumn false) or "$A" (columnOnly) from the start of text.
size_t ReadRef(std::string_view text, Ref& ref, bool allowColumnOnly) {
  // The return value is the number of characters used, or 0 when no reference starts here. What
  // follows is left to the caller: "A1+2" uses 2.
  size_t i = 0;
  ref = Ref{};
  if (i < text.size() && text[i] == '$') ref.columnAbsolute = true, ++i;
  int column = 0, letters = 0;
  // "AB" gives 1 * 26 + 2 = 28, so column 27. Reading stops after a fourth letter, which is enough
  // to refuse a longer word and keeps column small.
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) && letters < 4) {
    column = column * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
    ++i, ++letters;
  }
  if (letters == 0 || letters > 3) return 0;
  // The column is not held to the grid here: "XFE1" parses as column 16384, and Resolve turns it
  // down on evaluation, which gives #REF!.
  ref.column = column - 1;
  size_t digitsStart = i;
  if (i < text.size() && text[i] == '$') ref.rowAbsolute = true, ++i, digitsStart = i;
  long row = 0;
  // The bound on row ends the loop before a long run of digits could overflow; a row that reaches
  // it is past the grid and refused below.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && row < 10000000)
    row = row * 10 + (text[i] - '0'), ++i;
  if (i == digitsStart) {
    // Without digits "$A" can still be a whole column where the caller allows one, but in "A$" the
    // second mark calls for a row, so it is refused.
    if (!allowColumnOnly || ref.rowAbsolute) return 0;
    ref.wholeColumn = true;
    return i;
  }
  if (row < 1 || row > 1048576) return 0;
  ref.row = static_cast<int>(row - 1);
  return i;
}

// ---------------------------------------------------------------- the parsed form

enum class Function {
  If,
  IfError,
  And,
  Or,
  Not,
  Choose,
  Index,
  Match,
  Row,
  Column,
  Trim,
  Fixed,
  IsNumber,
  IsText,
  IsBlank,
  Left,
  Right,
  Mid,
  Find,
  Substitute,
  Len,
  LenB,
  Int,
  N,
  Max,
  Min,
  Mod,
  Char,
  RoundUp,
  RoundDown,
  Round,
  Abs,
  Value,
  Upper,
  Lower
};

struct FunctionName {
  const char* name;
  Function function;
  size_t fewest, most;  // arguments it takes
};

// Names are matched after upper-casing, so they have to stand here in capitals. The parser refuses
// a call with fewer or more arguments than given here, so the cases in Call can count on the
// required ones. A new entry also needs a case in Call, or it gives no result.
const FunctionName kFunctions[] = {
    {"IF", Function::If, 1, 3},
    {"IFERROR", Function::IfError, 2, 2},
    {"AND", Function::And, 1, 255},
    {"OR", Function::Or, 1, 255},
    {"NOT", Function::Not, 1, 1},
    {"CHOOSE", Function::Choose, 2, 255},
    {"INDEX", Function::Index, 2, 3},
    {"MATCH", Function::Match, 2, 3},
    {"ROW", Function::Row, 0, 1},
    {"COLUMN", Function::Column, 0, 1},
    {"TRIM", Function::Trim, 1, 1},
    {"FIXED", Function::Fixed, 1, 3},
    {"ISNUMBER", Function::IsNumber, 1, 1},
    {"ISTEXT", Function::IsText, 1, 1},
    {"ISBLANK", Function::IsBlank, 1, 1},
    {"LEFT", Function::Left, 1, 2},
    {"RIGHT", Function::Right, 1, 2},
    {"MID", Function::Mid, 3, 3},
    {"FIND", Function::Find, 2, 3},
    {"SUBSTITUTE", Function::Substitute, 3, 4},
    {"LEN", Function::Len, 1, 1},
    {"LENB", Function::LenB, 1, 1},
    {"INT", Function::Int, 1, 1},
    {"N", Function::N, 1, 1},
    {"MAX", Function::Max, 1, 255},
    {"MIN", Function::Min, 1, 255},
    {"MOD", Function::Mod, 2, 2},
    {"CHAR", Function::Char, 1, 1},
    {"ROUNDUP", Function::RoundUp, 2, 2},
    {"ROUNDDOWN", Function::RoundDown, 2, 2},
    {"ROUND", Function::Round, 2, 2},
    {"ABS", Function::Abs, 1, 1},
    {"VALUE", Function::Value, 1, 1},
    {"UPPER", Function::Upper, 1, 1},
    {"LOWER", Function::Lower, 1, 1},
};

// One operand or operation of a parsed formula. The args are indices into the nodes of the same
// Formula, not pointers, because that vector grows during parsing and is moved afterwards.
// Children are added before their parent.
struct Node {
  enum class Kind { Literal, Missing, Cell, Range, Negate, Percent, Binary, Call };
  Kind kind = Kind::Literal;
  Value literal;
  Ref from, to;  // Cell: from; Range: from to to
  std::string op;
  Function function = Function::If;
  std::vector<int> args;
};

struct Formula {
  std::vector<Node> nodes;
  // Stays -1 when parsing fails; formulaValid then keeps the formula from being evaluated.
  int root = -1;
  int row = 0, column = 0;  // the cell its relative references are written for
};

// Reads a formula by recursive descent, from the loosest binding to the tightest: Comparison,
// Concatenation, Additive, Term, Power, Unary, Primary. Each returns the index of the node it
// built, or -1. Binary passes on a -1 from either side, so the loops need no check of their own.
// In "1+2*3" the product is added before the sum, which then refers to it.
class Parser {
 public:
  Parser(std::string_view text, Formula& formula, WorkbookCalculator::Impl& book)
      : text_(text), f_(formula), book_(book) {}

  bool Parse() {
    const int root = Comparison();
    Skip();
    // Text left over means that something was not understood. The whole formula is refused then,
    // as a result worked out from its first part would be wrong.
    if (root < 0 || at_ != text_.size()) return false;
    f_.root = root;
    return true;
  }

 private:
  void Skip() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
  }
  bool Take(std::string_view token) {
    Skip();
    // at_ may equal the length of the text, where substr gives an empty view and no token matches.
    // Blanks skipped before a failed match stay skipped, which does no harm as they mean nothing
    // between tokens.
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  int Add(Node node) {
    f_.nodes.push_back(std::move(node));
    return static_cast<int>(f_.nodes.size() - 1);
  }
  int Binary(const std::string& op, int a, int b) {
    if (a < 0 || b < 0) return -1;
    Node n;
    n.kind = Node::Kind::Binary;
    n.op = op;
    n.args = {a, b};
    return Add(std::move(n));
  }

  // Nesting deeper than any formula a person writes is refused, before it
  // could take the whole stack.
  static constexpr int kDeepest = 200;  // counted twice for each bracket
  // Takes depth back on every way out, the early returns included. A bracket passes through both
  // Comparison and Unary, so 99 nested brackets reach a depth of 200 and one more is refused.
  struct Nested {
    explicit Nested(int& depth) : depth_(depth) { ++depth_; }
    ~Nested() { --depth_; }
    int& depth_;
  };

  int Comparison() {
    const Nested nested(depth_);
    if (depth_ > kDeepest) return -1;
    int left = Concatenation();
    for (;;) {
      std::string op;
      // The two-character operators come first. Were "<" tried before "<=", it would match and
      // leave "=" where an operand has to start.
      for (const char* candidate : {"<>", "<=", ">=", "=", "<", ">"})
        if (Take(candidate)) {
          op = candidate;
          break;
        }
      if (op.empty()) return left;
      left = Binary(op, left, Concatenation());
    }
  }
  int Concatenation() {
    int left = Additive();
    while (Take("&")) left = Binary("&", left, Additive());
    return left;
  }
  int Additive() {
    int left = Term();
    for (;;) {
      if (Take("+"))
        left = Binary("+", left, Term());
      else if (Take("-"))
        left = Binary("-", left, Term());
      else
        return left;
    }
  }
  int Term() {
    int left = Power();
    for (;;) {
      if (Take("*"))
        left = Binary("*", left, Power());
      else if (Take("/"))
        left = Binary("/", left, Power());
      else
        return left;
    }
  }
  int Power() {
    // A sign binds tighter than "^", so "-2^2" is (-2)^2 = 4. The loop groups from the left:
    // "2^3^2" is 8^2 = 64.
    int left = Unary();
    while (Take("^")) left = Binary("^", left, Unary());
    return left;
  }
  int Unary() {
    const Nested nested(depth_);
    if (depth_ > kDeepest) return -1;
    if (Take("-")) {
      const int operand = Unary();
      if (operand < 0) return -1;
      Node n;
      n.kind = Node::Kind::Negate;
      n.args = {operand};
      return Add(std::move(n));
    }
    // A leading plus adds no node and converts nothing, so a text after it stays a text.
    if (Take("+")) return Unary();
    int operand = Primary();
    // Percent signs add up: "50%%" wraps the operand twice and gives 0.005. They bind tighter than
    // a minus before the operand.
    while (operand >= 0 && Take("%")) {
      Node n;
      n.kind = Node::Kind::Percent;
      n.args = {operand};
      operand = Add(std::move(n));
    }
    return operand;
  }

  // Defined below Impl, because ReferenceOrName calls SheetNamed and needs the complete type.
  int Primary();
  int ReferenceOrName();

  std::string_view text_;
  size_t at_ = 0;
  int depth_ = 0;
  Formula& f_;
  WorkbookCalculator::Impl& book_;
};

}  // namespace

// ---------------------------------------------------------------- the workbook

struct WorkbookCalculator::Impl {
  // With formula and group both -1 the content is value. Otherwise it is result, valid once state
  // is 2; an empty result in that state is a kept answer as well and is not worked out again.
  struct Cell {
    Value value;
    int formula = -1;  // into formulas
    int group = -1;    // a shared formula's group, resolved on evaluation
    int state = 0;     // 0 not worked out, 1 being worked out, 2 done
    Maybe result;
  };

  std::vector<std::string> sheetNames;  // lower case
  std::unordered_map<uint64_t, Cell> cells;
  std::vector<Formula> formulas;
  // Runs parallel to formulas, with one entry for each.
  std::vector<bool> formulaValid;
  std::unordered_map<uint64_t, int> groups;  // (sheet, group) -> formula
  std::unordered_map<int, WorkbookCalculator::ValueSource> sources;
  int depth = 0;    // cells being worked out, one within the other
  int nesting = 0;  // parts of formulas being worked out, one within the other

  // The column takes the low 14 bits (below 16384), the row the 20 above them (below 1048576), and
  // the sheet starts at bit 40. Indices that are negative or outside the grid would run into each
  // other's bits and make two cells share a key.
  static uint64_t Key(int sheet, int row, int column) {
    return (static_cast<uint64_t>(sheet) << 40) | (static_cast<uint64_t>(row) << 14) | static_cast<uint64_t>(column);
  }
  static uint64_t GroupKey(int sheet, int group) {
    // The sheet is part of the key, so two sheets may use the same group number for different
    // formulas.
    return (static_cast<uint64_t>(sheet) << 32) | static_cast<uint32_t>(group);
  }

  int SheetNamed(std::string_view name) const {
    const std::string lower = AsciiLower(std::string(name));
    // Names were lowered by AddSheet, so case does not matter. Of two sheets with the same name
    // the one added first is found.
    for (size_t i = 0; i < sheetNames.size(); ++i)
      if (sheetNames[i] == lower) return static_cast<int>(i);
    return -2;  // no such sheet: its references give #REF!
  }

  int AddFormula(std::string_view text, int row, int column) {
    Formula f;
    f.row = row;
    f.column = column;
    Parser parser(text, f, *this);
    const bool valid = parser.Parse();
    // A formula that does not parse is stored as well, with a false flag. This keeps both vectors
    // in step and gives the cell an index, so it still counts as a formula cell, one without a
    // known result.
    formulas.push_back(std::move(f));
    formulaValid.push_back(valid);
    return static_cast<int>(formulas.size() - 1);
  }

  // The evaluation of one formula in one cell.
  struct Context {
    const Formula* formula;
    // The cell being worked out. For a shared formula it differs from the cell stored in formula,
    // and Resolve shifts relative references by the difference.
    int sheet, row, column;
  };

  Maybe CellValue(int sheet, int row, int column);
  Maybe Evaluate(const Context& c, int node);
  Maybe Call(const Context& c, const Node& n);
  bool Resolve(const Context& c, const Ref& ref, int& sheet, int& row, int& column) const;
  bool Area(const Context& c, const Node& n, int& sheet, int& top, int& left, int& bottom, int& right) const;
};

namespace {

int Parser::Primary() {
  Skip();
  if (at_ >= text_.size()) return -1;
  const char c = text_[at_];
  if (c == '(') {
    ++at_;
    const int inner = Comparison();
    return Take(")") ? inner : -1;
  }
  if (c == '"') {
    std::string text;
    for (++at_; at_ < text_.size(); ++at_) {
      if (text_[at_] == '"') {
        // A doubled quote stands for one quote inside the text; a single one ends it. A text that
        // is never closed falls out of the loop and makes the formula invalid.
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
          text += '"';
          ++at_;
          continue;
        }
        ++at_;
        Node n;
        n.literal = Value::Str(text);
        return Add(std::move(n));
      }
      text += text_[at_];
    }
    return -1;
  }
  if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
    // Digits, a point and digits, an exponent: nothing else reads as a number.
    size_t end = at_;
    auto digits = [&] {
      while (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end]))) ++end;
    };
    digits();
    if (end < text_.size() && text_[end] == '.') ++end, digits();
    if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
      size_t exponent = end + 1;
      if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
      // An exponent is taken only with at least one digit: from "2e" just the "2" is read, and the
      // letter left over makes the parse fail later.
      if (exponent < text_.size() && std::isdigit(static_cast<unsigned char>(text_[exponent]))) {
        end = exponent;
        digits();
      }
    }
    const std::string number(text_.substr(at_, end - at_));
    char* stop = nullptr;
    const double v = std::strtod(number.c_str(), &stop);
    // A literal too large for a double, such as 1e999, reads as infinity and makes the formula
    // invalid.
    if (number == "." || *stop != '\0' || !std::isfinite(v)) return -1;
    at_ = end;
    Node n;
    n.literal = Value::Num(v);
    return Add(std::move(n));
  }
  if (c == '#') {
    size_t end = at_ + 1;
    while (end < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '/' ||
                                  text_[end] == '!' || text_[end] == '?'))
      ++end;
    const std::string error(text_.substr(at_, end - at_));
    // Nothing in the evaluation gives #NAME? or #NULL! by itself, but a formula may hold them as
    // written.
    for (const char* known : {kValueError, kNotAvailable, kRefError, kDivisionError, kNumberError, "#NAME?", "#NULL!"})
      if (error == known) {
        at_ = end;
        Node n;
        n.literal = Value::Err(known);
        return Add(std::move(n));
      }
    return -1;
  }
  return ReferenceOrName();
}

int Parser::ReferenceOrName() {
  // Primary calls this with at_ on a character, so text_[at_] can be read at once. A sheet name, a
  // function name, TRUE or FALSE and a reference all start alike, so the word is scanned ahead
  // with end, and at_ moves only once its kind is known.
  int sheet = -1;
  // A sheet's name: 'quoted' or plain, then "!".
  if (text_[at_] == '\'') {
    std::string name;
    size_t i = at_ + 1;
    for (; i < text_.size(); ++i) {
      if (text_[i] == '\'') {
        // A doubled apostrophe belongs to the name: 'It''s'!A1 refers to the sheet It's.
        if (i + 1 < text_.size() && text_[i + 1] == '\'') {
          name += '\'';
          ++i;
          continue;
        }
        break;
      }
      name += text_[i];
    }
    // The loop leaves i on the closing apostrophe, or at the end of the text when there is none.
    // Both an unclosed name and one without "!" after it fail here; otherwise i + 2 is where the
    // reference starts.
    if (i + 1 >= text_.size() || text_[i + 1] != '!') return -1;
    sheet = book_.SheetNamed(name);
    at_ = i + 2;
  } else {
    size_t end = at_;
    while (end < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_' ||
                                  text_[end] == '.' || text_[end] == '$'))
      ++end;
    if (end == at_) return -1;
    const std::string word(text_.substr(at_, end - at_));
    if (end < text_.size() && text_[end] == '!') {
      sheet = book_.SheetNamed(word);
      at_ = end + 1;
    } else {
      size_t next = end;
      while (next < text_.size() && text_[next] == ' ') ++next;
      if (next < text_.size() && text_[next] == '(') {
        std::string name = AsciiUpper(word);
        // Workbook files put this prefix before functions newer than the format; the six
        // characters go before the lookup.
        if (name.rfind("_XLFN.", 0) == 0) name = name.substr(6);
        const FunctionName* found = nullptr;
        for (const FunctionName& f : kFunctions)
          if (name == f.name) found = &f;
        if (!found) return -1;
        at_ = next + 1;
        const FunctionName& called = *found;
        Node n;
        n.kind = Node::Kind::Call;
        n.function = found->function;
        Skip();
        // Empty brackets are taken here, so ROW() has no arguments rather than one missing
        // argument.
        if (!Take(")")) {
          for (;;) {
            Skip();
            int arg;
            // A comma or bracket where an argument should start means one left empty. "IF(A1,,2)"
            // gets a Missing node in second place, which keeps the third argument at its index.
            if (at_ < text_.size() && (text_[at_] == ',' || text_[at_] == ')')) {
              Node missing;
              missing.kind = Node::Kind::Missing;
              arg = Add(std::move(missing));
            } else {
              arg = Comparison();
            }
            if (arg < 0) return -1;
            n.args.push_back(arg);
            if (Take(",")) continue;
            if (Take(")")) break;
            return -1;
          }
        }
        // A call with too few or too many arguments is no formula.
        if (n.args.size() < called.fewest || n.args.size() > called.most) return -1;
        return Add(std::move(n));
      }
      const std::string upper = AsciiUpper(word);
      // This has to come before ReadRef, which refuses words of more than three letters.
      if (upper == "TRUE" || upper == "FALSE") {
        at_ = end;
        Node n;
        n.literal = Value::Bool(upper == "TRUE");
        return Add(std::move(n));
      }
    }
  }
  Ref from;
  // Reads from at_, not from the scanned word: at_ is past the "!" when a sheet was named and
  // still at the start of the word otherwise.
  const size_t used = ReadRef(text_.substr(at_), from, true);
  if (used == 0) return -1;
  at_ += used;
  from.sheet = sheet;
  Node n;
  n.kind = Node::Kind::Cell;
  n.from = from;
  if (at_ < text_.size() && text_[at_] == ':') {
    Ref to;
    // Both ends have to be of one kind. "A1:B" fails as no column alone is allowed after a cell,
    // and "A:B5" fails on the comparison below.
    const size_t more = ReadRef(text_.substr(at_ + 1), to, from.wholeColumn);
    if (more == 0 || to.wholeColumn != from.wholeColumn) return -1;
    at_ += 1 + more;
    // The sheet is written once, before the first cell, and holds for both ends.
    to.sheet = sheet;
    n.kind = Node::Kind::Range;
    n.to = to;
  } else if (from.wholeColumn) {
    // A column alone has a meaning only as an end of a range such as "$A:$C". Short words that are
    // no function, for instance a defined name of three letters, are refused here too.
    return -1;
  }
  return Add(std::move(n));
}

// ---------------------------------------------------------------- conversions

bool IsError(const Value& v) { return v.type == Type::Error; }

bool ParseNumberText(const std::string& text, double& out) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return false;
  const size_t end = text.find_last_not_of(' ');
  const std::string core = text.substr(begin, end - begin + 1);
  char* stop = nullptr;
  const double v = std::strtod(core.c_str(), &stop);
  // The number has to reach the end of the trimmed text, so "12 km" is no number while " 12 " is
  // 12.
  if (stop == core.c_str() || *stop != '\0' || !std::isfinite(v)) return false;
  // strtod reads "inf", "nan" and hexadecimal: a spreadsheet does not.
  for (char c : core)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  out = v;
  return true;
}

// A value as a number: an empty cell is 0, a text that reads as a number is
// that number, any other text is #VALUE!.
Value ToNumber(const Value& v) {
  switch (v.type) {
    case Type::Empty:
      return Value::Num(0);
    case Type::Number:
    case Type::Boolean:
      return Value::Num(v.number);
    case Type::Text: {
      double n = 0;
      return ParseNumberText(v.text, n) ? Value::Num(n) : Value::Err(kValueError);
    }
    case Type::Error:
      return v;
  }
  return Value::Err(kValueError);
}

Value ToText(const Value& v) {
  switch (v.type) {
    case Type::Empty:
      return Value::Str("");
    case Type::Number:
      return Value::Str(GeneralNumberText(v.number));
    case Type::Boolean:
      return Value::Str(v.number != 0 ? "TRUE" : "FALSE");
    case Type::Text:
    case Type::Error:
      // An error stays an error instead of turning into its text, so that the caller's IsError
      // check still sees it.
      return v;
  }
  return v;
}

Value ToBoolean(const Value& v) {
  switch (v.type) {
    case Type::Empty:
      return Value::Bool(false);
    case Type::Number:
    case Type::Boolean:
      return Value::Bool(v.number != 0);
    case Type::Text: {
      const std::string upper = AsciiUpper(v.text);
      if (upper == "TRUE" || upper == "FALSE") return Value::Bool(upper == "TRUE");
      return Value::Err(kValueError);
    }
    case Type::Error:
      return v;
  }
  return Value::Err(kValueError);
}

// -1, 0 or 1; numbers before texts before truth values, texts regardless of
// case, an empty cell as the other side's empty value.
int Compare(Value a, Value b) {
  auto emptyAs = [](const Value& other) {
    switch (other.type) {
      case Type::Text:
        return Value::Str("");
      case Type::Boolean:
        return Value::Bool(false);
      default:
        return Value::Num(0);
    }
  };
  // The order matters when both are empty: a becomes the number 0, and b, now facing a number,
  // becomes 0 as well, so they are equal.
  if (a.type == Type::Empty) a = emptyAs(b);
  if (b.type == Type::Empty) b = emptyAs(a);
  // Kinds are not converted into each other: the text "10" is greater than the number 9, because
  // texts rank above numbers. Errors would share the rank of truth values, so both callers sort
  // them out before they compare.
  auto rank = [](const Value& v) { return v.type == Type::Number ? 0 : v.type == Type::Text ? 1 : 2; };
  if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
  if (a.type == Type::Text) {
    const std::string x = AsciiLower(a.text), y = AsciiLower(b.text);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
}

// A count or position given as a number, cut toward zero and held to what an
// int holds (a formula may give any number there).
int WholeNumber(double value) {
  const double whole = std::trunc(value);
  // The tests are written negated so that a NaN fails the first one and gives the least int;
  // casting it, or a value outside the range, would be undefined.
  if (!(whole > -2147483648.0)) return std::numeric_limits<int>::min();
  if (!(whole < 2147483647.0)) return std::numeric_limits<int>::max();
  return static_cast<int>(whole);
}

size_t LengthB(const std::u32string& text) {
  size_t length = 0;
  for (const char32_t c : text) {
    const int width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    // Wide and fullwidth characters count as two, others as one: a Latin letter followed by a
    // Chinese character has the length 3.
    length += width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
  }
  return length;
}

// Rounds to digits decimals, half away from zero (up: any fraction away
// from zero). A written value such as 2.675 is a hair below what it says as
// a double: it is taken as written.
double RoundAway(double value, int digits, bool up) {
  const double scale = std::pow(10.0, digits);
  const double scaled = std::fabs(value) * scale;
  // Grows with the size of the number, as the error of a double does. For 2.675 and 2 digits
  // scaled is about 267.5, and adding 0.5 and the tolerance lifts it over 268, so the result is
  // 2.68. Rounding up subtracts the tolerance instead, so that a value a hair above a whole step
  // stays on it.
  const double tolerance = 1e-9 * std::max(1.0, scaled);
  const double rounded = up ? std::ceil(scaled - tolerance) : std::floor(scaled + 0.5 + tolerance);
  // The work was done on the absolute value, which makes halves go away from zero on both sides;
  // the sign comes back here. Negative digits round before the point: 1250 at -2 gives 13 / 0.01 =
  // 1300.
  return std::copysign(rounded / scale, value);
}

std::string FixedText(double value, int decimals, bool noCommas) {
  const double rounded = RoundAway(value, decimals, false);
  // The first call only measures. The buffer has one more byte for the terminating zero, which is
  // taken off after the second call.
  const int length = std::snprintf(nullptr, 0, "%.*f", std::max(decimals, 0), rounded);
  std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", std::max(decimals, 0), rounded);
  text.pop_back();
  // A negative value that rounds to zero loses its sign: -0.001 with two decimals is "0.00", not
  // "-0.00".
  if (text == "-0" || text.find_first_not_of("-0.") == std::string::npos) {
    if (text[0] == '-') text.erase(0, 1);
  }
  if (noCommas) return text;
  const size_t sign = text[0] == '-' ? 1 : 0;
  size_t point = text.find('.');
  if (point == std::string::npos) point = text.size();
  // Commas go in from the point leftwards, so an insertion does not move the places still to come.
  // "-1234567.89" has its point at 8 and gets commas at 5 and then 2: "-1,234,567.89". The sign is
  // kept out of the count, so "-123" gets none.
  for (size_t at = point; at > sign + 3; at -= 3) text.insert(at - 3, ",");
  return text;
}

std::string TrimBlanks(const std::string& text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ') {
      blank = true;
      continue;
    }
    // A run of blanks is written as one, and only when another character follows. Blanks at either
    // end are therefore dropped, the leading ones because out is still empty.
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

std::string GeneralNumberText(double value) {
  if (!std::isfinite(value)) return kNumberError;
  // Catches negative zero as well, which would print as "-0" below.
  if (value == 0) return "0";
  char buffer[64];
  // Whole numbers below 1e15 are written with all their digits. From 1e15 on the 15-digit format
  // takes over and gives "1E+15".
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
  }
  // Fifteen digits hide the rounding error of a double: 0.1 + 0.2 gives "0.3".
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text = buffer;
  // %G keeps no trailing zeros after the point, but may leave the point.
  if (text.find('E') == std::string::npos && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

namespace {
// A number result; beyond what a double holds it is the programs' #NUM!.
Value Number(double value) { return std::isfinite(value) ? Value::Num(value) : Value::Err(kNumberError); }
}  // namespace

bool WorkbookCalculator::Impl::Resolve(const Context& c, const Ref& ref, int& sheet, int& row, int& column) const {
  sheet = ref.sheet == -1 ? c.sheet : ref.sheet;
  // Negative here means that SheetNamed found no such sheet.
  if (sheet < 0) return false;
  // A formula written for C2 (row 1) that refers to A2 and is evaluated in C6 (row 5) has its row
  // moved by 5 - 1 = 4, which gives A6. For a formula of its own cell the shift is 0.
  row = ref.rowAbsolute || ref.wholeColumn ? ref.row : ref.row + (c.row - c.formula->row);
  column = ref.columnAbsolute ? ref.column : ref.column + (c.column - c.formula->column);
  return row >= 0 && row < 1048576 && column >= 0 && column < 16384;
}

bool WorkbookCalculator::Impl::Area(const Context& c, const Node& n, int& sheet, int& top, int& left, int& bottom,
                                    int& right) const {
  // A single cell is an area of one. Anything else but a range, such as a number or the result of
  // a call, has no place on a sheet and gives false.
  if (n.kind == Node::Kind::Cell) {
    if (!Resolve(c, n.from, sheet, top, left)) return false;
    bottom = top, right = left;
    return true;
  }
  if (n.kind != Node::Kind::Range) return false;
  int sheet2 = 0;
  if (!Resolve(c, n.from, sheet, top, left) || !Resolve(c, n.to, sheet2, bottom, right)) return false;
  if (n.from.wholeColumn) top = 0, bottom = 1048575;
  // Corners may be written in any order, and a shift can swap them: "A$5:A1" evaluated ten rows
  // further down keeps row 4 and moves row 0 to 10.
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  return sheet == sheet2;
}

Maybe WorkbookCalculator::Impl::CellValue(int sheet, int row, int column) {
  const auto found = cells.find(Key(sheet, row, column));
  if (found == cells.end()) {
    // A cell that was set goes before the sheet's source, which is asked only for cells not in the
    // map. Without a source such a cell is empty.
    const auto source = sources.find(sheet);
    return source == sources.end() ? Value{} : source->second(row, column);
  }
  Cell& cell = found->second;
  if (cell.formula < 0 && cell.group < 0) return cell.value;
  if (cell.state == 2) return cell.result;
  // With =B1 in A1 and =A1 in B1, asking for A1 puts both in state 1; the second visit to A1 ends
  // here, and both cells are then stored without a result.
  if (cell.state == 1 || depth > 200) return std::nullopt;  // a cycle, or a chain too long to follow
  int formula = cell.formula;
  if (formula < 0) {
    const auto group = groups.find(GroupKey(sheet, cell.group));
    // A group is looked up only now, so a member may be set before the cell that brings the
    // group's text. If no text ever came, the result is not known.
    if (group == groups.end()) {
      cell.state = 2;
      return cell.result = std::nullopt;
    }
    formula = group->second;
  }
  // Has to be set before the evaluation, as it is what stops a cycle.
  cell.state = 1;
  ++depth;
  Maybe result;
  if (formulaValid[static_cast<size_t>(formula)]) {
    const Formula& f = formulas[static_cast<size_t>(formula)];
    result = Evaluate(Context{&f, sheet, row, column}, f.root);
    // A formula that just refers to an empty cell shows 0. This is done for the finished result
    // only; within a formula the value stays empty, so that ISBLANK can tell.
    if (result && result->type == Type::Empty) result = Number(0);
    if (result && result->type == Type::Number && !std::isfinite(result->number)) result = Value::Err(kNumberError);
  }
  --depth;
  // The map may have grown meanwhile: find the cell again.
  Cell& done = cells[Key(sheet, row, column)];
  done.state = 2;
  done.result = result;
  return result;
}

Maybe WorkbookCalculator::Impl::Evaluate(const Context& c, int index) {
  // Formulas within formulas, each deeply nested, could take the whole
  // stack: past this depth the result is not known.
  struct Deeper {
    explicit Deeper(int& d) : depth(d) { ++depth; }
    ~Deeper() { --depth; }
    int& depth;
  } deeper(nesting);
  // Unlike depth, which counts cells, nesting counts nodes and runs on across cells, so a chain of
  // heavily nested formulas is stopped as well.
  if (nesting > 1000) return std::nullopt;
  const Node& n = c.formula->nodes[static_cast<size_t>(index)];
  switch (n.kind) {
    case Node::Kind::Literal:
      return n.literal;
    case Node::Kind::Missing:
      // An argument left empty acts as an empty cell: 0, "" or FALSE, as the function wants it.
      return Value{};
    case Node::Kind::Cell: {
      int sheet, row, column;
      if (!Resolve(c, n.from, sheet, row, column)) return Value::Err(kRefError);
      return CellValue(sheet, row, column);
    }
    case Node::Kind::Range:
      // A range where one value is wanted: the programs' implicit
      // intersection is not followed.
      return Value::Err(kValueError);
    case Node::Kind::Negate:
    case Node::Kind::Percent: {
      const Maybe v = Evaluate(c, n.args[0]);
      if (!v) return v;
      const Value number = ToNumber(*v);
      if (IsError(number)) return number;
      return Number(n.kind == Node::Kind::Negate ? -number.number : number.number / 100);
    }
    case Node::Kind::Binary: {
      const Maybe a = Evaluate(c, n.args[0]);
      if (!a) return a;
      // The second operand is evaluated even when the first is an error. If either cannot be known
      // the result is not known; only then does an error count, the left one first.
      const Maybe b = Evaluate(c, n.args[1]);
      if (!b) return b;
      if (IsError(*a)) return a;
      if (IsError(*b)) return b;
      if (n.op == "&") return Value::Str(ToText(*a).text + ToText(*b).text);
      if (n.op == "=" || n.op == "<>" || n.op == "<" || n.op == ">" || n.op == "<=" || n.op == ">=") {
        const int order = Compare(*a, *b);
        const bool r = n.op == "="    ? order == 0
                       : n.op == "<>" ? order != 0
                       : n.op == "<"  ? order < 0
                       : n.op == ">"  ? order > 0
                       : n.op == "<=" ? order <= 0
                                      : order >= 0;
        return Value::Bool(r);
      }
      const Value x = ToNumber(*a), y = ToNumber(*b);
      if (IsError(x)) return x;
      if (IsError(y)) return y;
      if (n.op == "/" && y.number == 0) return Value::Err(kDivisionError);
      // A negative base with a fractional exponent gives NaN, which the check below turns into
      // #NUM!.
      const double r = n.op == "+"   ? x.number + y.number
                       : n.op == "-" ? x.number - y.number
                       : n.op == "*" ? x.number * y.number
                       : n.op == "/" ? x.number / y.number
                                     : std::pow(x.number, y.number);
      // Beyond what a double holds, as the programs say.
      return std::isfinite(r) ? Number(r) : Value::Err(kNumberError);
    }
    case Node::Kind::Call:
      return Call(c, n);
  }
  return std::nullopt;
}

Maybe WorkbookCalculator::Impl::Call(const Context& c, const Node& n) {
  const std::vector<int>& args = n.args;
  // Evaluates on request, so a case decides which arguments are worked out at all. An index past
  // the last argument gives an empty value.
  auto arg = [&](size_t i) -> Maybe { return i < args.size() ? Evaluate(c, args[i]) : Maybe(Value{}); };
  // False for an argument that is not there and for one left empty between commas; the cases use
  // it to keep their defaults.
  auto has = [&](size_t i) {
    return i < args.size() && c.formula->nodes[static_cast<size_t>(args[i])].kind != Node::Kind::Missing;
  };
  // The value of an argument in one form; an error ends the call with it.
#define QUORVAN_ARG(name, index, convert) \
  const Maybe name##Raw = arg(index);     \
  if (!name##Raw) return std::nullopt;    \
  const Value name = convert(*name##Raw); \
  if (IsError(name)) return name;
  auto same = [](const Value& v) { return v; };

  switch (n.function) {
    case Function::If: {
      if (args.empty() || args.size() > 3) return Value::Err(kValueError);
      // Only the chosen branch is evaluated, so an error or a cycle in the other one does not
      // matter.
      QUORVAN_ARG(condition, 0, ToBoolean)
      if (condition.number != 0) return arg(1);
      return has(2) ? arg(2) : Maybe(Value::Bool(false));
    }
    case Function::IfError: {
      const Maybe v = arg(0);
      if (!v) return v;
      // An unknown result is not an error and was passed on above: the fallback would be wrong if
      // the value turned out to be fine.
      return IsError(*v) ? arg(1) : v;
    }
    case Function::And:
    case Function::Or: {
      if (args.empty()) return Value::Err(kValueError);
      bool all = true, any = false;
      // There is no early stop: an error in a later argument still becomes the result when the
      // earlier ones have settled the answer.
      for (size_t i = 0; i < args.size(); ++i) {
        QUORVAN_ARG(b, i, ToBoolean)
        all = all && b.number != 0;
        any = any || b.number != 0;
      }
      return Value::Bool(n.function == Function::And ? all : any);
    }
    case Function::Not: {
      QUORVAN_ARG(b, 0, ToBoolean)
      return Value::Bool(b.number == 0);
    }
    case Function::Choose: {
      QUORVAN_ARG(k, 0, ToNumber)
      const double which = std::trunc(k.number);
      // args.size() counts the index argument too. CHOOSE(2,"a","b") has 3, so 1 and 2 are
      // allowed, and args[2] is "b".
      if (which < 1 || which >= static_cast<double>(args.size())) return Value::Err(kValueError);
      return arg(static_cast<size_t>(which));
    }
    case Function::Index: {
      if (args.empty() || args.size() > 3) return Value::Err(kValueError);
      int sheet, top, left, bottom, right;
      // The first argument is taken as a place and not evaluated, so it has to be a cell or a
      // range.
      if (!Area(c, c.formula->nodes[static_cast<size_t>(args[0])], sheet, top, left, bottom, right))
        return Value::Err(kRefError);
      QUORVAN_ARG(r, 1, ToNumber)
      double rowIndex = std::trunc(r.number), columnIndex = 1;
      if (has(2)) {
        QUORVAN_ARG(k, 2, ToNumber)
        columnIndex = std::trunc(k.number);
      } else if (top == bottom) {
        // One index into a single row counts along it.
        columnIndex = rowIndex;
        rowIndex = 1;
      }
      // An index of 0 asks for a whole row or column, which a single value cannot hold, so the
      // result is not known. Negative indices are errors.
      if (rowIndex < 1 || columnIndex < 1) return rowIndex == 0 || columnIndex == 0 ? Maybe() : Value::Err(kValueError);
      // Compared as doubles, before the casts below, so a huge index gives #REF! and does not
      // overflow.
      if (rowIndex > bottom - top + 1 || columnIndex > right - left + 1) return Value::Err(kRefError);
      return CellValue(sheet, top + static_cast<int>(rowIndex) - 1, left + static_cast<int>(columnIndex) - 1);
    }
    case Function::Match: {
      const Maybe wanted = arg(0);
      if (!wanted) return wanted;
      if (IsError(*wanted)) return wanted;
      int type = 1;
      if (has(2)) {
        QUORVAN_ARG(t, 2, ToNumber)
        type = WholeNumber(t.number);
      }
      // The search in descending order is not followed.
      if (type < 0) return std::nullopt;
      int sheet, top, left, bottom, right;
      if (!Area(c, c.formula->nodes[static_cast<size_t>(args.size() > 1 ? args[1] : args[0])], sheet, top, left, bottom,
                right) ||
          (top != bottom && left != right))
        return Value::Err(kNotAvailable);
      const int count = top == bottom ? right - left + 1 : bottom - top + 1;
      // Keeps a whole column, 1048576 rows, from being worked out cell by cell.
      if (count > 100000) return std::nullopt;
      int found = 0;
      for (int i = 0; i < count; ++i) {
        const Maybe v = top == bottom ? CellValue(sheet, top, left + i) : CellValue(sheet, top + i, left);
        if (!v) return v;
        // Skipped cells still count in the position, since the result comes from i.
        if (v->type == Type::Empty || IsError(*v)) continue;
        // Only values of the wanted kind are compared, as in a sorted search.
        const bool sameKind = (v->type == Type::Text) == (wanted->type == Type::Text);
        if (!sameKind) continue;
        const int order = Compare(*v, *wanted);
        if (type == 0) {
          if (order == 0) return Number(i + 1);
          continue;
        }
        // Without an exact match wanted, the values are taken to be in ascending order. Looking
        // for 25 in 10, 20, 30 sets found to 1, then 2, and stops at 30, so the result is 2.
        if (order > 0) break;
        found = i + 1;
      }
      return found ? Number(found) : Value::Err(kNotAvailable);
    }
    case Function::Row:
    case Function::Column: {
      // Without an argument the place is that of the cell being worked out, so each member of a
      // shared formula gets its own row.
      int sheet = c.sheet, row = c.row, column = c.column;
      if (has(0)) {
        int bottom, right;
        // Only the place of the argument matters. Its content is not evaluated, so an error in
        // that cell does no harm; for a range the top left cell counts.
        if (!Area(c, c.formula->nodes[static_cast<size_t>(args[0])], sheet, row, column, bottom, right))
          return Value::Err(kRefError);
      }
      return Number((n.function == Function::Row ? row : column) + 1);
    }
    case Function::Trim: {
      QUORVAN_ARG(t, 0, ToText)
      return Value::Str(TrimBlanks(t.text));
    }
    case Function::Fixed: {
      QUORVAN_ARG(v, 0, ToNumber)
      int decimals = 2;
      if (has(1)) {
        QUORVAN_ARG(d, 1, ToNumber)
        decimals = WholeNumber(d.number);
      }
      bool noCommas = false;
      if (has(2)) {
        QUORVAN_ARG(b, 2, ToBoolean)
        noCommas = b.number != 0;
      }
      // Negative decimals, which would round before the point, are not followed and give no known
      // result.
      if (decimals < 0 || decimals > 127) return std::nullopt;
      return Value::Str(FixedText(v.number, decimals, noCommas));
    }
    case Function::IsNumber:
    case Function::IsText:
    case Function::IsBlank: {
      // Read without the macro, because an error is to be answered with FALSE here and must not
      // end the call.
      const Maybe v = arg(0);
      if (!v) return v;
      const Type want = n.function == Function::IsNumber ? Type::Number
                        : n.function == Function::IsText ? Type::Text
                                                         : Type::Empty;
      return Value::Bool(v->type == want);
    }
    case Function::Left:
    case Function::Right:
    case Function::Mid: {
      QUORVAN_ARG(t, 0, ToText)
      const std::u32string text = Decode(t.text);
      double start = 1, count = 1;
      if (n.function == Function::Mid) {
        QUORVAN_ARG(s, 1, ToNumber)
        QUORVAN_ARG(k, 2, ToNumber)
        start = std::trunc(s.number), count = std::trunc(k.number);
        if (start < 1 || count < 0) return Value::Err(kValueError);
      } else if (has(1)) {
        QUORVAN_ARG(k, 1, ToNumber)
        count = std::trunc(k.number);
        if (count < 0) return Value::Err(kValueError);
      }
      const size_t length = text.size();
      size_t from = 0, take = 0;
      if (n.function == Function::Left) {
        // The limit is applied to doubles before the cast, as a count beyond the range of size_t
        // could not be converted. A count past the end takes the whole text.
        take = static_cast<size_t>(std::min<double>(count, static_cast<double>(length)));
      } else if (n.function == Function::Right) {
        take = static_cast<size_t>(std::min<double>(count, static_cast<double>(length)));
        from = length - take;
      } else {
        // Positions start at 1: MID("hello",2,3) gives from = 1 and take = 3, "ell". A start past
        // the end gives an empty text.
        from = static_cast<size_t>(std::min<double>(start - 1, static_cast<double>(length)));
        take = static_cast<size_t>(std::min<double>(count, static_cast<double>(length - from)));
      }
      return Value::Str(Encode(text.substr(from, take)));
    }
    case Function::Find: {
      QUORVAN_ARG(needle, 0, ToText)
      QUORVAN_ARG(hay, 1, ToText)
      double start = 1;
      if (has(2)) {
        QUORVAN_ARG(s, 2, ToNumber)
        start = std::trunc(s.number);
      }
      const std::u32string h = Decode(hay.text), w = Decode(needle.text);
      // One past the last character is still allowed, so an empty text can be found at the very
      // end.
      if (start < 1 || start > static_cast<double>(h.size()) + 1) return Value::Err(kValueError);
      const size_t at = h.find(w, static_cast<size_t>(start) - 1);
      // The position counts from the beginning of the text, not from start: FIND("b","abcb",3) is
      // 4.
      return at == std::u32string::npos ? Value::Err(kValueError) : Number(static_cast<double>(at + 1));
    }
    case Function::Substitute: {
      QUORVAN_ARG(t, 0, ToText)
      QUORVAN_ARG(old, 1, ToText)
      QUORVAN_ARG(replacement, 2, ToText)
      int instance = 0;
      if (has(3)) {
        QUORVAN_ARG(k, 3, ToNumber)
        instance = WholeNumber(k.number);
        if (instance < 1) return Value::Err(kValueError);
      }
      // An empty text would be found again at the same place forever.
      if (old.text.empty()) return t;
      std::string out;
      int seen = 0;
      size_t from = 0;
      // Searches the UTF-8 bytes directly, which is sound because a valid sequence cannot match in
      // the middle of another. With instance 2, "a-b-c" and "+" for "-", the first match is copied
      // back, the second replaced: "a-b+c".
      for (size_t at; (at = t.text.find(old.text, from)) != std::string::npos; from = at + old.text.size()) {
        ++seen;
        out += t.text.substr(from, at - from);
        out += instance == 0 || seen == instance ? replacement.text : old.text;
      }
      out += t.text.substr(from);
      return Value::Str(out);
    }
    case Function::Len:
    case Function::LenB: {
      QUORVAN_ARG(t, 0, ToText)
      const std::u32string text = Decode(t.text);
      return Number(static_cast<double>(n.function == Function::Len ? text.size() : LengthB(text)));
    }
    case Function::Int: {
      QUORVAN_ARG(v, 0, ToNumber)
      return Number(std::floor(v.number));
    }
    case Function::N: {
      const Maybe v = arg(0);
      if (!v) return v;
      if (IsError(*v)) return v;
      return Number(v->type == Type::Number || v->type == Type::Boolean ? v->number : 0);
    }
    case Function::Max:
    case Function::Min: {
      bool any = false;
      double best = 0;
      for (size_t i = 0; i < args.size(); ++i) {
        const Node& a = c.formula->nodes[static_cast<size_t>(args[i])];
        // Ranges are not gone through here, so their greatest or least value is not known.
        if (a.kind == Node::Kind::Range) return std::nullopt;
        const Maybe raw = arg(i);
        if (!raw) return raw;
        // A referenced cell counts only when it holds a number.
        if (a.kind == Node::Kind::Cell && raw->type != Type::Number) {
          if (IsError(*raw)) return raw;
          continue;
        }
        // Reached for numbers and for values written or computed in the formula: a text such as
        // "5" counts there, while in a referenced cell it is passed over.
        const Value v = ToNumber(*raw);
        if (IsError(v)) return v;
        if (!any || (n.function == Function::Max ? v.number > best : v.number < best)) best = v.number;
        any = true;
      }
      // Still 0 when no argument counted, for example when the cells referred to are empty.
      return Number(best);
    }
    case Function::Mod: {
      QUORVAN_ARG(a, 0, ToNumber)
      QUORVAN_ARG(b, 1, ToNumber)
      if (b.number == 0) return Value::Err(kDivisionError);
      // The result takes the sign of the divisor, unlike fmod: MOD(-3,2) is -3 - 2 * floor(-1.5) =
      // 1.
      return Number(a.number - b.number * std::floor(a.number / b.number));
    }
    case Function::Char: {
      QUORVAN_ARG(k, 0, ToNumber)
      const double code = std::trunc(k.number);
      if (code < 1 || code > 255) return Value::Err(kValueError);
      return Value::Str(Encode(std::u32string(1, static_cast<char32_t>(code))));
    }
    case Function::RoundUp:
    case Function::RoundDown:
    case Function::Round: {
      QUORVAN_ARG(v, 0, ToNumber)
      QUORVAN_ARG(d, 1, ToNumber)
      const int digits = WholeNumber(d.number);
      if (digits < -15 || digits > 15) return std::nullopt;
      if (n.function == Function::Round) return Number(RoundAway(v.number, digits, false));
      if (n.function == Function::RoundUp) return Number(RoundAway(v.number, digits, true));
      const double scale = std::pow(10.0, digits);
      return Number(std::trunc(v.number * scale) / scale);
    }
    case Function::Abs: {
      QUORVAN_ARG(v, 0, ToNumber)
      return Number(std::fabs(v.number));
    }
    case Function::Value: {
      QUORVAN_ARG(v, 0, same)
      return ToNumber(v.type == Type::Empty ? Value::Str("") : v);
    }
    case Function::Upper:
    case Function::Lower: {
      QUORVAN_ARG(t, 0, ToText)
      return Value::Str(n.function == Function::Upper ? AsciiUpper(t.text) : AsciiLower(t.text));
    }
  }
#undef QUORVAN_ARG
  return std::nullopt;
}

WorkbookCalculator::WorkbookCalculator() : impl_(std::make_unique<Impl>()) {}
WorkbookCalculator::~WorkbookCalculator() = default;

int WorkbookCalculator::AddSheet(const std::string& name) {
  impl_->sheetNames.push_back(AsciiLower(name));
  return static_cast<int>(impl_->sheetNames.size() - 1);
}

void WorkbookCalculator::SetValue(int sheet, int row, int column, FormulaValue value) {
  Impl::Cell& cell = impl_->cells[Impl::Key(sheet, row, column)];
  // Drops a formula, group or result from an earlier call. Results that other cells have worked
  // out from this one stay as they are.
  cell = Impl::Cell{};
  cell.value = std::move(value);
}

void WorkbookCalculator::SetValueSource(int sheet, ValueSource source) { impl_->sources[sheet] = std::move(source); }

void WorkbookCalculator::SetFormula(int sheet, int row, int column, std::string_view formula) {
  Impl::Cell& cell = impl_->cells[Impl::Key(sheet, row, column)];
  cell = Impl::Cell{};
  cell.formula = impl_->AddFormula(formula, row, column);
}

void WorkbookCalculator::SetSharedFormula(int sheet, int row, int column, int group, std::string_view masterText) {
  // The text comes with one cell of the group, and its relative references are written for that
  // cell. The other members pass an empty text and share the parsed formula.
  if (!masterText.empty()) impl_->groups[Impl::GroupKey(sheet, group)] = impl_->AddFormula(masterText, row, column);
  Impl::Cell& cell = impl_->cells[Impl::Key(sheet, row, column)];
  cell = Impl::Cell{};
  cell.group = group;
}

std::optional<FormulaValue> WorkbookCalculator::Result(int sheet, int row, int column) {
  const auto found = impl_->cells.find(Impl::Key(sheet, row, column));
  // An empty return has two meanings: the cell holds no formula, or its formula's result cannot be
  // known.
  if (found == impl_->cells.end() || (found->second.formula < 0 && found->second.group < 0)) return std::nullopt;
  // Each request starts with the full allowance of depth, also when an exception from a value
  // source ended the one before and left depth raised.
  impl_->depth = 0;
  impl_->nesting = 0;
  return impl_->CellValue(sheet, row, column);
}

}  // namespace quorvan
