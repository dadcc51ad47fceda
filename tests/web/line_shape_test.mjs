// The reading view's rule of a line's shape (page_reading.js) against the
// shared table of lines (tests/tool/line_shapes.txt), which the issue
// tool's rule is held to as well, so that the page fills as prose exactly
// the lines the tool does.
//   node line_shape_test.mjs
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

const here = path.dirname(new URL(import.meta.url).pathname);
const web = path.join(here, '..', '..', 'src', 'program', 'web');
const context = {};
vm.createContext(context);
// The code page table (page_search.js) and the rule, as the page joins them.
const script = ['page_search.js', 'page_reading.js']
    .map((name) => readFileSync(path.join(web, name), 'utf8')).join('\n') +
    '\nthis.lineShape = lineShape; this.kCp437 = kCp437;';
vm.runInContext(script, context);
const byteOf = new Map(context.kCp437.map((character, byte) => [character, byte]));
byteOf.set(0x20, 0x20);

const table = readFileSync(path.join(here, '..', 'tool', 'line_shapes.txt'), 'utf8');
let cases = 0;
for (const entry of table.split('\n')) {
  if (entry === '' || entry.startsWith('#')) continue;
  const tab = entry.indexOf('\t');
  const shape = entry.slice(0, tab);
  const bytes = Uint8Array.from([...entry.slice(tab + 1)].map((character) => {
    const byte = byteOf.get(character.codePointAt(0));
    assert.ok(byte !== undefined, `no code page 437 byte for ${character} in ${entry}`);
    return byte;
  }));
  assert.equal(context.lineShape(bytes), shape, entry);
  cases += 1;
}
assert.ok(cases > 30, `only ${cases} cases`);
console.log(`ok - ${cases} lines, shaped as the issue tool shapes them`);
