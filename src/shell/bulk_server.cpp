/*
 * Hands out bulk texts over a small HTTP server on the loopback address, as the counterpart of the
 * scheme's GET. The constructor binds a port and starts a threaded service, which runs
 * onConnection on a worker thread for each connection. There readHead collects the request head,
 * headerOf picks out the headers that decide access, and answer writes one response. Reads and
 * writes block, which holds up that worker and not the window. Handlers reach the store through
 * the shared Road, so several threads may use it at once.
 */
#include "shell/bulk_server.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "shell_rules/bulk_requests.h"
#include "shell_rules/navigation_policy.h"
#include "base/gobject_ptr.h"

namespace korvane {
namespace {

// Tested before each read, so the text can reach 16384 + 4096 = 20480 bytes before it is given up.
constexpr std::size_t kMaxHead = 16 * 1024;

struct RequestHead {
  std::string method;
  std::string path;
  std::string text;  // the whole head, for its header lines
};

// The value of a header of head, matched without regard to case.
std::optional<std::string_view> headerOf(const RequestHead& head, std::string_view name) {
  std::string_view text = head.text;
  // Starting at the first line break skips the request line, which is not a header.
  std::size_t start = text.find("\r\n");
  while (start != std::string_view::npos && start + 2 < text.size()) {
    start += 2;
    std::size_t end = text.find("\r\n", start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    std::size_t colon = line.find(':');
    // Equal lengths are tested first, which keeps std::equal inside line; a line without a colon
    // gives npos and fails here too.
    if (colon == name.size() &&
        std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
      // The first match wins, and the view points into head.text, so head must outlive it.
      return value;
    }
    start = end;
  }
  return std::nullopt;
}

std::optional<RequestHead> readHead(GInputStream* input) {
  std::string text;
  char buffer[4096];
  while (text.find("\r\n\r\n") == std::string::npos) {
    if (text.size() > kMaxHead) return std::nullopt;
    gssize read = g_input_stream_read(input, buffer, sizeof buffer, nullptr, nullptr);
    // A closed connection and a failed read are alike here: the head is incomplete.
    if (read <= 0) return std::nullopt;
    text.append(buffer, static_cast<std::size_t>(read));
  }
  // For "GET /x HTTP/1.1" the spaces are at 3 and 6, so the method is "GET" and the path has 6 - 3
  // - 1 = 2 characters, "/x".
  std::size_t firstSpace = text.find(' ');
  std::size_t secondSpace = text.find(' ', firstSpace + 1);
  if (firstSpace == std::string::npos || secondSpace == std::string::npos) return std::nullopt;
  return RequestHead{text.substr(0, firstSpace),
                     text.substr(firstSpace + 1, secondSpace - firstSpace - 1), text};
}

// extraHeaders must be empty or end each of its lines with a line break, since Content-Length
// follows directly. The allowed origin is sent with refusals too, so the page can read their
// status.
void answer(GOutputStream* output, int status, const char* reason, std::string_view extraHeaders,
            std::string_view body) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" +
                     "Access-Control-Allow-Origin: " + std::string(kAppOrigin) + "\r\n" +
                     "Vary: Origin\r\nCache-Control: no-store\r\nConnection: close\r\n" +
                     std::string(extraHeaders) + "Content-Length: " + std::to_string(body.size()) +
                     "\r\n\r\n";
  if (!g_output_stream_write_all(output, head.data(), head.size(), nullptr, nullptr, nullptr)) {
    return;
  }
  g_output_stream_write_all(output, body.data(), body.size(), nullptr, nullptr, nullptr);
}

}  // namespace

BulkServer::BulkServer(std::shared_ptr<BulkStore> store, const PageSecret& secret) {
  // A few at once: the page fetches an answer's large strings together.
  service_ = g_threaded_socket_service_new(4);
  // Port 0 lets the system choose a free port, and bound reports which one it was.
  GObjectPtr<GSocketAddress> loopback(g_inet_socket_address_new_from_string("127.0.0.1", 0));
  GSocketAddress* bound = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_), loopback.get(),
                                     G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr, &bound,
                                     nullptr)) {
    // Without an address the service is not started and port_ keeps its initial value.
    return;
  }
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  // Freed with the service, which the threads still answering hold.
  g_signal_connect_data(
      service_, "run", G_CALLBACK(onConnection), new Road{std::move(store), secret},
      [](gpointer road, GClosure*) { delete static_cast<Road*>(road); }, GConnectFlags{});
  // Started only after the handler is connected, so no connection is accepted without one.
  g_socket_service_start(service_);
}

BulkServer::~BulkServer() {
  if (!service_) return;
  // Stopping ends the accepting of connections and closing gives up the port; the last line drops
  // only this object's reference.
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_object_unref(service_);
}

gboolean BulkServer::onConnection(GThreadedSocketService*, GSocketConnection* connection, GObject*,
                                  gpointer data) {
  const auto* road = static_cast<const Road*>(data);
  GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  auto head = readHead(input);
  // Without a usable head the connection ends unanswered. TRUE tells the service that the
  // connection has been dealt with.
  if (!head) return TRUE;
  auto origin = headerOf(*head, "Origin");
  // A missing Origin compares unequal as well, so it is refused like a foreign one.
  if (origin != kAppOrigin) {
    answer(output, 403, "Forbidden", "", "Forbidden");
    return TRUE;
  }
  // This has to come before the secret check: a browser's preflight only names the custom header
  // it wants to send and does not carry its value. The reply lets that header through for the GET
  // that follows.
  if (head->method == "OPTIONS") {
    answer(output, 204, "No Content",
           std::string("Access-Control-Allow-Methods: GET\r\nAccess-Control-Allow-Headers: ") +
               kSecretHeader + "\r\nAccess-Control-Max-Age: 600\r\n",
           "");
    return TRUE;
  }
  if (head->method != "GET") {
    answer(output, 405, "Method Not Allowed", "", "Method Not Allowed");
    return TRUE;
  }
  if (!road->secret.matches(headerOf(*head, kSecretHeader))) {
    answer(output, 403, "Forbidden", "", "Forbidden");
    return TRUE;
  }
  auto id = bulkIdOfPath(head->path);
  // take removes the text, so a second GET for the same id gets 404.
  auto text = id ? road->store->take(*id) : std::nullopt;
  if (!text) {
    answer(output, 404, "Not Found", "", "Not Found");
    return TRUE;
  }
  answer(output, 200, "OK", "Content-Type: text/plain; charset=utf-8\r\n", *text);
  return TRUE;
}

}  // namespace korvane
