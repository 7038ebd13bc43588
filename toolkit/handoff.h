#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How a second start hands the file it was started with to the instance that runs: the same bytes
// on every system, over the single-instance socket on Linux and in a WM_COPYDATA on Windows. A
// fixed first line, the path's length in bytes in decimal on a line of its own, then the path as
// UTF-8 and nothing after it. The length lets the receiver tell a whole message from one cut
// short, and the fixed line tells it from the come-forward request and from anything else.
namespace orindel::toolkit {

// The message's first line, which no other sender's bytes begin with.
inline constexpr std::string_view kHandoffFirstLine = "orindel-open 1\n";
// The longest path a message carries, in bytes: more than any system's paths reach.
inline constexpr std::size_t kHandoffPathLimit = std::size_t{32} * 1024;
// The longest message there is; a receiver reads no more than this from one sender.
inline constexpr std::size_t kHandoffMessageLimit = kHandoffPathLimit + 64;

// The message that hands `utf8_path` over. The caller sends only a path that ParseHandoff takes
// back: valid UTF-8, not empty, without a NUL, within the limit.
std::string HandoffMessage(std::string_view utf8_path);

// The path a message hands over, or nothing for any bytes that are not exactly one message.
std::optional<std::string> ParseHandoff(std::string_view bytes);

}  // namespace orindel::toolkit
