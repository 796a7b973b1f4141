#pragma once
// The few C++20 library pieces an older standard library lacks (libc++ 13,
// the one the web build's toolchain ships: no <coroutine>, no std::bit_cast,
// no floating-point std::from_chars), under compat:: names. With a library
// that has them, each name here is the standard one itself.
#include <bit>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <version>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
#endif

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace compat {

// Whether the program can start a thread: a web build without wasm threads
// has the calls, but every start fails.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

#if __has_include(<coroutine>)
using std::coroutine_handle;
using std::suspend_always;
#else
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
#endif

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>) To
    bit_cast(const From& from)
noexcept {
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}
#endif

namespace detail {
// As std::from_chars reads a float or double (general format), on strtod: no
// leading space or '+', no hexadecimal, the value untouched when there is no
// number or it is out of range. Built everywhere, so that the native tests
// hold it against the standard one.
template <class T>
std::from_chars_result FromCharsFloat(const char* first, const char* last, T& value, T (*parse)(const char*, char**)) {
  std::size_t size = static_cast<std::size_t>(last - first);
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r' || *p == '+' ||
      *p == '-')
    return {first, std::errc::invalid_argument};
  // "0x1p3" is the number 0 followed by "x1p3" in the general format.
  if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) size = static_cast<std::size_t>(p + 1 - first);
  std::string text(first, size);
  char* end = nullptr;
  errno = 0;
  T parsed = parse(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  // strtod says ERANGE for a tiny (subnormal) result too; that one is a value.
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {ptr, std::errc::result_out_of_range};
  value = parsed;
  return {ptr, std::errc()};
}
inline float ParseFloat(const char* s, char** end) { return std::strtof(s, end); }
inline double ParseDouble(const char* s, char** end) { return std::strtod(s, end); }
}  // namespace detail

using std::from_chars;
#if !defined(__cpp_lib_to_chars)
inline std::from_chars_result from_chars(const char* first, const char* last, float& value) {
  return detail::FromCharsFloat(first, last, value, detail::ParseFloat);
}
inline std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return detail::FromCharsFloat(first, last, value, detail::ParseDouble);
}
#endif

}  // namespace compat
