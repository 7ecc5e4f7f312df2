// Lines and memos: snapshots and link lists.
#include <algorithm>

#include "model/memo_text.h"
#include "model/setsuzoku.h"

namespace vemmo {

void Setsuzoku::dellineid(Absid lid) {
  auto it = std::find(lineids.begin(), lineids.end(), lid);
  if (it != lineids.end()) lineids.erase(it);
}

Value Setsuzoku::to_value() const {
  detail::Writer w;
  const_cast<Setsuzoku*>(this)->fields(w);
  for (const auto& kv : extra.items) w.state.items.push_back(kv);
  return Instance{"__main__", "Setsuzoku", std::move(w.state)};
}

std::shared_ptr<Setsuzoku> Setsuzoku::from_value(const Value& v) {
  const Instance& inst = v.as_instance();
  auto line = std::make_shared<Setsuzoku>();
  detail::Reader r(inst.state);
  line->fields(r);
  line->extra = r.rest();
  return line;
}

Value MemoText::to_value(bool keep_field) const {
  detail::Writer w;
  auto* self = const_cast<MemoText*>(this);
  self->fields([&](const char* name, auto& field) {
    if (std::string_view(name) == "keep" && !keep_field) return;
    w(name, field);
    // boxid belongs right after the colour, where the constructor makes it.
    if (std::string_view(name) == "memo_color")
      w.state.items.emplace_back(Value("boxid"), boxid ? Value(*boxid) : Value(Nil{}));
  });
  for (const auto& kv : extra.items) w.state.items.push_back(kv);
  return Instance{"__main__", "MemoText", std::move(w.state)};
}

std::shared_ptr<MemoText> MemoText::from_value(const Value& v) {
  const Instance& inst = v.as_instance();
  auto memo = std::make_shared<MemoText>();
  detail::Reader r(inst.state);
  memo->fields(r);
  // An unlinked memo stores None; files of earlier versions have no boxid at all.
  std::optional<Value> boxid;
  r("boxid", boxid);
  if (boxid && !boxid->is_none()) memo->boxid = detail::whole(*boxid);
  memo->extra = r.rest();
  return memo;
}

}  // namespace vemmo
