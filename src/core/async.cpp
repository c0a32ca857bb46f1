#include "core/async.hpp"

namespace kestrane {
namespace {

thread_local std::shared_ptr<const Resumer> installed;

}  // namespace

std::shared_ptr<const Resumer> current_resumer() {
  return installed;
}

ResumerScope::ResumerScope(std::shared_ptr<const Resumer> resumer) : previous_(installed) {
  installed = std::move(resumer);
}

ResumerScope::~ResumerScope() {
  installed = std::move(previous_);
}

void resume_through(std::shared_ptr<const Resumer> resumer, std::coroutine_handle<> handle) {
  if (!resumer || !*resumer) {
    handle.resume();
    return;
  }
  const Resumer& run = *resumer;
  run([resumer, handle] {
    ResumerScope scope(resumer);
    handle.resume();
  });
}

}  // namespace kestrane
