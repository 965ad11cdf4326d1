#pragma once

#include <kel/attrlog/Demuxer.h>
#include <kel/core/CopyIterator.h>

namespace Kel {
namespace NboAttrLog {

/// Knows the demultiplexers of one thread's connections, without holding them.
class KEL_EXPORT DemuxerManager : public PtrInterface {
 public:
  ~DemuxerManager() override;

  /// In the order of their creation. Reactors may make and end connections meanwhile.
  CopyIterator<Ptr<Demuxer>> nboDemuxerIterator() const;
  /// The demultiplexer takes itself out again.
  void demuxerIs(Demuxer& demuxer) noexcept { demuxers_.pushBack(demuxer); }

 private:
  ListRaw<Demuxer> demuxers_;
};

}  // namespace NboAttrLog

/// The calling thread's manager. Never null, not even while the thread or the process ends.
KEL_EXPORT Ptr<NboAttrLog::DemuxerManager> globalNboAttrLogDemuxerManager();

}  // namespace Kel
