#pragma once
// Whole-file replacement that never leaves a half-written target: the bytes go
// to a temporary file beside the target, are flushed to disk, and the temporary
// file is renamed over the target (then the folder itself is synced).
#include <filesystem>
#include <functional>
#include <string_view>

namespace eng {

// Throws std::system_error (with the path in its message) on any failure; the
// previous content of `target` is then untouched. Creates missing parent folders.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Observers of every store write (the transcript's `save` lines).
void SetFileWriteObserver(std::function<void(const std::filesystem::path&, std::size_t)> observer);
void NotifyFileWritten(const std::filesystem::path& file, std::size_t bytes);

}  // namespace eng
