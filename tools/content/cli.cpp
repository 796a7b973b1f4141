/*
 * Runs the content tool's subcommands. RunCli parses the arguments, calls the function of the
 * chosen command and turns exceptions into exit codes; the commands load or compile an asset, pass
 * it to the lint, graph, stats or diff code and print to the given streams. Exit code 0 means
 * success, 1 a lint error, a stale asset or a failed SVG, 2 bad input or usage, and 3 an
 * unexpected exception. An asset is linted before compile writes it, so one with lint errors
 * leaves the existing output alone.
 */
#include "tools/content/cli.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "engine/base/resources.h"
#include "tools/content/compiler.h"
#include "tools/content/graph.h"
#include "tools/content/lint.h"
#include "tools/content/stats.h"

namespace content {
namespace {

namespace fs = std::filesystem;

ChatAsset LoadAsset(const std::string& path, bool texts = true) { return LoadChatAsset(path, texts); }

// Compiles a level folder; prints every file error and returns nothing on errors.
std::optional<ChatAsset> CompileDir(const std::string& dir, std::ostream& err,
                                    std::vector<std::string>* names = nullptr) {
  std::vector<SourceFile> files = ReadLevelDir(dir);
  // A folder without level files is only a note, not an error; compiling goes on with an empty
  // list.
  if (files.empty()) err << fmt::format("note: {} holds no .chat files\n", dir);
  if (names)
    for (const SourceFile& f : files) names->push_back(f.name);
  CompileResult r = CompileAll(files);
  // Prints all errors before giving up, so one run shows the faults of every file.
  for (const ParseError& e : r.errors) err << e.what() << '\n';
  if (!r.errors.empty()) return std::nullopt;
  return std::move(r.asset);
}

// The sprite lists an asset at `chat` is checked against: `spritesArg`, else
// ../ConfigData/LevelConfigData.json beside the asset's folder, else (as in
// the game) the shipped ones; `shipped` says when it came to that.
std::optional<SpriteLists> SpritesFor(const std::string& chat, const std::optional<std::string>& spritesArg,
                                      std::string& spritePath, bool& shipped) {
  // For `content/AssetConfig/Chat.json` the default is `content/ConfigData/LevelConfigData.json`:
  // lexically_normal folds `AssetConfig/..` as text, without looking at the disk.
  spritePath =
      spritesArg
          ? *spritesArg
          : (fs::path(chat).parent_path() / ".." / "ConfigData" / "LevelConfigData.json").lexically_normal().string();
  std::error_code ec;
  shipped = false;
  if (!spritesArg && !fs::exists(spritePath, ec)) {
    fs::path root = eng::Resources::FindBuiltinRootFromExecutable();
    fs::path builtin = root / "ConfigData" / "LevelConfigData.json";
    // When the shipped lists are missing too, spritePath keeps the path beside the asset, which is
    // what CmdLint then prints with its notes.
    if (!root.empty() && fs::exists(builtin, ec)) {
      spritePath = builtin.string();
      shipped = true;
    }
  }
  // A path given by the user is read without an existence test, so a wrong one ends in ReadFile's
  // error instead of a run without sprite lists. Only the default may come back as nullopt.
  if (spritesArg || fs::exists(spritePath, ec)) return ParseSpriteLists(ReadFile(spritePath), spritePath);
  return std::nullopt;
}

int CmdCompile(const std::string& dir, const std::string& outPath, std::ostream& out, std::ostream& err) {
  std::vector<std::string> names;
  auto asset = CompileDir(dir, err, &names);
  if (!asset) {
    err << fmt::format("compile: errors in {}; {} not written\n", dir, outPath);
    return 2;
  }
  // The game refuses an asset that lint calls wrong: such an asset is not written.
  std::string spritePath;
  bool shipped = false;
  // outPath need not exist yet: it only tells where to look for the sprite lists that belong
  // beside the new asset.
  LintReport report = Lint(*asset, SpritesFor(outPath, std::nullopt, spritePath, shipped));
  if (report.Errors()) {
    for (const Issue& i : report.issues) {
      // Warnings do not stop the asset from being written, so they are not listed among the
      // reasons for refusing it.
      if (i.warning) continue;
      // Levels count from 1 and names from 0, so level 3 is named by names[2]. An issue without a
      // level, or with one outside the compiled files, is printed without a file name.
      bool named = i.level && *i.level >= 1 && *i.level <= static_cast<int>(names.size());
      err << (named ? names[static_cast<std::size_t>(*i.level - 1)] + ": " : std::string()) << i.Format() << '\n';
    }
    err << fmt::format("compile: {} lint errors in {}; {} not written\n", report.Errors(), dir, outPath);
    return 2;
  }
  WriteFile(outPath, WriteChatAsset(*asset));
  out << fmt::format("compiled {} levels ({} line records) into {}\n", asset->headers.size(), asset->lines.size(),
                     outPath);
  return 0;
}

int CmdDecompile(const std::string& chat, const std::string& dir, bool force, std::ostream& out) {
  ChatAsset asset = LoadAsset(chat);
  std::vector<SourceFile> files = Decompile(asset);
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) throw Error(fmt::format("{}: is not a folder", dir));
  // The old files are gathered first and removed later: the --force check has to come before the
  // first deletion, and deleting while iterating would leave it unspecified what the iterator
  // still visits. Files with other extensions are not touched.
  std::vector<fs::path> old;
  if (fs::is_directory(dir, ec))
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".chat") old.push_back(e.path());
  if (!old.empty() && !force)
    throw Error(fmt::format("{}: already holds .chat files; pass --force to replace them", dir));
  // Overwriting alone would not do: with 12 old files and 10 new levels, leftover files could
  // remain, and a later compile of the folder would take them in as levels.
  for (const auto& p : old) fs::remove(p, ec);
  fs::create_directories(dir, ec);  // an asset without levels still gives its (empty) folder
  if (ec) throw Error(fmt::format("{}: cannot create the folder: {}", dir, ec.message()));
  for (const SourceFile& f : files) WriteFile(fs::path(dir) / f.name, f.text);
  out << fmt::format("wrote {} level files into {}\n", files.size(), dir);
  return 0;
}

// The game's font of the content an asset at `chat` belongs to (../Fonts/
// beside the asset's folder); empty when that content has none.
fs::path FontFor(const std::string& chat) {
  std::error_code ec;
  fs::path font = (fs::path(chat).parent_path() / ".." / "Fonts" / "NotoSansCJKsc-Regular.otf").lexically_normal();
  return fs::exists(font, ec) ? font : fs::path();
}

int CmdLint(const std::string& chat, const std::optional<std::string>& spritesArg, std::ostream& out) {
  fs::path font = FontFor(chat);
  ChatAsset asset = LoadAsset(chat, true);  // the shape of the levels, and the length of each line
  std::string spritePath;
  bool shipped = false;
  std::optional<SpriteLists> sprites = SpritesFor(chat, spritesArg, spritePath, shipped);
  LintReport report = Lint(asset, sprites);
  // Glyph issues join the report before it is printed and before Errors() is asked, so they are
  // listed with the others.
  if (!font.empty())
    for (Issue& issue : LintGlyphs(asset, FontGlyphs(font))) report.issues.push_back(std::move(issue));
  // Says so when the ranges come from the shipped lists, because the asset's own content may have
  // different ones.
  if (shipped) out << fmt::format("note: no sprite lists beside the asset; ranges checked against {}\n", spritePath);
  for (const Issue& i : report.issues) out << i.Format() << '\n';
  for (const std::string& note : report.notes) out << fmt::format("note: {} ({})\n", note, spritePath);
  out << fmt::format("{}: {} errors, {} warnings\n", chat, report.Errors(), report.Warnings());
  // Warnings alone still give 0. Lint errors give 1, which keeps them apart from the 2 that RunCli
  // returns for an asset it cannot read.
  return report.Errors() ? 1 : 0;
}

int CmdGraph(const std::string& chat, int level, const std::optional<std::string>& svg, std::ostream& out,
             std::ostream& err) {
  std::string dot = GraphDot(LoadAsset(chat), level);
  // The DOT text goes to `out` even with --svg, and the messages below go to `err`, so `out` can
  // be piped into another program.
  out << dot;
  if (!svg) return 0;
  // Caught here rather than in RunCli because the graph has already been printed: a failed
  // rendering gives 1, not 2.
  try {
    RenderSvg(dot, *svg);
  } catch (const Error& e) {
    err << e.what() << '\n';
    return 1;
  }
  err << fmt::format("wrote {}\n", *svg);
  return 0;
}

int CmdCheck(const std::string& dir, const std::string& chat, std::ostream& out, std::ostream& err) {
  auto compiled = CompileDir(dir, err);
  if (!compiled) {
    err << fmt::format("check: errors in {}\n", dir);
    return 2;
  }
  ChatAsset asset = LoadAsset(chat);
  // The compiled side goes first, so each "x vs y" reads level files, then asset. List order
  // counts as well: the same records in another order make the asset stale.
  auto diffs = DiffAssets(*compiled, asset, dir, chat);
  if (diffs.empty()) {
    out << fmt::format("{} is up to date with {}\n", chat, dir);
    return 0;
  }
  err << fmt::format("{} is stale: compiling {} gives other records:\n", chat, dir);
  for (const std::string& d : diffs) err << "  " << d << '\n';
  err << fmt::format("run: liechat-content compile {} {}\n", dir, chat);
  return 1;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"liechat content tool: compile, decompile, lint, graph, stats and check chat levels", "liechat-content"};
  // Exactly one subcommand is required; giving none is a usage error.
  app.require_subcommand(1);

  // Several subcommands bind the same variables. That works because only one of them runs, and its
  // required arguments fill the ones it reads.
  std::string levels, chat, outPath, dir;
  // optional tells an option left out from one that was given: SpritesFor looks for default lists
  // only in the first case.
  std::optional<std::string> sprites, svg;
  bool force = false;
  int level = 0;

  auto* compile = app.add_subcommand("compile", "compile every *.chat in LEVELS_DIR (name order) into a chat asset");
  compile->add_option("LEVELS_DIR", levels, "a folder of *.chat level files")->required()->type_name("");
  compile->add_option("OUT", outPath, "the chat asset to write")->required()->type_name("");

  auto* decompile = app.add_subcommand("decompile", "write a chat asset back as level files");
  decompile->add_option("CHAT", chat, "a compiled chat asset (content/AssetConfig/Chat.json)")
      ->required()
      ->type_name("");
  decompile->add_option("OUT_DIR", dir, "where the level files go (NN.chat, one a level)")->required()->type_name("");
  decompile->add_flag("--force", force, "replace .chat files already in OUT_DIR");

  auto* lint = app.add_subcommand("lint", "check a chat asset against the chat walk's rules");
  lint->add_option("CHAT", chat, "a compiled chat asset (content/AssetConfig/Chat.json)")->required()->type_name("");
  lint->add_option("--sprites", sprites, "LevelConfigData.json (default: ../ConfigData/ beside the asset's folder)")
      ->type_name("FILE");

  auto* graph = app.add_subcommand("graph", "print a level as Graphviz DOT");
  graph->add_option("CHAT", chat, "a compiled chat asset (content/AssetConfig/Chat.json)")->required()->type_name("");
  graph->add_option("LEVEL", level, "the level's number, from 1")->required()->type_name("");
  graph->add_option("--svg", svg, "also render an SVG with dot")->type_name("FILE");

  auto* stats = app.add_subcommand("stats", "decisions and paths per level");
  stats->add_option("CHAT", chat, "a compiled chat asset (content/AssetConfig/Chat.json)")->required()->type_name("");

  auto* check = app.add_subcommand("check", "fail when CHAT is not what LEVELS_DIR compiles to");
  check->add_option("LEVELS_DIR", levels, "a folder of *.chat level files")->required()->type_name("");
  check->add_option("CHAT", chat, "a compiled chat asset (content/AssetConfig/Chat.json)")->required()->type_name("");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help arrives as an exception too, with code 0. CLI11's other codes become 2,
    // which keeps 1 free for what lint, graph and check report.
    int code = app.exit(e, out, err);
    return code == 0 ? 0 : 2;
  }

  try {
    // A subcommand converts to true when it was the one named on the command line.
    if (*compile) return CmdCompile(levels, outPath, out, err);
    if (*decompile) return CmdDecompile(chat, dir, force, out);
    if (*lint) return CmdLint(chat, sprites, out);
    if (*graph) return CmdGraph(chat, level, svg, out, err);
    if (*stats) {
      // Statistics need only the shape of the levels, so the texts are left out of the loaded
      // records.
      out << FormatStats(ComputeStats(LoadAsset(chat, false)));
      return 0;
    }
    if (*check) return CmdCheck(levels, chat, out, err);
  } catch (const Error& e) {
    err << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    // This handler must stay after the one for Error, which derives from std::exception and would
    // otherwise end here with code 3.
    err << "internal error: " << e.what() << '\n';
    return 3;
  }
  return 2;
}

}  // namespace content
