// A credential store held in memory, for tests and for builds without a
// keyring. Failures can be switched on to exercise the error roads.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "platform/services.hpp"

namespace kestrane::api {

class MemorySecretStore final : public platform::SecretStore {
 public:
  Result<std::optional<std::string>> load() override {
    std::lock_guard lock(mutex_);
    ++loads;
    if (fail_load) return err(*fail_load);
    return secret_;
  }
  Result<Unit> save(const std::string& secret) override {
    std::lock_guard lock(mutex_);
    ++saves;
    if (fail_save) return err(*fail_save);
    secret_ = secret;
    return Unit{};
  }
  Result<Unit> remove() override {
    std::lock_guard lock(mutex_);
    ++removes;
    if (fail_remove) return err(*fail_remove);
    secret_.reset();
    return Unit{};
  }

  void put(std::optional<std::string> secret) {
    std::lock_guard lock(mutex_);
    secret_ = std::move(secret);
  }
  std::optional<std::string> peek() const {
    std::lock_guard lock(mutex_);
    return secret_;
  }

  // Reason texts answered instead of doing the work, when set.
  std::optional<std::string> fail_load, fail_save, fail_remove;
  std::atomic<int> loads{0}, saves{0}, removes{0};

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> secret_;
};

}  // namespace kestrane::api
