#include "shell/web_view.h"

#include <memory>
#include <string>
#include <vector>

#include "app/identity.h"
#include "bridge/dialog_service.h"
#include "shell/bridge_channel.h"
#include "shell/downloads.h"
#include "base/gobject_ptr.h"
#include "shell/scheme_handler.h"
#include "shell_rules/dialog_answers.h"
#include "shell_rules/navigation_policy.h"

namespace korvane {
namespace {

const char* requestUri(WebKitPolicyDecision* decision) {
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

// Only the app's own documents may be shown. A file dropped outside a drop zone or a link
// to elsewhere is refused rather than replacing the UI; a file the page generated itself
// is saved as a download.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      std::string_view uri = requestUri(decision);
      if (isAppDocumentUri(uri) || isAppGeneratedFileUri(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
          isAppGeneratedFileUri(uri)) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

void answerFileChooser(WebKitFileChooserRequest* request, const Outcome& answer, bool multiple) {
  if (!answer) {
    g_printerr("%s: the file chooser failed: %s\n", kProductName, answer.error().c_str());
  }
  std::vector<std::string> paths = answer ? answeredPaths(*answer) : std::vector<std::string>{};
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(request);
    return;
  }
  if (!multiple) paths.resize(1);
  std::vector<const gchar*> files;
  for (const std::string& path : paths) files.push_back(path.c_str());
  files.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, files.data());
}

// A file input of the page asks for files: the same open dialog as the bridge's answers it.
// The page's one file input takes Postman JSON files, and WebKitGTK passes on an input's MIME
// types but not its ".json" extension, so the filter is given here. A view under WebDriver is
// never asked: WebKit answers its file inputs from WebDriver's own file command instead.
gboolean onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer dialogs) {
  bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  Json options = {{"filters", Json::array({{{"name", "JSON files"}, {"extensions", {"json"}}}})},
                  {"multiple", multiple}};
  std::shared_ptr<WebKitFileChooserRequest> held(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request)),
                                                 g_object_unref);
  static_cast<DialogService*>(dialogs)->open(options, [held, multiple](Outcome answer) {
    answerFileChooser(held.get(), answer, multiple);
  });
  return TRUE;
}

WebKitWebView* onAutomationCreateWebView(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kProductName);
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationCreateWebView), view);
}

WebKitSettings* appSettings() {
  WebKitSettings* settings = webkit_settings_new();
  // The developer console is where failures of background work are reported.
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // A page of forms and lists gains nothing from GPU compositing, and where no GPU driver is
  // present its software fallback costs the web process about 80 MB.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

}  // namespace

WebKitWebView* createAppWebView(const WebViewSetup& setup) {
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", setup.dataDirectory.c_str(), "base-cache-directory",
      setup.cacheDirectory.c_str(), nullptr));
  // Lives as long as the process, like the one window that uses it.
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  registerAppScheme(context, *setup.bulkRoad);
  saveDownloadsToDownloadFolder(context);

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  setup.bridge->attach(content.get());
  GObjectPtr<WebKitSettings> settings(appSettings());

  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content.get(),
      "settings", settings.get(), "is-controlled-by-automation", setup.automation, nullptr));
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  setup.bridge->followPages(view);
  if (setup.dialogs) {
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(onRunFileChooser), setup.dialogs);
  }

  if (setup.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted), view);
  }
  return view;
}

}  // namespace korvane
