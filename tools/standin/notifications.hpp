// A user's notifications, kept by the feedback area (routes_feedback.cpp) and
// added to by whatever tells the user something: staff replies to feedback,
// finished reports, and the tests' control route.
#pragma once

#include <cstdint>
#include <string>

#include "standin.hpp"

namespace standin {

struct NewNotification {
  std::int64_t user = 0;
  std::string category;  // system, like, comment or feedback
  Value title = nullptr;
  Value content = nullptr;
  Value ref_type = nullptr;
  Value ref_id = nullptr;
  Value feedback_title = nullptr;
  bool read = false;
  std::int64_t created_ms = 0;  // also the read time of one added as read
};

// Creates the table if this database has none yet.
void create_notification_table(Database& db);
// Adds one and answers its id.
std::int64_t add_notification(Database& db, const NewNotification& n);

}  // namespace standin
