#include "auth/session_changes.hpp"

namespace kestrane::auth {
namespace {

Error session_state_unavailable() {
  return err(api::kSessionStateUnavailable);
}

// Save, cache, advance; the caller holds store_lock.
Result<Unit> install_session(api::AuthState& state, platform::SecretStore* store, std::string_view token,
                             std::optional<std::uint64_t> expires_in, api::UnixClock clock) {
  auto saved = api::save_session(store, token, expires_in, clock);
  if (!saved) return err(saved.error());
  if (!state.session_cache.with(
          [&](std::optional<api::StoredSession>& cache) { cache = std::move(*saved); })) {
    return session_state_unavailable();
  }
  state.session_generation.fetch_add(1);
  return Unit{};
}

}  // namespace

Result<Unit> store_login_session(api::AuthState& state, platform::SecretStore* store, std::string_view token,
                                 std::optional<std::uint64_t> expires_in, api::UnixClock clock) {
  auto outcome =
      state.store_lock.with([&] { return install_session(state, store, token, expires_in, clock); });
  if (!outcome) return session_state_unavailable();
  return std::move(*outcome);
}

Result<bool> replace_session_if_current(api::AuthState& state, platform::SecretStore* store,
                                        std::uint64_t generation, std::string_view token,
                                        std::optional<std::uint64_t> expires_in, api::UnixClock clock) {
  auto outcome = state.store_lock.with([&]() -> Result<bool> {
    if (state.session_generation.load() != generation) return false;
    auto installed = install_session(state, store, token, expires_in, clock);
    if (!installed) return err(installed.error());
    return true;
  });
  if (!outcome) return session_state_unavailable();
  return std::move(*outcome);
}

Result<Unit> sign_out(api::AuthState& state, platform::SecretStore* store) {
  auto outcome = state.store_lock.with([&]() -> Result<Unit> {
    if (!state.pending_binding.with(
            [](std::optional<api::PendingAccountBinding>& pending) { pending.reset(); })) {
      return err(api::kBindingStateUnavailable);
    }
    auto removed = api::delete_stored_session(store);
    if (!removed) return err(removed.error());
    if (!state.session_cache.with([](std::optional<api::StoredSession>& cache) { cache.reset(); })) {
      return session_state_unavailable();
    }
    state.session_generation.fetch_add(1);
    return Unit{};
  });
  if (!outcome) return session_state_unavailable();
  return std::move(*outcome);
}

}  // namespace kestrane::auth
