#include "hosts/pipehost/channel.h"

#include <cerrno>
#include <cstring>

namespace pipehost {

bool SendBlock(platform::ipc::LocalConnection& connection, const std::string& text) {
  if (text.size() >= kBlockSize) {
    errno = EMSGSIZE;
    return false;
  }
  std::string block(kBlockSize, '\0');
  std::memcpy(block.data(), text.data(), text.size());
  return connection.Send(block);
}

bool ReceiveBlock(platform::ipc::LocalConnection& connection, std::string& text) {
  text.clear();
  std::string block;
  if (!connection.Receive(kBlockSize, block)) return false;
  if (block.size() != kBlockSize) {
    errno = ECONNABORTED;
    return false;
  }
  text.assign(block.data(), std::strlen(block.c_str()));
  return true;
}

}  // namespace pipehost
