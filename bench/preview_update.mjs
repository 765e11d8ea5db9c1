// Benchmark of the preview update after one keystroke: a document of about 300,000 characters is
// rendered by the real renderer (build/tools/scriptory-cmd render), once as it is and once with
// one character typed into a paragraph in its middle. In Debian's chromium the preview shows the
// first HTML, then the second is applied two ways in the same run: by Preview.update and by a
// plain replacement of the article's innerHTML. Both timings include the layout they cause.
// Prints the median times, their ratio and the DOM nodes each way replaced, for a letter typed
// and for a line break typed (which shifts the source lines of every later block).
//
//   node bench/preview_update.mjs [rounds]      (after a build: bash scripts/build.sh)
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { resolve } from "node:path";
import { ROOT, startBrowser } from "../tests/ui/support/browser.js";

const ROUNDS = Number(process.argv[2] ?? 15);
const TARGET_CHARS = 300_000;
const CMD = resolve(ROOT, "build/tools/scriptory-cmd");

/** A document of varied blocks, the kinds people write, of at least `chars` characters. */
function makeDocument(chars) {
  const parts = ["---\ntitle: Отчёт\n---\n"];
  const words = "быстрая бурая лиса прыгает через ленивую собаку and the quick brown fox".split(" ");
  let length = parts[0].length;
  for (let i = 0; length < chars; i++) {
    const sentence = (n) => Array.from({ length: n }, (_, k) => words[(i * 7 + k * 3) % words.length]).join(" ") + ".";
    let block;
    switch (i % 8) {
      case 0:
        block = `## Раздел ${i}\n`;
        break;
      case 1:
      case 4:
        block = `${sentence(40)} **${words[i % words.length]}** и \`код ${i}\`, ссылка [здесь](https://example.org/${i}).\n`;
        break;
      case 2:
        block = `- пункт ${i}\n- [ ] задача ${i}\n- [x] готово ${i}\n  - вложенный ${sentence(6)}\n`;
        break;
      case 3:
        block = "```js\n" + `function f${i}(x) {\n  const y = x * ${i};\n  return "строка" + y; // ${i}\n}\n` + "```\n";
        break;
      case 5:
        block = `| A | B | C |\n| --- | --- | --- |\n| ${i} | ${sentence(3)} | ~~${i}~~ |\n`;
        break;
      case 6:
        block = `> ${sentence(18)}\n`;
        break;
      default:
        block = `1. ${sentence(8)}\n2. ${sentence(5)}\n`;
    }
    parts.push(block);
    length += block.length + 1;
  }
  return parts.join("\n");
}

/** The document with `typed` typed into the paragraph nearest its middle. */
function typeInMiddle(text, typed) {
  const middle = Math.floor(text.length / 2);
  const paragraph = text.indexOf(" **", middle);
  return text.slice(0, paragraph) + typed + text.slice(paragraph);
}

function render(text) {
  const req = JSON.stringify({ req: { text, dir: null, remoteImages: true } });
  return JSON.parse(execFileSync(CMD, ["render", "-"], { input: req, maxBuffer: 256 * 1024 * 1024 }).toString("utf8"));
}

if (!existsSync(CMD)) {
  console.error(`preview_update: ${CMD} is missing; build first (bash scripts/build.sh)`);
  process.exit(1);
}

const before = makeDocument(TARGET_CHARS);
const htmlBefore = render(before);
// A letter changes one block; a line break also shifts the source lines of every later block.
const edits = [
  ["one character typed", typeInMiddle(before, "ы")],
  ["a line break typed", typeInMiddle(before, "\n")],
].map(([name, text]) => ({ name, html: render(text) }));

const browser = await startBrowser();
try {
  const { page, problems } = await browser.open();
  const measure = (htmlAfter) => page.evaluate(
    async ({ htmlBefore, htmlAfter, rounds }) => {
      const { Preview } = await import("/preview.js");
      document.body.classList.remove("no-doc", "mode-split");
      document.body.classList.add("mode-preview");
      const scroller = document.getElementById("app-preview-scroll");
      const article = document.getElementById("app-preview");
      const preview = new Preview(scroller, article, {});
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const countNodes = (nodes) => {
        let count = 0;
        for (const node of nodes) {
          const walker = document.createTreeWalker(node, NodeFilter.SHOW_ALL);
          for (let n = walker.currentNode; n; n = walker.nextNode()) count++;
        }
        return count;
      };
      const settle = () => article.getBoundingClientRect().height + document.body.offsetHeight;
      const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

      const updateMs = [];
      const fullMs = [];
      let replaced = 0;
      let result = null;
      for (let round = 0; round < rounds; round++) {
        preview.clear();
        preview.update(htmlBefore);
        settle();
        await frame();
        const inserted = [];
        const observer = new MutationObserver((records) => records.forEach((r) => inserted.push(...r.addedNodes)));
        observer.observe(article, { childList: true });
        let start = performance.now();
        result = preview.update(htmlAfter);
        settle();
        updateMs.push(performance.now() - start);
        observer.takeRecords().forEach((r) => inserted.push(...r.addedNodes));
        observer.disconnect();
        replaced = countNodes(inserted);
        await frame();

        article.innerHTML = htmlBefore;
        settle();
        await frame();
        start = performance.now();
        article.innerHTML = htmlAfter;
        settle();
        fullMs.push(performance.now() - start);
        await frame();
      }
      return {
        update: median(updateMs),
        full: median(fullMs),
        kept: result.kept,
        added: result.added,
        replaced,
        total: countNodes(article.childNodes),
        blocks: article.childNodes.length,
      };
    },
    { htmlBefore, htmlAfter, rounds: ROUNDS },
  );
  const line = (label, value) => console.log(`${label.padEnd(34)} ${value}`);
  line("document (UTF-16 code units)", before.length);
  line("rendered HTML (characters)", htmlBefore.length);
  line("rounds", ROUNDS);
  for (const edit of edits) {
    const figures = await measure(edit.html);
    if (problems.length) throw new Error(problems.join("\n"));
    console.log(`\n${edit.name}:`);
    line("Preview.update median (ms)", figures.update.toFixed(2));
    line("full innerHTML median (ms)", figures.full.toFixed(2));
    line("speed-up (full / update)", (figures.full / figures.update).toFixed(1) + "x");
    line("top-level nodes kept / added", `${figures.kept} / ${figures.added} of ${figures.blocks}`);
    line("DOM nodes replaced by update", figures.replaced);
    line("DOM nodes replaced by innerHTML", figures.total);
  }
} finally {
  await browser.close();
}
