#pragma once
// Large results for the window's top document go into it outside the
// message path: the host pushes them, piece by piece, into the bridge's
// own script world, where the relay joins them and hands the page one
// string. A fetch would bring them too, but in pieces of 8 KiB, each a
// turn of the window's main loop.

#include <string>

namespace brindlex {

class ResultPush {
 public:
  virtual ~ResultPush() = default;
  // Pushes the download behind the transfer address `address` into the
  // window's top document, if that document is of the origin the ticket
  // was issued to (it redeems the ticket for that document).
  virtual void push(const std::string& address) = 0;
};

}  // namespace brindlex
