/*
 * Evaluates an installer condition by recursive descent, working out the result while it reads and
 * building no tree. Each level of logic calls the next tighter one: IMP, EQV, XOR, OR, AND, NOT,
 * then a single term or comparison. The parser's methods share one cursor that moves through the
 * text, and names are looked up in the scope as they are met. A syntax error travels up as
 * nullopt, which is distinct from a condition that is false.
 */
#include "condition.h"

#include <cstdint>
#include <string>

#include "platform/text.h"

namespace msiexec {
namespace {

// Parentheses and NOT both add to the same depth, so this bounds the recursion, and with it the
// stack, for any input.
constexpr int kMaxDepth = 64;

// `integer` has a meaning when `isInteger` is set, or when `fromText` is set and the text reads as
// a number; for other text it stays 0.
struct Value {
  bool isInteger = false;
  bool fromText = false;  // a property or environment value, an integer when it reads as one
  int integer = 0;
  std::u16string text;
};

bool IsNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.';
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<int> ParseInteger(std::u16string_view text) {
  std::size_t at = text.starts_with(u'-') ? 1 : 0;
  // Refuses an empty text and a lone minus. Ten digits are enough for any 32-bit number and keep
  // the sum below far inside 64 bits.
  if (at == text.size() || text.size() - at > 10) return std::nullopt;
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    if (!IsDigit(text[at])) return std::nullopt;
    value = value * 10 + (text[at] - u'0');
  }
  if (text.starts_with(u'-')) value = -value;
  // The sign is applied in 64 bits before this check, so -2147483648 is accepted while 2147483648
  // is not.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

namespace {

enum class Op { None, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains, StartsWith, EndsWith };

class Parser {
 public:
  Parser(std::u16string_view text, const Scope& scope) : text_(text), scope_(scope) {}

  std::optional<bool> Parse() {
    SkipBlanks();
    // A condition that is empty or all blanks holds.
    if (at_ == text_.size()) return true;
    const std::optional<bool> result = Imp(0);
    SkipBlanks();
    // Text left over after a complete expression makes the condition invalid, as in "A B".
    if (!result || at_ != text_.size()) return std::nullopt;
    return result;
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == u' ' || text_[at_] == u'\t' || text_[at_] == u'\r' || text_[at_] == u'\n'))
      ++at_;
  }
  // The keyword `word` (any case) as a whole word at the cursor, taken when there.
  bool Keyword(std::u16string_view word) {
    SkipBlanks();
    if (text_.size() - at_ < word.size()) return false;
    if (platform::CompareNoCase(text_.substr(at_, word.size()), word) != 0) return false;
    // Keeps a longer name from being read as a keyword: ORDER does not begin with the operator OR.
    if (at_ + word.size() < text_.size() && IsNameChar(text_[at_ + word.size()])) return false;
    at_ += word.size();
    return true;
  }
  bool Take(char16_t c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // One level of binary logic: `next` operands joined by `word`.
  template <class Next, class Combine>
  std::optional<bool> Chain(int depth, std::u16string_view word, Next next, Combine combine) {
    // Operators of one level group from the left, so A IMP B IMP C means (A IMP B) IMP C. The
    // right operand is parsed even when the left already decides the result, since the cursor has
    // to move past it and its errors count.
    std::optional<bool> left = (this->*next)(depth);
    while (left && Keyword(word)) {
      const std::optional<bool> right = (this->*next)(depth);
      if (!right) return std::nullopt;
      left = combine(*left, *right);
    }
    return left;
  }
  std::optional<bool> Imp(int depth) {
    // Each opening parenthesis comes back through here one level deeper, so this check is what
    // limits their nesting.
    if (depth > kMaxDepth) return std::nullopt;
    return Chain(depth, u"IMP", &Parser::Eqv, [](bool a, bool b) { return !a || b; });
  }
  std::optional<bool> Eqv(int depth) {
    return Chain(depth, u"EQV", &Parser::Xor, [](bool a, bool b) { return a == b; });
  }
  std::optional<bool> Xor(int depth) {
    return Chain(depth, u"XOR", &Parser::Or, [](bool a, bool b) { return a != b; });
  }
  std::optional<bool> Or(int depth) {
    return Chain(depth, u"OR", &Parser::And, [](bool a, bool b) { return a || b; });
  }
  std::optional<bool> And(int depth) {
    return Chain(depth, u"AND", &Parser::Not, [](bool a, bool b) { return a && b; });
  }
  // NOT binds looser than a comparison and tighter than AND: NOT A = 1 negates the whole
  // comparison, while NOT A AND B negates only A.
  std::optional<bool> Not(int depth) {
    if (Keyword(u"NOT")) {
      if (depth > kMaxDepth) return std::nullopt;
      const std::optional<bool> inner = Not(depth + 1);
      if (!inner) return std::nullopt;
      return !*inner;
    }
    return Term(depth);
  }
  std::optional<bool> Term(int depth) {
    // A group yields a truth value, not a value to compare, so "(A) = 1" fails on the text left
    // after the parenthesis.
    if (Take(u'(')) {
      const std::optional<bool> inner = Imp(depth + 1);
      if (!inner || !Take(u')')) return std::nullopt;
      return inner;
    }
    const std::optional<Value> left = ReadValue();
    if (!left) return std::nullopt;
    bool noCase = false;
    const Op op = ReadOperator(noCase);
    if (op == Op::None) {
      // A tilde must be followed by an operator.
      if (noCase) return std::nullopt;
      // Only a literal number or a component or feature state is tested against zero. A property
      // holding "0" is text that is not empty, so it counts as true.
      return left->isInteger ? left->integer != 0 : !left->text.empty();
    }
    const std::optional<Value> right = ReadValue();
    if (!right) return std::nullopt;
    return Compare(*left, op, noCase, *right);
  }

  Op ReadOperator(bool& noCase) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == u'~') {
      noCase = true;
      ++at_;
      SkipBlanks();
    }
    // The operators of two characters come first; otherwise "<=" would be taken as "<" and leave
    // the "=" behind.
    static constexpr struct {
      std::u16string_view text;
      Op op;
    } kOperators[] = {{u"<>", Op::NotEqual},     {u"<=", Op::LessEqual}, {u"<<", Op::StartsWith},
                      {u">=", Op::GreaterEqual}, {u"><", Op::Contains},  {u">>", Op::EndsWith},
                      {u"<", Op::Less},          {u">", Op::Greater},    {u"=", Op::Equal}};
    for (const auto& known : kOperators) {
      if (text_.substr(at_).starts_with(known.text)) {
        at_ += known.text.size();
        return known.op;
      }
    }
    return Op::None;
  }

  std::u16string ReadName() {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsNameChar(text_[at_])) ++at_;
    return std::u16string(text_.substr(start, at_ - start));
  }

  std::optional<Value> ReadValue() {
    SkipBlanks();
    if (at_ == text_.size()) return std::nullopt;
    const char16_t c = text_[at_];
    Value value;
    if (c == u'"') {
      // A literal runs to the next quote, with no escape for a quote inside it. It is not marked
      // `fromText`, so "5" in quotes never counts as the number 5.
      const std::size_t close = text_.find(u'"', at_ + 1);
      if (close == std::u16string_view::npos) return std::nullopt;
      value.text = text_.substr(at_ + 1, close - at_ - 1);
      at_ = close + 1;
      return value;
    }
    // A minus belongs to a number only when a digit follows directly.
    if (IsDigit(c) || (c == u'-' && at_ + 1 < text_.size() && IsDigit(text_[at_ + 1]))) {
      const std::size_t start = at_++;
      while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
      const std::optional<int> integer = ParseInteger(text_.substr(start, at_ - start));
      if (!integer) return std::nullopt;
      value.isInteger = true;
      value.integer = *integer;
      return value;
    }
    if (c == u'%' || c == u'?' || c == u'$' || c == u'!' || c == u'&') {
      ++at_;
      const std::u16string name = ReadName();
      // The name has to follow its prefix without a blank.
      if (name.empty()) return std::nullopt;
      if (c == u'%') return TextValue(EnvironmentValue(name));
      std::optional<int> state;
      if (c == u'?') state = scope_.ComponentInstalled(name);
      if (c == u'$') state = scope_.ComponentAction(name);
      if (c == u'!') state = scope_.FeatureInstalled(name);
      if (c == u'&') state = scope_.FeatureAction(name);
      if (!state) return Value{};  // an unknown component or feature is an empty value
      value.isInteger = true;
      value.integer = *state;
      return value;
    }
    if (!IsNameChar(c) || IsDigit(c)) return std::nullopt;
    const std::u16string name = ReadName();
    // A keyword is no property name.
    for (std::u16string_view word : {u"NOT", u"AND", u"OR", u"XOR", u"EQV", u"IMP"})
      if (platform::CompareNoCase(name, word) == 0) return std::nullopt;
    return TextValue(scope_.Property(name));
  }

  // Keeps the text and, where it reads as one, the integer, because which of them counts depends
  // on the other operand.
  static Value TextValue(std::u16string text) {
    Value value;
    value.fromText = true;
    value.text = std::move(text);
    if (const std::optional<int> integer = ParseInteger(value.text)) value.integer = *integer;
    return value;
  }

  static bool Compare(const Value& left, Op op, bool noCase, const Value& right) {
    // Text that reads as an integer is one beside an integer.
    const auto numeric = [](const Value& value, const Value& other) {
      // A property "10" beside the literal 9 is compared as a number and is greater. Two
      // properties "10" and "9" are both text, and there "10" sorts before "9".
      return value.isInteger || (value.fromText && other.isInteger && ParseInteger(value.text));
    };
    const bool leftNumber = numeric(left, right), rightNumber = numeric(right, left);
    if (leftNumber && rightNumber) return CompareIntegers(left.integer, op, right.integer);
    // A number and a text that is not one are simply unequal: `<>` holds and every other operator
    // is false.
    if (leftNumber != rightNumber) return op == Op::NotEqual;
    std::u16string a = left.text, b = right.text;
    if (noCase) {
      a = platform::ToLower(a);
      b = platform::ToLower(b);
    }
    if (const std::optional<bool> ordered = Ordered(a, op, b)) return *ordered;
    // An empty right side is contained in any text and both begins and ends it, so these three
    // hold for it.
    switch (op) {
      case Op::Contains:
        return a.find(b) != std::u16string::npos;
      case Op::StartsWith:
        return a.starts_with(b);
      case Op::EndsWith:
        return a.ends_with(b);
      default:
        return false;
    }
  }

  static bool CompareIntegers(int a, Op op, int b) {
    if (const std::optional<bool> ordered = Ordered(a, op, b)) return *ordered;
    // On integers these operators work on bits: `><` asks for a common bit, `<<` compares the high
    // 16 bits and `>>` the low 16. With 0x00050003 on the left, `<< 5` and `>> 3` both hold. The
    // unsigned type makes the shift fill with zeros, so the high half of -1 is 0xFFFF and not -1.
    const auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    switch (op) {
      case Op::Contains:
        return (ua & ub) != 0;
      case Op::StartsWith:
        return (ua >> 16) == ub;
      case Op::EndsWith:
        return (ua & 0xFFFF) == ub;
      default:
        return false;
    }
  }

  // The six comparisons, alike for integers and strings; nullopt for the other operators.
  template <class T>
  static std::optional<bool> Ordered(const T& a, Op op, const T& b) {
    switch (op) {
      case Op::Equal:
        return a == b;
      case Op::NotEqual:
        return a != b;
      case Op::Less:
        return a < b;
      case Op::LessEqual:
        return a <= b;
      case Op::Greater:
        return a > b;
      case Op::GreaterEqual:
        return a >= b;
      default:
        return std::nullopt;
    }
  }

  // Only a view and a reference are held, so the condition's text and the scope must outlive the
  // parser.
  std::u16string_view text_;
  const Scope& scope_;
  std::size_t at_ = 0;
};

}  // namespace

// Each call uses a new parser, because the cursor is never set back to the start.
std::optional<bool> EvaluateCondition(std::u16string_view condition, const Scope& scope) {
  return Parser(condition, scope).Parse();
}

}  // namespace msiexec
