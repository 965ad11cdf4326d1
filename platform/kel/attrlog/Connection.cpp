/*
 * Wraps one demultiplexer, whose sender and receiver do the work, and shares its output. The
 * boolean options become its flags at construction. `flush` and `receive` pass through `enter`,
 * which refuses nesting, while `attach` and `detach` go straight to the sender.
 */
#include <kel/attrlog/Connection.h>

#include <kel/attrlog/Demuxer.h>
#include <kel/attrlog/Receiver.h>
#include <kel/attrlog/Sender.h>

namespace Kel::NboAttrLog {
namespace {

Ptr<Demuxer> newDemuxer(Ptr<Dir> const& dir, Connection::Options const& options) {
  if (options.outputCapacity == 0) throwRangeException("an output needs a capacity of at least 1");
  auto flags = Kel_BitSet::of(Kel_BitSet::IsNotifiee);
  flags.bitIs(Kel_BitSet::ReadOnly, options.readOnly);
  flags.bitIs(Kel_BitSet::ReadOnlyProxy, options.peerReadOnly);
  flags.bitIs(Kel_BitSet::WriterDecides, options.writerDecides);
  flags.bitIs(Kel_BitSet::ForcedDeferral, options.forcedDeferral);
  return makePtr<Demuxer>(validPtr(dir), options.outputCapacity, flags);
}

}  // namespace

// `out_` is taken from `demuxer_`, which must therefore stay declared before it.
Connection::Connection(Ptr<Dir> const& dir, Options const& options)
    : demuxer_(newDemuxer(dir, options)), out_(demuxer_->out()) {}

Connection::Connection(Ptr<Dir> const& dir) : Connection(dir, Options()) {}

Connection::~Connection() { demuxer_->shutDown(); }

void Connection::attach(Ptr<Entity> const& entity) { demuxer_->sender().attach(*validPtr(entity)); }

void Connection::detach(Ptr<Entity> const& entity) {
  if (entity) demuxer_->sender().detach(*entity);
}

// The pointer that `enter` returns lives to the end of this statement, so past the whole flush.
void Connection::flush() { enter()->sender().flush(); }

void Connection::receive(std::span<std::byte const> bytes) { enter()->receiver().receive(bytes); }

bool Connection::idle() const noexcept {
  // Once the demultiplexer has closed, deferred work no longer counts, and only unsent output
  // keeps this false.
  return output().empty() && !(demuxer_->isOpen() && demuxer_->sender().hasWork());
}

// The result keeps the demultiplexer alive, should a reactor destroy the connection.
Ptr<Demuxer> Connection::enter() const {
  if (demuxer_->sender().isFlushing() || demuxer_->receiver().isReceiving()) {
    throwInternalException("flush and receive do not nest");
  }
  return demuxer_;
}

}  // namespace Kel::NboAttrLog
