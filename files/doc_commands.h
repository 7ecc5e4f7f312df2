// The File menu's document commands: New, Open, Save, Save As, backups and the window title.
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "files/backup.h"
#include "files/document.h"

namespace vemmo {

class Editor;

class DocFiles {
 public:
  // Answers the editor's requests for a save or a backup on closing, and keeps a backup on a
  // fatal or an unexpected error.
  explicit DocFiles(Editor& ed);
  DocFiles(const DocFiles&) = delete;
  DocFiles& operator=(const DocFiles&) = delete;

  // New: true when the document was cleared, false when the user cancelled the question.
  bool init_vemmo();
  // Open: the open-file dialog, then open_file.
  void loadfrom();
  // Open without the dialog: everything after the file was chosen.
  void open_file(const std::string& path);
  // Everything of Open after the document was read: `path` "" opens it without a name and
  // modified (a document that came from elsewhere, to be saved where the user says). False when
  // it changed nothing: the file was refused before the old document went, or the user cancelled.
  bool open_loaded(LoadedDocument& d, const std::string& path);
  // Save: to the current file, or Save As without one.
  void saveover();
  // Save As: true when the document was written under a chosen name.
  bool saveas();
  // Writes the document to savefile, or to the current file when none is given.
  bool saveto(const std::string& savefile = "");
  // The save-file dialog proposing fpath's folder and name with ext; "" when cancelled.
  std::string get_fname_with_fpath(const std::string& fpath, const std::string& ext);
  // Writes a backup file when anything is drawn: beside the program, else in the per-user
  // folder. False (after telling the user) when it could be written nowhere.
  bool backup_save();

  const std::string& filepathname() const { return filepathname_; }
  Backups& backups() { return backups_; }

  // The display font steps of loading. The display-font part of the editor may replace them;
  // by default a family counts as installed when fontconfig lists it under any of its names,
  // and switching takes the family as the display font and relabels the font menu entry.
  std::function<bool(const std::string& family)> is_font_insystem;
  std::function<void(const std::string& family)> set_font_name;

  // Starts Open's reading on a thread of its own; throws std::system_error when the system has
  // no thread to give. Empty: std::async. A test puts one that fails, as a system out of threads
  // does.
  std::function<std::future<LoadedDocument>(std::function<LoadedDocument()> read)> start_reading;

 private:
  struct WriteMode {
    bool tolerant = false;   // positions that cannot be refreshed are taken as stored
    bool quiet = false;      // no message on failure (the caller tells the user)
    bool keep_flag = false;  // the modified flag stays as it is (a safety copy)
    bool backup = false;     // a private new file, never written through a link
  };
  bool write_to(const std::string& path, WriteMode mode);
  // A backup through writer, retried in the per-user folder; true when written.
  bool write_backup(const std::function<bool(const std::string&)>& writer);
  bool document_drawable(const LoadedDocument& d);
  struct Previous;
  // The steps of Open after New: may throw when drawing fails.
  void take(const std::string& path, LoadedDocument& d);
  // Puts the document back that Open replaced.
  void put_back(const Previous& p);
  // Draws every object of the registry, in order, each with its own look.
  void draw_objects();
  // Draws the objects again after their items came off the canvas ahead of a refused file.
  void draw_again();
  static std::string title_for(const std::string& path);
  void set_title_for(const std::string& path);
  void clear_sheet();

  Editor& ed_;
  std::string filepathname_;
  Backups backups_;
  std::optional<std::pair<std::string, bool>> saved_as_;  // the last Save As: path, written
  std::string unopenable_;  // why the last write was refused, for a quiet writer's caller
};

}  // namespace vemmo
