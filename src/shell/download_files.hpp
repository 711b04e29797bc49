#pragma once
// Where a download goes on disk. It is written to a hidden file beside
// its destination and moved into place only once complete, so a failed or
// cancelled download never leaves half a file or harms the one it would
// replace.

#include <expected>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brindlex {

// A file name to offer in the save dialog: the last part of what the
// server or page suggested, valid UTF-8, no control characters;
// "téléchargement" when nothing usable is left.
std::string savable_file_name(std::string_view suggested);

// Whether a transfer that the engine reports as finished got all it was
// told to expect: a server that goes away half-way can look like one that
// has finished. `announced` is the length the server gave, when it gave
// one for the bytes as received.
bool transfer_complete(std::optional<std::uint64_t> announced, std::uint64_t received);

// The hidden file beside `destination` that the download is written to;
// `token` makes it unique. Its name fits the usual 255-byte limit.
std::filesystem::path partial_download_path(const std::filesystem::path& destination, std::string_view token);

// The two below are the Linux build's, whose engine hands the program
// the download to place; WebView2 places its own downloads.

// Replaces `destination` by the complete `partial` file in one step. On
// failure the destination is untouched and the partial file removed; the
// error is the system's code (errno).
std::expected<void, int> move_into_place(const std::filesystem::path& partial,
                                                 const std::filesystem::path& destination);

// Removes what a failed or cancelled download left, if anything.
void discard_partial(const std::filesystem::path& partial);

}  // namespace brindlex
