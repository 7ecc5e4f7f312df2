// The embedded Tcl/Tk interpreter: argument-vector calls, registered C++ commands, errors.
#pragma once

#include <tcl.h>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/tk/obj.h"

namespace vemmo::tk {

// A Tcl error carried into C++, with Tcl's message, -errorcode and -errorinfo.
class TclError : public std::runtime_error {
 public:
  TclError(const std::string& msg, std::string code, std::string info)
      : std::runtime_error(msg), errorcode(std::move(code)), errorinfo(std::move(info)) {}
  std::string errorcode;
  std::string errorinfo;
};

class Interp;

// What a registered command sees of one call: its words (the command name is word 0).
class CallArgs {
 public:
  CallArgs(Interp& interp, int objc, Tcl_Obj* const objv[])
      : interp_(interp), objc_(objc), objv_(objv) {}
  int size() const { return objc_ - 1; }  // arguments after the command name
  std::string str(int i) const;
  long integer(int i) const;
  double number(int i) const;
  Tcl_Obj* raw(int i) const { return objv_[i + 1]; }
  void set_result(const Obj& result) const;
  // A binding script stops the remaining scripts of this event when the callback asks for it.
  void set_break() const { code_ = TCL_BREAK; }
  int code() const { return code_; }
  Interp& interp() const { return interp_; }

 private:
  Interp& interp_;
  int objc_;
  Tcl_Obj* const* objv_;
  mutable int code_ = TCL_OK;
};

using Callback = std::function<void(const CallArgs&)>;

class Interp {
 public:
  // Starts Tcl and Tk (Tk needs a display). Throws TclError when Tk cannot start.
  static std::unique_ptr<Interp> create(const char* argv0);
  ~Interp();
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  Tcl_Interp* raw() const { return interp_; }

  // Runs one command given as words; throws TclError on failure.
  Obj call(const Args& words);
  Obj call(std::initializer_list<Obj> words) { return call(Args(words)); }
  // The same for words held elsewhere (hot paths that build no vector of handles).
  Obj call(Tcl_Obj* const* objv, int objc);
  // The same, in the frame that is current: for the many calls of a command that reads and
  // sets no variables, which need not switch to the global frame each time.
  Obj call_in_frame(Tcl_Obj* const* objv, int objc);
  // The same, giving an empty handle instead of throwing when the command fails.
  Obj try_call(Tcl_Obj* const* objv, int objc);
  std::string str(std::initializer_list<Obj> words) { return call(words).str(); }
  long integer(std::initializer_list<Obj> words) { return to_long(call(words)); }
  double number(std::initializer_list<Obj> words) { return to_double(call(words)); }

  long to_long(const Obj& o);
  double to_double(const Obj& o);
  bool to_bool(const Obj& o);
  std::vector<Obj> to_list(const Obj& o);
  std::vector<double> to_doubles(const Obj& o);
  std::vector<long> to_longs(const Obj& o);
  std::vector<std::string> to_strings(const Obj& o);

  // Registers cb as a new Tcl command and returns its name ("::vemmo::<hint><n>").
  std::string command(Callback cb, std::string_view hint = "cb");
  // Registers cb under exactly this name (replacing any command of that name).
  void command_named(const std::string& name, Callback cb);
  void delete_command(const std::string& name);

  // Where exceptions thrown by callbacks go; without a handler they become Tcl errors.
  // The handler returns true when it dealt with the exception.
  using ExceptionHandler = std::function<bool(std::exception_ptr)>;
  void set_exception_handler(ExceptionHandler h) { on_exception_ = std::move(h); }

  // Processes pending events (the Tcl "update" command).
  void update();
  void update_idletasks();

  // Variables (global).
  void set_var(const char* name, const Obj& value);
  std::string get_var(const char* name);

 private:
  explicit Interp(Tcl_Interp* interp) : interp_(interp) {}
  static int trampoline(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
  static void on_delete(ClientData data);
  [[noreturn]] void throw_error();

  Tcl_Interp* interp_;
  ExceptionHandler on_exception_;
  long next_command_ = 1;
};

}  // namespace vemmo::tk
