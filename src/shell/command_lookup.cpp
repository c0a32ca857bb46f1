#include <string_view>
#include <unordered_map>

#include "shell/command_table.hpp"

namespace kestrane {

const CommandSpec* find_command(std::string_view name) {
  static const std::unordered_map<std::string_view, const CommandSpec*> index = [] {
    std::unordered_map<std::string_view, const CommandSpec*> m;
    for (const auto& entry : command_table()) m.emplace(entry.name, &entry);
    return m;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

}  // namespace kestrane
