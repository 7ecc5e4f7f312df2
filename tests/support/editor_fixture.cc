// The editor test fixture.
#include "tests/support/editor_fixture.h"

#include <chrono>

#include "app/operations.h"
#include "objects/box_ui.h"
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
  interp_ = tk::Interp::create("vemmo_test");
  // An error in a callback must never vanish: the handler records it and the test fails.
  interp_->command_named("::bgerror", [this](const tk::CallArgs& a) {
    background_errors.push_back(a.size() > 0 ? a.str(0) : "?");
  });
}

void EditorTest::TearDown() {
  EXPECT_TRUE(background_errors.empty()) << "background error: " << background_errors.front();
  editor_.reset();
  interp_.reset();
}

void EditorTest::start(const Chkres& chkres, const std::function<void(Editor&)>& prepare) {
  editor_ = std::make_unique<Editor>(*interp_, chkres);
  install_operations(*editor_);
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
  ed().boxes->mkkukei(*b);
  ed().doc.registry.append(b, b->kuid, b->absid);
  if (t) ed().boxes->show_vemmo(*b);
  ed().boxes->show_diagline(*b);
  ed().boxes->set_tag_bind(*b);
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
  return {static_cast<long>(x - c.canvasx(0)), static_cast<long>(y - c.canvasy(0))};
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
  *name = interp_->command(
      [this, action, deadline, name](const tk::CallArgs&) {
        std::string g = interp_->str({"grab", "current"});
        if (!g.empty() && interp_->integer({"winfo", "ismapped", g})) {
          interp_->delete_command(*name);
          action(g);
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

void EditorTest::answer_message_box(const std::string& button) {
  answer_next_dialog([this, button](const std::string& top) {
    Shown s;
    s.title = interp_->str({"wm", "title", top});
    s.message = interp_->str({top + ".msg", "cget", "-text"});
    message_boxes.push_back(s);
    interp_->call({top + "." + button, "invoke"});
  });
}

}  // namespace vemmo::testing
