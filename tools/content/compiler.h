// Level files <-> chat asset.
//
// Order promise: the compiler lists line records and headers sorted by Id;
// records with the same Id keep their order of appearance (files in name
// order; in a file, the conversation, then its orphans). The decompiler writes
// duplicates in asset order, so compile(decompile(x)) is x with both lists
// stably sorted by Id, field for field; an asset the compiler wrote comes back
// byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/asset.h"
#include "tools/content/level_file.h"

namespace content {

struct SourceFile {
  std::string name;  // used in messages; the n-th file in name order is level n
  std::string text;
};

struct CompileResult {
  ChatAsset asset;
  std::vector<ParseError> errors;  // at most one per file; the asset is incomplete when not empty
};

// The files are taken in the order given.
CompileResult CompileAll(const std::vector<SourceFile>& files);
// Throws the first error.
ChatAsset Compile(const std::vector<SourceFile>& files);

// Every *.chat in `dir`, sorted by file name.
std::vector<SourceFile> ReadLevelDir(const std::filesystem::path& dir);

// Level files (named 01.chat, 02.chat, ...) that compile back to `asset`.
std::vector<SourceFile> Decompile(const ChatAsset& asset);

}  // namespace content
