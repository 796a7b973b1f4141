/*
 * Turns the arguments into a CommandLine in two passes. A table describes the options; parsing
 * looks each argument up there and lets the entry's apply function store the value, and the help
 * text is printed from the same table. Once all arguments are read, the default host is chosen and
 * combinations are checked, which cannot be done earlier because options may come in any order.
 * Bad input throws UsageError.
 */
#include "wiring/command_line.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string_view>

namespace {

// Records which options were given explicitly, for the checks after the loop. The three --jvm
// options share one flag.
struct Seen {
  bool script = false, host = false, jvm = false;
};

struct Option {
  const char* name;
  const char* value;  // the value's name in the help; null: a flag, which takes none
  const char* help;
  bool executableOnly;  // an embedded game is given its VM and activity
  // Called once per occurrence; for a flag the value is empty.
  std::function<void(CommandLine&, Seen&, const std::string& value)> apply;
};

// --seed takes the decimal text of a 64-bit seed, nothing else.
std::uint64_t ParseSeed(const std::string& text) {
  // from_chars takes no leading space or plus sign and reports overflow through ec. It stops at
  // the first character that does not fit, so "12x" parses as 12 and is refused only because end
  // is not the end of the text.
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return value;
  throw UsageError("--seed \"" + text.substr(0, 40) + (text.size() > 40 ? "...\"" : "\"") +
                   " is not a seed: give a whole number from 0 to 18446744073709551615");
}

const std::vector<Option>& Options() {
  // Built on first use and kept for the rest of the run, so the pointers Find returns stay valid.
  // The order here is the order in the help.
  static const std::vector<Option> table = {
      {"--content", "DIR|ZIP",
       "add a content overlay folder, or read the whole content from one zip archive (repeatable)", false,
       [](CommandLine& c, Seen&, const std::string& v) { c.options.overlays.emplace_back(v); }},
      {"--data-dir", "DIR", "the folder of the save file and preferences (default $XDG_DATA_HOME/liechat)", false,
       [](CommandLine& c, Seen&, const std::string& v) {
         // An empty folder name would quietly mean the default: the player's real save.
         if (v.empty())
           throw UsageError("--data-dir \"\" names no folder; give a folder, or leave the option out for the default");
         c.options.dataDir = v;
       }},
      {"--headless", nullptr, "no window, no audio device, virtual clock, recording host (unless --host)", false,
       [](CommandLine& c, Seen&, const std::string&) { c.options.headless = true; }},
      {"--script", "FILE", "drive the game from a scenario file (- = stdin); implies --headless", false,
       [](CommandLine& c, Seen& s, const std::string& v) {
         c.options.script = v;
         s.script = true;
       }},
      {"--transcript", "FILE", "where the transcript goes (default: standard output when headless, none in a window)",
       false, [](CommandLine& c, Seen&, const std::string& v) { c.options.transcript = v; }},
      {"--seed", "N", "seed of the game's random numbers (0 to 18446744073709551615)", false,
       [](CommandLine& c, Seen&, const std::string& v) { c.options.seed = ParseSeed(v); }},
      {"--screenshot", "FILE", "with --script: after the scenario, draw the scene into this PNG file", false,
       [](CommandLine& c, Seen&, const std::string& v) { c.screenshot = v; }},
      {"--host", "HOST",
       "which host answers the game: desktop (fake ads, host screens; the window's default), recording (records "
       "and answers defaults; the default headless) or jni (a JVM made in the process; the app's own JVM when "
       "the app runs the game)",
       false,
       [](CommandLine& c, Seen& s, const std::string& v) {
         static const char* kHosts[] = {"recording", "desktop", "jni"};
         // Compares text, not pointers, since v is a std::string.
         if (std::find(std::begin(kHosts), std::end(kHosts), v) == std::end(kHosts))
           throw UsageError("--host " + v + ": not one of recording, desktop, jni");
         c.options.host = v;
         s.host = true;
       }},
      {"--host-set", "MESSAGE=ARG",
       "a settings message the desktop host sends to PlatformSetting at start (repeatable; also read from "
       "host-settings.json in the data folder)",
       false, [](CommandLine& c, Seen&, const std::string& v) { c.options.hostSettings.push_back(v); }},
      {"--window", nullptr, "with --script: draw the scenario's frames in a window as they run", false,
       [](CommandLine& c, Seen&, const std::string&) { c.options.window = true; }},
      {"--jvm-classpath", "PATH", "with --host jni: the host's classes (entries joined by ':')", true,
       [](CommandLine& c, Seen& s, const std::string& v) {
         // Empty entries are dropped: "a.jar::b.jar" gives a.jar from 0 to 5, nothing at 6, and
         // b.jar from 7 to 12. The last entry has no ':' after it, so min turns npos into the
         // size; at then becomes size + 1 and ends the loop.
         for (std::size_t at = 0; at <= v.size();) {
           std::size_t end = std::min(v.find(':', at), v.size());
           if (end > at) c.options.jvm.classPath.push_back(v.substr(at, end - at));
           at = end + 1;
         }
         s.jvm = true;
       }},
      {"--jvm-option", "OPT", "with --host jni: a JVM option, as --jvm-option=-Xcheck:jni (repeatable)", true,
       [](CommandLine& c, Seen& s, const std::string& v) {
         c.options.jvm.options.push_back(v);
         s.jvm = true;
       }},
      {"--jvm-activity", "CLASS.FIELD", "with --host jni: the static field that holds the host activity", true,
       [](CommandLine& c, Seen& s, const std::string& v) {
         c.options.jvm.activity = v;
         s.jvm = true;
       }},
      {"--help", nullptr, "print this help and stop", false,
       [](CommandLine& c, Seen&, const std::string&) { c.help = true; }},
  };
  return table;
}

// Hides executable-only options from an embedded game, so the parser treats them as not found.
const Option* Find(std::string_view name, Launcher launcher) {
  for (const auto& o : Options())
    if (name == o.name && !(o.executableOnly && launcher == Launcher::Embedded)) return &o;
  return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, Launcher launcher) {
  CommandLine c;
  Seen seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h") {
      c.help = true;
      continue;
    }
    if (!arg.starts_with("--")) throw UsageError("\"" + arg + "\": the game takes options only (--help lists them)");
    // Only the first '=' separates name and value, so --host-set=MESSAGE=ARG keeps "MESSAGE=ARG"
    // whole. Without one, eq is npos and substr returns the entire argument.
    auto eq = arg.find('=');
    std::string name = arg.substr(0, eq);
    const Option* option = Find(name, launcher);
    if (!option) {
      // A second lookup as the executable tells an option that exists only there from a misspelled
      // one, for a more useful message.
      bool elsewhere = Find(name, Launcher::Executable) != nullptr;
      throw UsageError(name + (elsewhere ? ": not for a game an app runs (the app gives it its VM and activity)"
                                         : ": no such option (--help lists them)"));
    }
    std::string value;
    if (!option->value) {
      if (eq != std::string::npos) throw UsageError(name + " takes no value");
    } else if (eq != std::string::npos) {
      // May be empty, as in "--data-dir="; whether that is acceptable is left to the option's
      // apply.
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // Taken even if it starts with dashes, so "--jvm-option -Xcheck:jni" works without '='. The
      // increment keeps the loop from reading it again as an option.
      value = args[++i];
    } else {
      throw UsageError(name + " needs a value: " + name + " " + option->value);
    }
    // Applied at once, in argument order: a repeated single-valued option keeps its last value,
    // while list options append.
    option->apply(c, seen, value);
  }
  // Help skips the combination checks below, so "--window --help" prints it. An unknown or
  // malformed option has already thrown by then, even if it comes after --help.
  if (c.help) return c;

  AppOptions& o = c.options;
  // Must precede the checks below, which read the final host. Headless is not yet implied by a
  // script at this point, so both are tested.
  if (!seen.host) {
    if (launcher == Launcher::Embedded)
      o.host = "jni";
    else
      o.host = o.headless || seen.script ? "recording" : "desktop";
  }
  // This also refuses a scenario run that names no host, because its default is recording.
  if (!o.hostSettings.empty() && o.host != "desktop")
    throw UsageError("--host-set is for the desktop host; add --host desktop");
  if (o.host != "jni" && seen.jvm)
    throw UsageError("--jvm-classpath, --jvm-option and --jvm-activity go with --host jni");
  // An embedded game is exempt: it cannot be given --jvm-activity, as the app supplies the
  // activity.
  if (o.host == "jni" && launcher == Launcher::Executable && o.jvm.activity.empty())
    throw UsageError(
        "--host jni needs --jvm-activity CLASS.FIELD, the static field that holds the host activity (without it "
        "the back key and the ads have no one to ask)");
  if (o.window && !seen.script) throw UsageError("--window draws a scenario run; give it a --script");
  // Has to come before the screenshot check, so that --script alone satisfies it. It applies with
  // --window as well.
  if (o.script) o.headless = true;
  if (c.screenshot && !o.headless) throw UsageError("--screenshot draws a headless run's scene; give it a --script");
  return c;
}

std::string Usage(Launcher launcher) {
  std::string out = launcher == Launcher::Executable
                        ? "liechat - a chat puzzle game: tell the truth, or lie\n\nusage: liechat [OPTIONS]\n\n"
                        : "Game.main(activity, args): the game with the app's VM and activity\n\nargs:\n\n";
  for (const auto& o : Options()) {
    if (o.executableOnly && launcher == Launcher::Embedded) continue;
    std::string head = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
    // Descriptions start at column 28. "  --host HOST" has 13 characters and gets 15 spaces; a
    // head of 28 or more gets a single space so that the two never touch.
    out += head + std::string(head.size() < 28 ? 28 - head.size() : 1, ' ') + o.help + "\n";
  }
  if (launcher == Launcher::Executable)
    out +=
        "\nWithout options the game opens in a window with the desktop host (fake ads, nothing leaves the "
        "machine).\nScenario files: docs/scenarios.md.\n";
  return out;
}
