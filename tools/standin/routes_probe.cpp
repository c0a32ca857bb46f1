// Routes with no meaning of their own, for the client's tests: one that
// answers anyone and one that wants a signed-in user. Faults are set on them
// through the control routes.
#include "routes.hpp"

namespace standin {

void register_probe_routes(Standin& s) {
  auto open = [](const Request& req, Response& res) {
    Standin::envelope(res, {{"method", req.method}, {"path", req.path}, {"bodyBytes", req.body.size()}});
  };
  s.get("/v1/probe", open);
  s.post("/v1/probe", open);
  s.put("/v1/probe", open);
  s.patch("/v1/probe", open);
  s.del("/v1/probe", open);
  s.get("/v1/probe/target", open);
  s.get("/v1/probe/user", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    Standin::envelope(res, {{"userId", *user}});
  });
}

}  // namespace standin
