#include "shell/host_api_script.h"

namespace korvane {

// Every call posts one JSON message and gets one JSON envelope back: {ok, value} or
// {ok: false, error}. Failures reject with the plain message string, never an Error.
const char* const kHostApiScript = R"JS(
(() => {
  'use strict';
  const channel = window.webkit.messageHandlers.korvane;
  const call = (message) =>
    channel.postMessage(JSON.stringify(message)).then((text) => {
      const answer = JSON.parse(text);
      if (answer.ok) return answer.value;
      throw answer.error;
    }, (error) => {
      throw (error && typeof error.message === 'string') ? error.message : String(error);
    });
  const api = {
    core: Object.freeze({
      invoke: (command, args = {}) => call({ kind: 'invoke', command: String(command), args }),
    }),
    dialog: Object.freeze({
      open: (options = {}) => call({ kind: 'open', options }),
      save: (options = {}) => call({ kind: 'save', options }),
    }),
    path: Object.freeze({
      appDir: () => call({ kind: 'appDir' }),
    }),
  };
  Object.defineProperty(window, '__KORVANE__', { value: Object.freeze(api), enumerable: true });
})();
)JS";

}  // namespace korvane
