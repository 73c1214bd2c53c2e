#pragma once
// File access for the package readers and writers: bounded whole-file reads
// and writes that replace a file only once the new bytes are safely on disk.
// Names go through the program's case-insensitive resolver, as the packs'
// names are spelt in several cases.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::layoutfiles {

// Reads a whole file of at most maxSize bytes; throws OrvexError when the file
// cannot be read or is larger.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path, size_t maxSize);

// Throws OrvexError unless path is a regular file (through links): "File not
// found" when nothing is there, "Cannot read" with why for a folder, a FIFO
// or anything else that is there but no file.
void RequireRegularFile(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside path and renames it over path,
// so a failed write leaves any earlier file whole. The temporary file has a
// short name of its own, so any name that fits the folder can be written. A
// file that exists keeps its mode; a new one is readable and writable, never
// executable. A durable write reaches the disk before the rename; unpacked
// elements, which their package can give again, skip that wait. Throws
// OrvexError on failure, and for a file the user made read-only.
enum class Durability { Durable, Replaceable };
void WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         Durability durability = Durability::Durable);

// Throws OrvexError, saying why, when WriteFileAtomically could not replace
// path: its folder is missing, its name is too long, or the file is
// read-only. Lets a caller refuse before it writes anything else.
void CheckReplaceable(const std::filesystem::path& path);

// The regular file of folder named name without regard to case, if any.
// Throws OrvexError for a name that is not bare.
std::optional<std::filesystem::path> FindElementFile(const std::filesystem::path& folder,
                                                     std::string_view name);

// As FindElementFile, for the packers: a name that is there but is no file
// that can be read (a folder, a FIFO, a link leading nowhere or round in a
// loop) throws OrvexError, as a package written without it would silently
// lose it.
std::optional<std::filesystem::path> FindPackableElementFile(const std::filesystem::path& folder,
                                                             std::string_view name);

// Writes an element into folder under its bare name, replacing a file whose
// name differs only in case. Throws OrvexError for a name that is not bare.
void WriteElementFile(const std::filesystem::path& folder, std::string_view name,
                      std::span<const uint8_t> bytes);

}  // namespace orvex::layoutfiles
