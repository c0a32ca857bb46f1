// Staged feedback screenshots, keyed by a 64-bit handle given out from 1.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/guarded.hpp"

namespace kestrane::feedback {

struct StagedUpload {
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
  std::string file_name;
  std::uint64_t session_generation = 0;
  std::string session_owner;  // digest of the staging session's token, never the token
  std::chrono::steady_clock::time_point staged_at{};
};

struct UploadTable {
  std::map<std::uint64_t, StagedUpload> entries;
  std::uint64_t last_handle = 0;  // the first handle given out is 1
};

struct FeedbackUploadState {
  Guarded<UploadTable> table;
};

}  // namespace kestrane::feedback
