#pragma once
// Engine console: three levels, any number of sinks. Texts are kept exactly as
// given (rich-text colour tags included); formatting is the caller's business.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);  // "info", "warning", "error"

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Returns an id for RemoveSink. Sinks run in the order they were added.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // The default sink writes "[level] text" to stderr, the text without its
  // colour tags (a console shows them as they are); headless runs turn it off.
  // Other sinks get the text as logged.
  static void SetConsoleEnabled(bool enabled);
  // The text without rich-text colour tags: "<color=#00FF00>a</color>" -> "a".
  static std::string WithoutColourTags(std::string_view text);
};

// Captures log lines for the lifetime of the object (tests, tools).
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& Lines() const { return lines_; }
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<Line> lines_;
};

// Values quoted in log lines (a CSV cell, a member of the player file, a host
// message's text, a parse error's token) can be as long as what they come
// from: a line keeps the first bytes of each.
namespace LogText {

inline constexpr std::size_t kMaxBytes = 120;
inline constexpr std::size_t kMaxErrorBytes = 480;  // an exception's own message, which quotes values itself

// `text` itself when it is short; otherwise its first bytes (whole UTF-8
// characters only) and "... (N bytes)".
inline std::string Cut(std::string_view text, std::size_t maxBytes = kMaxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace LogText

}  // namespace eng
