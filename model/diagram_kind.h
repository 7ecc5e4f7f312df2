// What a drawing is made to be: a 相続関係説明図 or a 法定相続情報一覧図 (no Tk).
#pragma once

#include <optional>
#include <string_view>

namespace vemmo {

enum class DiagramKind { kSetsumei, kIchiran };

// The words the document file and its JSON form hold.
inline constexpr const char* kSetsumeiWord = "setsumeizu";
inline constexpr const char* kIchiranWord = "ichiranzu";

inline const char* diagram_word(DiagramKind k) {
  return k == DiagramKind::kIchiran ? kIchiranWord : kSetsumeiWord;
}

// None for a word this reader does not know: passed by, as older readers pass the key by.
inline std::optional<DiagramKind> diagram_from_word(std::string_view w) {
  if (w == kIchiranWord) return DiagramKind::kIchiran;
  if (w == kSetsumeiWord) return DiagramKind::kSetsumei;
  return std::nullopt;
}

// The user's names for them.
inline const char* diagram_label(DiagramKind k) {
  return k == DiagramKind::kIchiran ? "法定相続情報一覧図" : "相続関係説明図";
}

}  // namespace vemmo
