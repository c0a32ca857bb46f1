// Test support: a stand-in for the desktop host that records every command
// and answers from a table of handlers. A command without a handler fails the
// way the shell answers an unknown name.
import { setCommandAdapter, type CommandArgs } from './bridge';

export type CommandCall = [name: string, args: CommandArgs];
export type CommandHandler = (args: CommandArgs) => unknown;

/** Routes commands to `handlers()` and records them in `calls()`; both are read on every call. */
export function installFakeHost(handlers: () => Record<string, CommandHandler>, calls: () => CommandCall[]): void {
  setCommandAdapter(async (name, args) => {
    calls().push([name, args]);
    const handler = handlers()[name];
    if (!handler) throw `Command ${name} not found`;
    return handler(args);
  });
}

export function callsNamed(calls: CommandCall[], name: string): CommandArgs[] {
  return calls.filter(([n]) => n === name).map(([, args]) => args);
}
