/*
 * Accepts loopback connections one at a time on a background thread, completes the TLS handshake
 * and answers over the protocol that ALPN selected. HTTP/1.1 is written by hand, while for HTTP/2
 * nghttp2 drives callbacks that share one Http2Connection. The constructor finishes the context
 * before it starts the thread; the destructor sets the stop flag and joins, which takes until the
 * current accept wait or connection ends.
 */
#include "alpn_tls_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nghttp2/nghttp2.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kBody = "hello";
// A client that stops talking is given up after this, so the server always stops.
constexpr int kReadLimitSeconds = 10;

// OpenSSL calls this during the handshake. The server's list goes first, so its order decides: a
// client offering http/1.1 before h2 still gets h2 if the server lists it.
int selectProtocol(SSL*, const unsigned char** out, unsigned char* outLength,
                   const unsigned char* in, unsigned int inLength, void* offered) {
  const auto& list = *static_cast<const std::string*>(offered);
  unsigned char* selected = nullptr;
  if (SSL_select_next_proto(
          &selected, outLength, reinterpret_cast<const unsigned char*>(list.data()),
          static_cast<unsigned int>(list.size()), in, inLength) != OPENSSL_NPN_NEGOTIATED) {
    // With no protocol in common the handshake goes on without ALPN, and serve() then falls back
    // to HTTP/1.1.
    return SSL_TLSEXT_ERR_NOACK;
  }
  *out = selected;
  return SSL_TLSEXT_ERR_OK;
}

void answerHttp11(SSL* ssl) {
  std::string request;
  char buffer[4096];
  // Searches all the text so far, so a blank line split over two reads is still found. A request
  // body is not waited for.
  while (request.find("\r\n\r\n") == std::string::npos) {
    int got = SSL_read(ssl, buffer, sizeof buffer);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  std::string answer = "HTTP/1.1 200 OK\r\nX-Served-Over: http/1.1\r\nContent-Length: " +
                       std::to_string(kBody.size()) + "\r\nConnection: close\r\n\r\n" +
                       std::string(kBody);
  SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
}

// One HTTP/2 connection: the part of the body not yet sent, and the TLS stream under it.
struct Http2Connection {
  SSL* ssl;
  // Kept for the connection and not for each stream, so it is enough for one response.
  std::string_view unsent = kBody;
};

ssize_t sendBytes(nghttp2_session*, const uint8_t* data, size_t length, int, void* user) {
  int written = SSL_write(static_cast<Http2Connection*>(user)->ssl, data, static_cast<int>(length));
  // The failure code makes nghttp2_session_send() return an error, which ends the loop in
  // answerHttp2().
  return written > 0 ? written : NGHTTP2_ERR_CALLBACK_FAILURE;
}

ssize_t readBody(nghttp2_session*, int32_t, uint8_t* buffer, size_t length, uint32_t* flags,
                 nghttp2_data_source*, void* user) {
  auto& unsent = static_cast<Http2Connection*>(user)->unsent;
  std::size_t count = std::min(length, unsent.size());
  std::memcpy(buffer, unsent.data(), count);
  unsent.remove_prefix(count);
  // Set in the same call that copies the last bytes: with room for 5 or more, one call sends
  // "hello" and ends the stream.
  if (unsent.empty()) *flags |= NGHTTP2_DATA_FLAG_EOF;
  return static_cast<ssize_t>(count);
}

// nghttp2's fields are not const, hence the casts; it copies names and values on submit, so the
// pointers need to last only until then.
nghttp2_nv header(const char* name, const char* value) {
  return {reinterpret_cast<uint8_t*>(const_cast<char*>(name)),
          reinterpret_cast<uint8_t*>(const_cast<char*>(value)), std::strlen(name),
          std::strlen(value), NGHTTP2_NV_FLAG_NONE};
}

// Answers a stream once its request is complete.
int onFrame(nghttp2_session* session, const nghttp2_frame* frame, void*) {
  // The type has to be checked too, because the END_STREAM bit has the same value as ACK on
  // SETTINGS and PING frames.
  bool requestEnded = (frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA) &&
                      (frame->hd.flags & NGHTTP2_FLAG_END_STREAM);
  if (!requestEnded) return 0;
  static const std::string length = std::to_string(kBody.size());
  nghttp2_nv headers[] = {header(":status", "200"), header("x-served-over", "h2"),
                          header("content-length", length.c_str())};
  nghttp2_data_provider body{};
  body.read_callback = readBody;
  // This only queues the response; the next nghttp2_session_send() writes it.
  return nghttp2_submit_response(session, frame->hd.stream_id, headers, std::size(headers), &body);
}

void answerHttp2(SSL* ssl) {
  Http2Connection connection{ssl};
  nghttp2_session_callbacks* callbacks = nullptr;
  nghttp2_session_callbacks_new(&callbacks);
  nghttp2_session_callbacks_set_send_callback(callbacks, sendBytes);
  nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, onFrame);
  nghttp2_session* session = nullptr;
  nghttp2_session_server_new(&session, callbacks, &connection);
  nghttp2_session_callbacks_del(callbacks);
  // HTTP/2 requires a SETTINGS frame as the first thing a server sends, even an empty one.
  nghttp2_submit_settings(session, NGHTTP2_FLAG_NONE, nullptr, 0);
  char buffer[16384];
  // Until the client closes the connection (it reuses none) or either side fails.
  while (nghttp2_session_want_read(session) || nghttp2_session_want_write(session)) {
    // Sending comes before the blocking read, so a response queued by the previous turn goes out
    // before the server waits for the client again.
    if (nghttp2_session_send(session) != 0) break;
    int got = SSL_read(ssl, buffer, sizeof buffer);
    if (got <= 0) break;
    if (nghttp2_session_mem_recv(session, reinterpret_cast<const uint8_t*>(buffer),
                                 static_cast<std::size_t>(got)) < 0) {
      break;
    }
  }
  nghttp2_session_del(session);
}

}  // namespace

AlpnTlsServer::AlpnTlsServer(Protocols protocols)
    : offered_(protocols == Protocols::Http2AndHttp11 ? std::string("\x02h2\x08http/1.1")
                                                      : std::string("\x08http/1.1")),
      certificate_(makeTestCertificate()),
      context_(certificate_.serverContext()) {
  // The callback gets a pointer to offered_, so that string must stay in place as long as the
  // context is in use.
  SSL_CTX_set_alpn_select_cb(context_.get(), selectProtocol, &offered_);
  // Started last, when the members that serve() uses are ready.
  thread_ = std::thread([this] { serve(); });
}

AlpnTlsServer::~AlpnTlsServer() {
  stopping_ = true;
  thread_.join();
}

void AlpnTlsServer::serve() {
  while (!stopping_) {
    int fd = socket_.accept(50ms);
    if (fd < 0) continue;
    // Set before the handshake, so a client that stalls there is given up as well.
    timeval limit{kReadLimitSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // HTTP/2 writes each frame on its own; Nagle would hold the later ones for the client's
    // delayed acknowledgement, 40 ms each time.
    int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    SslPtr ssl(SSL_new(context_.get()));
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) == 1) {
      const unsigned char* protocol = nullptr;
      unsigned int length = 0;
      SSL_get0_alpn_selected(ssl.get(), &protocol, &length);
      // If no protocol was selected the length is 0, and the empty view leads to HTTP/1.1.
      if (std::string_view(reinterpret_cast<const char*>(protocol), length) == "h2") {
        answerHttp2(ssl.get());
      } else {
        answerHttp11(ssl.get());
      }
      SSL_shutdown(ssl.get());
    }
    // SSL_set_fd() leaves the descriptor to the caller, so freeing the SSL object does not close
    // it.
    ssl.reset();
    ::close(fd);
  }
}

}  // namespace korvane::testing
