// The layer lists of layers.json, as the two layer checks use them: for each
// folder, every folder it may use besides itself (what it names, and what
// those may use in turn).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = join(fileURLToPath(new URL('.', import.meta.url)), '..');
const layers = JSON.parse(readFileSync(join(root, 'layers.json'), 'utf8'));

// Follows each folder's list down to the bottom.
function closure(direct) {
  const all = {};
  const reach = (folder, trail) => {
    if (all[folder]) return all[folder];
    if (trail.includes(folder)) throw new Error(`layers.json: ${[...trail, folder].join(' -> ')} runs in a circle`);
    const below = direct[folder];
    if (!below) throw new Error(`layers.json: ${trail.at(-1)} names ${folder}, which is not a layer`);
    const set = new Set();
    for (const next of below) {
      set.add(next);
      for (const further of reach(next, [...trail, folder])) set.add(further);
    }
    return (all[folder] = [...set]);
  };
  for (const folder of Object.keys(direct)) reach(folder, []);
  return all;
}

// The shell's folders: `below` maps each to what it may include, and
// `subsystems` lists the subsystems. Every layer may also read the generated
// build settings (`build`).
export function cppLayers() {
  const { layers: base, subsystems } = layers.cpp;
  const names = Object.keys(subsystems);
  const direct = { ...base };
  for (const name of names) direct[name] = ['api', ...subsystems[name]];
  direct.shell = ['api', ...names];
  direct.main = ['shell', 'platform/gtk'];
  const below = closure(direct);
  for (const folder of Object.keys(below)) below[folder].push('build');
  below.build = [];
  return { below, subsystems: names };
}

// The front end's folders: `allowed` maps each to what it may import,
// `workspaces` lists the workspaces and `engineMayNotImport` the packages the
// engine keeps clear of.
export function webLayers() {
  const { layers: base, workspaces, engineMayNotImport } = layers.web;
  const direct = { ...base };
  for (const name of workspaces) direct[name] = ['reports'];
  direct.app = ['reports', ...workspaces];
  return { allowed: closure(direct), workspaces, engineMayNotImport };
}
