// Requests that a test asked to hold. A route passes its gate once the request
// has arrived (and is in the log); while the test holds the request's path,
// it waits there until the path is released, or half a minute has passed, so
// that a forgotten hold cannot hang a run. Tests use it to change what the
// program holds (its session, its view) while a request is on its way.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

namespace standin {

class Gates {
 public:
  void hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert(path);
  }
  void release(const std::string& path) {
    {
      std::lock_guard lock(mutex_);
      held_.erase(path);
    }
    changed_.notify_all();
  }
  void pass(const std::string& path) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return held_.count(path) == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> held_;
};

}  // namespace standin
