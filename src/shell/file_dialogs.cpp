/*
 * Answers open and save requests either from a scripted queue, before the call returns, or from a
 * native GTK chooser, later, when its "response" signal arrives. Both entry points share one run
 * method, which applies the filters, and for a save the suggested path, before showing the dialog.
 * A heap record carries the dialog, the selection mode and the reply to the response handler,
 * which frees the record and releases the dialog. The reply gets a path, a list of paths or null
 * for a cancelled dialog; only the scripted way can pass on a failure.
 */
#include "shell/file_dialogs.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "files/file_io.h"
#include "files/replace_file.h"
#include "base/gobject_ptr.h"
#include "shell_rules/dialog_answers.h"

namespace korvane {
namespace {

// GTK3 patterns are case-sensitive, so "json" becomes "*.[jJ][sS][oO][nN]".
std::string caseInsensitivePattern(const std::string& extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  // Unsigned, because isalpha is undefined for negative values, which plain char can give for
  // non-ASCII bytes. Digits pass through unchanged: "mp3" becomes "*.[mM][pP]3".
  for (unsigned char character : extension) {
    if (std::isalpha(character)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(character));
      pattern += static_cast<char>(std::toupper(character));
      pattern += ']';
    } else {
      pattern += static_cast<char>(character);
    }
  }
  return pattern;
}

void addFilters(GtkFileChooser* chooser, const Json& options) {
  auto filters = options.find("filters");
  if (filters == options.end() || !filters->is_array()) return;
  for (const Json& filter : *filters) {
    if (!filter.is_object()) continue;
    GtkFileFilter* gtkFilter = gtk_file_filter_new();
    auto name = filter.find("name");
    if (name != filter.end() && name->is_string()) {
      gtk_file_filter_set_name(gtkFilter, name->get<std::string>().c_str());
    }
    auto extensions = filter.find("extensions");
    if (extensions != filter.end() && extensions->is_array()) {
      for (const Json& extension : *extensions) {
        if (extension.is_string()) {
          gtk_file_filter_add_pattern(gtkFilter,
                                      caseInsensitivePattern(extension.get<std::string>()).c_str());
        }
      }
    }
    gtk_file_chooser_add_filter(chooser, gtkFilter);  // takes the floating reference
  }
}

void applySuggestedPath(GtkFileChooser* chooser, const Json& options) {
  auto suggested = options.find("defaultPath");
  if (suggested == options.end() || !suggested->is_string()) return;
  std::filesystem::path path(suggested->get<std::string>());
  // A folder that does not exist is skipped but its file name is still offered: "/gone/a.json"
  // suggests a.json in whatever folder the chooser opens in.
  if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path())) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  }
  if (path.has_filename()) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

Json chosenPaths(GtkFileChooser* chooser, bool multiple) {
  if (!multiple) {
    GCharPtr path(gtk_file_chooser_get_filename(chooser));
    return path ? Json(path.get()) : Json(nullptr);
  }
  Json paths = Json::array();
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = names; item; item = item->next) {
    paths.push_back(static_cast<char*>(item->data));
  }
  // GTK hands over the list together with its strings; the JSON array already holds copies of
  // them.
  g_slist_free_full(names, g_free);
  return paths;
}

Outcome takeScriptedAnswer() {
  const char* queuePath = std::getenv(kDialogAnswersVariable);
  auto text = readWholeFile(queuePath);
  std::string rest;
  // A queue file that cannot be read counts as an empty queue, so the dialog answers null as if
  // cancelled.
  auto answer = takeDialogAnswer(text ? *text : "", rest);
  if (!answer) return answer;
  // The shortened queue is stored before the answer goes out, or the next dialog would take the
  // same answer again. If storing fails, the failure becomes the reply.
  if (auto written = replaceFileContent(queuePath, rest); !written) return written.failure();
  return answer;
}

struct PendingDialog {
  GtkFileChooserNative* dialog;
  bool multiple;
  Reply reply;
};

void onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  Json answer = response == GTK_RESPONSE_ACCEPT
                    ? chosenPaths(GTK_FILE_CHOOSER(dialog), pending->multiple)
                    : Json(nullptr);
  pending->reply(answer);
  // A native dialog is no widget and GTK does not own it, so the reference from its creation is
  // dropped here, after the chooser has been read.
  g_object_unref(pending->dialog);
}

}  // namespace

void FileDialogs::open(const Json& options, Reply reply) {
  run(GTK_FILE_CHOOSER_ACTION_OPEN, options, std::move(reply));
}

void FileDialogs::save(const Json& options, Reply reply) {
  run(GTK_FILE_CHOOSER_ACTION_SAVE, options, std::move(reply));
}

void FileDialogs::run(GtkFileChooserAction action, const Json& options, Reply reply) {
  if (scripted_) {
    reply(takeScriptedAnswer());
    return;
  }
  bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  auto multiple = options.find("multiple");
  // A save names one file, so "multiple" counts only when opening; GTK does not allow multiple
  // selection in save mode.
  bool chooseMany = !saving && multiple != options.end() && multiple->is_boolean() &&
                    multiple->get<bool>();

  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      saving ? "Save File" : "Open File", parent_, action, saving ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, chooseMany);
  // Overwriting is confirmed by the dialog itself; the dialog never creates the file.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, saving);
  addFilters(chooser, options);
  if (saving) applySuggestedPath(chooser, options);

  auto* pending = new PendingDialog{dialog, chooseMany, std::move(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace korvane
