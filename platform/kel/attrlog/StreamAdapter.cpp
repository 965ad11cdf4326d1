#include <kel/attrlog/StreamAdapter.h>

#include <kel/attrlog/Demuxer.h>
#include <kel/attrlog/Exceptions.h>
#include <kel/attrlog/Receiver.h>
#include <kel/attrlog/Sender.h>
#include <kel/type/KelAttr.h>

namespace Kel {

using NboAttrLog::Demuxer;
using NboAttrLog::Receiver;

StreamAdapter::SyncMode StreamAdapter::SyncModeInstance(std::uint32_t number) {
  auto const mode = static_cast<SyncMode>(number);
  if (mode != SyncMode::Synchronised && mode != SyncMode::Synchronising) {
    throw AttrLogException("unknown sync mode " + std::to_string(number));
  }
  return mode;
}

StreamAdapter::StreamAdapter(Listening listening, Kel_BitSet flags, unsigned syncMode,
                             Ptr<NboAttrLog::Out> const& out, PtrInterface* msgChannel)
    : NotifieeConst(listening),
      out_(out),
      msgChannel_(dynamic_cast<MsgChannel::Constrainer::KelEntry*>(msgChannel)),
      syncMode_(static_cast<SyncMode>(syncMode)) {
  kel_bitSetIs(kel_bitSet() | flags);
  isWeakReferenceIs(flags.bit(Kel_BitSet::WeakReference));
}

StreamAdapter::~StreamAdapter() {
  unbind();  // It is still bound only if its constructor has failed.
  leaveEntity();
}

void StreamAdapter::rawNotifierIs(Entity const* entity) {
  if (entity == rawNotifier()) return;
  leaveEntity();
  if (entity) nextOfEntity_ = std::exchange(const_cast<Entity*>(entity)->adapters_, this);
  NotifieeConst::rawNotifierIs(entity);
}

void StreamAdapter::leaveEntity() noexcept {
  if (!rawNotifier()) return;
  Demuxer* const demuxer = streamDemuxer();
  if (auto const* const binding = demuxer ? demuxer->binding(*this) : nullptr) {
    Receiver::onUnbound(*binding);
  }
  StreamAdapter** link = &rawNotifier()->adapters_;
  while (*link != this) link = &(*link)->nextOfEntity_;
  *link = nextOfEntity_;
}

void StreamAdapter::onNotificationException(AttributeId /*id*/) {
  Demuxer* const demuxer = streamDemuxer();
  std::exception_ptr const error = std::current_exception();
  if (!demuxer || !error) return;
  out_->discardOpenRecord();
  if (!demuxer->receiver().takesError(error)) demuxer->sender().errorIs(*this, error);
}

void StreamAdapter::onZeroReferences() { doRemountSelf(nullptr); }

AttributeId StreamAdapter::handleAttrFlowOut(AttributeId /*start*/) { return 0; }

void StreamAdapter::freeResyncState(Ptr<NboAttrLog::FlowOut> const& /*flowOut*/) {}

void StreamAdapter::kelOnInit() {
  doAssignEntityId();
  doThis();
}

void StreamAdapter::kelInstantiateSerialize() {
  if (flowOut_) flowOut_->spoilPass();
}

void StreamAdapter::doAssignEntityId() {
  if (Demuxer* const demuxer = streamDemuxer()) demuxer->reactorIs(*this);
}

Ptr<NboAttrLog::FlowOut> StreamAdapter::flowOutIs(Ptr<NboAttrLog::Out> const& /*out*/,
                                                  ConnectDesc const& /*desc*/, bool /*flag*/,
                                                  AttributeId /*start*/) {
  return makePtr<NboAttrLog::FlowOut>(this);
}

void StreamAdapter::flowOutDel() noexcept {
  if (flowOut_) flowOut_->unlink();
  flowOut_ = nullptr;
}

void StreamAdapter::unbind() noexcept {
  Demuxer* const demuxer = streamDemuxer();
  if (demuxer && demuxer->binding(*this)) demuxer->reactorDel(entityId_);
  flowOutDel();
}

void StreamAdapter::doNotification(AttributeId /*id*/, void* /*key*/) {}

void StreamAdapter::doRemountSelf(Ptr<NboAttrLog::Out> const& out) {
  Ptr<StreamAdapter> const self(this);
  Ptr<NboAttrLog::Out> target = out;  // `out` may be `out_`.
  unbind();
  out_ = std::move(target);
  doAssignEntityId();
}

void StreamAdapter::doThis() {
  if (Demuxer* const demuxer = streamDemuxer()) demuxer->sender().scheduleAll(*this);
}

// A relay's adapter takes its mode from upstream, so the binding says too whether the sync that
// this end sends is still under way.
void StreamAdapter::doThisOfChild(StreamAdapter& child) {
  child.doThis();
  if (!flowOut_ || !child.flowOut_) return;
  Demuxer* const demuxer = syncMode_ == SyncMode::Synchronising ? nullptr : streamDemuxer();
  Demuxer::Binding const* const binding = demuxer ? demuxer->binding(*this) : nullptr;
  if (syncMode_ == SyncMode::Synchronising || (binding && binding->owesSync)) {
    flowOut_->children_.push_back(child.entityId_);
  }
}

void StreamAdapter::doEntityIdIs(EntityId const& id, Ptr<Demuxer> const& demuxer, bool unified) {
  if (!demuxer || demuxer != streamDemuxer()) return;
  demuxer->reactorIs(*this, id);
  unifiedEntityId_ = unified;
  kel_bitSet().bitsAre(Demuxer::kOptionBits, demuxer->adapterFlags());
}

void StreamAdapter::doFixChildFlags(Ptr<StreamAdapter> const& child) const {
  validPtr(child)->kel_bitSet().bitsAre(Demuxer::kOptionBits, kel_bitSet());
}

void StreamAdapter::doThrowReadOnly(Ptr<KelAttr const> const& attr) const {
  std::string const what = attr ? "attribute " + attr->name().str() : "an attribute";
  throw ReadOnlyException(what + " of " + entityName() + " was changed at a read-only end");
}

void StreamAdapter::doBaseKelNboAttrLogSaMsg(AttributeId id, DeserializationOptions /*options*/,
                                             unsigned /*detail*/,
                                             Ptr<NboAttrLog::In> const& /*given*/) const {
  throw AttrLogException("unknown attribute number " + std::to_string(id) + " for " + entityName());
}

std::string StreamAdapter::entityName() const {
  return rawNotifier() ? rawNotifier()->fullName().str() : "an entity that is gone";
}

}  // namespace Kel
