// The editor test fixture.
#include "tests/support/editor_fixture.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/operations.h"
#include "files/document.h"
#include "objects/box_ui.h"
#include "tests/support/test_files.h"
#include "text/tategaki.h"

namespace vemmo::testing {

Chkres linux_chkres() {
  Chkres c;
  c.ver3 = true;
  c.ver3_3 = true;
  c.vertpl = {"8", "6", "13"};
  c.os = "Linux";
  c.plumvex = true;
  c.kiwaro = true;
  c.inkscape = false;
  c.xte = false;
  c.poster = false;
  c.lpr = false;
  c.run = true;
  return c;
}

void EditorTest::SetUp() {
  make_interpreter();
}

void EditorTest::make_interpreter() {
  interp_ = tk::Interp::create("vemmo_test");
  // An error in a callback must never vanish: the handler records it and the test fails.
  interp_->command_named("::bgerror", [this](const tk::CallArgs& a) {
    background_errors.push_back(a.size() > 0 ? a.str(0) : "?");
  });
}

void EditorTest::restart_interpreter() {
  editor_.reset();
  interp_.reset();
  make_interpreter();
}

void EditorTest::TearDown() {
  EXPECT_TRUE(background_errors.empty()) << "background error: " << background_errors.front();
  editor_.reset();
  interp_.reset();
}

void EditorTest::start(const Chkres& chkres, const std::function<void(Editor&)>& prepare) {
  editor_ = std::make_unique<Editor>(*interp_, chkres);
  install_operations(*editor_);
  // An unexpected error fails the test instead of waiting on its message box.
  editor_->report_error = [this](const std::string& detail) {
    background_errors.push_back(detail);
  };
  if (prepare) prepare(*editor_);
  editor_->build();
  update();
}

void EditorTest::update() {
  interp_->update();
}

std::shared_ptr<Vemmo> EditorTest::place_box(const Cell& cell,
                                             const std::optional<std::array<std::string, 5>>& t) {
  auto b = std::make_shared<Vemmo>(
      std::vector<double>{double(cell[0]), double(cell[1]), double(cell[2]), double(cell[3])},
      ed().doc.default_box_styles);
  b->set_font_size_style(ed().doc.tatefont);
  b->absid = ed().doc.registry.getabsid();
  if (t) {
    b->zoku = (*t)[0];
    b->name = (*t)[1];
    b->birth = (*t)[2];
    b->die = (*t)[3];
    b->addr = (*t)[4];
    b->tate_zoku = zentategaki(b->zoku);
    b->tate_name = Columns{true, memotatenaka(b->name)};
    b->tate_birth = tatedatestr(b->birth);
    b->tate_die = tatedatestr(b->die);
    b->tate_addr = Columns{true, memotatenaka(b->addr)};
  }
  ed().feature<Boxes>()->mkkukei(*b);
  ed().doc.registry.append(b, b->kuid, b->absid);
  if (t) ed().feature<Boxes>()->show_vemmo(*b);
  ed().feature<Boxes>()->show_diagline(*b);
  ed().feature<Boxes>()->set_tag_bind(*b);
  update();
  return b;
}

void EditorTest::fill(const std::string& w, const std::string& text) {
  if (interp_->str({"winfo", "class", w}) == "Text") {
    interp_->call({w, "delete", "1.0", "end"});
    interp_->call({w, "insert", "1.0", text});
  } else {
    interp_->call({w, "delete", 0, "end"});
    interp_->call({w, "insert", 0, text});
  }
}

void EditorTest::event(const std::string& widget, const std::string& ev, tk::Args options) {
  tk::Args words{"event", "generate", widget, ev};
  words.insert(words.end(), options.begin(), options.end());
  interp_->call(words);
}

namespace {
// Window coordinates of a sheet position in the current view.
std::pair<long, long> to_window(tk::Canvas& c, double x, double y) {
  auto [wx, wy] = c.window_point(x, y);
  return {static_cast<long>(wx), static_cast<long>(wy)};
}
}  // namespace

void EditorTest::press(double x, double y, int button) {
  auto [wx, wy] = to_window(canvas(), x, y);
  event(Editor::canvas_path, "<ButtonPress-" + std::to_string(button) + ">",
        {"-x", wx, "-y", wy, "-time", event_time_ += 10});
}

void EditorTest::release(double x, double y, int button) {
  auto [wx, wy] = to_window(canvas(), x, y);
  event(Editor::canvas_path, "<ButtonRelease-" + std::to_string(button) + ">",
        {"-x", wx, "-y", wy, "-time", event_time_ += 10});
}

void EditorTest::click(double x, double y, int button) {
  // Far enough from the last click that two clicks never make a double click.
  event_time_ += 1000;
  press(x, y, button);
  release(x, y, button);
}

void EditorTest::motion(double x, double y, int button) {
  auto [wx, wy] = to_window(canvas(), x, y);
  event(Editor::canvas_path, "<Motion>",
        {"-x", wx, "-y", wy, "-state", button == 1 ? 256 : 0, "-time", event_time_ += 10});
}

void EditorTest::double_click(double x, double y) {
  // A generated double click needs two press/release pairs close in time.
  event_time_ += 1000;
  for (int i = 0; i < 2; ++i) {
    press(x, y);
    release(x, y);
  }
}

void EditorTest::answer_next_dialog(std::function<void(const std::string&)> action,
                                    int deadline_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  auto name = std::make_shared<std::string>();
  // A dialog that already holds the grab now (the one that opens the next, say a colour
  // chooser) is not the next one: on a slow machine the poll can come before the new one
  // takes the grab. Windows are told apart by their X id, as a closed dialog's path is reused.
  auto window_id = [this](const std::string& w) {
    return w.empty() || !interp_->integer({"winfo", "exists", w})
               ? std::string()
               : interp_->str({"winfo", "id", w});
  };
  const std::string before = window_id(interp_->str({"grab", "current"}));
  auto seen = std::make_shared<std::string>();
  *name = interp_->command(
      [this, action, deadline, name, before, window_id, seen](const tk::CallArgs&) {
        std::string g = interp_->str({"grab", "current"});
        // A posted menu holds the grab too (the test may open the dialog from a popup menu,
        // and a slow machine can poll while it is posted): it is never the dialog.
        const bool up = !g.empty() && interp_->integer({"winfo", "ismapped", g}) &&
                        interp_->str({"winfo", "class", g}) != "Menu" &&
                        (before.empty() || window_id(g) != before);
        // Acted on at the second poll that finds it up, as a person would after a moment: the
        // toolkit gives the focus to a widget of the dialog only when that widget becomes
        // visible, a state no person outruns.
        if (up && *seen != window_id(g)) {
          *seen = window_id(g);
          interp_->call({"after", 20, *name});
          return;
        }
        if (up) {
          interp_->delete_command(*name);
          const std::string acted = window_id(g);
          try {
            action(g);
          } catch (const std::exception& e) {
            // Left open, the dialog would wait for ever.
            ADD_FAILURE() << "answering " << g << " failed: " << e.what();
            if (window_id(g) == acted) interp_->call({"destroy", g});
            return;
          }
          watch_dialog(g, acted);
          return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "no dialog appeared";
          if (!g.empty()) interp_->call({"destroy", g});
          interp_->delete_command(*name);
          return;
        }
        interp_->call({"after", 20, *name});
      },
      "answer");
  interp_->call({"after", 20, *name});
}

void EditorTest::watch_dialog(const std::string& top, const std::string& id) {
  // A dialog that the answer left open would wait for ever: after a while it fails the test
  // and is closed, so a broken test ends instead of hanging.
  auto name = std::make_shared<std::string>();
  *name = interp_->command(
      [this, top, id, name](const tk::CallArgs&) {
        interp_->delete_command(*name);
        if (interp_->integer({"winfo", "exists", top}) && interp_->str({"winfo", "id", top}) == id) {
          ADD_FAILURE() << "dialog " << top << " still open long after it was answered";
          interp_->call({"destroy", top});
        }
      },
      "watch");
  interp_->call({"after", 20000, *name});
}

void EditorTest::answer_message_box(const std::string& button) {
  answer_next_dialog([this, button](const std::string& top) {
    Shown s;
    s.title = interp_->str({"wm", "title", top});
    s.message = interp_->str({top + ".msg", "cget", "-text"});
    message_boxes.push_back(s);
    interp_->call({top + "." + button, "invoke"});
  });
}

void EditorTest::pick_color(const std::string& w, const std::string& color) {
  const std::string laid_out =
      "::tk::dialog::color::" + interp_->str({"winfo", "name", w}) + "(red,index)";
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!interp_->integer({"info", "exists", laid_out}) &&
         std::chrono::steady_clock::now() < until)
    settle(10);
  fill(w + ".top.sel.ent", color);
  interp_->call({"::tk::dialog::color::HandleSelEntry", w});
  interp_->call({w + ".bot.ok", "invoke"});
}

void EditorTest::force_focus(const std::string& widget) {
  const std::string before = interp_->str({"focus"});
  interp_->call({"focus", "-force", widget});
  update();
  if (before == widget) return;
  // Once the focus has moved it is left alone: a check on leaving a field may send it on.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (interp_->str({"focus"}) == before && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    update();
  }
}

void EditorTest::settle(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < until);
}

void EditorTest::xdo(const std::vector<std::string>& args) {
  TempDir dir("vemmo_xdo");
  std::vector<std::string> words{"xdotool"};
  words.insert(words.end(), args.begin(), args.end());
  RunResult r = run(words, dir);
  ASSERT_EQ(r.status, 0) << "xdotool failed: " << r.err;
  settle();
}

std::pair<long, long> EditorTest::screen_point(double x, double y) {
  long rx = interp_->integer({"winfo", "rootx", Editor::canvas_path});
  long ry = interp_->integer({"winfo", "rooty", Editor::canvas_path});
  auto [wx, wy] = canvas().window_point(x, y);
  return {rx + static_cast<long>(wx), ry + static_cast<long>(wy)};
}

std::pair<long, long> EditorTest::menubar_point(int i) {
  const std::string bar = shown_menu(Editor::menu_bar);
  long x0 = interp_->integer({bar, "xposition", i});
  long x1 = i < interp_->integer({bar, "index", "end"})
                ? interp_->integer({bar, "xposition", i + 1})
                : x0 + 40;
  return {interp_->integer({"winfo", "rootx", bar}) + (x0 + x1) / 2,
          interp_->integer({"winfo", "rooty", bar}) + 8};
}

std::string EditorTest::shown_menu(const std::string& menu) {
  // Tk names the window's copy of ".menubar" ".#menubar", and of ".menubar.edit"
  // ".#menubar.#menubar#edit".
  const std::string bar = Editor::menu_bar;
  if (menu == bar) return ".#menubar";
  std::string rest = menu.substr(bar.size() + 1);
  for (char& c : rest)
    if (c == '.') c = '#';
  return ".#menubar.#menubar#" + rest;
}

void EditorTest::real_click(std::pair<long, long> p, int button) {
  xdo({"mousemove", std::to_string(p.first), std::to_string(p.second)});
  xdo({"click", std::to_string(button)});
}

void EditorTest::real_key(const std::string& keys) {
  // Without a window manager the focus follows the pointer: keep it over the window.
  const long x = interp_->integer({"winfo", "rootx", Editor::canvas_path}) + 400;
  const long y = interp_->integer({"winfo", "rooty", Editor::canvas_path}) + 300;
  xdo({"mousemove", std::to_string(x), std::to_string(y)});
  // The pointer gives the window the display's focus, and Tk hands the key to the widget that
  // last had the focus in it, or to the window itself; a posted menu keeps the focus anyway.
  settle(50);
  xdo({"key", keys});
}

bool EditorTest::posted(const std::string& menu) {
  for (const std::string& m :
       {menu, menu.rfind(Editor::menu_bar, 0) == 0 ? shown_menu(menu) : menu}) {
    if (interp_->integer({"winfo", "exists", m}) && interp_->integer({"winfo", "ismapped", m}))
      return true;
  }
  return false;
}

void EditorTest::close_menus() {
  // Escape closes a posted menu as a user closes it, leaving Tk's menu state clean.
  std::string g = interp_->str({"grab", "current"});
  if (!g.empty() && interp_->str({"winfo", "class", g}) == "Menu") {
    xdo({"key", "Escape"});
    g = interp_->str({"grab", "current"});
  }
  if (!g.empty()) interp_->call({"grab", "release", g});
  settle(50);
}

std::vector<std::string> EditorTest::canvas_state() {
  std::vector<std::string> out;
  for (long id : canvas().find_all()) {
    std::string s = canvas().type(id) + " " + interp_->str({Editor::canvas_path, "coords", id});
    for (const auto& o : interp_->to_list(interp_->call({Editor::canvas_path, "itemconfigure", id})))
      s += " " + interp_->to_strings(o).at(0) + "=" + interp_->to_strings(o).back();
    out.push_back(s);
  }
  return out;
}

Value without_canvas_ids(Value doc) {
  for (auto& e : doc.as_dict().find("vemmolist")->as_list().items) {
    auto& items = e.as_list().items;
    items[1] = Value(0);
    for (const char* id : {"kuid", "lineid"})
      if (Value* v = items[0].as_instance().state.find(id)) *v = Value(0);
  }
  return doc;
}

Value EditorTest::document_without_canvas_ids() {
  DocumentSettings s;
  s.absidnow = ed().doc.registry.absidnow();
  return without_canvas_ids(document_value(ed().doc.registry.entries(), s));
}

}  // namespace vemmo::testing
