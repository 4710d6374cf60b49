#pragma once
// The reading half of the text-form engine: it takes back what textform.hpp prints, walking
// the same CORVANE_RECORD / CORVANE_POSITIONAL / CORVANE_ENUM declarations, so a declared type
// gets its reader with no code of its own.
//
// What is read, token by token (white space, unicode::isSpace, may stand before every token):
//   record       Ctor { label = value , label = value }   every field exactly once, in order,
//                labels and constructor compared exactly; bare only at precedence 11 or less
//   positional   Ctor arg arg (arguments at precedence 11); bare only at precedence 10 or
//                less; a constructor without fields (and every enumeration) at any precedence
//   Either       Left x / Right x, like a positional constructor of one field
//   optional     Nothing / Just x
//   flag         True / False
//   integer      an optional "-" token, then decimal, 0x or 0o digits (intlex.hpp); a value
//                outside 64 bits does not read
//   text         a text literal (literal.hpp), or "[" character literals separated by "," "]"
//                where each character literal may stand in parentheses; "[]" is the empty text
//   list         "[" elements separated by "," "]"; no "," right after "[" or before "]"
//   pair         ( a , b )
//   empty value  ( )
//   Boxed<T>     exactly as T
// Any value may stand inside any number of balanced parentheses, at any precedence; inside
// them the precedence is 0, as it is for field values and list elements. Tokens: the nine
// punctuation characters , ; ( ) [ ] { } ` stand alone; a symbol token is the longest run of
// symbol characters, and only "=" alone is the equals sign ("==" and "=>" are other tokens);
// an identifier is a letter or "_" followed by letters, digits, "_" and "'" (Unicode letters
// and digits), taken whole, so "VerifiedRouteX" is not "VerifiedRoute".
//
// Readings. The grammar has one open choice: a text written as a character list inside n pairs
// of parentheses reads n + 1 ways (each pair may belong to the text or to the list), all with
// the same value and the same rest, and a value holding several such texts reads once for each
// combination. A reading is therefore held as one value, its rest and a count of the equal
// readings that saturates at 2^64 - 1, never as copies. Parentheses are counted in a loop, so
// deep nesting neither recurses nor re-reads the input; reading is linear in the text. A pair
// finds its own "(" in a run from the ")" tokens after its first component, read once; only a
// first component that may itself open with "(" (a pair, the empty value) tries each "(" of
// the run in turn.
//
// A type may ask for the capital escapes \O and \X in its texts with CORVANE_READ_ESCAPES.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "corvane/core/intlex.hpp"
#include "corvane/core/literal.hpp"
#include "corvane/core/textform.hpp"

namespace corvane::textform {

// The text under reading and the escape table its texts use.
struct ReadInput {
  std::string_view text;
  literal::EscapeMode escapes = literal::EscapeMode::Standard;
};

// One reading inside a larger reader: the value, the byte offset just after it, and how many
// equal readings it stands for (at least 1, saturating).
template <class T>
struct Parsed {
  T value;
  std::size_t end = 0;
  std::uint64_t count = 1;
};

// The readings of a value at the start of a text: the value, the unread rest (white space
// after the value stays in it) and the number of equal readings. No reading is std::nullopt.
template <class T>
struct Reading {
  T value;
  std::string_view rest;
  std::uint64_t count = 1;
};

namespace read_detail {

std::uint64_t multiply(std::uint64_t a, std::uint64_t b);  // saturating
std::size_t skipSpace(std::string_view text, std::size_t pos);
// After white space: the punctuation character `c`; the offset after it.
std::optional<std::size_t> punct(std::string_view text, std::size_t pos, char c);
// After white space: the identifier equal to `name`.
std::optional<std::size_t> ident(std::string_view text, std::size_t pos, std::string_view name);
// After white space: an identifier (its text and end).
std::optional<std::pair<std::string_view, std::size_t>> anyIdent(std::string_view text, std::size_t pos);
// After white space: a symbol token equal to `symbol` ("=" or "-").
std::optional<std::size_t> symbol(std::string_view text, std::size_t pos, std::string_view symbol);
// Counts the "(" tokens from `pos`; returns their number and the offset after the last.
std::pair<std::size_t, std::size_t> countOpens(std::string_view text, std::size_t pos);
// Expects `n` ")" tokens from `pos`; the offset after the last.
std::optional<std::size_t> closes(std::string_view text, std::size_t pos, std::size_t n);

std::optional<Parsed<std::string>> textValue(const ReadInput& in, std::size_t pos);
std::optional<Parsed<std::int64_t>> integer(const ReadInput& in, std::size_t pos);
std::optional<Parsed<bool>> flag(const ReadInput& in, std::size_t pos);
std::optional<Parsed<Unit>> unit(const ReadInput& in, std::size_t pos);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <class T>
struct IsEither : std::false_type {};
template <class L, class R>
struct IsEither<Either<L, R>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsBoxed : std::false_type {};
template <class T>
struct IsBoxed<Boxed<T>> : std::true_type {};
template <class T>
struct IsVariant : std::false_type {};
template <class... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};
template <class>
inline constexpr bool kUnsupported = false;

template <class T>
concept HasEscapeMode = requires(const T* p) { textformEscapeMode(p); };

// Runs `bare(position)` inside the parentheses that open at `pos`, for a value whose own form
// never begins with "(". Without parentheses the bare form needs `prec <= barePrecMax`.
template <class T, class Bare>
std::optional<Parsed<T>> enclosed(std::string_view text, std::size_t pos, int prec, int barePrecMax, Bare&& bare) {
  const auto [opens, inner] = countOpens(text, pos);
  if (opens == 0 && prec > barePrecMax) return std::nullopt;
  auto r = bare(inner);
  if (!r) return std::nullopt;
  const auto end = closes(text, r->end, opens);
  if (!end) return std::nullopt;
  r->end = *end;
  return r;
}

}  // namespace read_detail

template <class T>
std::optional<Parsed<T>> readPrec(const ReadInput& in, std::size_t pos, int prec);

// Every reading of a bracketed list of T at `pos` (the list itself may stand in parentheses).
template <class T>
std::optional<Parsed<std::vector<T>>> readListPrec(const ReadInput& in, std::size_t pos, int /*prec*/ = 0) {
  using namespace read_detail;
  return enclosed<std::vector<T>>(in.text, pos, 0, 0, [&](std::size_t p) -> std::optional<Parsed<std::vector<T>>> {
    auto open = punct(in.text, p, '[');
    if (!open) return std::nullopt;
    Parsed<std::vector<T>> out{{}, *open, 1};
    if (auto close = punct(in.text, *open, ']')) {
      out.end = *close;
      return out;
    }
    std::size_t at = *open;
    for (;;) {
      auto element = readPrec<T>(in, at, 0);
      if (!element) return std::nullopt;
      out.value.push_back(std::move(element->value));
      out.count = multiply(out.count, element->count);
      if (auto close = punct(in.text, element->end, ']')) {
        out.end = *close;
        return out;
      }
      auto comma = punct(in.text, element->end, ',');
      if (!comma) return std::nullopt;
      at = *comma;
    }
  });
}

namespace read_detail {

// Whether a value's own printed form may begin with "(" (a pair, the empty value, or a choice
// or box holding one). Every other value takes each "(" before it as an enclosing pair.
template <class T>
struct OpensWithParen : std::bool_constant<IsPair<T>::value || std::is_same_v<T, Unit>> {};
template <class T>
struct OpensWithParen<Boxed<T>> : OpensWithParen<T> {};
template <class... Ts>
struct OpensWithParen<std::variant<Ts...>> : std::bool_constant<(OpensWithParen<Ts>::value || ...)> {};

// The pair whose own "(" is the one after `own` others of the run at `pos`.
template <class T>
std::optional<Parsed<T>> pairWithOwnParen(const ReadInput& in, std::size_t afterOwn, std::size_t own) {
  using A = typename T::first_type;
  using B = typename T::second_type;
  auto a = readPrec<A>(in, afterOwn, 0);
  if (!a) return std::nullopt;
  auto comma = punct(in.text, a->end, ',');
  if (!comma) return std::nullopt;
  auto b = readPrec<B>(in, *comma, 0);
  if (!b) return std::nullopt;
  auto close = punct(in.text, b->end, ')');
  if (!close) return std::nullopt;
  auto end = closes(in.text, *close, own);
  if (!end) return std::nullopt;
  return Parsed<T>{T{std::move(a->value), std::move(b->value)}, *end, multiply(a->count, b->count)};
}

template <class T>
std::optional<Parsed<T>> pair(const ReadInput& in, std::size_t pos) {
  using A = typename T::first_type;
  // The pair's own "(" is one of the opening run; the others belong to enclosing parentheses
  // or to the first component.
  const auto [opens, inner] = countOpens(in.text, pos);
  if (opens == 0) return std::nullopt;
  if constexpr (!OpensWithParen<A>::value) {
    // The first component takes every "(" after the pair's own as enclosing parentheses, so
    // its core reads the same whichever "(" is the pair's: read it once, and the ")" tokens
    // after it say how many of the run are the component's. One candidate is left, so the
    // run is walked a fixed number of times: reading stays linear however deep it is.
    auto core = readPrec<A>(in, inner, 0);
    if (!core) return std::nullopt;
    std::size_t theirs = 0;
    for (std::size_t at = core->end; theirs + 1 < opens; ++theirs) {
      auto close = punct(in.text, at, ')');
      if (!close) break;
      at = *close;
    }
    const std::size_t own = opens - 1 - theirs;
    std::size_t at = pos;
    for (std::size_t i = 0; i <= own; ++i) at = *punct(in.text, at, '(');
    return pairWithOwnParen<T>(in, at, own);
  } else {
    // A first component that may open with "(" itself: every "(" of the run is tried as the
    // pair's own, innermost first, which is the printed form.
    std::size_t at = pos;
    std::vector<std::size_t> after;  // offset after each "(" of the run
    after.reserve(opens);
    for (std::size_t i = 0; i < opens; ++i) {
      at = *punct(in.text, at, '(');
      after.push_back(at);
    }
    for (std::size_t own = opens; own-- > 0;)
      if (auto r = pairWithOwnParen<T>(in, after[own], own)) return r;
    return std::nullopt;
  }
}

template <class E>
std::optional<Parsed<E>> enumeration(const ReadInput& in, std::size_t pos) {
  return enclosed<E>(in.text, pos, 0, 1 << 30, [&](std::size_t p) -> std::optional<Parsed<E>> {
    auto word = anyIdent(in.text, p);
    if (!word) return std::nullopt;
    const auto d = describe<E>();
    for (std::size_t i = 0; i < d.count; ++i)
      if (d.names[i] == word->first) return Parsed<E>{static_cast<E>(i), word->second, 1};
    return std::nullopt;
  });
}

// A constructor word followed by one argument at precedence 11 (Left, Right, Just).
template <class T, class Arg, class Make>
std::optional<Parsed<T>> oneArgument(const ReadInput& in, std::size_t p, std::string_view word, Make&& make) {
  auto w = ident(in.text, p, word);
  if (!w) return std::nullopt;
  auto arg = readPrec<Arg>(in, *w, 11);
  if (!arg) return std::nullopt;
  return Parsed<T>{make(std::move(arg->value)), arg->end, arg->count};
}

template <class T>
std::optional<Parsed<T>> either(const ReadInput& in, std::size_t pos, int prec) {
  using L = std::variant_alternative_t<0, decltype(T::value)>;
  using R = std::variant_alternative_t<1, decltype(T::value)>;
  return enclosed<T>(in.text, pos, prec, 10, [&](std::size_t p) -> std::optional<Parsed<T>> {
    if (auto l = oneArgument<T, L>(in, p, "Left", [](L v) { return T::left(std::move(v)); })) return l;
    return oneArgument<T, R>(in, p, "Right", [](R v) { return T::right(std::move(v)); });
  });
}

template <class T>
std::optional<Parsed<T>> optional(const ReadInput& in, std::size_t pos, int prec) {
  using V = typename T::value_type;
  const auto [opens, inner] = countOpens(in.text, pos);
  if (auto nothing = ident(in.text, inner, "Nothing")) {
    if (auto end = closes(in.text, *nothing, opens)) return Parsed<T>{T{}, *end, 1};
    return std::nullopt;
  }
  return enclosed<T>(in.text, pos, prec, 10, [&](std::size_t p) {
    return oneArgument<T, V>(in, p, "Just", [](V v) { return T{std::move(v)}; });
  });
}

template <class T, std::size_t I = 0>
std::optional<Parsed<T>> variant(const ReadInput& in, std::size_t pos, int prec) {
  if constexpr (I == std::variant_size_v<T>) {
    return std::nullopt;
  } else {
    using Alt = std::variant_alternative_t<I, T>;
    if (auto r = readPrec<Alt>(in, pos, prec))
      return Parsed<T>{T{std::in_place_index<I>, std::move(r->value)}, r->end, r->count};
    return variant<T, I + 1>(in, pos, prec);
  }
}

template <class T>
std::optional<Parsed<T>> described(const ReadInput& outer, std::size_t pos, int prec) {
  ReadInput in = outer;
  if constexpr (HasEscapeMode<T>) in.escapes = textformEscapeMode(static_cast<const T*>(nullptr));
  const auto d = describe<T>();
  constexpr std::size_t n = std::tuple_size_v<decltype(d.fields)>;
  const bool record = d.shape == Shape::Record;
  const int barePrecMax = record ? 11 : (n == 0 ? 1 << 30 : 10);
  return enclosed<T>(in.text, pos, prec, barePrecMax, [&](std::size_t p) -> std::optional<Parsed<T>> {
    auto at = ident(in.text, p, d.constructor);
    if (!at) return std::nullopt;
    if (record) {
      at = punct(in.text, *at, '{');
      if (!at) return std::nullopt;
    }
    Parsed<T> out{T{}, 0, 1};
    std::size_t index = 0;
    bool ok = true;
    std::apply(
        [&](const auto&... f) {
          [[maybe_unused]] auto one = [&](const auto& field) {
            if (!ok) return;
            using M = typename std::decay_t<decltype(field)>::Member;
            if (record) {
              if (index > 0 && !(at = punct(in.text, *at, ','))) return void(ok = false);
              if (!(at = ident(in.text, *at, field.label))) return void(ok = false);
              if (!(at = symbol(in.text, *at, "="))) return void(ok = false);
            }
            auto value = readPrec<M>(in, *at, record ? 0 : 11);
            if (!value) return void(ok = false);
            out.value.*(field.member) = std::move(value->value);
            out.count = multiply(out.count, value->count);
            at = value->end;
            ++index;
          };
          (one(f), ...);
        },
        d.fields);
    if (!ok) return std::nullopt;
    if (record) {
      at = punct(in.text, *at, '}');
      if (!at) return std::nullopt;
    }
    out.end = *at;
    return out;
  });
}

}  // namespace read_detail

// Every reading of one T at `pos`, at context precedence `prec`: the parser that a larger
// reader embeds.
template <class T>
std::optional<Parsed<T>> readPrec(const ReadInput& in, std::size_t pos, int prec) {
  using namespace read_detail;
  if constexpr (std::is_same_v<T, std::string>) {
    return textValue(in, pos);
  } else if constexpr (std::is_same_v<T, bool>) {
    return flag(in, pos);
  } else if constexpr (std::is_same_v<T, Unit>) {
    return unit(in, pos);
  } else if constexpr (std::is_integral_v<T>) {
    auto r = integer(in, pos);
    if (!r || !std::in_range<T>(r->value)) return std::nullopt;
    return Parsed<T>{static_cast<T>(r->value), r->end, r->count};
  } else if constexpr (IsVector<T>::value) {
    return readListPrec<typename T::value_type>(in, pos, prec);
  } else if constexpr (IsPair<T>::value) {
    return read_detail::pair<T>(in, pos);
  } else if constexpr (IsEither<T>::value) {
    return either<T>(in, pos, prec);
  } else if constexpr (IsOptional<T>::value) {
    return read_detail::optional<T>(in, pos, prec);
  } else if constexpr (IsVariant<T>::value) {
    return variant<T>(in, pos, prec);
  } else if constexpr (IsBoxed<T>::value) {
    using V = std::decay_t<decltype(*std::declval<const T&>())>;
    auto r = readPrec<V>(in, pos, prec);
    if (!r) return std::nullopt;
    return Parsed<T>{T{std::move(r->value)}, r->end, r->count};
  } else if constexpr (DescribedEnum<T>) {
    return enumeration<T>(in, pos);
  } else if constexpr (DescribedType<T>) {
    return described<T>(in, pos, prec);
  } else {
    static_assert(kUnsupported<T>, "no reader for this type");
  }
}

template <class T>
literal::EscapeMode escapeModeOf() {
  if constexpr (read_detail::HasEscapeMode<T>) return textformEscapeMode(static_cast<const T*>(nullptr));
  else return literal::EscapeMode::Standard;
}

// Every reading of one T at the start of `text`, at context precedence `prec`.
template <class T>
std::optional<Reading<T>> readsPrec(int prec, std::string_view text) {
  auto r = readPrec<T>(ReadInput{text, escapeModeOf<T>()}, 0, prec);
  if (!r) return std::nullopt;
  return Reading<T>{std::move(r->value), text.substr(r->end), r->count};
}

// Every reading of a bracketed list of T at the start of `text` (elements at precedence 0).
template <class T>
std::optional<Reading<std::vector<T>>> readList(std::string_view text) {
  auto r = readListPrec<T>(ReadInput{text, escapeModeOf<T>()}, 0, 0);
  if (!r) return std::nullopt;
  return Reading<std::vector<T>>{std::move(r->value), text.substr(r->end), r->count};
}

// The whole text as one T: a reading at precedence 0 whose rest is empty or white space.
template <class T>
std::optional<T> readWhole(std::string_view text) {
  auto r = readsPrec<T>(0, text);
  if (!r || read_detail::skipSpace(r->rest, 0) != r->rest.size()) return std::nullopt;
  return std::move(r->value);
}

}  // namespace corvane::textform

// Declares that the texts inside `Type` (a declared record or positional type) are read with
// the escape table `mode`, a corvane::literal::EscapeMode. Stands in the namespace of the type.
#define CORVANE_READ_ESCAPES(Type, mode) \
  [[maybe_unused]] inline ::corvane::literal::EscapeMode textformEscapeMode(const Type*) { return mode; }
