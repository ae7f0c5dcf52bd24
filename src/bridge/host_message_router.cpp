/*
 * Checks a message from the page and passes it to the command table, the dialogs or the app
 * folder's answer. receive works from the cheapest check to the act itself: nesting depth,
 * parsing, the secret, bulk strings, then route by kind. A step that fails answers at once and
 * returns, so reply is handed on only when the earlier steps have passed.
 */
#include "bridge/host_message_router.h"

#include <cstdio>
#include <utility>

#include "bridge/bulk_transfer.h"
#include "bridge/json_nesting.h"
#include "bridge/json_reader.h"

namespace korvane {
namespace {

std::string stringMember(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

// The member by reference, so that a large option is never copied on its way through.
const Json& objectMember(const Json& object, const char* key) {
  // Static, because the reference returned must outlive this call.
  static const Json kEmpty = Json::object();
  auto found = object.find(key);
  return found != object.end() ? *found : kEmpty;
}

}  // namespace

HostMessageRouter::HostMessageRouter(const CommandTable& commands, DialogService& dialogs,
                                     std::string appDirectory, PageSecret secret, BulkStore* bulk)
    : commands_(commands),
      dialogs_(dialogs),
      appDirectory_(std::move(appDirectory)),
      secret_(std::move(secret)),
      bulk_(bulk) {}

void HostMessageRouter::receive(std::optional<std::string_view> text, Reply reply) const {
  // This comes before parsing because later work on a parsed tree can recurse once per level.
  // Depth 256 passes and 257 is refused.
  if (text && nestsDeeperThan(*text, kMaxMessageNesting)) {
    reply(Failure{std::string(kMalformedMessage) + ": nested deeper than " +
                  std::to_string(kMaxMessageNesting) + " levels"});
    return;
  }
  std::optional<Json> message = text ? readJson(*text) : std::nullopt;
  if (!message || !message->is_object()) {
    reply(Failure{std::string(kMalformedMessage)});
    return;
  }
  if (!secret_.signs(*message)) {
    // Said once: a page that keeps trying should not fill the terminal.
    if (!toldOfForeignCaller_.exchange(true)) {
      std::fprintf(stderr, "korvane: refused a host API message without the window's secret\n");
    }
    reply(Failure{std::string(kForeignCaller)});
    return;
  }
  // Only after the secret is checked: taking a text removes it from the store, so an unsigned
  // message must not get this far.
  if (auto restored = putBackBulk(*message); !restored) {
    reply(Failure{std::string(kMalformedMessage) + ": " + restored.error()});
    return;
  }
  route(*message, std::move(reply));
}

Status HostMessageRouter::putBackBulk(Json& message) const {
  auto refs = message.find("bulk");
  if (refs == message.end()) return Done{};
  if (!bulk_) return Failure{"bulk content is not taken here"};
  // The list leaves the message before any text is put back, so putBackStrings does not read
  // references out of the tree it is changing, and no reference can lead into the list itself.
  Json taken = std::move(*refs);
  message.erase("bulk");
  return putBackStrings(message, taken, [this](const std::string& id) { return bulk_->take(id); });
}

void HostMessageRouter::route(Json& message, Reply reply) const {
  std::string kind = stringMember(message, "kind");
  if (kind == "invoke") {
    // Moved out of the message, so a large argument is never copied on its way through.
    auto args = message.find("args");
    // Without args the command gets an empty object, so reading a key fails as missing. The
    // temporary holding the command's name lives until dispatch returns, which covers the view
    // taken of it.
    commands_.dispatch(stringMember(message, "command"),
                       args != message.end() ? std::move(*args) : Json::object(), std::move(reply));
  } else if (kind == "open") {
    dialogs_.open(objectMember(message, "options"), std::move(reply));
  } else if (kind == "save") {
    dialogs_.save(objectMember(message, "options"), std::move(reply));
  } else if (kind == "appDir") {
    reply(Json(appDirectory_));
  } else {
    reply(Failure{std::string(kMalformedMessage)});
  }
}

}  // namespace korvane
