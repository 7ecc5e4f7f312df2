// vemmo_doc: checks, dumps and re-saves document files without a display; exports them with one.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "export/batch_export.h"
#include "files/document.h"
#include "files/file_io.h"
#include "files/pickle_reader.h"

namespace {

using vemmo::Value;

const char* kUsage =
    "usage: vemmo_doc check FILE       one line of JSON about the document\n"
    "       vemmo_doc dump FILE        the whole document as JSON\n"
    "       vemmo_doc resave IN OUT    read IN and write it anew as OUT\n"
    "       vemmo_doc svg [--keep-colours] IN.sav OUT.svg   export as the editor does (needs X)\n"
    "       vemmo_doc pdf [--keep-colours] IN.sav OUT.pdf   the same through Inkscape\n";

void json_string(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);  // texts are valid UTF-8: the reader refuses others
        }
    }
  }
  out += '"';
}

void json_number(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, end);
  // A float stays recognisable as one, as coordinates are floats in the file.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  out += s;
}

// Objects become {"__class__": name, fields...}; tuples become arrays; a byte string (a memo's
// keep) becomes {"__bytes__": its decoded snapshot}, or its bytes in hex when it decodes not.
void to_json(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kNone:
      out += "null";
      break;
    case Value::Kind::kBool:
      out += v.as_bool() ? "true" : "false";
      break;
    case Value::Kind::kInt:
      out += std::to_string(v.as_int());
      break;
    case Value::Kind::kFloat:
      json_number(out, v.as_float());
      break;
    case Value::Kind::kStr:
      json_string(out, v.as_str());
      break;
    case Value::Kind::kBytes: {
      out += "{\"__bytes__\":";
      try {
        to_json(out, vemmo::pickle_loads(v.as_bytes().data, vemmo::ReaderPolicy::document()));
      } catch (const vemmo::PickleError&) {
        static const char* digits = "0123456789abcdef";
        std::string hex;
        for (unsigned char c : v.as_bytes().data) hex += {digits[c >> 4], digits[c & 15]};
        json_string(out, hex);
      }
      out += '}';
      break;
    }
    case Value::Kind::kList:
    case Value::Kind::kTuple: {
      out += '[';
      bool first = true;
      for (const auto& e : v.items()) {
        if (!first) out += ',';
        first = false;
        to_json(out, e);
      }
      out += ']';
      break;
    }
    case Value::Kind::kDict:
    case Value::Kind::kInstance: {
      out += '{';
      bool first = true;
      if (v.is_instance()) {
        out += "\"__class__\":";
        json_string(out, v.as_instance().name);
        first = false;
      }
      const auto& d = v.is_instance() ? v.as_instance().state : v.as_dict();
      for (const auto& [k, e] : d.items) {
        if (!first) out += ',';
        first = false;
        if (k.is_str()) {
          json_string(out, k.as_str());
        } else {
          std::string key;
          to_json(key, k);
          json_string(out, key);
        }
        out += ':';
        to_json(out, e);
      }
      out += '}';
      break;
    }
  }
}

int failed(const vemmo::DocumentError& e) {
  std::cout << e.what() << '\n';
  std::cerr << e.detail() << '\n';
  return 1;
}

int check(const std::string& path) {
  vemmo::LoadedDocument d;
  try {
    d = vemmo::read_document(path);
  } catch (const vemmo::DocumentError& e) {
    return failed(e);
  }
  long boxes = 0, lines = 0, memos = 0;
  for (const auto& e : d.vemmolist) {
    if (e.obj->type == "box") ++boxes;
    if (e.obj->type == "line") ++lines;
    if (e.obj->type == "memo") ++memos;
  }
  std::string out = "{\"ok\":true,\"boxes\":" + std::to_string(boxes) +
                    ",\"lines\":" + std::to_string(lines) + ",\"memos\":" + std::to_string(memos) +
                    ",\"absidnow\":" + std::to_string(d.absidnow) + ",\"dispfontname\":";
  if (d.dispfontname) {
    json_string(out, *d.dispfontname);
  } else {
    out += "null";
  }
  for (auto [key, v] : {std::pair{",\"xmax\":", d.xmax}, std::pair{",\"ymax\":", d.ymax}}) {
    out += key;
    if (!v) {
      out += "null";
    } else if (std::trunc(*v) == *v) {
      out += std::to_string(static_cast<std::int64_t>(*v));
    } else {
      json_number(out, *v);
    }
  }
  out += ",\"boxstyles\":";
  out += d.boxstyles ? "true" : "false";
  out += ",\"earlier_version\":";
  out += d.earlier_version ? "true" : "false";
  out += '}';
  std::cout << out << '\n';
  return 0;
}

int dump(const std::string& path) {
  vemmo::LoadedDocument d;
  try {
    d = vemmo::read_document(path);
  } catch (const vemmo::DocumentError& e) {
    return failed(e);
  }
  // The keys the file holds, in the writer's order; objects as they load.
  Value top = vemmo::document_value(d.vemmolist, d.settings());
  vemmo::Dict& dict = top.as_dict();
  std::erase_if(dict.items, [&](const auto& kv) {
    const std::string& k = kv.first.as_str();
    return (k == "dispfontname" && !d.dispfontname) || (k == "xmax" && !d.xmax) ||
           (k == "ymax" && !d.ymax) || (k == "boxstyles" && !d.boxstyles);
  });
  if (d.xmax) dict.set("xmax", static_cast<std::int64_t>(std::llround(*d.xmax)));
  if (d.ymax) dict.set("ymax", static_cast<std::int64_t>(std::llround(*d.ymax)));
  std::string out;
  to_json(out, top);
  std::cout << out << '\n';
  return 0;
}

int resave(const std::string& in, const std::string& out) {
  vemmo::LoadedDocument d;
  try {
    d = vemmo::read_document(in);
  } catch (const vemmo::DocumentError& e) {
    return failed(e);
  }
  try {
    vemmo::write_document(out, d.vemmolist, d.settings());
  } catch (const std::exception& e) {
    std::cout << "データ保存に失敗しました\n";
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "check" && argc == 3) return check(argv[2]);
  if (cmd == "dump" && argc == 3) return dump(argv[2]);
  if (cmd == "resave" && argc == 4) return resave(argv[2], argv[3]);
  if (cmd == "svg" || cmd == "pdf") {
    int rc = vemmo::batch_export_main(argc, argv);
    if (rc != 2) return rc;
  }
  std::cerr << kUsage;
  return 2;
}
