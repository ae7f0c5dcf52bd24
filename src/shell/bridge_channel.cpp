#include "shell/bridge_channel.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "bridge/bulk_transfer.h"
#include "bridge/reply_envelope.h"
#include "base/gobject_ptr.h"
#include "shell/host_api_script.h"
#include "shell/main_thread.h"

namespace korvane {
namespace {

// The web view's half of one call. Touched only on the main thread.
class ScriptReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;
  ~ScriptReply() { webkit_script_message_reply_unref(reply_); }

  void send(const std::string& text) {
    GObjectPtr<JSCValue> value(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

// The envelope of an answer to page, its large strings moved into the bulk store.
std::string envelopeFor(Outcome outcome, BulkStore& bulk, BulkStore::Page page) {
  Json refs = Json::array();
  if (outcome) {
    refs = moveOutLargeStrings(*outcome, kBulkThreshold,
                               [&](std::string& text) { return bulk.put(page, std::move(text)); });
  }
  return replyEnvelope(std::move(outcome), std::move(refs));
}

// Guarantees one answer: the first outcome wins, and a call dropped unanswered still
// settles the page's promise. May be answered or released on any thread.
class ReplyOnce {
 public:
  ReplyOnce(std::unique_ptr<ScriptReply> target, std::shared_ptr<BulkStore> bulk,
            BulkStore::Page page)
      : target_(std::move(target)), bulk_(std::move(bulk)), page_(page) {}
  ReplyOnce(const ReplyOnce&) = delete;
  ReplyOnce& operator=(const ReplyOnce&) = delete;
  ~ReplyOnce() { answer(Failure{"the host dropped this call without an answer"}); }

  void answer(Outcome outcome) {
    if (answered_.exchange(true)) return;
    // Written out on the answering thread: for a large body on the file or network thread,
    // that keeps the text's making off the window's thread.
    runOnMainThread([target = std::shared_ptr<ScriptReply>(std::move(target_)),
                     text = std::make_shared<std::string>(
                         envelopeFor(std::move(outcome), *bulk_, page_))] { target->send(*text); });
  }

 private:
  std::unique_ptr<ScriptReply> target_;
  std::shared_ptr<BulkStore> bulk_;
  BulkStore::Page page_;  // the page that asked: only it may fetch the answer's bulk content
  std::atomic<bool> answered_{false};
};

Reply makeReply(WebKitScriptMessageReply* reply, JSCContext* context,
                std::shared_ptr<BulkStore> bulk) {
  BulkStore::Page page = bulk->currentPage();
  auto once = std::make_shared<ReplyOnce>(std::make_unique<ScriptReply>(reply, context),
                                          std::move(bulk), page);
  return [once](Outcome outcome) { once->answer(std::move(outcome)); };
}

}  // namespace

BridgeChannel::BridgeChannel(const CommandTable& commands, DialogService& dialogs,
                             std::string appDirectory, const PageSecret& secret, int bulkPort,
                             std::shared_ptr<BulkStore> bulk)
    : script_(hostApiScript(secret, bulkPort)),
      bulk_(std::move(bulk)),
      router_(commands, dialogs, std::move(appDirectory), secret, bulk_.get()) {}

void BridgeChannel::attach(WebKitUserContentManager* manager) {
  WebKitUserScript* script =
      webkit_user_script_new(script_.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);

  std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannelName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(onMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, kBridgeChannelName, nullptr);
}

void BridgeChannel::followPages(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);
  // Answers still under way when the view goes are owed to no page any more.
  g_signal_connect_swapped(view, "destroy",
                           G_CALLBACK(+[](BridgeChannel* channel) { channel->bulk_->beginPage(); }),
                           this);
}

void BridgeChannel::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // From the commit on, messages come from the new document; what the old one was owed
  // could no longer reach it.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<BridgeChannel*>(self)->bulk_->beginPage();
}

gboolean BridgeChannel::onMessage(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
  auto* channel = static_cast<BridgeChannel*>(self);
  Reply answer = makeReply(reply, jsc_value_get_context(message), channel->bulk_);
  GCharPtr text(jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr);
  std::optional<std::string_view> posted;
  if (text) posted = std::string_view(text.get());
  channel->router_.receive(posted, std::move(answer));
  return TRUE;
}

}  // namespace korvane
