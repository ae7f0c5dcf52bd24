/*
 * Turns the ws_ commands into calls on one shared client. Each handler checks its arguments first:
 * a bad one is answered at once and the client is not called. Otherwise the reply is moved into
 * the client, which then has the answer to give.
 */
#include "commands/websocket_commands.h"

namespace korvane {
namespace {

constexpr const char* kOpts = "opts";
// The close code a Disconnect sends when none is given: a normal closure.
constexpr int kNormalClosure = 1000;

// Stops at the first problem and reports it against opts as a whole, whichever field was wrong.
// Unknown fields are ignored.
Expected<WebSocketOptions> readOptions(const CommandArguments& args) {
  auto opts = args.value(kOpts);
  if (!opts) return opts.failure();
  if (!opts->is_object()) return args.invalid(kOpts, describeTypeMismatch(*opts, "a map"));
  WebSocketOptions options;
  // Both fields are required. The loop gives them the same checks, and the key then decides which
  // member takes the text.
  for (const char* key : {"id", "url"}) {
    auto found = opts->find(key);
    if (found == opts->end())
      return args.invalid(kOpts, std::string("missing field `") + key + "`");
    if (!found->is_string()) return args.invalid(kOpts, describeTypeMismatch(*found, "a string"));
    (std::string_view(key) == "id" ? options.id : options.url) = found->get<std::string>();
  }
  // May be left out, which leaves the list empty, but a null here is a type mismatch and fails,
  // unlike the null code or reason that ws_close accepts.
  if (auto headers = opts->find("headers"); headers != opts->end()) {
    if (!headers->is_object()) return args.invalid(kOpts, describeTypeMismatch(*headers, "a map"));
    for (const auto& [name, value] : headers->items()) {
      if (!value.is_string()) return args.invalid(kOpts, describeTypeMismatch(value, "a string"));
      options.headers.emplace_back(name, value.get<std::string>());
    }
  }
  // Follows the same rule as headers: absent is fine, null is not. The order of the list is kept.
  if (auto protocols = opts->find("protocols"); protocols != opts->end()) {
    if (!protocols->is_array()) {
      return args.invalid(kOpts, describeTypeMismatch(*protocols, "a sequence"));
    }
    for (const auto& protocol : *protocols) {
      if (!protocol.is_string())
        return args.invalid(kOpts, describeTypeMismatch(protocol, "a string"));
      options.protocols.push_back(protocol.get<std::string>());
    }
  }
  return options;
}

}  // namespace

void registerWebSocketCommands(CommandTable& table, WebSocketClient& client) {
  table.addAsync("ws_connect", [&client](const CommandArguments& args, Reply reply) {
    auto options = readOptions(args);
    if (!options) {
      reply(options.failure());
      return;
    }
    client.connect(std::move(*options), std::move(reply));
  });
  table.addAsync("ws_send", [&client](const CommandArguments& args, Reply reply) {
    auto id = args.string("id");
    // reply returns nothing, so returning its call just answers and leaves the handler in one
    // statement.
    if (!id) return reply(id.failure());
    auto text = args.string("text");
    if (!text) return reply(text.failure());
    client.sendText(std::move(*id), std::move(*text), std::move(reply));
  });
  table.addAsync("ws_read", [&client](const CommandArguments& args, Reply reply) {
    auto id = args.string("id");
    if (!id) return reply(id.failure());
    client.read(std::move(*id), std::move(reply));
  });
  table.addAsync("ws_close", [&client](const CommandArguments& args, Reply reply) {
    auto id = args.string("id");
    if (!id) return reply(id.failure());
    int code = kNormalClosure;
    std::string reason;
    const Json& object = args.object();
    // A missing code and a null one both keep the normal closure, so the page may pass the field
    // without a value.
    if (auto found = object.find("code"); found != object.end() && !found->is_null()) {
      // The type is tested before any conversion: 1000.5 or the text "1000" is refused there, and
      // 999 and 5000 by the range.
      if (!found->is_number_integer() || found->get<int>() < 1000 || found->get<int>() > 4999) {
        return reply(args.invalid("code", "a close code is a whole number from 1000 to 4999"));
      }
      code = found->get<int>();
    }
    // Left empty when missing or null; any other value that is no string is refused before the
    // close starts.
    if (auto found = object.find("reason"); found != object.end() && !found->is_null()) {
      if (!found->is_string())
        return reply(args.invalid("reason", describeTypeMismatch(*found, "a string")));
      reason = found->get<std::string>();
    }
    client.close(std::move(*id), code, std::move(reason), std::move(reply));
  });
}

}  // namespace korvane
