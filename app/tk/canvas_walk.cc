// The walks mirror the canvas's own code for "find overlapping", "find enclosed", "addtag" and
// "dtag": the same quick integer bounding-box test, the same item-type area test, the same tag
// lists. Only the Tcl calls and the result lists per item are gone.
#include "app/tk/canvas_walk.h"

#include <tk.h>
#include <tkInt.h>
// After tkInt.h, which defines what it needs.
#include <tkCanvas.h>

#include <algorithm>
#include <cstring>

namespace vemmo::tk {
namespace {

TkCanvas* record(void* p) {
  return static_cast<TkCanvas*>(p);
}

bool has(const Tk_Item* item, Tk_Uid tag) {
  return std::find(item->tagPtr, item->tagPtr + item->numTags, tag) != item->tagPtr + item->numTags;
}

void add_uid(Tk_Item* item, Tk_Uid uid) {
  if (has(item, uid)) return;
  if (item->tagSpace == item->numTags) {
    // Grown as the canvas grows it, so that the canvas frees it as its own.
    item->tagSpace += 5;
    auto* grown = reinterpret_cast<Tk_Uid*>(ckalloc(item->tagSpace * sizeof(Tk_Uid)));
    std::memcpy(grown, item->tagPtr, item->numTags * sizeof(Tk_Uid));
    if (item->tagPtr != item->staticTagSpace) ckfree(reinterpret_cast<char*>(item->tagPtr));
    item->tagPtr = grown;
  }
  item->tagPtr[item->numTags++] = uid;
}

void remove_uid(Tk_Item* item, Tk_Uid uid) {
  Tk_Uid* end = std::remove(item->tagPtr, item->tagPtr + item->numTags, uid);
  item->numTags = static_cast<int>(end - item->tagPtr);
}

}  // namespace

std::optional<CanvasWalk> CanvasWalk::open(Tcl_Interp* interp, const std::string& path) {
  // The records' layout is that of the release the headers came with.
  const char* running = Tcl_GetVar(interp, "tk_patchLevel", TCL_GLOBAL_ONLY);
  if (running == nullptr || std::strcmp(running, TK_PATCH_LEVEL) != 0) return std::nullopt;
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) return std::nullopt;
  Tk_Window win = Tk_NameToWindow(interp, path.c_str(), main);
  if (win == nullptr) {
    Tcl_ResetResult(interp);
    return std::nullopt;
  }
  Tcl_CmdInfo info;
  if (std::strcmp(Tk_Class(win), "Canvas") != 0 ||
      !Tcl_GetCommandInfo(interp, path.c_str(), &info) || info.objClientData == nullptr)
    return std::nullopt;
  auto* canvas = static_cast<TkCanvas*>(info.objClientData);
  if (canvas->tkwin != win) return std::nullopt;
  return CanvasWalk(canvas);
}

std::vector<AreaItem> CanvasWalk::find_area(const double rect_in[4],
                                            const std::vector<std::string>& tags) const {
  TkCanvas* c = record(canvas_);
  double rect[4] = {std::min(rect_in[0], rect_in[2]), std::min(rect_in[1], rect_in[3]),
                    std::max(rect_in[0], rect_in[2]), std::max(rect_in[1], rect_in[3])};
  const int x1 = static_cast<int>(rect[0] - 1.0), y1 = static_cast<int>(rect[1] - 1.0);
  const int x2 = static_cast<int>(rect[2] + 1.0), y2 = static_cast<int>(rect[3] + 1.0);
  std::vector<Tk_Uid> uids;
  for (const auto& t : tags) uids.push_back(Tk_GetUid(t.c_str()));
  std::vector<AreaItem> out;
  for (Tk_Item* item = c->firstItemPtr; item != nullptr; item = item->nextPtr) {
    if (item->state == TK_STATE_HIDDEN ||
        (item->state == TK_STATE_NULL && c->canvas_state == TK_STATE_HIDDEN))
      continue;
    if (item->x1 >= x2 || item->x2 <= x1 || item->y1 >= y2 || item->y2 <= y1) continue;
    // An item's bounding box holds all of it: one well inside the rectangle is enclosed, and
    // the item's own test (costly for texts) would only say so again.
    const bool well_inside =
        item->x1 > rect[0] && item->y1 > rect[1] && item->x2 < rect[2] && item->y2 < rect[3];
    const int inside =
        well_inside ? 1 : item->typePtr->areaProc(reinterpret_cast<Tk_Canvas>(c), item, rect);
    if (inside < 0) continue;
    std::uint32_t mask = 0;
    for (size_t i = 0; i < uids.size() && i < 32; ++i)
      if (has(item, uids[i])) mask |= std::uint32_t{1} << i;
    out.push_back({item->id, inside >= 1, mask});
  }
  return out;
}

std::vector<long> CanvasWalk::find_withtags(const std::vector<std::string>& tags) const {
  TkCanvas* c = record(canvas_);
  std::vector<Tk_Uid> uids;
  for (const auto& t : tags) uids.push_back(Tk_GetUid(t.c_str()));
  std::sort(uids.begin(), uids.end());
  std::vector<long> out;
  for (Tk_Item* item = c->firstItemPtr; item != nullptr; item = item->nextPtr) {
    for (int i = 0; i < item->numTags; ++i) {
      if (std::binary_search(uids.begin(), uids.end(), item->tagPtr[i])) {
        out.push_back(item->id);
        break;
      }
    }
  }
  return out;
}

void CanvasWalk::addtag(const std::string& tag, const std::vector<long>& ids) const {
  TkCanvas* c = record(canvas_);
  const Tk_Uid uid = Tk_GetUid(tag.c_str());
  const IdBits listed(ids);
  for (Tk_Item* item = c->firstItemPtr; item != nullptr; item = item->nextPtr)
    if (listed.contains(item->id)) add_uid(item, uid);
}

void CanvasWalk::dtag(const std::vector<long>& ids, const std::string& tag) const {
  TkCanvas* c = record(canvas_);
  const Tk_Uid uid = Tk_GetUid(tag.c_str());
  const IdBits listed(ids);
  for (Tk_Item* item = c->firstItemPtr; item != nullptr; item = item->nextPtr)
    if (listed.contains(item->id)) remove_uid(item, uid);
}

}  // namespace vemmo::tk
