#pragma once

#include <gio/gio.h>

#include <memory>

#include "bridge/bulk_store.h"
#include "bridge/page_secret.h"

namespace korvane {

// Hands the bulk store's texts to the app's document over HTTP on 127.0.0.1, each connection
// on a thread of its own: GET /bulk/<id> with the window's secret, from the app's origin. A
// large answer then reaches the page through WebKit's network process, as any fetch does; on
// the app's scheme it went as one message per 8 KB from the app's process to the web process,
// and frames and other calls' answers waited behind them (bench/ui-bulk-frames.mjs).
class BulkServer {
 public:
  // Listens at once. A connection still being answered when the server goes keeps what it
  // uses: the store it shares and its own copy of the secret.
  BulkServer(std::shared_ptr<BulkStore> store, const PageSecret& secret);
  BulkServer(const BulkServer&) = delete;
  BulkServer& operator=(const BulkServer&) = delete;
  ~BulkServer();

  // The port it listens on, or 0 when it could not listen (the app's scheme serves then).
  int port() const { return port_; }

 private:
  struct Road {
    std::shared_ptr<BulkStore> store;
    PageSecret secret;
  };

  static gboolean onConnection(GThreadedSocketService* service, GSocketConnection* connection,
                               GObject* source, gpointer road);

  GSocketService* service_ = nullptr;
  int port_ = 0;
};

}  // namespace korvane
