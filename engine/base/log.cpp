/*
 * Sends each log line to stderr and to the registered sinks, all held in one process-wide state
 * behind a mutex. The level helpers and direct calls meet in one writer, which copies the sink
 * list under the lock and calls the sinks after releasing it. The capture class is itself a sink:
 * it registers on construction, stores copies of the lines and unregisters on destruction.
 */
#include "engine/base/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace eng {
namespace {

struct SinkEntry {
  int id;
  Log::Sink sink;
};

struct LogState {
  std::mutex mutex;  // sinks may be added from test threads; writes come from the main loop
  std::vector<SinkEntry> sinks;
  int nextId = 1;
  bool console = true;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  // Copied so that the sinks run without the lock: the mutex is not recursive, so a sink that logs
  // or adds a sink would otherwise deadlock.
  std::vector<SinkEntry> sinks;
  bool console;
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    sinks = s.sinks;
    console = s.console;
  }
  if (console) {
    std::string plain = WithoutColourTags(text);
    std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(LogLevelName(level).size()), LogLevelName(level).data(),
                 plain.c_str());
  }
  for (auto& entry : sinks) entry.sink(level, text);
}

std::string Log::WithoutColourTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::string_view rest = text.substr(i);
    std::size_t close = rest.find('>');
    // An opening tag needs a value, and no second '<' before its '>'. In "<color=#00FF00>a" close
    // is 14, so 15 characters are skipped; "<color=>" has close at 7 and stays as text.
    bool tag = close != std::string_view::npos &&
               (rest.starts_with("</color>") || (rest.starts_with("<color=") && close > 7 &&
                                                 rest.substr(0, close).find('<', 1) == std::string_view::npos));
    if (tag) {
      i += close + 1;
      continue;
    }
    out += text[i++];
  }
  return out;
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Ids start at 1 and are not reused, so a stale id removes nothing.
  int id = s.nextId++;
  s.sinks.push_back({id, std::move(sink)});
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetConsoleEnabled(bool enabled) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.console = enabled;
}

LogCapture::LogCapture() {
  // The sink holds this object's address, so the object must not be copied or moved. The text is
  // copied because the view belongs to the caller.
  id_ = Log::AddSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.level == level && l.text.find(fragment) != std::string::npos; });
}

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level; }));
}

}  // namespace eng
