// The host bridge as the page sees it, faked in the page: files kept in memory, every call
// recorded in window.__fake.calls, answers configurable per test.
//
// Options (all optional):
//   files:        { path: text } present at start
//   readErrors:   { path: message } read_data rejects with the message
//   writeErrors:  { path: message } write_data rejects with the message
//   pendingReads: [path]            read_data never answers (a slow disk)
//   existsError:  message           file_exists rejects
//   openAnswer / saveAnswer:        what the open and save dialogs resolve with
//   dialogError:  message           both dialogs reject
//   storage:      { key: value }    local storage before the page's scripts run
//   appendLogError: message         append_log rejects with the message
//   holdAppends:  true              append_log answers only at window.__fake.releaseAppends()
//   sendAnswer:   RequestResponse   what send_request resolves with (a 200 with "{}" if unset)
//   sendError:    message           send_request rejects with the message
//   answerFor:    (opts) => RequestResponse   answers each send by what it sends (set in the
//                                   page, since a function does not travel in options)
//   secretStore:  { id: secret }    a desktop secret store; without it the secret commands reject
//   holdSends:    true              send_request answers only at window.__fake.answerSend(answer),
//                                   or rejects with "cancelled" at cancel_request of its requestId
//   streamParts:  [{ text, done, error }]   what stream_read answers, in order; once they are
//                                   used up a read waits for window.__fake.pushStream(part), or
//                                   ends with "cancelled" at cancel_request; a part { refuse }
//                                   rejects the read with that message
//   wsConnectError: message         ws_connect rejects with the message
//   wsProtocol:   name              the subprotocol ws_connect answers with
//   wsParts:      [{ messages, closed }]   what ws_read answers, in order, then it waits for
//                                   window.__fake.pushSocket(part); ws_close answers the waiting
//                                   read with the close it asked for, as a server does
export function installFakeHost(options) {
  const config = { files: {}, readErrors: {}, writeErrors: {}, pendingReads: [], ...options };
  if (config.storage) {
    for (const [key, value] of Object.entries(config.storage)) localStorage.setItem(key, value);
  }
  const files = new Map(Object.entries(config.files));
  const calls = [];
  const heldAppends = [];
  const heldSends = [];
  let waitingRead = null;
  let waitingSocketRead = null;
  const fake = {
    calls, files, config,
    // Settles the oldest held send with an answer, or rejects it with { error }.
    answerSend(answer) {
      const held = heldSends.shift();
      if (answer?.error !== undefined) held.reject(answer.error);
      else held.resolve(answer);
    },
    // Answers the waiting stream_read with the part, or keeps it for the next read.
    pushStream(part) {
      if (waitingRead) waitingRead(part);
      else (config.streamParts ??= []).push(part);
      waitingRead = null;
    },
    pushSocket(part) {
      if (waitingSocketRead) waitingSocketRead(part);
      else (config.wsParts ??= []).push(part);
      waitingSocketRead = null;
    },
    // Answers the held appends, oldest first, and stops holding later ones.
    releaseAppends() {
      config.holdAppends = false;
      heldAppends.splice(0).forEach((answer) => answer());
    },
  };

  const commands = {
    file_exists: ({ path }) => files.has(path) || path in config.readErrors || config.pendingReads.includes(path),
    read_data: ({ path }) => {
      if (config.pendingReads.includes(path)) return new Promise(() => {});
      if (path in config.readErrors) throw config.readErrors[path];
      if (!files.has(path)) throw 'No such file or directory (os error 2)';
      return files.get(path);
    },
    write_data: ({ path, content }) => {
      if (path in config.writeErrors) throw config.writeErrors[path];
      files.set(path, content);
      return null;
    },
    send_request: ({ opts }) => {
      if (config.holdSends) return new Promise((resolve, reject) => heldSends.push({ requestId: opts?.requestId, resolve, reject }));
      if (config.sendError !== undefined) throw config.sendError;
      if (typeof config.answerFor === 'function') return config.answerFor(opts);
      return config.sendAnswer ?? { status: 200, status_text: 'OK', headers: { 'content-type': 'application/json' }, body: '{}', elapsed_ms: 1 };
    },
    // Ends a held send as the host does: the send rejects with "cancelled"; a live answer's
    // read ends with it.
    cancel_request: ({ requestId }) => {
      const idx = heldSends.findIndex((held) => held.requestId === requestId);
      if (idx >= 0) heldSends.splice(idx, 1)[0].reject('cancelled');
      if (waitingRead || config.streamParts) fake.pushStream({ text: '', done: true, error: 'cancelled' });
      return null;
    },
    ws_connect: () => {
      if (config.wsConnectError !== undefined) throw config.wsConnectError;
      return { protocol: config.wsProtocol ?? null, headers: { upgrade: 'websocket' } };
    },
    ws_send: () => null,
    ws_read: async () => (config.wsParts?.length ? config.wsParts.shift() : new Promise((resolve) => { waitingSocketRead = resolve; })),
    ws_close: ({ code, reason }) => {
      fake.pushSocket({ messages: [], closed: { code, reason, error: null } });
      return null;
    },
    stream_read: async () => {
      const part = config.streamParts?.length ? config.streamParts.shift() : await new Promise((resolve) => { waitingRead = resolve; });
      if (part.refuse !== undefined) throw part.refuse;
      return part;
    },
    lookup_secret: ({ id }) => {
      if (!config.secretStore) throw 'no secret store: The name org.freedesktop.secrets was not provided';
      return config.secretStore[id] ?? null;
    },
    store_secret: ({ id, value }) => {
      if (!config.secretStore) throw 'no secret store: The name org.freedesktop.secrets was not provided';
      config.secretStore[id] = value;
      return null;
    },
    clear_secret: ({ id }) => {
      if (!config.secretStore) throw 'no secret store: The name org.freedesktop.secrets was not provided';
      delete config.secretStore[id];
      return null;
    },
    // A few suffixes of the real list, and every name of one label.
    public_suffixes: ({ domains }) => domains.filter((domain) => !domain.includes('.') || ['co.uk', 'github.io'].includes(domain.toLowerCase())),
    append_log: () => {
      if (config.holdAppends) return new Promise((done) => heldAppends.push(() => done(null)));
      if (config.appendLogError) throw config.appendLogError;
      return null;
    },
  };

  const answer = async (kind, name, args, run) => {
    calls.push({ kind, name, args: structuredClone(args ?? {}) });
    return run();
  };

  window.__fake = fake;
  window.__KORVANE__ = {
    core: {
      invoke: (command, args) => answer('invoke', command, args, async () => {
        if (command === 'file_exists' && config.existsError) throw config.existsError;
        const run = commands[command];
        if (!run) throw `command ${command} not found`;
        return run(args);
      }),
    },
    dialog: {
      open: (args) => answer('dialog', 'open', args, async () => {
        if (config.dialogError) throw config.dialogError;
        return config.openAnswer ?? null;
      }),
      save: (args) => answer('dialog', 'save', args, async () => {
        if (config.dialogError) throw config.dialogError;
        return config.saveAnswer ?? null;
      }),
    },
    path: { appDir: () => Promise.resolve('/opt/korvane') },
  };
}
