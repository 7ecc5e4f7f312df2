// Width converter: half-width and full-width forms of ASCII, digits and katakana.
#include "text/kiwaro.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "text/unicode.h"

namespace vemmo::kiwaro {
namespace detail {
namespace {

constexpr char32_t kVoicedMark = U'\uFF9E';      // ﾞ
constexpr char32_t kSemiVoicedMark = U'\uFF9F';  // ﾟ

// ASCII characters whose full-width partner is not the character at +0xFEE0. Their regular
// full-width forms (＂ ＇ － ＼ ｀ ～) therefore belong to no pair.
constexpr std::pair<char32_t, char32_t> kAsciiExceptions[] = {
    {U' ', U'\u3000'},  {U'"', U'\u201D'}, {U'\'', U'\u2019'}, {U'-', U'\u2212'},
    {U'\\', U'\uFFE5'}, {U'`', U'\u2018'}, {U'~', U'\u301C'},
};

// Full-width side first, then the half-width side.
constexpr std::pair<const char*, const char*> kKana[] = {
    // The letters with their compatibility equivalents, in half-width code point order.
    {"ヲ", "ｦ"},
    {"ァ", "ｧ"},
    {"ィ", "ｨ"},
    {"ゥ", "ｩ"},
    {"ェ", "ｪ"},
    {"ォ", "ｫ"},
    {"ャ", "ｬ"},
    {"ュ", "ｭ"},
    {"ョ", "ｮ"},
    {"ッ", "ｯ"},
    {"ア", "ｱ"},
    {"イ", "ｲ"},
    {"ウ", "ｳ"},
    {"エ", "ｴ"},
    {"オ", "ｵ"},
    {"カ", "ｶ"},
    {"キ", "ｷ"},
    {"ク", "ｸ"},
    {"ケ", "ｹ"},
    {"コ", "ｺ"},
    {"サ", "ｻ"},
    {"シ", "ｼ"},
    {"ス", "ｽ"},
    {"セ", "ｾ"},
    {"ソ", "ｿ"},
    {"タ", "ﾀ"},
    {"チ", "ﾁ"},
    {"ツ", "ﾂ"},
    {"テ", "ﾃ"},
    {"ト", "ﾄ"},
    {"ナ", "ﾅ"},
    {"ニ", "ﾆ"},
    {"ヌ", "ﾇ"},
    {"ネ", "ﾈ"},
    {"ノ", "ﾉ"},
    {"ハ", "ﾊ"},
    {"ヒ", "ﾋ"},
    {"フ", "ﾌ"},
    {"ヘ", "ﾍ"},
    {"ホ", "ﾎ"},
    {"マ", "ﾏ"},
    {"ミ", "ﾐ"},
    {"ム", "ﾑ"},
    {"メ", "ﾒ"},
    {"モ", "ﾓ"},
    {"ヤ", "ﾔ"},
    {"ユ", "ﾕ"},
    {"ヨ", "ﾖ"},
    {"ラ", "ﾗ"},
    {"リ", "ﾘ"},
    {"ル", "ﾙ"},
    {"レ", "ﾚ"},
    {"ロ", "ﾛ"},
    {"ワ", "ﾜ"},
    {"ン", "ﾝ"},
    // Punctuation and the two spacing sound marks.
    {"。", "｡"},
    {"、", "､"},
    {"・", "･"},
    {"「", "｢"},
    {"」", "｣"},
    {"ー", "ｰ"},
    {"゛", "ﾞ"},
    {"゜", "ﾟ"},
    // Voiced and semi-voiced letters: two half-width characters each.
    {"ヴ", "ｳﾞ"},
    {"ガ", "ｶﾞ"},
    {"ギ", "ｷﾞ"},
    {"グ", "ｸﾞ"},
    {"ゲ", "ｹﾞ"},
    {"ゴ", "ｺﾞ"},
    {"ザ", "ｻﾞ"},
    {"ジ", "ｼﾞ"},
    {"ズ", "ｽﾞ"},
    {"ゼ", "ｾﾞ"},
    {"ゾ", "ｿﾞ"},
    {"ダ", "ﾀﾞ"},
    {"ヂ", "ﾁﾞ"},
    {"ヅ", "ﾂﾞ"},
    {"デ", "ﾃﾞ"},
    {"ド", "ﾄﾞ"},
    {"バ", "ﾊﾞ"},
    {"ビ", "ﾋﾞ"},
    {"ブ", "ﾌﾞ"},
    {"ベ", "ﾍﾞ"},
    {"ボ", "ﾎﾞ"},
    {"パ", "ﾊﾟ"},
    {"ピ", "ﾋﾟ"},
    {"プ", "ﾌﾟ"},
    {"ペ", "ﾍﾟ"},
    {"ポ", "ﾎﾟ"},
};

struct Tables {
  std::vector<Pair> ascii;
  std::vector<Pair> digit;
  std::vector<Pair> kana;
};

const Tables& tables() {
  static const Tables t = [] {
    Tables t;
    const auto one = [](char32_t c) { return unicode::encode_utf8(std::u32string_view(&c, 1)); };
    for (char32_t c = 0x20; c <= 0x7E; ++c) {
      if (c >= U'0' && c <= U'9') {
        t.digit.push_back({one(c + 0xFEE0), one(c)});
        continue;
      }
      char32_t zen = c + 0xFEE0;
      for (const auto& [han, partner] : kAsciiExceptions)
        if (han == c) zen = partner;
      t.ascii.push_back({one(zen), one(c)});
    }
    for (const auto& [zen, han] : kKana) t.kana.push_back({zen, han});
    return t;
  }();
  return t;
}

// One conversion target tagged with the group it belongs to, so that a single map per
// direction serves every mode.
struct ToHan {
  int group;
  char32_t han[2];  // second is 0 unless a sound mark follows
};
struct ToZen {
  int group;
  char32_t zen;
};

std::uint64_t sequence_key(char32_t letter, char32_t mark) {
  return (static_cast<std::uint64_t>(letter) << 32) | mark;
}

struct Maps {
  std::unordered_map<char32_t, ToHan> zen2han;
  std::unordered_map<char32_t, ToZen> han2zen;
  std::unordered_map<std::uint64_t, char32_t> voiced;  // letter + mark -> full-width letter
};

const Maps& maps() {
  static const Maps m = [] {
    Maps m;
    const auto add = [&m](const std::vector<Pair>& pairs, int group) {
      for (const Pair& pair : pairs) {
        const std::u32string zen = *unicode::decode_utf8(pair.zen);
        const std::u32string han = *unicode::decode_utf8(pair.han);
        m.zen2han[zen[0]] = {group, {han[0], han.size() > 1 ? han[1] : 0}};
        if (han.size() == 1) {
          m.han2zen[han[0]] = {group, zen[0]};
        } else {
          m.voiced[sequence_key(han[0], han[1])] = zen[0];
        }
      }
    };
    add(tables().ascii, ASCII);
    add(tables().digit, DIGIT);
    add(tables().kana, KANA);
    return m;
  }();
  return m;
}

void check_mode(int mode) {
  if (mode < 0 || mode > ALL) throw Error(kBadMode);
}

// `ignore` is a set of characters; callers pass one or a few, so a sorted copy is plenty.
class IgnoreSet {
 public:
  explicit IgnoreSet(std::u32string_view chars) : chars_(chars) {
    std::sort(chars_.begin(), chars_.end());
  }
  bool contains(char32_t c) const {
    return !chars_.empty() && std::binary_search(chars_.begin(), chars_.end(), c);
  }

 private:
  std::u32string chars_;
};

std::u32string decode_or_throw(std::string_view text) {
  std::optional<std::u32string> decoded = unicode::decode_utf8(text);
  if (!decoded) throw Error(kNotText);
  return std::move(*decoded);
}

}  // namespace

std::u32string zen2han(std::u32string_view text, int mode, std::u32string_view ignore) {
  check_mode(mode);
  const IgnoreSet ignored(ignore);
  const auto& map = maps().zen2han;
  std::u32string out;
  out.reserve(text.size() + text.size() / 4);
  for (char32_t c : text) {
    if (!ignored.contains(c)) {
      const auto it = map.find(c);
      if (it != map.end() && (it->second.group & mode)) {
        out.push_back(it->second.han[0]);
        if (it->second.han[1] != 0) out.push_back(it->second.han[1]);
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

std::u32string han2zen(std::u32string_view text, int mode, std::u32string_view ignore) {
  check_mode(mode);
  const IgnoreSet ignored(ignore);
  const Maps& m = maps();
  const auto single = [&](char32_t c) {
    const auto it = m.han2zen.find(c);
    return it != m.han2zen.end() && (it->second.group & mode) ? it->second.zen : c;
  };
  std::u32string out;
  out.reserve(text.size());
  // The output is a list of pieces of which only the last can be taken back, so it is enough to
  // remember where the last piece starts.
  std::size_t last = 0;
  bool have_prev = false;
  char32_t prev = 0;  // the previous input character, even when it was ignored
  for (char32_t c : text) {
    if (ignored.contains(c)) {
      last = out.size();
      out.push_back(c);
    } else if (c == kVoicedMark || c == kSemiVoicedMark) {
      // prev + mark names a full-width letter; at the very start the mark stands for itself.
      char32_t joined = 0;
      if (!have_prev) {
        if (mode & KANA) joined = single(c);
      } else if (mode & KANA) {
        const auto it = m.voiced.find(sequence_key(prev, c));
        if (it != m.voiced.end()) joined = it->second;
      }
      if (joined != 0) {
        out.resize(last);
        out.push_back(joined);
      } else {
        last = out.size();
        out.push_back(single(c));
      }
    } else {
      last = out.size();
      out.push_back(single(c));
    }
    prev = c;
    have_prev = true;
  }
  return out;
}

}  // namespace detail

const std::vector<Pair>& ascii_pairs() {
  return detail::tables().ascii;
}
const std::vector<Pair>& digit_pairs() {
  return detail::tables().digit;
}
const std::vector<Pair>& kana_pairs() {
  return detail::tables().kana;
}

std::string z2h(std::string_view text, int mode, std::string_view ignore) {
  const std::u32string chars = detail::decode_or_throw(text);
  detail::check_mode(mode);
  const std::u32string ignored = detail::decode_or_throw(ignore);
  return unicode::encode_utf8(detail::zen2han(chars, mode, ignored));
}

std::string h2z(std::string_view text, int mode, std::string_view ignore) {
  const std::u32string chars = detail::decode_or_throw(text);
  detail::check_mode(mode);
  const std::u32string ignored = detail::decode_or_throw(ignore);
  return unicode::encode_utf8(detail::han2zen(chars, mode, ignored));
}

}  // namespace vemmo::kiwaro
