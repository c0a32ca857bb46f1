// The GTK main thread: the one thread that may touch GTK and WebKit objects,
// how work gets onto it from any other thread, and the task pool whose
// results come back to it.
#pragma once

#include <asio/thread_pool.hpp>
#include <functional>

#include "core/commands.hpp"

namespace kestrane::platform::gtk {

// Marks the calling thread as the main thread (start-up, once GTK is up).
void set_main_thread();
bool on_main_thread();

// Runs `fn` on the main thread at its next turn; callable from any thread.
void post_to_main(std::function<void()> fn);

// Command bodies run on the pool; their answers return to the main thread.
class GtkDispatcher final : public Dispatcher {
 public:
  GtkDispatcher();
  ~GtkDispatcher() override;
  void spawn(std::function<void()> task) override;
  void post_main(std::function<void()> fn) override;
  void join() override;

 private:
  asio::thread_pool pool_;
};

}  // namespace kestrane::platform::gtk
