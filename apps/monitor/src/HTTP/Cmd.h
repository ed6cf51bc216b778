#pragma once

// An XML request being built, written as one chain:
//   Cmd() << Tag("REQUEST") << BasicNode<std::string>("COMMAND", "GETUSERINFO") << ETag();
// Copies build into the same request. Every refusal of the library throws HTTP::SystemError with
// the library's error code.
#include <memory>
#include <string>

#include "HTTP/Mcmd.h"

namespace Watchpost::HTTP::Command {

struct Tag {
  explicit Tag(std::string name) : name(std::move(name)) {}
  std::string name;
};

struct ETag {};

template <class Value>
struct BasicNode {
  BasicNode(std::string name, Value value) : name(std::move(name)), value(std::move(value)) {}
  std::string name;
  Value value;
};

class Cmd {
 public:
  Cmd();

  // The next BasicNode added is scrambled by the library with the request's date key.
  Cmd& EncryptNext();

  HXMLCMD Get() const;
  const McmdPtr& GetMcmd() const;

  // Marks `node` for scrambling when EncryptNext is pending, and clears it.
  void Added(HXMLNODE node);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

Cmd& operator<<(Cmd& cmd, const Tag& tag);
Cmd& operator<<(Cmd& cmd, const ETag& etag);
Cmd& operator<<(Cmd& cmd, const BasicNode<long>& node);
Cmd& operator<<(Cmd& cmd, const BasicNode<std::string>& node);
// For chains that start from a temporary.
inline Cmd& operator<<(Cmd&& cmd, const Tag& tag) { return cmd << tag; }

}  // namespace Watchpost::HTTP::Command
