// A tab's WebSocket connection: Connect composes the request as a send does and asks the host
// for the handshake; received messages are pulled (ws_read answers with all that came since the
// last read); sent ones join the same log. The last LOG_KEPT messages are kept, the count goes
// on; the connection is logged once, when it ends, with its message count.
import { requestLogMembers } from '../core/log-entry.js';
import { errorText } from '../core/error-text.js';
import { byteSizeLabel } from '../core/text-size.js';
import { webSocketOptions, messageRecord } from '../core/websocket.js';
import { resolveVars } from '../core/variables.js';
import { getEnv } from '../core/model.js';
import { store, notify, onChange } from '../store.js';
import { host } from '../host.js';
import { saveCurrentToState } from './tabs.js';
import { composeTab } from './send.js';
import { writeLog } from './console.js';

export const LOG_KEPT = 10_000;

const sockets = new Map();

// The tab's connection as the view shows it, or null: state 'connecting', 'open', 'closing' or
// 'closed'; messages (the kept ones, oldest first) and count; protocol once open; close
// ({ code, reason, error }) once closed, or failure when the handshake failed; headers: the
// handshake answer's.
export function socketOf(tab) {
  return sockets.get(tab) ?? null;
}

export function isConnected(tab) {
  const state = socketOf(tab)?.state;
  return state === 'connecting' || state === 'open' || state === 'closing';
}

function keep(socket, records) {
  socket.messages.push(...records);
  socket.count += records.length;
  socket.bytes += records.reduce((sum, record) => sum + record.size, 0);
  const over = socket.messages.length - LOG_KEPT;
  if (over > 0) socket.messages.splice(0, over);
}

async function readToClose(tab, socket) {
  for (;;) {
    let part;
    try {
      part = await host.invoke('ws_read', { id: socket.id });
    } catch (error) {
      part = { messages: [], closed: { code: 1006, reason: '', error: errorText(error) } };
    }
    if (part.messages.length > 0) keep(socket, part.messages.map((message) => messageRecord('in', message)));
    if (part.closed) {
      socket.state = 'closed';
      socket.close = part.closed;
    }
    notify('socket', { tab, added: part.messages.length });
    if (part.closed) return;
  }
}

// Connects the active tab's request; resolves once the connection has ended, however it ended.
export async function connectSocket(tab = store.activeTabRecord, now = Date.now) {
  if (!tab || isConnected(tab)) return;
  saveCurrentToState();
  const composed = composeTab(tab);
  if (!composed) return;
  const socket = { id: crypto.randomUUID(), state: 'connecting', messages: [], count: 0, bytes: 0, protocol: null, headers: {}, close: null, failure: null };
  sockets.set(tab, socket);
  notify('socket', { tab });
  const { request, vars } = composed;
  const started = now();
  // A connection left open with its tab closed could be neither seen nor closed.
  const stopWatching = onChange('tabs', () => {
    if (!store.tabs.includes(tab) && isConnected(tab)) disconnectSocket(tab);
  });
  let members;
  try {
    const answer = await host.invoke('ws_connect', { opts: webSocketOptions(composed.opts, socket.id) });
    socket.protocol = answer.protocol ?? null;
    socket.headers = answer.headers ?? {};
    if (socket.state === 'connecting') socket.state = 'open';
    notify('socket', { tab });
    await readToClose(tab, socket);
    const { code, reason, error } = socket.close;
    members = requestLogMembers({
      request, vars,
      response: {
        status: 101, statusText: 'Switching Protocols', elapsed_ms: now() - started, size: byteSizeLabel(socket.bytes),
        events: socket.count, end: `closed ${code}${reason ? ` ${reason}` : ''}`, ...(error && { endError: error }),
      },
    });
  } catch (error) {
    socket.state = 'closed';
    socket.failure = errorText(error);
    notify('socket', { tab });
    members = requestLogMembers({ request, vars, error, sentUrl: composed.opts.url, secrets: composed.secrets });
  } finally {
    stopWatching();
  }
  await writeLog(members, { composed });
}

// Sends a text message on the tab's open connection, its {{variables}} resolved in the active
// environment as a request's are; false when it is not open or the host refused it (the
// refusal is kept as the connection's failure to show).
export async function sendSocketMessage(tab, text, now = Date.now) {
  const socket = socketOf(tab);
  if (socket?.state !== 'open') return false;
  const data = resolveVars(String(text), getEnv(store.state));
  try {
    await host.invoke('ws_send', { id: socket.id, text: data });
  } catch (error) {
    socket.failure = errorText(error);
    notify('socket', { tab });
    return false;
  }
  keep(socket, [messageRecord('out', { type: 'text', data, at: now() })]);
  notify('socket', { tab, added: 1 });
  return true;
}

// Starts the closing handshake (a connect under way is dropped); the read loop sees the close.
export async function disconnectSocket(tab, code = 1000, reason = '') {
  const socket = socketOf(tab);
  if (!socket || socket.state === 'closed') return;
  if (socket.state === 'open') socket.state = 'closing';
  notify('socket', { tab });
  try {
    await host.invoke('ws_close', { id: socket.id, code, reason });
  } catch (error) {
    console.error('Disconnect failed:', error);
  }
}
