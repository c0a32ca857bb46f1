#include "core/json_strict.hpp"

#include <string>
#include <unordered_set>
#include <vector>

#include "core/text.hpp"

namespace kestrane {
namespace {

// Builds the DOM itself so it can check keys and depth as it goes; nlohmann's
// own DOM parser silently keeps the last of two equal keys.
class StrictBuilder : public nlohmann::json_sax<json> {
 public:
  explicit StrictBuilder(const StrictOptions& options) : options_(options) {}

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool v) override { return put(json(v)); }
  bool number_integer(number_integer_t v) override { return put(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(json(v)); }
  bool string(string_t& v) override { return put(json(std::move(v))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) override {
    if (!enter()) return false;
    if (!put(json::object())) return false;
    stack_.push_back(current_);
    keys_.emplace_back();
    return true;
  }
  bool key(string_t& k) override {
    auto& seen = keys_.back();
    if (!options_.allow_duplicate_keys && !seen.insert(k).second) return fail("duplicate key");
    pending_key_ = std::move(k);
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    keys_.pop_back();
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (!enter()) return false;
    if (!put(json::array())) return false;
    stack_.push_back(current_);
    keys_.emplace_back();
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    keys_.pop_back();
    --depth_;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error_.empty()) {
      // nlohmann reports "parse error at line 1, column N: syntax error while
      // parsing value - unexpected end of input; ..." Keep only the kind and position.
      const std::string what = ex.what();
      if (what.find("; expected end of input") != std::string::npos) {
        error_ = "trailing characters at byte " + std::to_string(position);
      } else {
        error_ = "syntax error at byte " + std::to_string(position);
      }
    }
    return false;
  }

  json take() { return std::move(root_); }
  const std::string& error() const { return error_; }

 private:
  bool enter() {
    if (++depth_ > options_.max_depth)
      return fail("nesting deeper than " + std::to_string(options_.max_depth));
    return true;
  }
  bool put(json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      current_ = &root_;
      return true;
    }
    json* parent = stack_.back();
    if (parent->is_object()) {
      current_ = &((*parent)[pending_key_] = std::move(v));
    } else {
      parent->push_back(std::move(v));
      current_ = &parent->back();
    }
    return true;
  }
  bool fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  const StrictOptions& options_;
  json root_;
  json* current_ = nullptr;
  std::vector<json*> stack_;
  std::vector<std::unordered_set<std::string>> keys_;
  std::string pending_key_;
  std::size_t depth_ = 0;
  std::string error_;
};

}  // namespace

Result<json> parse_strict(std::string_view text, const StrictOptions& options) {
  // The JSON library skips a leading byte-order mark and reads a NUL byte as
  // the end of the input, so "<value>\0<anything>" would read as the value
  // alone. JSON text holds neither (a NUL inside a string is written
  // escaped), so both are refused before the library sees them.
  if (text.starts_with("\xEF\xBB\xBF")) return err("byte-order mark at byte 0");
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    auto before = parse_strict(text.substr(0, nul), options);
    if (!before) return before;
    return err("trailing characters at byte " + std::to_string(nul));
  }
  StrictBuilder builder(options);
  bool ok = false;
  try {
    ok = json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true,
                         false);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return err(builder.error().empty() ? std::string("invalid JSON") : builder.error());
  return builder.take();
}

std::string dump_json(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string describe_json_value(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    // Only an excerpt: the text may be anything the page sent, of any size.
    case json::value_t::string:
      return "string " + dump_json(json(error_excerpt(v.get_ref<const std::string&>())));
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type_text(const json& value, std::string_view expected) {
  return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

}  // namespace kestrane
