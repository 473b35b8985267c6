// The channel between pipe-host clients and their server, in place of the two named pipes: one
// local socket "VANTRELQOV" of the user (platform::ipc). A connection carries one request block
// from the client and one reply block back; both are full 65536-byte blocks.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ipc.h"

namespace pipehost {

inline constexpr const char* kChannelName = "VANTRELQOV";
inline constexpr size_t kBlockSize = 65536;

// The text, then zero bytes to the end of the block; false (errno set) when the text (with its
// terminating zero) does not fit or the block cannot be written whole.
bool SendBlock(platform::ipc::LocalConnection& connection, const std::string& text);

// Reads until a whole block arrived or the peer ended; text is what came up to the first zero
// byte. False (errno set) when nothing came, reading failed, or the peer ended before the block
// was whole (ECONNABORTED: a block cut short is no request or reply).
bool ReceiveBlock(platform::ipc::LocalConnection& connection, std::string& text);

}  // namespace pipehost
