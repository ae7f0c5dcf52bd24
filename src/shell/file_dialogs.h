#pragma once

#include <gtk/gtk.h>

#include "bridge/dialog_service.h"

namespace korvane {

// The system's open-file and save-file dialogs. Under --automation with KORVANE_DIALOG_ANSWERS
// set, the answers come from that queue file instead, since WebDriver cannot drive them.
class FileDialogs : public DialogService {
 public:
  explicit FileDialogs(bool scripted) : scripted_(scripted) {}

  void setParent(GtkWindow* parent) { parent_ = parent; }

  void open(const Json& options, Reply reply) override;
  void save(const Json& options, Reply reply) override;

 private:
  void run(GtkFileChooserAction action, const Json& options, Reply reply);

  bool scripted_;
  GtkWindow* parent_ = nullptr;
};

}  // namespace korvane
