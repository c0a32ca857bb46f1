// The stand-in's SQLite store. Every statement takes its values as bound
// parameters; SQL text is never built from request data.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace standin {

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using Row = std::vector<Value>;

class Database {
 public:
  // ":memory:" keeps nothing across runs.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one statement; answers the rows it produced.
  std::vector<Row> query(const std::string& sql, const std::vector<Value>& params = {});
  // An insert answers its new row's id with "RETURNING id": the statement is
  // one step under the lock, where asking for the last id afterwards would
  // race with the inserts of other requests.
  void exec(const std::string& sql, const std::vector<Value>& params = {}) { query(sql, params); }

 private:
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace standin
