// The server's root: what the shell's API health check asks.
#include "routes.hpp"

namespace standin {

void register_health_routes(Standin& s) {
  s.get("/", [](const Request&, Response& res) {
    Standin::envelope(res, {{"service", "kestrane-standin"}, {"status", "ok"}});
  });
}

}  // namespace standin
