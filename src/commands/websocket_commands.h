#pragma once

#include "bridge/command_table.h"
#include "websocket/websocket_client.h"

namespace korvane {

// ws_connect { opts: {id, url, headers, protocols} } answers {protocol, headers} once the
// handshake is done; ws_send { id, text }; ws_read { id } answers {messages, closed} (see
// WebSocketClient::read); ws_close { id, code, reason } starts the closing handshake. The
// client must outlive the table.
void registerWebSocketCommands(CommandTable& table, WebSocketClient& client);

}  // namespace korvane
