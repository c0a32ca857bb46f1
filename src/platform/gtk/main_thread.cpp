#include "platform/gtk/main_thread.hpp"

#include <glib.h>

#include <algorithm>
#include <asio/post.hpp>
#include <future>
#include <thread>
#include <utility>

#include "platform/gtk/gtk_app.hpp"

namespace kestrane::platform::gtk {
namespace {

std::thread::id g_main_thread;

gboolean run_function_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}
void delete_function(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void set_main_thread() {
  g_main_thread = std::this_thread::get_id();
}

bool on_main_thread() {
  return std::this_thread::get_id() == g_main_thread;
}

void post_to_main(std::function<void()> fn) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &run_function_once,
                             new std::function<void()>(std::move(fn)), &delete_function);
}

void run_on_main_and_wait(const std::function<void()>& fn) {
  if (on_main_thread()) {
    fn();
    return;
  }
  std::promise<void> done;
  post_to_main([&] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

GtkDispatcher::GtkDispatcher() : pool_(std::max(4u, std::thread::hardware_concurrency())) {}
GtkDispatcher::~GtkDispatcher() {
  pool_.join();
}
void GtkDispatcher::spawn(std::function<void()> task) {
  asio::post(pool_, std::move(task));
}
void GtkDispatcher::post_main(std::function<void()> fn) {
  post_to_main(std::move(fn));
}
void GtkDispatcher::join() {
  pool_.join();
}

}  // namespace kestrane::platform::gtk
