/*
 * Builds an XML request by passing each streamed element to the command library and throwing when
 * the library returns no node. All copies of a Cmd share one State, including the pending
 * encryption mark.
 */
#include "HTTP/Cmd.h"

#include "HTTP/Errors.h"
#include "HTTP/TagNames.h"

namespace Watchpost::HTTP::Command {

struct Cmd::State {
  McmdPtr mcmd = std::make_shared<Mcmd>();
  bool encryptNext = false;
};

namespace {

// The error code is read from the same command object that refused the call.
HXMLNODE Checked(const Cmd& cmd, HXMLNODE node) {
  if (!node) BOOST_THROW_EXCEPTION(SystemError(HttpXmlCmdGetError(cmd.Get())));
  return node;
}

}  // namespace

Cmd::Cmd() : state_(std::make_shared<State>()) {}

Cmd& Cmd::EncryptNext() {
  state_->encryptNext = true;
  return *this;
}

HXMLCMD Cmd::Get() const { return state_->mcmd->Get(); }
const McmdPtr& Cmd::GetMcmd() const { return state_->mcmd; }

// The mark is used up by the first value node added; opening or closing an element leaves it
// pending.
void Cmd::Added(HXMLNODE node) {
  if (!state_->encryptNext) return;
  HttpXmlNodeSetEncrypt(node, 1);
  state_->encryptNext = false;
}

Cmd& operator<<(Cmd& cmd, const Tag& tag) {
  Checked(cmd, HttpXmlCmdBeginElement(cmd.Get(), TagIndex(tag.name)));
  return cmd;
}

Cmd& operator<<(Cmd& cmd, const ETag&) {
  Checked(cmd, HttpXmlCmdEndElement(cmd.Get()));
  return cmd;
}

Cmd& operator<<(Cmd& cmd, const BasicNode<long>& node) {
  cmd.Added(Checked(cmd, HttpXmlCmdAddElementInt(cmd.Get(), TagIndex(node.name), static_cast<int>(node.value))));
  return cmd;
}

Cmd& operator<<(Cmd& cmd, const BasicNode<std::string>& node) {
  cmd.Added(Checked(cmd, HttpXmlCmdAddElement(cmd.Get(), TagIndex(node.name), node.value.c_str())));
  return cmd;
}

}  // namespace Watchpost::HTTP::Command
