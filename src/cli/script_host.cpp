/*
 * Runs one script in a JavaScriptCore context and turns the way it ended into an exit status. run
 * gives the script a host object whose functions are the free functions below, each handed the
 * State as its user data. A command call or timer raises pending and later comes back as a source
 * on GLib's main loop, which lowers pending and calls the script. Commands may answer from other
 * threads, but the script and the State's counters are touched on the loop's thread only. Each
 * such source ends in afterCallback, which decides whether the loop goes on.
 */
#include "cli/script_host.h"

#include <jsc/jsc.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

namespace korvane {

namespace {

template <typename T>
struct GObjectUnref {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

struct MainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

}  // namespace

struct ScriptHost::State {
  const CommandTable& commands;
  std::vector<std::string> arguments;
  GObjectPtr<JSCContext> context{jsc_context_new()};
  std::unique_ptr<GMainLoop, MainLoopUnref> loop{g_main_loop_new(nullptr, FALSE)};
  std::optional<int> exitStatus;
  // Calls whose answer or timer has not come back yet; with none left and no exit, the script
  // has lost its way and the run ends instead of waiting forever.
  int pending = 0;

  State(const CommandTable& table, std::vector<std::string> args)
      : commands(table), arguments(std::move(args)) {}

  // After each call back into the script: JavaScriptCore has drained the promise jobs by the
  // time the outermost call returns, so what the script still waits on is counted by now.
  void afterCallback() {
    // An exception left in the context would be found again after the next callback, so it is
    // cleared once reported.
    if (auto* exception = jsc_context_get_exception(context.get())) {
      reportFailure(jsc_exception_get_message(exception));
      jsc_context_clear_exception(context.get());
    }
    // Quitting a loop that is not running yet has no lasting effect, which is why run checks the
    // same conditions again before it starts the loop.
    if (exitStatus || pending == 0) g_main_loop_quit(loop.get());
  }

  // The first recorded status stands: a script that calls exit with 0 and then throws still ends
  // with 0, and the message is not printed.
  void reportFailure(const char* message) {
    if (exitStatus) return;
    std::cerr << "korvane run: " << (message ? message : "the runner failed") << "\n";
    exitStatus = kScriptFailedStatus;
  }
};

namespace {

using State = ScriptHost::State;

// One answer of a command, carried from the thread that answered to the main loop.
struct PendingReply {
  // Borrowed from the ScriptHost, whereas the two functions below are held by references of their
  // own, because the script's call has returned by the time they are needed.
  State* state;
  GObjectPtr<JSCValue> resolve;
  GObjectPtr<JSCValue> reject;
  Outcome outcome{Json()};
};

gboolean deliverReply(gpointer data) {
  // Takes back the ownership given up when the source was added, so the script's functions are
  // released here, on the loop's thread.
  std::unique_ptr<PendingReply> reply(static_cast<PendingReply*>(data));
  State& state = *reply->state;
  state.pending -= 1;
  // Sources already due in the same turn of the loop still run after it was told to quit. They
  // lower the count but no longer call the script.
  if (!state.exitStatus) {
    if (reply->outcome) {
      // Bytes that are not UTF-8 are replaced, since by default dump would throw, here through
      // GLib's C frames.
      std::string text = reply->outcome->dump(-1, ' ', false, Json::error_handler_t::replace);
      GObjectPtr<JSCValue> value(jsc_value_new_from_json(state.context.get(), text.c_str()));
      GObjectPtr<JSCValue> result(
          jsc_value_function_call(reply->resolve.get(), JSC_TYPE_VALUE, value.get(), G_TYPE_NONE));
    } else {
      GObjectPtr<JSCValue> result(jsc_value_function_call(reply->reject.get(), G_TYPE_STRING,
                                                          reply->outcome.failure().message.c_str(),
                                                          G_TYPE_NONE));
    }
  }
  state.afterCallback();
  return G_SOURCE_REMOVE;
}

// Starts a command and returns nothing to the script: the answer arrives later through resolve or
// reject. Even a command that answers at once is heard only when the main loop runs, after the
// current script code has returned.
void invokeCommand(JSCValue* command, JSCValue* args, JSCValue* resolve, JSCValue* reject,
                   gpointer data) {
  auto* state = static_cast<State*>(data);
  GText name(jsc_value_to_string(command));
  GText argsText(jsc_value_to_json(args, 0));
  // Text that does not parse gives a discarded value instead of an exception. Like null, it is not
  // an object, so a command that reads a key from it answers that the key is missing.
  Json arguments = Json::parse(argsText ? argsText.get() : "null", nullptr, false);
  // std::function needs a callable that can be copied, and PendingReply can only be moved, so the
  // copies share one pointer that owns it.
  auto reply = std::make_shared<std::unique_ptr<PendingReply>>(std::make_unique<PendingReply>());
  (*reply)->state = state;
  (*reply)->resolve.reset(JSC_VALUE(g_object_ref(resolve)));
  (*reply)->reject.reset(JSC_VALUE(g_object_ref(reject)));
  state->pending += 1;
  // Each command answers exactly once, from whichever thread finished it; the script hears of
  // it on the main loop only.
  state->commands.dispatch(name.get(), std::move(arguments), [reply](Outcome outcome) {
    (*reply)->outcome = std::move(outcome);
    // GLib lets any thread add a source. Releasing the pointer hands the reply to deliverReply,
    // and default priority puts answers level with timers rather than behind them, as idle
    // priority would.
    g_idle_add_full(G_PRIORITY_DEFAULT, deliverReply, reply->release(), nullptr);
  });
}

struct PendingTimer {
  State* state;
  GObjectPtr<JSCValue> callback;
};

gboolean fireTimer(gpointer data) {
  std::unique_ptr<PendingTimer> timer(static_cast<PendingTimer*>(data));
  State& state = *timer->state;
  state.pending -= 1;
  if (!state.exitStatus) {
    GObjectPtr<JSCValue> result(jsc_value_function_call(timer->callback.get(), G_TYPE_NONE));
  }
  state.afterCallback();
  return G_SOURCE_REMOVE;
}

void setTimer(JSCValue* callback, double milliseconds, gpointer data) {
  auto* state = static_cast<State*>(data);
  auto timer = std::make_unique<PendingTimer>();
  timer->state = state;
  timer->callback.reset(JSC_VALUE(g_object_ref(callback)));
  state->pending += 1;
  // Zero, negative and NaN delays all become 0, and a fraction is dropped, so 2.7 waits 2 ms. A
  // delay of 0 still goes through the loop and never calls back from inside setTimer.
  guint delay = milliseconds > 0 ? static_cast<guint>(milliseconds) : 0;
  g_timeout_add(delay, fireTimer, timer.release());
}

void writeText(FILE* stream, const char* text) {
  if (text) std::fputs(text, stream);
  // Flushed after each write, so that output and error text sharing a terminal appear in the order
  // the script wrote them.
  std::fflush(stream);
}

void printOut(const char* text, gpointer) { writeText(stdout, text); }
void printErr(const char* text, gpointer) { writeText(stderr, text); }

gboolean isTerminal(int fd, gpointer) { return (fd == 1 || fd == 2) && isatty(fd) == 1; }

JSCValue* environmentValue(const char* name, gpointer data) {
  auto* state = static_cast<State*>(data);
  const char* value = name ? g_getenv(name) : nullptr;
  // An unset variable gives null, which the script can tell from one set to an empty string.
  return value ? jsc_value_new_string(state->context.get(), value)
               : jsc_value_new_null(state->context.get());
}

// A copy, because the string GLib returns is its own while the caller frees what this function
// returns.
char* hostName(gpointer) { return g_strdup(g_get_host_name()); }

// Only records the status, and the first one wins. The script's code after the call keeps running
// until it returns to the host.
void exitWith(int status, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (!state->exitStatus) state->exitStatus = status;
}

// The callback's parameters must match the types listed, in order, with the State following as the
// last one. No destroy function is given, because the ScriptHost owns the State.
void addFunction(JSCContext* context, JSCValue* object, const char* name, GCallback callback,
                 State* state, GType returnType, std::vector<GType> parameters) {
  GObjectPtr<JSCValue> function(jsc_value_new_functionv(
      context, name, callback, state, nullptr, returnType, parameters.size(), parameters.data()));
  jsc_value_object_set_property(object, name, function.get());
}

}  // namespace

ScriptHost::ScriptHost(const CommandTable& commands, std::vector<std::string> arguments)
    : state_(std::make_unique<State>(commands, std::move(arguments))) {}

ScriptHost::~ScriptHost() = default;

int ScriptHost::run(const std::string& script, const std::string& sourceName) {
  State* state = state_.get();
  JSCContext* context = state->context.get();
  GObjectPtr<JSCValue> host(jsc_value_new_object(context, nullptr, nullptr));
  addFunction(context, host.get(), "invoke", G_CALLBACK(invokeCommand), state, G_TYPE_NONE,
              {JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE});
  addFunction(context, host.get(), "setTimeout", G_CALLBACK(setTimer), state, G_TYPE_NONE,
              {JSC_TYPE_VALUE, G_TYPE_DOUBLE});
  addFunction(context, host.get(), "print", G_CALLBACK(printOut), state, G_TYPE_NONE,
              {G_TYPE_STRING});
  addFunction(context, host.get(), "printError", G_CALLBACK(printErr), state, G_TYPE_NONE,
              {G_TYPE_STRING});
  addFunction(context, host.get(), "isTerminal", G_CALLBACK(isTerminal), state, G_TYPE_BOOLEAN,
              {G_TYPE_INT});
  addFunction(context, host.get(), "env", G_CALLBACK(environmentValue), state, JSC_TYPE_VALUE,
              {G_TYPE_STRING});
  addFunction(context, host.get(), "hostname", G_CALLBACK(hostName), state, G_TYPE_STRING, {});
  addFunction(context, host.get(), "exit", G_CALLBACK(exitWith), state, G_TYPE_NONE, {G_TYPE_INT});
  // The array owns the new values and releases them when it is freed, after the script's list has
  // been made from them.
  GPtrArray* items = g_ptr_array_new_with_free_func(g_object_unref);
  for (const auto& argument : state_->arguments) {
    g_ptr_array_add(items, jsc_value_new_string(context, argument.c_str()));
  }
  GObjectPtr<JSCValue> list(jsc_value_new_array_from_garray(context, items));
  g_ptr_array_unref(items);
  jsc_value_object_set_property(host.get(), "arguments", list.get());
  jsc_context_set_value(context, "korvaneHost", host.get());

  GObjectPtr<JSCValue> result(jsc_context_evaluate_with_source_uri(
      context, script.data(), static_cast<gssize>(script.size()), sourceName.c_str(), 1));
  // Reports an exception thrown by the script's top level, which would otherwise go unseen when
  // nothing is pending.
  state_->afterCallback();
  if (!state_->exitStatus && state_->pending > 0) g_main_loop_run(state_->loop.get());
  // Reached without a status when nothing is pending and exit was never called. Recording a
  // failure here also guarantees that the status read below is set.
  if (!state_->exitStatus) state_->reportFailure("the runner stopped before it ended the run");
  return *state_->exitStatus;
}

}  // namespace korvane
