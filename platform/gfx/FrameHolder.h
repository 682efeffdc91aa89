#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gfx/FrameDamage.h"
#include "platform/gfx/FramePlan.h"
#include "platform/gfx/HeldDraw.h"
#include "platform/gfx/PixelBox.h"
#include "platform/gfx/StateSnapshots.h"
#include "platform/gfx/Types.h"

// A frame's clears and draws held until Present over the device's state: each is kept with the
// state it was made under, the signature of everything that decides its pixels and the box of
// pixels it can change, and issued again, whole or only within the boxes where the frame differs
// from the last one, through the device's own steps.
namespace plat::gfx {

// The steps that issue a clear and a draw under the device's state as it stands, only within
// `clip` when one is given.
class FrameIssuer {
 public:
  virtual void IssueClear(uint32_t color, std::optional<PixelBox> clip) = 0;
  // The draw as it was held, its reach (DrawBox's) included; bound to its own textures.
  virtual void IssueDraw(const HeldDraw& draw, std::optional<PixelBox> clip) = 0;
  // The holder set the device's states back to a snapshot: they count as changed.
  virtual void StatesRestored() = 0;

 protected:
  ~FrameIssuer() = default;
};

class FrameHolder {
 public:
  // state: the device's, that draws are made under; serial: moved by the device with every change.
  FrameHolder(DeviceState& state, const uint64_t& serial, FrameIssuer& issuer)
      : st_(state), snaps_(state, serial), issuer_(issuer) {}

  // A new frame; its commands are recorded to be matched by the next frame's and held until
  // Present when `hold`, else issued as they come and not recorded.
  void Open(bool hold);
  // This frame's commands are held (not yet issued).
  bool Holding() const { return holding_; }
  // This frame's commands are recorded for the next frame's match.
  bool Matching() const { return matching_; }

  // A clear of the whole picture `all`, and a draw under the device's state now: recorded when
  // matching; true when held, false when the caller is to issue it now.
  bool Clear(uint32_t color, const PixelBox& all);
  // The draw is held with the textures bound now; the held commands before it are issued only
  // around its opaque pixels.
  bool Draw(const HeldDraw& draw);

  // The held commands issued now, whole, and the rest of the frame as it comes (for anything that
  // reads the picture or changes what a held draw uses). False when nothing was held.
  bool IssueHeldNow(const PixelBox& all);
  // At Present: the boxes where this frame differs from the last one (or the whole picture, as
  // PlanFrame decides), with the held commands issued within them.
  FramePlan IssueFrame(const PixelBox& all, bool pictureKept, bool wholeFrames);
  // The frame ends: it is the one the next frame is matched against.
  void Close();
  // No picture of the last frame is left to draw over: the next frame is drawn whole.
  void Forget() { last_.clear(); }

  // A held command samples the texture.
  bool Samples(const TextureImpl* t) const;

  // The commands of the last closed frame and of the open one.
  const std::vector<FrameCommand>& Last() const { return last_; }
  const std::vector<FrameCommand>& Now() const { return now_; }

 private:
  void Restore(const Snap& s);
  void Replay(const PixelBox& all, const std::vector<PixelBox>* boxes);
  template <class Run>
  void IssueWithin(const PixelBox& box, bool clip, int depth, size_t from, const Run& run);
  void FindOpaqueRegions();
  int64_t CutSaving(const PixelBox& box, const PixelBox& hidden, size_t from, size_t first) const;

  // A clear of draw.box, or the draw under the snapshot `snap` with its own textures bound (draws
  // apart only by their textures share a snapshot).
  struct Held {
    bool clear;
    uint32_t color;
    size_t snap;
    HeldDraw draw;
  };

  // A rectangle that the held commands from `first` on set whatever it held: an opaque quad, or
  // one that opaque quads side by side cover (a panel drawn in pieces).
  struct OpaqueRegion {
    PixelBox rect;
    size_t first;
  };
  static constexpr size_t kMostRegions = 256;
  static constexpr size_t kRegionsTried = 4;  // for one box, those that hide most of it
  static constexpr int64_t kLeastPiece = 256;  // smaller opaque quads join no region
  static constexpr size_t kRecent = 8;         // regions of the last runs a run may join

  // Hidden parts smaller than this are drawn all the same: cutting costs draws.
  static constexpr int64_t kLeastHidden = 4096;
  static constexpr int kMostCuts = 4;  // opaque regions looked past in one box

  DeviceState& st_;
  StateSnapshots snaps_;
  FrameIssuer& issuer_;
  bool matching_ = false, holding_ = false;
  std::vector<FrameCommand> last_, now_;
  std::vector<Held> held_;
  std::vector<OpaqueRegion> regions_;
};

}  // namespace plat::gfx
