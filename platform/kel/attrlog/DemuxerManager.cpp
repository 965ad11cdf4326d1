/*
 * Gives each thread one manager, made on first request and found through a thread-local raw
 * pointer that its destructor clears, and hands out snapshots of the registered demultiplexers.
 */
#include <kel/attrlog/DemuxerManager.h>

#include <kel/core/ThreadEnd.h>

namespace Kel {
namespace {

constinit thread_local NboAttrLog::DemuxerManager* threadManager = nullptr;

}  // namespace

NboAttrLog::DemuxerManager::~DemuxerManager() {
  if (threadManager == this) threadManager = nullptr;
}

CopyIterator<Ptr<NboAttrLog::Demuxer>> NboAttrLog::DemuxerManager::nboDemuxerIterator() const {
  std::vector<Ptr<Demuxer>> copy;
  // The Ptr keeps each demultiplexer alive for the caller, even if its connection ends during the
  // iteration.
  for (Demuxer& demuxer : demuxers_) copy.emplace_back(&demuxer);
  return CopyIterator(std::move(copy));
}

Ptr<NboAttrLog::DemuxerManager> globalNboAttrLogDemuxerManager() {
  if (threadManager) return threadManager;
  auto manager = makePtr<NboAttrLog::DemuxerManager>();
  holdUntilThreadEnds(*manager);
  threadManager = manager.get();
  return manager;
}

}  // namespace Kel
