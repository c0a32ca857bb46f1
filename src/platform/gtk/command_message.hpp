// Reading a command message the page posted on the command channel: its
// name and its arguments, as the router takes them.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/commands.hpp"
#include "core/result.hpp"

namespace kestrane::platform::gtk {

// The message's name and arguments (reply and window left to the caller);
// the error is the text the page is answered with.
Result<CommandMessage> read_command_message(JSCValue* value);

}  // namespace kestrane::platform::gtk
