// A dispatcher that runs each task and each main-thread call at once, on the
// calling thread, so that a command body has finished when its call returns.
#pragma once

#include <functional>

#include "core/commands.hpp"

namespace kestrane {

class InlineDispatcher : public Dispatcher {
 public:
  void spawn(std::function<void()> task) override { task(); }
  void post_main(std::function<void()> fn) override { fn(); }
};

}  // namespace kestrane
