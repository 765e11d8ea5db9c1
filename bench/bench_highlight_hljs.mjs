// The highlight.js side of bench_highlight: highlights the blocks of a JSON file
// ([{"token": ..., "code": ...}]) that it has a language for, and prints one JSON line with the
// indices it highlighted, their bytes, the first pass and the median of later passes in ms.
import { readFileSync } from 'node:fs';
import hljs from 'highlight.js';

const blocks = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const rounds = Number(process.argv[3] ?? 9);
const indices = [];
let bytes = 0;
blocks.forEach((block, index) => {
  if (hljs.getLanguage(block.token)) {
    indices.push(index);
    bytes += Buffer.byteLength(block.code, 'utf8');
  }
});

function pass() {
  const start = process.hrtime.bigint();
  let written = 0;
  for (const index of indices) {
    const block = blocks[index];
    written += hljs.highlight(block.code, { language: block.token, ignoreIllegals: true }).value.length;
  }
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (written === 0 && indices.length > 0) throw new Error('highlight.js wrote nothing');
  return ms;
}

const first = pass();
const later = [];
for (let round = 0; round < rounds; round++) later.push(pass());
later.sort((a, b) => a - b);
console.log(JSON.stringify({ indices, bytes, first_ms: first, warm_ms: later[Math.floor(later.length / 2)] }));
