#include <kel/attrlog/DemuxerManager.h>

namespace Kel {

std::vector<Ptr<NboAttrLog::Demuxer>> NboAttrLog::DemuxerManager::nboDemuxers() const {
  std::vector<Ptr<Demuxer>> copy;
  for (Demuxer& demuxer : demuxers_) copy.emplace_back(&demuxer);
  return copy;
}

Ptr<NboAttrLog::DemuxerManager> globalNboAttrLogDemuxerManager() {
  thread_local auto const manager = makePtr<NboAttrLog::DemuxerManager>();
  return manager;
}

}  // namespace Kel
