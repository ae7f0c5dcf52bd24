/*
 * Takes a request from raw arguments through options and plan to the engine. A failure in either
 * of the first two steps is answered here; after that the reply belongs to the engine.
 */
#include "commands/send_request_command.h"

#include "http/desktop_proxy.h"
#include "http/proxy_settings.h"
#include "http/request_options.h"
#include "http/request_plan.h"

namespace korvane {

void registerSendRequestCommand(CommandTable& table, HttpEngine& engine) {
  table.addAsync("send_request", [&engine](const CommandArguments& args, Reply reply) {
    auto options = readRequestOptions(args);
    if (!options) {
      reply(options.failure());
      return;
    }
    // Taken out first, because planRequest consumes the options and the engine wants the id
    // separately.
    auto requestId = std::move(options->requestId);
    auto plan = planRequest(std::move(*options));
    if (!plan) {
      reply(plan.failure());
      return;
    }
    // Read on the caller's thread, per call, so a changed environment counts from then on.
    ProxySettings proxies = proxySettingsFromEnvironment();
    // A plan without network settings keeps the environment's proxies. The desktop's are passed as
    // a function, so they are read only if chooseProxies calls it.
    if (plan->network) {
      proxies = chooseProxies(plan->network->proxy, proxies,
                              [] { return proxiesFromDesktop(readDesktopProxyValues()); });
    }
    engine.send(std::move(*plan), std::move(proxies), std::move(reply), std::move(requestId));
  });
}

}  // namespace korvane
