// What a state adapter still has to write.
#pragma once

#include <kel/attrlog/Wire.h>
#include <kel/core/CopyIterator.h>
#include <kel/core/ListRaw.h>
#include <kel/core/Name.h>
#include <kel/core/Ptr.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace Kel {

class StreamAdapter;

using EntityUriPath = String8;

/// Where the two ends of a flow-out have their entity. A connection addresses entities by id, and
/// leaves both empty.
struct ConnectDesc {
  EntityUriPath local;
  EntityUriPath remote;
};

namespace NboAttrLog {

class Out;
class Sender;

/// The start number of a flow-out in which every attribute is dirty, and of one in which none is.
inline constexpr AttributeId kFromFirstAttribute = 0;
inline constexpr AttributeId kFromNoAttribute = std::numeric_limits<AttributeId>::max();

/// A state adapter has a flow-out while something waits to be written; each entity class adds its
/// dirty bits. A flush serves it in passes over the attributes, and drops it when a pass ends
/// during which nothing was deferred.
class KEL_EXPORT FlowOut : public PtrInterface, private ListLink {
 public:
  /// The data bit by which a writer tells the flush that it met an entity without an id.
  static constexpr std::uint8_t kRetry = 0x10;

  using PendingAbortIterator = CopyIterator<AttributeId>;

  /// Where a suspended sweep goes on.
  struct Bookmark {
    AttributeId collection = 0;
    Name key;
    /// A change was deferred since the sweep began. It may lie behind the key, and need another.
    bool sweepAgain = false;
  };

  /// `adapter` is not counted: it holds the flow-out.
  explicit FlowOut(Ptr<StreamAdapter> const& adapter) noexcept : adapter_(adapter.get()) {}

  virtual bool hasDirtyAttributes() const { return !pendingAborts_.empty(); }

  /// The attribute that the flush visited, or that a writer deferred, last.
  AttributeId attrId() const noexcept { return attrId_; }
  void attrIdIs(AttributeId id) noexcept { attrId_ = id; }

  /// There is one bookmark, whichever collection it speaks of.
  std::optional<Bookmark> const& bookmark() const noexcept { return bookmark_; }
  /// A pass comes back to a sweep that it has suspended itself. Any other spoils it.
  void bookmarkIs(std::optional<Bookmark> bookmark) noexcept {
    bookmark_ = std::move(bookmark);
    if (bookmark_ && !beingServed_) spoilPass();
  }

  std::uint8_t kelDataBits() const noexcept { return dataBits_; }
  /// Setting the retry flag is a deferral.
  void kelDataBitsIs(std::uint8_t bits) noexcept {
    dataBits_ = bits;
    if (mustRetry()) earnAnotherPass();
  }
  bool mustRetry() const noexcept { return (dataBits_ & kRetry) != 0; }

  /// The collections whose transactions were begun and will not be ended.
  PendingAbortIterator pendingAbortIterator() const { return PendingAbortIterator(pendingAborts_); }
  void pendingAbortIs(AttributeId id) {
    pendingAbortDel(id);
    pendingAborts_.push_back(id);
  }
  void pendingAbortDel(AttributeId id) noexcept { std::erase(pendingAborts_, id); }

  /// Something was deferred. A pass that has begun may have gone by it already.
  void earnAnotherPass() noexcept {
    if (pass_.begun) pass_.earnedAnother = true;
  }
  /// A change of this attribute was deferred. A sweep of it that is under way may have gone by it.
  void earnAnotherSweep(AttributeId id) noexcept {
    if (bookmark_ && bookmark_->collection == id) bookmark_->sweepAgain = true;
  }
  /// A collection waits for the end of the peer's first sync: until then, another pass would only
  /// write again what this one did.
  void waitForFirstSync() noexcept { waitsForFirstSync_ = true; }
  /// A transaction may be left open behind the place that the pass has reached, so that the end of
  /// this pass does not make the peer synchronised.
  void spoilPass() noexcept {
    earnAnotherPass();
    pass_.spoiled = pass_.begun;
  }

 private:
  friend class ListRaw<FlowOut>;
  friend class Sender;
  friend class Kel::StreamAdapter;

  struct Pass {
    AttributeId resumeAt = kFromFirstAttribute;
    bool begun = false;
    bool earnedAnother = false;
    bool spoiled = false;
  };

  StreamAdapter* adapter_;  // Only followed while the flow-out is scheduled.
  std::optional<Bookmark> bookmark_;
  std::vector<AttributeId> pendingAborts_;
  // The owned children that it has scheduled while its adapter was synchronising. Its sync mode 1
  // waits until their flow-outs are done.
  std::vector<EntityId> children_;
  Pass pass_;
  AttributeId attrId_ = 0;
  std::uint8_t dataBits_ = 0;
  bool beingServed_ = false;
  bool waitsForFirstSync_ = false;
};

/// Takes the bookmark out of a flow-out.
inline std::optional<FlowOut::Bookmark> kelFlowOutBookmarkDeq(FlowOut& flowOut) noexcept {
  std::optional<FlowOut::Bookmark> bookmark = flowOut.bookmark();
  flowOut.bookmarkIs(std::nullopt);
  return bookmark;
}

}  // namespace NboAttrLog
}  // namespace Kel
