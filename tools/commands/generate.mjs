// Writes both sides of the command protocol from the one command table
// (commands.mjs): the shell's C++ table and the front end's typed wrappers.
//
//   node tools/commands/generate.mjs --cpp <file.cpp> [--manifest <file.json>]
//   node tools/commands/generate.mjs --ts <file.ts>
//
// A file is rewritten only when its text changes, through a temporary file
// renamed over it, so a build never sees half a file and an unchanged table
// rebuilds nothing.
import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

/** Argument kinds: the router's reading rule (C++ `ArgKind`) and the type the page passes. */
export const KINDS = {
  string: { cpp: 'string', ts: 'string', optional: false },
  opt_string: { cpp: 'opt_string', ts: 'string | null', optional: true },
  int64: { cpp: 'int64', ts: 'number', optional: false },
  opt_int64: { cpp: 'opt_int64', ts: 'number | null', optional: true },
  uint64: { cpp: 'uint64', ts: 'number', optional: false },
  opt_uint32: { cpp: 'opt_uint32', ts: 'number | null', optional: true },
  uint16: { cpp: 'uint16', ts: 'number', optional: false },
  uint8: { cpp: 'uint8', ts: 'number', optional: false },
  opt_uint8: { cpp: 'opt_uint8', ts: 'number | null', optional: true },
  opt_int8: { cpp: 'opt_int8', ts: 'number | null', optional: true },
  boolean: { cpp: 'boolean', ts: 'boolean', optional: false },
  opt_number: { cpp: 'opt_number', ts: 'number | null', optional: true },
  int64_list: { cpp: 'int64_list', ts: 'number[]', optional: false },
  orientation: { cpp: 'orientation', ts: "'portrait' | 'landscape'", optional: false },
};

const STATES = { auth: 'kAuthState', local: 'kLocalState', uploads: 'kUploads' };
const NAME = /^[a-z][a-z0-9]*(?:_[a-z0-9]+)+$/;
const KEY = /^[a-z][A-Za-z0-9]*$/;
const TYPE_NAME = /^[A-Z][A-Za-z0-9]*$/;
// A type's name in `types`, with its type parameters if it has any: Page<T>.
const TYPE_DECLARATION = /^([A-Z][A-Za-z0-9]*)(?:<([A-Z][A-Za-z0-9]*(?:, [A-Z][A-Za-z0-9]*)*)>)?$/;

export function camelName(name) {
  return name.replace(/_([a-z0-9])/g, (_, c) => c.toUpperCase());
}

/** The record type an argument kind names, or null for a plain kind. */
function recordType(kind) {
  return TYPE_NAME.test(kind) ? kind : null;
}

/** Every TS type name a type text mentions (words that start with a capital). */
function typeNames(text) {
  return [...text.replace(/'[^']*'/g, '').matchAll(/\b[A-Z][A-Za-z0-9]*\b/g)].map((m) => m[0]);
}
const BUILT_IN_TYPES = new Set(['Record', 'Array', 'Partial', 'Readonly']);

function typeText(def) {
  if (typeof def === 'string') return def;
  return Object.values(def).join(' ');
}

/** The names `types` declares, without their type parameters. */
function declaredTypes(table) {
  return new Set(Object.keys(table.types ?? {}).map((declaration) => declaration.replace(/<.*$/, '')));
}

/** Refuses a table that the shell or the page could not use; returns the problems found. */
export function tableProblems(table) {
  const problems = [];
  const types = declaredTypes(table);
  const names = new Set();
  const wrappers = new Set();
  for (const [declaration, def] of Object.entries(table.types ?? {})) {
    const parsed = TYPE_DECLARATION.exec(declaration);
    if (!parsed) {
      problems.push(`type name ${declaration} is not a TypeScript type name`);
      continue;
    }
    const parameters = new Set(parsed[2]?.split(', ') ?? []);
    for (const used of typeNames(typeText(def)))
      if (!types.has(used) && !BUILT_IN_TYPES.has(used) && !parameters.has(used))
        problems.push(`type ${parsed[1]} uses ${used}, which no type defines`);
  }
  for (const command of table.commands) {
    const where = `command ${command.name}`;
    if (!NAME.test(command.name ?? '')) problems.push(`${where}: a name is lower case words joined by _`);
    if (names.has(command.name)) problems.push(`${where} is listed twice`);
    names.add(command.name);
    if (command.mode !== 'local' && command.mode !== 'task') problems.push(`${where}: mode is local or task`);
    for (const state of (command.states ?? '').split(' ').filter(Boolean))
      if (!(state in STATES)) problems.push(`${where}: unknown state ${state}`);
    for (const [key, kind] of Object.entries(command.args ?? {})) {
      if (!KEY.test(key)) problems.push(`${where}: argument key ${key} is not a camelCase key`);
      const record = recordType(kind);
      if (record) {
        if (!types.has(record)) problems.push(`${where}: argument ${key} names record ${record}, which no type defines`);
      } else if (!(kind in KINDS)) problems.push(`${where}: argument ${key} has unknown kind ${kind}`);
    }
    if (typeof command.answer !== 'string' || command.answer.trim() === '') problems.push(`${where} has no answer type`);
    else
      for (const used of typeNames(command.answer))
        if (!types.has(used) && !BUILT_IN_TYPES.has(used)) problems.push(`${where}: answer uses ${used}, which no type defines`);
    if (command.wrapper !== false && !command.custom) {
      const fn = command.wrapper ?? camelName(command.name);
      if (wrappers.has(fn)) problems.push(`${where}: wrapper ${fn} is written twice`);
      wrappers.add(fn);
    }
  }
  return problems;
}

function checked(table) {
  const problems = tableProblems(table);
  if (problems.length) throw new Error(`The command table is not usable:\n  ${problems.join('\n  ')}`);
  return table;
}

const HEADER = 'Written by tools/commands/generate.mjs from tools/commands/commands.mjs; edit the table, not this file.';

export function cppSource(table) {
  checked(table);
  const rows = table.commands.map((c) => {
    const args = Object.entries(c.args ?? {}).map(([key, kind]) => {
      const record = recordType(kind);
      return record ? `{"${key}", ArgKind::record, "${record}"}` : `{"${key}", ArgKind::${KINDS[kind].cpp}}`;
    });
    const states = (c.states ?? '').split(' ').filter(Boolean).map((s) => STATES[s]);
    const needs = states.length ? states.join(' | ') : 'kNoState';
    return `      {"${c.name}", RunMode::${c.mode}, {${args.join(', ')}}, ${needs}},`;
  });
  return `// ${HEADER}
#include "shell/command_table.hpp"

namespace kestrane {

const std::vector<CommandSpec>& command_table() {
  static const std::vector<CommandSpec> table = {
${rows.join('\n')}
  };
  return table;
}

}  // namespace kestrane
`;
}

/** The table as the shell's tests read it: names, modes, keys and kinds in order. */
export function manifest(table) {
  checked(table);
  return (
    JSON.stringify(
      table.commands.map((c) => ({
        name: c.name,
        mode: c.mode,
        args: Object.entries(c.args ?? {}).map(([key, kind]) =>
          recordType(kind) ? { key, kind: 'record', record: kind } : { key, kind }),
        states: (c.states ?? '').split(' ').filter(Boolean),
      })),
      null,
      1,
    ) + '\n'
  );
}

function fieldsText(def, indent) {
  if (typeof def === 'string') return def;
  const lines = Object.entries(def).map(([field, type]) => `${indent}  ${field}: ${type};`);
  return `{\n${lines.join('\n')}\n${indent}}`;
}

function argsType(args) {
  const entries = Object.entries(args ?? {});
  if (!entries.length) return 'Record<string, never>';
  return `{ ${entries.map(([key, kind]) => {
    const k = KINDS[kind];
    return k ? `${key}${k.optional ? '?' : ''}: ${k.ts}` : `${key}: ${kind}`;
  }).join('; ')} }`;
}

function wrapperSource(c) {
  const fn = c.wrapper ?? camelName(c.name);
  const entries = Object.entries(c.args ?? {});
  // An optional argument may be left out only when every later one may be too.
  let trailingOptional = entries.length;
  while (trailingOptional > 0 && KINDS[entries[trailingOptional - 1][1]]?.optional) --trailingOptional;
  const params = entries.map(([key, kind], i) => {
    const k = KINDS[kind];
    if (!k) return `${key}: ${kind}`;
    if (!k.optional) return `${key}: ${k.ts}`;
    return i >= trailingOptional ? `${key}?: ${k.ts}` : `${key}: ${k.ts} | undefined`;
  });
  const argList = entries.length ? `, { ${entries.map(([key]) => key).join(', ')} }` : '';
  const send = `callCommand<${c.answer}>('${c.name}'${argList})`;
  const call = c.retry ? `retryOnSessionChange(() => ${send})` : send;
  if (c.answer === 'null')
    return `export async function ${fn}(${params.join(', ')}): Promise<void> {\n  await ${call};\n}`;
  return `export function ${fn}(${params.join(', ')}): Promise<${c.answer} | undefined> {\n  return ${call};\n}`;
}

export function tsSource(table) {
  checked(table);
  const types = Object.entries(table.types ?? {}).map(([name, def]) =>
    typeof def === 'string' ? `export type ${name} = ${def};` : `export interface ${name} ${fieldsText(def, '')}`);
  const argRows = table.commands.map((c) => `  ${c.name}: ${argsType(c.args)};`);
  const answerRows = table.commands.map((c) => `  ${c.name}: ${c.answer};`);
  const wrappers = table.commands.filter((c) => c.wrapper !== false && !c.custom).map(wrapperSource);
  return `// ${HEADER}
import { callCommand } from '../bridge';
import { retryOnSessionChange } from '../errors';

// ---------------------------------------------------------------------------
// Records the commands take and answer

${types.join('\n\n')}

// ---------------------------------------------------------------------------
// Each command's arguments (by key) and answer

export interface CommandArguments {
${argRows.join('\n')}
}

export interface CommandAnswers {
${answerRows.join('\n')}
}

export type CommandName = keyof CommandArguments;

/** Sends one command with arguments checked against its table entry (for the hand-written wrappers). */
export function sendCommand<N extends CommandName>(name: N, args?: CommandArguments[N]): Promise<CommandAnswers[N] | undefined> {
  return callCommand<CommandAnswers[N]>(name, args);
}

// ---------------------------------------------------------------------------
// One wrapper per command that only forwards its arguments, in the command's order

${wrappers.join('\n\n')}
`;
}

/** Writes `text` to `path` unless it already holds it. */
export function writeIfChanged(path, text) {
  try {
    if (readFileSync(path, 'utf8') === text) return false;
  } catch {
    // not written yet
  }
  mkdirSync(dirname(path), { recursive: true });
  const temporary = `${path}.${process.pid}.tmp`;
  writeFileSync(temporary, text);
  renameSync(temporary, path);
  return true;
}

export async function loadTable() {
  const module = await import(pathToFileURL(fileURLToPath(new URL('./commands.mjs', import.meta.url))).href);
  return module.table;
}

async function main(argv) {
  const table = await loadTable();
  const outputs = { '--cpp': cppSource, '--ts': tsSource, '--manifest': manifest };
  if (argv.length === 0 || argv.length % 2 !== 0) throw new Error('usage: generate.mjs (--cpp|--ts|--manifest) <file> ...');
  for (let i = 0; i < argv.length; i += 2) {
    const make = outputs[argv[i]];
    if (!make) throw new Error(`unknown output ${argv[i]}`);
    writeIfChanged(argv[i + 1], make(table));
  }
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  main(process.argv.slice(2)).catch((failure) => {
    console.error(failure instanceof Error ? failure.message : failure);
    process.exit(1);
  });
}
