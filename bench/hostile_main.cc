// Worst cases of files up to 1 MB: time and peak memory of every path such a file can take:
// `vemmo_doc check`, Open (reading and drawing in the editor), resave, lint, dates, the SVG
// export, the one-page A4 PDF, JSON out and back in, CSV and GEDCOM; and `fromjson` of crafted
// JSON texts.
//
//   bench_hostile            writes the crafted files to a temporary folder and measures each
//   bench_hostile NAME...    only the cases whose names contain one of the words
//   bench_hostile --open F   (internal) opens F in a fresh editor and prints the milliseconds
//
// Every file is at most 1 MB and pushes one bound of the reader or the document checks to its
// edge: values, shared copies, nesting, keys, objects, rows, text bytes, fonts, colours, keeps,
// what costs most to draw (wide dashed outlines, long rows, large type) and what costs most to
// check (texts full of marks and brackets, long dates).
// Each run is a child process, so its peak memory (ru_maxrss) is its own; a run that passes
// kRunLimit is stopped and shown as ">".
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/check_platform.h"
#include "app/editor.h"
#include "app/operations.h"
#include "app/tk/interp.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "files/exchange.h"
#include "files/pickle_writer.h"

extern char** environ;

namespace {

using namespace vemmo;
namespace fs = std::filesystem;

constexpr std::size_t kFileLimit = std::size_t{1} << 20;
constexpr double kRunLimitMs = 60'000;

// Texts of 16 ASCII bytes that all share one value of an unkeyed multiply-xor hash of the kind
// the reader's repeated-key check and the writer's text table once used: the first half of each
// is free, the second half is solved for.
std::vector<std::string> colliding_keys(std::size_t n) {
  constexpr std::uint64_t c1 = 0x9e3779b97f4a7c15ull, c2 = 0xd6e8feb86659fd93ull;
  std::uint64_t inv = c2;  // c2 * inv == 1 modulo 2^64, by Newton's iteration
  for (int i = 0; i < 6; ++i) inv *= 2 - c2 * inv;
  const std::uint64_t target = 0x0123456789abcdefull;
  std::mt19937_64 rng(12);
  std::vector<std::string> keys;
  while (keys.size() < n) {
    std::uint64_t a = 0;
    for (int i = 0; i < 8; ++i) a |= std::uint64_t{0x21 + rng() % 94} << (8 * i);
    const std::uint64_t b = std::rotr(target ^ ((a ^ 16) * c1), 31) * inv;
    if ((b & 0x8080808080808080ull) != 0) continue;
    std::string k(16, '\0');
    std::memcpy(k.data(), &a, 8);
    std::memcpy(k.data() + 8, &b, 8);
    keys.push_back(std::move(k));
  }
  return keys;
}

Value memo_object(Absid aid, double x, double y, const std::string& text) {
  Dict d;
  d.set("type", "memo");
  d.set("coords", List{{x, y}});
  d.set("empty", false);
  d.set("absid", aid);
  d.set("memo", text);
  d.set("tatememo", List{{Value(text)}});
  return Instance{"__main__", "MemoText", std::move(d)};
}

Value box_object(Absid aid, int col, int row) {
  Dict d;
  d.set("type", "box");
  d.set("absid", aid);
  const double x = xmargin + xttl * (col % 700), y = ymargin + yttl * (row % 430);
  d.set("kukei", List{{x, y, x + xsize, y + ysize}});
  for (const char* f : {"size_zoku", "size_name", "size_birth", "size_die", "size_addr"})
    d.set(f, 10);
  return Instance{"__main__", "Vemmo", std::move(d)};
}

Value document(List entries, Absid absidnow) {
  Dict top;
  top.set("vemmolist", std::move(entries));
  top.set("absidnow", absidnow);
  top.set("xmax", 100000);
  top.set("ymax", 100000);
  return top;
}

void add(List& entries, Value obj) {
  const Absid aid = obj.as_instance().state.find("absid")->as_int();
  entries.items.emplace_back(List{{std::move(obj), Value(0), Value(aid)}});
}

// Boxes with fields set by `fill(state, i)`, as many as `n`.
std::string boxes(int n, const std::function<void(Dict&, int)>& fill) {
  List entries;
  for (int i = 0; i < n; ++i) {
    Value b = box_object(i + 1, i, i / 700);
    fill(b.as_instance().state, i);
    add(entries, std::move(b));
  }
  return pickle_dumps(document(std::move(entries), n + 1));
}

struct Case {
  std::string name;
  std::string bytes;
  bool json = false;  // a JSON text for `vemmo_doc fromjson`, not a document file
};

// A document's JSON with `members` put among the first box's fields.
std::string json_with(const std::string& members) {
  const LoadedDocument d = loads_document(boxes(1, [](Dict&, int) {}));
  std::string j = document_json(d);
  const std::string at = "\"type\": \"box\"";
  j.replace(j.find(at), at.size(), at + ", " + members);
  return j;
}

std::vector<Case> cases() {
  const std::string p2 = "\x80\x02";
  std::vector<Case> out;

  // Reader bounds.
  out.push_back({"a file of empty lists",
                 p2 + "](" + std::string(kFileLimit - 8, ']') + "e."});
  out.push_back({"499,990 empty lists in one list", p2 + "](" + std::string(499'990, ']') + "e."});
  out.push_back({"37,000 attributes of colliding names", boxes(1, [](Dict& d, int) {
                   for (auto& k : colliding_keys(37000)) d.items.emplace_back(std::move(k), Nil{});
                 })});
  out.push_back({"58,000 attributes of one box", boxes(1, [](Dict& d, int) {
                   for (int i = 0; i < 58000; ++i)
                     d.items.emplace_back("k" + std::to_string(i), Nil{});
                 })});
  {
    // One list of 5,000 numbers copied until the shared copies reach their allowance.
    std::string s = p2 + "](]q\x01(" + std::string(5000, 'N') + "e";
    while (s.size() + 10 < kFileLimit) s += "h\x01";
    out.push_back({"copies of one shared list (refused at 16 MB)", s + "e."});
  }
  out.push_back({"1,000 nested lists, 1 MB of them", [&] {
                   std::string s = p2;
                   const std::string one = std::string(1000, ']') + std::string(999, 'a');
                   s += "](";
                   while (s.size() + one.size() + 4 < kFileLimit) s += one;
                   return s + "e.";
                 }()});

  // Document bounds: each file is accepted (or refused) at the edge of one of them.
  out.push_back({"9,000 boxes", boxes(9000, [](Dict&, int) {})});
  {
    std::string rows;
    for (int i = 0; i < 999; ++i) rows += "行\n";
    rows += "行";
    out.push_back({"99,000 rows of text", boxes(99, [&](Dict& d, int) {
                     d.set("tate_zoku", rows);  // one text, shared by the writer
                   })});
  }
  {
    // Both text bounds at once: 99,000 rows of 80 bytes, one text shared by 99 boxes.
    std::string rows;
    for (int i = 0; i < 1000; ++i) rows += std::string(79, 'a') + (i < 999 ? "\n" : "");
    out.push_back(
        {"99,000 rows of 80 bytes", boxes(99, [&](Dict& d, int) { d.set("tate_zoku", rows); })});
  }
  {
    const std::string row(100'000, 'a');
    out.push_back({"8 MB of text in rows of 100 KB", boxes(80, [&](Dict& d, int i) {
                     d.set("tate_zoku", row.substr(0, row.size() - (i % 2)));
                   })});
  }
  out.push_back(
      {"256 fonts", boxes(52, [](Dict& d, int i) {
         int k = 0;
         for (const char* f : {"zokufont", "namefont", "birthfont", "diefont", "addrfont"})
           if (5 * i + k < 256) d.set(f, Tuple{{Value("IPA明朝"), Value(1 + 5 * i + k++)}});
         d.set("tate_zoku", "字");
       })});
  out.push_back({"4,096 colours", boxes(512, [](Dict& d, int i) {
                   int k = 0;
                   char c[16];
                   for (const char* f : {"zoku_color", "name_color", "birth_color", "die_color",
                                         "addr_color", "outline_color", "bg_color", "diagcolor"}) {
                     std::snprintf(c, sizeof c, "#%06x", 8 * i + k++);
                     d.set(f, c);
                   }
                   d.set("tate_zoku", "字");
                 })});
  out.push_back({"lines of 1,000 points", [] {
                   List entries;
                   add(entries, box_object(1, 0, 0));
                   add(entries, box_object(2, 1, 0));
                   List coords;
                   for (int i = 0; i < 1000; ++i) {
                     coords.items.emplace_back(100.0 + i);
                     coords.items.emplace_back(100.0 + (i % 2));
                   }
                   for (int i = 0; i < 55; ++i) {
                     Dict d;
                     d.set("type", "line");
                     d.set("absid", 3 + i);
                     d.set("twoof", "fuhu");
                     d.set("frtoids", List{{1, 2}});
                     d.set("linecoords", coords);
                     add(entries, Instance{"__main__", "Setsuzoku", std::move(d)});
                   }
                   return pickle_dumps(document(std::move(entries), 100));
                 }()});
  out.push_back({"a keep of 1 MB", [] {
                   List entries;
                   Value m = memo_object(1, 100, 100, "メモ");
                   m.as_instance().state.set("keep", Bytes{std::string(1'000'000, 'k')});
                   add(entries, std::move(m));
                   return pickle_dumps(document(std::move(entries), 2));
                 }()});
  // What costs most to draw.
  out.push_back({"7,000 boxes, outlines 999 wide dashed 1,1",
                 boxes(7000, [](Dict& d, int) {
                   d.set("outlinewidth", 999);
                   d.set("dashptn", List{{1, 1}});
                   d.set("diagline", 3);
                   d.set("diagwidth", 999);
                   d.set("diagptrn", List{{1, 1}});
                 })});
  {
    std::string row;
    for (int i = 0; i < 33'333; ++i) row += "字";
    out.push_back({"80 rows of 33,333 characters at 999 pt", boxes(80, [&](Dict& d, int i) {
                     d.set("tate_zoku", i % 2 ? row : row.substr(3));
                     d.set("size_zoku", 999);
                     d.set("zokufont", Tuple{{Value("IPA明朝"), Value(999)}});
                   })});
    out.push_back({"one row of 33,333 characters", [&] {
                     List entries;
                     Value m = memo_object(1, 100, 100, row);
                     m.as_instance().state.set("is_tate", false);
                     add(entries, std::move(m));
                     return pickle_dumps(document(std::move(entries), 2));
                   }()});
    out.push_back({"one row of 8,000 characters", [&] {
                     List entries;
                     Value m = memo_object(1, 100, 100, row.substr(0, 3 * 8000));
                     m.as_instance().state.set("is_tate", false);
                     add(entries, std::move(m));
                     return pickle_dumps(document(std::move(entries), 2));
                   }()});
    out.push_back({"80 memo rows of 33,333 characters", [&] {
                     List entries;
                     for (int i = 0; i < 80; ++i) {
                       Value m = memo_object(i + 1, 100, 100 + 20 * i, i % 2 ? row : row.substr(3));
                       m.as_instance().state.set("is_tate", false);
                       add(entries, std::move(m));
                     }
                     return pickle_dumps(document(std::move(entries), 81));
                   }()});
  }
  // Texts the 一覧図 rules take marks and brackets out of, one removal after another.
  {
    std::string brackets, applicant;
    for (int i = 0; i < 33'333; ++i) brackets += "（";
    for (int i = 0; i < 11'111; ++i) applicant += "申出人";
    out.push_back({"40 boxes of 100 KB of brackets and marks", boxes(40, [&](Dict& d, int) {
                     d.set("zoku", brackets);
                     d.set("name", applicant);
                   })});
  }
  {
    std::string marks;
    for (int i = 0; i < 16'666; ++i) marks += "＃＃";
    out.push_back({"40 horizontal memos of 100 KB of ＃＃", [&] {
                     List entries;
                     for (int i = 0; i < 40; ++i) {
                       Value m = memo_object(i + 1, 100, 100 + 20 * i, marks);
                       m.as_instance().state.set("is_tate", false);
                       add(entries, std::move(m));
                     }
                     return pickle_dumps(document(std::move(entries), 41));
                   }()});
  }
  {
    // Dates with 90 KB of blanks before 生: every blank is a row of the vertical form.
    const std::string date = "昭和25年3月4日" + std::string(90'000, ' ') + "生";
    out.push_back({"80 dates of 90 KB", boxes(80, [&](Dict& d, int) { d.set("birth", date); })});
    const std::string plain = "昭和25年3月4日生";
    out.push_back({"6,000 boxes with every field", boxes(6000, [&](Dict& d, int) {
                     d.set("zoku", "長男");
                     d.set("name", "山田　太郎");
                     d.set("birth", plain);
                     d.set("die", "令和5年6月7日死亡");
                     d.set("addr", "東京都千代田区千代田1-1");
                   })});
  }
  // JSON from outside.
  {
    std::string members;
    for (int i = 0; members.size() < kFileLimit - 4096; ++i)
      members += "\"k" + std::to_string(i) + "\": null, ";
    out.push_back({"JSON: one object of 70,000 members", json_with(members + "\"kz\": null"), true});
    std::string zeros = "\"many\": [0";
    while (zeros.size() < kFileLimit - 4096) zeros += ",0";
    out.push_back({"JSON: 500,000 values (refused beyond)", json_with(zeros + "]"), true});
    std::string text = "\"long\": \"";
    while (text.size() < kFileLimit - 4096) text += "\\u5b57";
    out.push_back({"JSON: a text of 170,000 escapes", json_with(text + "\""), true});
  }
  out.push_back({"9,000 memos", [] {
                   List entries;
                   for (int i = 0; i < 9000; ++i)
                     add(entries,
                         memo_object(i + 1, 60 + (i % 700) * 140, 60 + (i / 700) * 230, "備考"));
                   return pickle_dumps(document(std::move(entries), 9001));
                 }()});
  return out;
}

struct Measured {
  double ms = 0;
  double cpu_ms = 0;  // user and system time: on a busy machine the wall time says little
  long peak_kb = 0;
  int status = -1;
  std::string out;
};

// Runs a program; its standard output goes to `out_file`. One that runs past kRunLimitMs is
// killed (status -2).
Measured run(const std::vector<std::string>& args, const std::string& out_file) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Measured m;
  pid_t pid;
  const auto t0 = std::chrono::steady_clock::now();
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return m;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage ru{};
  bool killed = false;
  for (;;) {
    const pid_t got = wait4(pid, &status, WNOHANG, &ru);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) return m;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!killed && ms > kRunLimitMs) {
      kill(pid, SIGKILL);
      killed = true;
    }
    usleep(2000);
  }
  m.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  m.peak_kb = ru.ru_maxrss;
  m.cpu_ms = 1e3 * (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
             1e-3 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
  m.status = killed ? -2 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out_file);
  std::getline(in, m.out);
  return m;
}

// The child: a fresh editor opens the file; message boxes are answered as they come.
int open_child(const char* argv0, const std::string& file) {
  Chkres chkres = start_check(probe_platform(), std::cerr);
  auto interp = tk::Interp::create(argv0);
  Editor editor(*interp, chkres);
  install_operations(editor);
  editor.build();
  interp->update();
  std::string poll;
  poll = interp->command([&](const tk::CallArgs&) {
    for (const char* box : {".__tk__messagebox"})
      if (interp->integer({"winfo", "exists", box}))
        interp->call({std::string(box) + ".ok", "invoke"});
    interp->call({"after", 50, poll});
  });
  interp->call({"after", 50, poll});
  const auto t0 = std::chrono::steady_clock::now();
  editor.feature<DocFiles>()->open_file(file);
  interp->update();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const long items =
      interp->integer({"llength", interp->call({Editor::canvas_path, "find", "all"})});
  std::printf("%.1f %zu %ld\n", ms, editor.doc.registry.size(), items);
  return 0;
}

// The child that writes the files: the measuring parent stays small, since a child's peak
// memory starts from its parent's at the time it is started.
int write_child(const fs::path& dir) {
  std::ofstream names(dir / "names.txt");
  int i = 0;
  for (const auto& c : cases()) {
    std::ofstream(dir / (std::to_string(i++) + (c.json ? ".json" : ".sav")), std::ios::binary)
        << c.bytes;
    names << c.name << '\n';
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--open") return open_child(argv[0], argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--write") return write_child(argv[2]);
  if (argc >= 2 && std::string(argv[1]).rfind("--", 0) == 0) return 2;
  const std::string self = fs::canonical("/proc/self/exe").string();
  const std::string vemmo_doc = std::string(VEMMO_BINARY_DIR) + "/files/vemmo_doc";
  const fs::path dir = fs::temp_directory_path() / ("vemmo_hostile_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string out = (dir / "out.txt").string();
  run({self, "--write", dir.string()}, out);
  std::vector<std::string> names;
  {
    std::ifstream in(dir / "names.txt");
    for (std::string n; std::getline(in, n);) names.push_back(n);
  }

  std::vector<std::string> only(argv + 1, argv + argc);
  const Measured empty_check = run({vemmo_doc, "check", "/dev/null"}, out);
  // Every path a file can take: each is a run of its own, with its time and peak memory.
  const fs::path o = dir / "out";
  struct Path {
    const char* name;
    std::function<std::vector<std::string>(const std::string& file)> args;
    bool needs_accepted;  // run only on files Open takes
  };
  const std::vector<Path> paths = {
      {"check", [&](const std::string& f) { return std::vector<std::string>{vemmo_doc, "check", f}; }, false},
      {"open", [&](const std::string& f) { return std::vector<std::string>{self, "--open", f}; }, false},
      {"resave", [&](const std::string& f) {
         return std::vector<std::string>{vemmo_doc, "resave", f, o.string() + ".sav"}; }, true},
      {"lint", [&](const std::string& f) { return std::vector<std::string>{vemmo_doc, "lint", f}; }, true},
      {"dates", [&](const std::string& f) {
         return std::vector<std::string>{vemmo_doc, "dates", f, o.string() + ".sav", "--to", "wareki",
                                         "--numerals", "kanji"}; }, true},
      {"svg", [&](const std::string& f) {
         return std::vector<std::string>{vemmo_doc, "svg", f, o.string() + ".svg"}; }, true},
      {"a4pdf", [&](const std::string& f) {
         return std::vector<std::string>{vemmo_doc, "a4pdf", f, o.string() + ".pdf"}; }, true},
      {"json", [&](const std::string& f) {
         return std::vector<std::string>{vemmo_doc, "json", f, o.string() + ".json"}; }, true},
      {"fromjson", [&](const std::string&) {  // the JSON the step before wrote
         return std::vector<std::string>{vemmo_doc, "fromjson", o.string() + ".json", o.string() + ".sav"}; }, true},
      {"csv", [&](const std::string& f) {
         return std::vector<std::string>{vemmo_doc, "csv", f, o.string() + ".csv"}; }, true},
      {"gedcom", [&](const std::string& f) {
         return std::vector<std::string>{vemmo_doc, "gedcom", f, o.string() + ".ged"}; }, true},
  };
  struct Worst {
    double ms = 0, cpu_ms = 0;
    long kb = 0;
    std::string where_ms, where_cpu, where_kb;
  };
  std::vector<Worst> worst(paths.size());
  auto cell = [](const Measured& m, double ms) {
    char b[64];
    if (m.status == -2) {
      std::snprintf(b, sizeof b, ">%.0f ms", kRunLimitMs);
    } else {
      std::snprintf(b, sizeof b, "%6.0f ms (cpu %6.0f) %5.0f MB", ms, m.cpu_ms, m.peak_kb / 1024.0);
    }
    return std::string(b);
  };
  std::printf("Each file (at most 1 MB) and each path: time and peak memory (an empty vemmo_doc "
              "check: %.1f MB).\n", empty_check.peak_kb / 1024.0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string name = names[i];
    if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& w) {
          return name.find(w) != std::string::npos;
        }))
      continue;
    const bool json = fs::exists(dir / (std::to_string(i) + ".json"));
    const std::string file = (dir / (std::to_string(i) + (json ? ".json" : ".sav"))).string();
    if (fs::file_size(file) > kFileLimit) name += " (over 1 MB!)";
    std::printf("%s\n", name.c_str());
    bool accepted = true;
    if (json) fs::copy_file(file, o.string() + ".json", fs::copy_options::overwrite_existing);
    for (std::size_t k = 0; k < paths.size(); ++k) {
      const Path& p = paths[k];
      if (p.needs_accepted && !accepted) continue;
      if (json && std::string(p.name) != "fromjson") continue;
      const Measured m = run(p.args(file), out);
      double ms = m.ms;
      std::string note = m.status == 0 ? "" : "exit " + std::to_string(m.status) + ": " + m.out;
      if (std::string(p.name) == "check") {
        accepted = m.status == 0;
        note = accepted ? "accepted" : m.out;
      }
      if (std::string(p.name) == "open") {
        long objects = 0, items = 0;
        std::sscanf(m.out.c_str(), "%lf %ld %ld", &ms, &objects, &items);
        note = std::to_string(objects) + " objects, " + std::to_string(items) + " canvas items";
      }
      std::printf("  %-8s %-32s %s\n", p.name, cell(m, ms).c_str(), note.c_str());
      Worst& w = worst[k];
      const double seen = m.status == -2 ? kRunLimitMs : ms;
      if (seen > w.ms) {
        w.ms = seen;
        w.where_ms = name;
      }
      if (m.cpu_ms > w.cpu_ms) {
        w.cpu_ms = m.cpu_ms;
        w.where_cpu = name;
      }
      if (m.peak_kb > w.kb) {
        w.kb = m.peak_kb;
        w.where_kb = name;
      }
      std::fflush(stdout);
    }
  }
  for (std::size_t k = 0; k < paths.size(); ++k)
    std::printf("hostile: worst %-8s %6.0f ms (%s), cpu %6.0f ms (%s), %6.1f MB peak (%s)\n",
                paths[k].name, worst[k].ms, worst[k].where_ms.c_str(), worst[k].cpu_ms,
                worst[k].where_cpu.c_str(), worst[k].kb / 1024.0, worst[k].where_kb.c_str());
  fs::remove_all(dir);
  return 0;
}
