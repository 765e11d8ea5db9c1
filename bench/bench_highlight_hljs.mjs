// The highlight.js side of bench_highlight: highlights the code blocks of one language from a JSON
// file ({"languages": [{"hljs": name, "blocks": [code, ...]}, ...]}) in this fresh process, and
// prints one JSON line: the first pass in ms (the language compiled on first use) and the later
// passes in ms.
//   node bench_highlight_hljs.mjs FILE LANGUAGE_INDEX PASSES
import { readFileSync } from 'node:fs';
import hljs from 'highlight.js';

const input = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const language = input.languages[Number(process.argv[3])];
const passes = Number(process.argv[4] ?? 5);
if (!hljs.getLanguage(language.hljs)) throw new Error(`highlight.js has no language ${language.hljs}`);

function pass() {
  const start = process.hrtime.bigint();
  let written = 0;
  for (const code of language.blocks)
    written += hljs.highlight(code, { language: language.hljs, ignoreIllegals: true }).value.length;
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (written === 0) throw new Error('highlight.js wrote nothing');
  return ms;
}

const first = pass();
const later = [];
for (let i = 0; i < passes; i++) later.push(pass());
console.log(JSON.stringify({ first_ms: first, later_ms: later }));
