// The embedded interpreter: start-up, argument-vector calls and command trampolines.
#include "app/tk/interp.h"

#include <tk.h>

#include <cstdlib>

#include "app/tk/focus_guard.h"

namespace vemmo::tk {

namespace {

// The state behind one registered command: its callback and the Interp whose exception handler the
// trampoline consults. It is created in command_named and freed through on_delete once no call of
// the command is still running.
struct CommandData {
  Callback cb;
  Interp* owner;
};

// Has Tcl_FreeProc's shape, so Tcl_EventuallyFree can run it once every Tcl_Preserve on the data
// has been released.
void free_command_data(char* data) {
  delete reinterpret_cast<CommandData*>(data);
}

}  // namespace

std::string CallArgs::str(int i) const {
  return to_utf8(objv_[i + 1]);
}

// The integer read comes first, so large values keep every digit. Only on failure does it fall
// back to number(), which throws when the word is no number at all; "12.7" gives 12 and "-3.9"
// gives -3.
long CallArgs::integer(int i) const {
  Tcl_WideInt w = 0;
  if (Tcl_GetWideIntFromObj(interp_.raw(), objv_[i + 1], &w) == TCL_OK) return static_cast<long>(w);
  // Event fields may arrive as "12.0"; accept any number and truncate.
  return static_cast<long>(number(i));
}

// Word i + 1 is read because i counts arguments after the command name. The TclError carries Tcl's
// message but an empty errorcode and errorinfo.
double CallArgs::number(int i) const {
  double d = 0;
  if (Tcl_GetDoubleFromObj(interp_.raw(), objv_[i + 1], &d) != TCL_OK)
    throw TclError(Tcl_GetStringResult(interp_.raw()), "", "");
  return d;
}

void CallArgs::set_result(const Obj& result) const {
  Tcl_SetObjResult(interp_.raw(), result.get());
}

// Tcl_FindExecutable runs only for the first interpreter of the process. The Tcl_Preserve is
// paired with the Tcl_Release in the destructor, so the Tcl_Interp's memory outlives
// Tcl_DeleteInterp until the Interp itself goes.
std::unique_ptr<Interp> Interp::create(const char* argv0) {
  static bool found = false;
  if (!found) {
    Tcl_FindExecutable(argv0);
    found = true;
  }
  Tcl_Interp* raw = Tcl_CreateInterp();
  Tcl_Preserve(raw);
  std::unique_ptr<Interp> interp(new Interp(raw));
  // A fresh install or a CI job may run without LANG: Japanese file names need UTF-8.
  Tcl_SetSystemEncoding(raw, "utf-8");
  // Since the unique_ptr already owns raw, a throw here runs ~Interp, which deletes and releases
  // the half-started interpreter.
  if (Tcl_Init(raw) != TCL_OK) interp->throw_error();
  // Tk names the application and its window class after argv0 ("vemmo_svg" → Vemmo_svg), which
  // desktops match against the desktop entry to show its icon; without it every window is "Tk".
  Tcl_SetVar2Ex(raw, "argv0", nullptr, Tcl_NewStringObj(argv0, -1), TCL_GLOBAL_ONLY);
  if (Tk_Init(raw) != TCL_OK) interp->throw_error();
  // Runs after Tk_Init, once tk_patchLevel exists for the guard to compare with the release it was
  // built against.
  install_focus_guard(raw);
  // Our commands and variables live in their own namespace.
  Tcl_CreateNamespace(raw, "::vemmo", nullptr, nullptr);
  return interp;
}

// The interpreter may already have been deleted from the Tcl side, so it is deleted only if it
// still stands. The release drops the reference taken in create.
Interp::~Interp() {
  if (!Tcl_InterpDeleted(interp_)) Tcl_DeleteInterp(interp_);
  Tcl_Release(interp_);
}

// The message, -errorcode and -errorinfo are read before the result is reset, so the next call
// starts from an empty result. A key missing from the options leaves its field empty.
void Interp::throw_error() {
  std::string msg = to_utf8(Tcl_GetObjResult(interp_));
  Obj opts(Tcl_GetReturnOptions(interp_, TCL_ERROR));
  std::string code, info;
  Tcl_Obj* v = nullptr;
  Obj key_code("-errorcode"), key_info("-errorinfo");
  if (Tcl_DictObjGet(nullptr, opts.get(), key_code.get(), &v) == TCL_OK && v) code = to_utf8(v);
  if (Tcl_DictObjGet(nullptr, opts.get(), key_info.get(), &v) == TCL_OK && v) info = to_utf8(v);
  Tcl_ResetResult(interp_);
  throw TclError(msg, code, info);
}

// The vector only borrows each handle's pointer; the Obj words keep their references for the whole
// evaluation.
Obj Interp::call(const Args& words) {
  std::vector<Tcl_Obj*> objv;
  objv.reserve(words.size());
  for (const auto& w : words) objv.push_back(w.get());
  return call(objv.data(), static_cast<int>(objv.size()));
}

// The failed command's message is cleared so it does not linger as the result seen by whatever
// runs next. An empty Obj tells the caller it failed.
Obj Interp::try_call(Tcl_Obj* const* objv, int objc) {
  if (Tcl_EvalObjv(interp_, objc, const_cast<Tcl_Obj**>(objv), TCL_EVAL_GLOBAL) != TCL_OK) {
    Tcl_ResetResult(interp_);
    return Obj();
  }
  return Obj(Tcl_GetObjResult(interp_));
}

// TCL_EVAL_GLOBAL evaluates the words in the global frame, as a top-level script would, whatever
// procedure is running.
Obj Interp::call(Tcl_Obj* const* objv, int objc) {
  if (Tcl_EvalObjv(interp_, objc, const_cast<Tcl_Obj**>(objv), TCL_EVAL_GLOBAL) != TCL_OK)
    throw_error();
  // The result is only borrowed: keep our own reference.
  return Obj(Tcl_GetObjResult(interp_));
}

// Flags 0 evaluate in whichever procedure frame is current, so no frame switch is made.
Obj Interp::call_in_frame(Tcl_Obj* const* objv, int objc) {
  if (Tcl_EvalObjv(interp_, objc, const_cast<Tcl_Obj**>(objv), 0) != TCL_OK) throw_error();
  return Obj(Tcl_GetObjResult(interp_));
}

// An integer read wins; otherwise a double is truncated toward zero, so "7.9" gives 7. The failed
// integer read's message is reset before returning.
long Interp::to_long(const Obj& o) {
  Tcl_WideInt w = 0;
  if (Tcl_GetWideIntFromObj(interp_, o.get(), &w) != TCL_OK) {
    double d = 0;
    if (Tcl_GetDoubleFromObj(interp_, o.get(), &d) != TCL_OK) throw_error();
    Tcl_ResetResult(interp_);
    return static_cast<long>(d);
  }
  return static_cast<long>(w);
}

double Interp::to_double(const Obj& o) {
  double d = 0;
  if (Tcl_GetDoubleFromObj(interp_, o.get(), &d) != TCL_OK) throw_error();
  return d;
}

bool Interp::to_bool(const Obj& o) {
  int b = 0;
  if (Tcl_GetBooleanFromObj(interp_, o.get(), &b) != TCL_OK) throw_error();
  return b != 0;
}

// Each element gets its own reference, so the returned handles stay valid after o is dropped.
std::vector<Obj> Interp::to_list(const Obj& o) {
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(interp_, o.get(), &n, &elems) != TCL_OK) throw_error();
  std::vector<Obj> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.emplace_back(elems[i]);
  return out;
}

// Read from the list's own elements: a zoom reads the places of tens of thousands of items.
std::vector<double> Interp::to_doubles(const Obj& o) {
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(interp_, o.get(), &n, &elems) != TCL_OK) throw_error();
  std::vector<double> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    if (Tcl_GetDoubleFromObj(interp_, elems[i], &out[static_cast<std::size_t>(i)]) != TCL_OK)
      throw_error();
  return out;
}

// Each element goes through to_long, so "3.0" is accepted as 3.
std::vector<long> Interp::to_longs(const Obj& o) {
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(interp_, o.get(), &n, &elems) != TCL_OK) throw_error();
  std::vector<long> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(to_long(Obj(elems[i])));
  return out;
}

std::vector<std::string> Interp::to_strings(const Obj& o) {
  std::vector<std::string> out;
  for (const auto& e : to_list(o)) out.push_back(e.str());
  return out;
}

// Every exception stops here, as none may cross Tcl's C frames. The handler is asked first, and if
// it throws, its exception replaces the original. An unhandled one becomes a Tcl error whose
// message is what() for a std::exception and "internal error" otherwise. A callback that called
// set_break() returns TCL_BREAK.
int Interp::trampoline(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* cd = static_cast<CommandData*>(data);
  // The command may delete itself (or its window) while it runs.
  Tcl_Preserve(cd);
  int code = TCL_OK;
  Interp& owner = *cd->owner;
  try {
    CallArgs args(owner, objc, objv);
    cd->cb(args);
    code = args.code();
  } catch (...) {
    std::exception_ptr ep = std::current_exception();
    bool handled = false;
    if (owner.on_exception_) {
      try {
        handled = owner.on_exception_(ep);
      } catch (...) {
        ep = std::current_exception();
      }
    }
    if (!handled) {
      std::string msg = "internal error";
      try {
        std::rethrow_exception(ep);
      } catch (const std::exception& e) {
        msg = e.what();
      } catch (...) {
      }
      Tcl_SetObjResult(interp, Obj(msg).get());
      code = TCL_ERROR;
    }
  }
  // Only after this release may on_delete's deferred free run, if the command was deleted during
  // the call.
  Tcl_Release(cd);
  return code;
}

// Tcl calls this when the command is deleted, possibly while the trampoline still holds cd;
// Tcl_EventuallyFree defers the free until that Tcl_Release.
void Interp::on_delete(ClientData data) {
  Tcl_EventuallyFree(data, reinterpret_cast<Tcl_FreeProc*>(&free_command_data));
}

// One counter serves every hint, so a first "cb" command and then a "dlg" one are named
// ::vemmo::cb1 and ::vemmo::dlg2.
std::string Interp::command(Callback cb, std::string_view hint) {
  std::string name = "::vemmo::" + std::string(hint) + std::to_string(next_command_++);
  command_named(name, std::move(cb));
  return name;
}

void Interp::command_named(const std::string& name, Callback cb) {
  auto* cd = new CommandData{std::move(cb), this};
  Tcl_CreateObjCommand(interp_, name.c_str(), &Interp::trampoline, cd, &Interp::on_delete);
}

// Once the interpreter is deleted its commands are gone with it, so nothing is deleted then.
void Interp::delete_command(const std::string& name) {
  if (!Tcl_InterpDeleted(interp_)) Tcl_DeleteCommand(interp_, name.c_str());
}

void Interp::update() {
  call({"update"});
}
void Interp::update_idletasks() {
  call({"update", "idletasks"});
}

// TCL_LEAVE_ERR_MSG leaves the reason in the result, which throw_error turns into the TclError.
void Interp::set_var(const char* name, const Obj& value) {
  if (!Tcl_SetVar2Ex(interp_, name, nullptr, value.get(), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG))
    throw_error();
}

std::string Interp::get_var(const char* name) {
  Tcl_Obj* v = Tcl_GetVar2Ex(interp_, name, nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (!v) throw_error();
  return to_utf8(v);
}

}  // namespace vemmo::tk
