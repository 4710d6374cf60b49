#pragma once
// The text-form engine: the one printed form of records, variants, enumerations, texts,
// numbers, flags, lists, pairs, either values, optional values and the empty value. The
// rules are those of Haskell's derived Show: precedence decides parentheses, records show
// every field at precedence 0, positional constructors show their fields at 11, texts are
// quoted with code-point escapes, and the result is always printable ASCII on one line.
//
// A type takes part by declaring itself once, beside its definition:
//   CORVANE_RECORD(Firm, firmId, firmManager, firmMembers)      record syntax
//   CORVANE_POSITIONAL(BranchOne, value)                        positional constructor
//   CORVANE_ENUM(Rank, PreFrobbit, Frobbit, Vadire)             defines the enum class too
// A sum of several constructors is a std::variant of declared alternatives. The declaration
// (constructor name, field labels and members) is what the reader walks as well, and it
// gives the type its `==` (and so `!=`): every field in declaration order, first difference
// ends it. A type that defines its own `operator==` keeps it (a non-template wins).
// The macro must stand in the namespace of the type, so that look-up by argument finds it.
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace corvane::textform {

// The empty value, shown as "()".
struct Unit {
  bool operator==(const Unit&) const = default;
};

// A value of one of two alternatives, shown as "Left x" or "Right y".
template <class L, class R>
struct Either {
  std::variant<L, R> value;

  static Either left(L l) { return Either{std::variant<L, R>(std::in_place_index<0>, std::move(l))}; }
  static Either right(R r) { return Either{std::variant<L, R>(std::in_place_index<1>, std::move(r))}; }
  bool isLeft() const { return value.index() == 0; }
  bool isRight() const { return value.index() == 1; }
  const L& leftValue() const { return std::get<0>(value); }
  const R& rightValue() const { return std::get<1>(value); }
  bool operator==(const Either&) const = default;
};

// A value held on the heap, for a type that contains itself (a ring that owns its inner
// ring). It copies deeply and compares deeply, and its text form and reading are those of the
// value it holds, so a Boxed field shows exactly like the value would.
template <class T>
class Boxed {
 public:
  Boxed() : p_(std::make_unique<T>()) {}
  Boxed(T value) : p_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : p_(std::make_unique<T>(*other.p_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) p_ = std::make_unique<T>(*other.p_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed() = default;

  const T& operator*() const { return *p_; }
  T& operator*() { return *p_; }
  const T* operator->() const { return p_.get(); }
  T* operator->() { return p_.get(); }
  friend bool operator==(const Boxed& a, const Boxed& b) { return *a.p_ == *b.p_; }

 private:
  std::unique_ptr<T> p_;
};

// One labelled field of a declared type.
template <class C, class M>
struct Field {
  std::string_view label;
  M C::*member;
  using Member = M;
};

enum class Shape { Record, Positional };

template <class T, class... Fs>
struct TypeDesc {
  Shape shape;
  std::string_view constructor;
  std::tuple<Fs...> fields;
};

template <class E>
struct EnumDesc {
  const std::string_view* names;
  std::size_t count;
};

template <class T>
concept Described = requires(const T* p) { textformDescribe(p); };

template <class T>
concept DescribedEnum = Described<T> && std::is_enum_v<T>;

template <class T>
concept DescribedType = Described<T> && !std::is_enum_v<T>;

template <class T>
auto describe() {
  return textformDescribe(static_cast<const T*>(nullptr));
}

// --- primitive renderings (append to `out`) ---
void showsText(std::string& out, std::string_view utf8Text);
void showsInteger(std::string& out, int prec, std::int64_t value);
void showsDouble(std::string& out, int prec, double value);

inline void showsPrec(std::string& out, int, const std::string& v) { showsText(out, v); }
inline void showsPrec(std::string& out, int, std::string_view v) { showsText(out, v); }
inline void showsPrec(std::string& out, int, const char* v) { showsText(out, v); }
inline void showsPrec(std::string& out, int, bool v) { out += v ? "True" : "False"; }
inline void showsPrec(std::string& out, int prec, double v) { showsDouble(out, prec, v); }
inline void showsPrec(std::string& out, int, Unit) { out += "()"; }
template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>)
void showsPrec(std::string& out, int prec, I v) {
  showsInteger(out, prec, static_cast<std::int64_t>(v));
}

template <class T>
void showsPrec(std::string& out, int prec, const std::vector<T>& list);
template <class A, class B>
void showsPrec(std::string& out, int prec, const std::pair<A, B>& pair);
template <class A, class B, class C, class... More>
void showsPrec(std::string& out, int prec, const std::tuple<A, B, C, More...>& tuple);
template <class L, class R>
void showsPrec(std::string& out, int prec, const Either<L, R>& e);
template <class T>
void showsPrec(std::string& out, int prec, const std::optional<T>& o);
template <class T>
void showsPrec(std::string& out, int prec, const Boxed<T>& b);
template <class... Ts>
void showsPrec(std::string& out, int prec, const std::variant<Ts...>& v);
template <DescribedEnum E>
void showsPrec(std::string& out, int prec, E value);
template <DescribedType T>
void showsPrec(std::string& out, int prec, const T& value);

template <class T>
void showList(std::string& out, const std::vector<T>& list) {
  out += '[';
  bool first = true;
  for (const auto& item : list) {
    if (!first) out += ',';
    first = false;
    showsPrec(out, 0, item);
  }
  out += ']';
}

template <class T>
void showsPrec(std::string& out, int, const std::vector<T>& list) {
  showList(out, list);
}

template <class A, class B>
void showsPrec(std::string& out, int, const std::pair<A, B>& pair) {
  out += '(';
  showsPrec(out, 0, pair.first);
  out += ',';
  showsPrec(out, 0, pair.second);
  out += ')';
}

// Tuples of three or more, like pairs: "(a,b,c)" with every element at precedence 0.
template <class A, class B, class C, class... More>
void showsPrec(std::string& out, int, const std::tuple<A, B, C, More...>& tuple) {
  out += '(';
  std::apply(
      [&](const auto&... element) {
        bool first = true;
        ((out += (first ? "" : ","), first = false, showsPrec(out, 0, element)), ...);
      },
      tuple);
  out += ')';
}

template <class L, class R>
void showsPrec(std::string& out, int prec, const Either<L, R>& e) {
  if (prec >= 11) out += '(';
  if (e.isLeft()) {
    out += "Left ";
    showsPrec(out, 11, e.leftValue());
  } else {
    out += "Right ";
    showsPrec(out, 11, e.rightValue());
  }
  if (prec >= 11) out += ')';
}

template <class T>
void showsPrec(std::string& out, int prec, const std::optional<T>& o) {
  if (!o) {
    out += "Nothing";
    return;
  }
  if (prec >= 11) out += '(';
  out += "Just ";
  showsPrec(out, 11, *o);
  if (prec >= 11) out += ')';
}

template <class T>
void showsPrec(std::string& out, int prec, const Boxed<T>& b) {
  showsPrec(out, prec, *b);
}

template <class... Ts>
void showsPrec(std::string& out, int prec, const std::variant<Ts...>& v) {
  std::visit([&](const auto& alt) { showsPrec(out, prec, alt); }, v);
}

template <DescribedEnum E>
void showsPrec(std::string& out, int, E value) {
  const auto d = describe<E>();
  const auto i = static_cast<std::size_t>(value);
  if (i < d.count) out += d.names[i];
}

template <DescribedType T>
void showsPrec(std::string& out, int prec, const T& value) {
  const auto d = describe<T>();
  constexpr std::size_t n = std::tuple_size_v<decltype(d.fields)>;
  if (d.shape == Shape::Record) {
    if (prec >= 11) out += '(';
    out += d.constructor;
    out += " {";
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
          ((out += (i++ ? ", " : ""), out += f.label, out += " = ", showsPrec(out, 0, value.*(f.member))), ...);
        },
        d.fields);
    out += '}';
    if (prec >= 11) out += ')';
  } else {
    const bool wrap = n > 0 && prec >= 11;
    if (wrap) out += '(';
    out += d.constructor;
    std::apply([&](const auto&... f) { ((out += ' ', showsPrec(out, 11, value.*(f.member))), ...); }, d.fields);
    if (wrap) out += ')';
  }
}

// Field-wise equality of a declared record or positional constructor, in declaration order.
// The declaration macros bring it into the type's namespace with a using-declaration.
template <DescribedType T>
bool operator==(const T& a, const T& b) {
  const auto d = describe<T>();
  return std::apply([&](const auto&... f) { return ((a.*(f.member) == b.*(f.member)) && ...); }, d.fields);
}

// The plain text form: the rendering at precedence 0.
template <class T>
std::string show(const T& value) {
  std::string out;
  showsPrec(out, 0, value);
  return out;
}

template <class T>
std::string showAt(int prec, const T& value) {
  std::string out;
  showsPrec(out, prec, value);
  return out;
}

}  // namespace corvane::textform

// --- declaration macros ---
#define CORVANE_TF_PARENS ()
#define CORVANE_TF_EXPAND(...) CORVANE_TF_EXPAND4(CORVANE_TF_EXPAND4(CORVANE_TF_EXPAND4(CORVANE_TF_EXPAND4(__VA_ARGS__))))
#define CORVANE_TF_EXPAND4(...) CORVANE_TF_EXPAND3(CORVANE_TF_EXPAND3(CORVANE_TF_EXPAND3(CORVANE_TF_EXPAND3(__VA_ARGS__))))
#define CORVANE_TF_EXPAND3(...) CORVANE_TF_EXPAND2(CORVANE_TF_EXPAND2(CORVANE_TF_EXPAND2(CORVANE_TF_EXPAND2(__VA_ARGS__))))
#define CORVANE_TF_EXPAND2(...) CORVANE_TF_EXPAND1(CORVANE_TF_EXPAND1(CORVANE_TF_EXPAND1(CORVANE_TF_EXPAND1(__VA_ARGS__))))
#define CORVANE_TF_EXPAND1(...) __VA_ARGS__
#define CORVANE_TF_FOR_EACH(macro, T, ...) __VA_OPT__(CORVANE_TF_EXPAND(CORVANE_TF_FE_HELPER(macro, T, __VA_ARGS__)))
#define CORVANE_TF_FE_HELPER(macro, T, a1, ...) \
  macro(T, a1) __VA_OPT__(, CORVANE_TF_FE_AGAIN CORVANE_TF_PARENS(macro, T, __VA_ARGS__))
#define CORVANE_TF_FE_AGAIN() CORVANE_TF_FE_HELPER

#define CORVANE_TF_FIELD(T, m) ::corvane::textform::Field<T, decltype(T::m)>{#m, &T::m}
#define CORVANE_TF_NAME(T, m) std::string_view(#m)
#define CORVANE_TF_ENUMERATOR(T, m) m

#define CORVANE_TF_DESCRIBE(Type, shape, ctor, ...)                                                   \
  using ::corvane::textform::operator==;                                                               \
  [[maybe_unused]] inline auto textformDescribe(const Type*) {                                         \
    return ::corvane::textform::TypeDesc<Type __VA_OPT__(, ) CORVANE_TF_FOR_EACH(                      \
        CORVANE_TF_FIELD_TYPE, Type, __VA_ARGS__)>{shape, ctor,                                        \
                                                   std::make_tuple(CORVANE_TF_FOR_EACH(CORVANE_TF_FIELD, \
                                                                                       Type, __VA_ARGS__))}; \
  }
#define CORVANE_TF_FIELD_TYPE(T, m) ::corvane::textform::Field<T, decltype(T::m)>

// A record shown with record syntax: `Type {field = value, ...}`.
#define CORVANE_RECORD(Type, ...) CORVANE_TF_DESCRIBE(Type, ::corvane::textform::Shape::Record, #Type, __VA_ARGS__)
#define CORVANE_RECORD_NAMED(Type, ctor, ...) \
  CORVANE_TF_DESCRIBE(Type, ::corvane::textform::Shape::Record, ctor, __VA_ARGS__)
// A positional constructor: `Ctor field field`; with no fields, the bare name.
#define CORVANE_POSITIONAL(Type, ...) \
  CORVANE_TF_DESCRIBE(Type, ::corvane::textform::Shape::Positional, #Type, __VA_ARGS__)
#define CORVANE_POSITIONAL_NAMED(Type, ctor, ...) \
  CORVANE_TF_DESCRIBE(Type, ::corvane::textform::Shape::Positional, ctor, __VA_ARGS__)

// Declares `enum class Type { names... }` and its text form (the bare constructor name).
#define CORVANE_ENUM(Type, ...)                                                                  \
  enum class Type { __VA_ARGS__ };                                                                \
  [[maybe_unused]] inline ::corvane::textform::EnumDesc<Type> textformDescribe(const Type*) {   \
    static constexpr std::string_view names[] = {CORVANE_TF_FOR_EACH(CORVANE_TF_NAME, Type, __VA_ARGS__)}; \
    return {names, sizeof(names) / sizeof(names[0])};                                              \
  }
