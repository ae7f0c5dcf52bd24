#pragma once

#include <gtk/gtk.h>

#include "bridge/command_table.h"

namespace korvane {

// The system's open-file and save-file dialogs. Under --automation with KORVANE_DIALOG_ANSWERS
// set, the answers come from that queue file instead, since WebDriver cannot drive them.
class FileDialogs {
 public:
  explicit FileDialogs(bool scripted) : scripted_(scripted) {}

  void setParent(GtkWindow* parent) { parent_ = parent; }

  // options: {filters: [{name, extensions: [...]}], multiple}; answers a path, a list of
  // paths when multiple, or null when cancelled.
  void open(const Json& options, Reply reply);
  // options: {defaultPath, filters}; answers the chosen path or null. Creates no file.
  void save(const Json& options, Reply reply);

 private:
  void run(GtkFileChooserAction action, const Json& options, Reply reply);

  bool scripted_;
  GtkWindow* parent_ = nullptr;
};

}  // namespace korvane
