#include "shell/bridge_channel.h"

#include <atomic>
#include <memory>
#include <utility>

#include "shell/file_dialogs.h"
#include "shell/gobject_ptr.h"
#include "shell/host_api_script.h"
#include "shell/main_thread.h"

namespace korvane {
namespace {

// Moves the value in: a response body can be large, and it is copied once more into text.
std::string envelope(Outcome outcome) {
  Json answer = Json::object();
  answer["ok"] = static_cast<bool>(outcome);
  if (outcome) {
    answer["value"] = std::move(*outcome);
  } else {
    answer["error"] = outcome.error();
  }
  // Replacement rather than an exception if a failure text carries stray bytes.
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The web view's half of one call. Touched only on the main thread.
class ScriptReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;
  ~ScriptReply() { webkit_script_message_reply_unref(reply_); }

  void send(Outcome outcome) {
    std::string text = envelope(std::move(outcome));
    GObjectPtr<JSCValue> value(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

// Guarantees one answer: the first outcome wins, and a call dropped unanswered still
// settles the page's promise. May be answered or released on any thread.
class ReplyOnce {
 public:
  explicit ReplyOnce(std::unique_ptr<ScriptReply> target) : target_(std::move(target)) {}
  ReplyOnce(const ReplyOnce&) = delete;
  ReplyOnce& operator=(const ReplyOnce&) = delete;
  ~ReplyOnce() { answer(Failure{"the host dropped this call without an answer"}); }

  void answer(Outcome outcome) {
    if (answered_.exchange(true)) return;
    runOnMainThread([target = std::shared_ptr<ScriptReply>(std::move(target_)),
                     outcome = std::make_shared<Outcome>(std::move(outcome))] {
      target->send(std::move(*outcome));
    });
  }

 private:
  std::unique_ptr<ScriptReply> target_;
  std::atomic<bool> answered_{false};
};

std::string stringMember(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

Reply makeReply(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto once = std::make_shared<ReplyOnce>(std::make_unique<ScriptReply>(reply, context));
  return [once](Outcome outcome) { once->answer(std::move(outcome)); };
}

}  // namespace

BridgeChannel::BridgeChannel(const CommandTable& commands, FileDialogs& dialogs,
                             std::string appDirectory)
    : commands_(commands), dialogs_(dialogs), appDirectory_(std::move(appDirectory)) {}

void BridgeChannel::attach(WebKitUserContentManager* manager) {
  WebKitUserScript* script = webkit_user_script_new(
      kHostApiScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);

  std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannelName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(onMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, kBridgeChannelName, nullptr);
}

gboolean BridgeChannel::onMessage(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
  Reply answer = makeReply(reply, jsc_value_get_context(message));
  GCharPtr text(jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr);
  Json parsed = text ? Json::parse(text.get(), nullptr, false) : Json();
  if (!parsed.is_object()) {
    answer(Failure{"malformed host API message"});
    return TRUE;
  }
  static_cast<BridgeChannel*>(self)->route(parsed, std::move(answer));
  return TRUE;
}

void BridgeChannel::route(const Json& message, Reply reply) {
  std::string kind = stringMember(message, "kind");
  Json options = message.contains("options") ? message["options"] : Json::object();
  if (kind == "invoke") {
    Json arguments = message.contains("args") ? message["args"] : Json::object();
    commands_.dispatch(stringMember(message, "command"), arguments, std::move(reply));
  } else if (kind == "open") {
    dialogs_.open(options, std::move(reply));
  } else if (kind == "save") {
    dialogs_.save(options, std::move(reply));
  } else if (kind == "appDir") {
    reply(Json(appDirectory_));
  } else {
    reply(Failure{"malformed host API message"});
  }
}

}  // namespace korvane
