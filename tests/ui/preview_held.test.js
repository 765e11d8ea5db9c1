// A large document is held out of the page as HTML text, block by block, and a block is parsed
// only when it goes into the page. Nothing the user meets may tell: the blocks read off the text
// are the ones the page's parser makes, the outline read off the text is the one the parsed
// blocks give, and after any edits the preview is a fresh render, its late blocks decorated and
// found like the others.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startBrowser } from "./support/browser.js";
import { inPreview, openComponents } from "./support/editor-page.js";
import { noRenderer, realRender } from "./support/rendered-doc.js";

let browser;
before(async () => {
  browser = await startBrowser();
});
after(() => browser.close());

// Shows each of `htmls` in turn in a preview of its own, and answers what the user would meet:
// after each, the update's counts and how its outline compares with the parsed document's; after
// the last, whether the element of id `farId` is found and put in, and whether all of it, put in
// for printing, is the last HTML and decorated once. With `told`, each update is told where its
// HTML differs from the one before, as the bridge tells of a text that came as a change; a last
// update after the preview was emptied is told a wrong place, which the preview must not trust.
// With `ahead`, the headings are read ahead in slices, some of them before each update and all
// before every other outline, as the page reads them between frames. With `pieceChars`, each
// update is given its HTML also as pieces of that many characters, as the bridge holds a long
// text, cut wherever that falls: in tags, values, references, comments and letters; when the
// update is also told where the HTML changed, the HTML itself is given only as a text of its
// length, since nothing then needs to read it whole.
async function heldVersions(htmls, farId, told = false, ahead = false, pieceChars = 0) {
  const { page } = await openComponents(browser);
  return inPreview(
    page,
      async (preview, { htmls, farId, told, ahead, pieceChars }) => {
        const { headingText, parseSourcepos } = await import("/logic.js");
        // The outline as the parsed document gives it.
        const parsedOutline = (html) => {
          const template = document.createElement("template");
          template.innerHTML = html;
          const entries = [];
          for (const heading of template.content.querySelectorAll("h1, h2, h3, h4, h5, h6")) {
            const pos = parseSourcepos(heading.getAttribute("data-sourcepos"));
            if (!pos || heading.closest("details")) continue;
            const anchor = heading.querySelector("a.anchor");
            const text = headingText(heading.getAttribute("data-heading-content"), anchor?.getAttribute("data-heading-content") ?? null, heading.textContent);
            entries.push({ level: Number(heading.tagName[1]), text, id: heading.id, line: pos.start, el: heading.outerHTML });
          }
          return entries;
        };
        const decorations = new Map();
        preview.onDecorate = (node) => decorations.set(node, (decorations.get(node) ?? 0) + 1);
        const outlineNow = () => preview.outline().map(({ level, text, id, line, el }) => ({ level, text, id, line, el: el.outerHTML }));
        // The longest start and end two texts share, never overlapping, and a reader of the new one.
        const change = (a, b) => {
          const n = Math.min(a.length, b.length);
          let head = 0;
          while (head < n && a.charCodeAt(head) === b.charCodeAt(head)) head++;
          let tail = 0;
          while (tail < n - head && a.charCodeAt(a.length - 1 - tail) === b.charCodeAt(b.length - 1 - tail)) tail++;
          return { head, tail, slice: (from, to) => b.slice(from, to) };
        };
        // The part of `html` from `from` to `to` as the pieces of the whole it falls in.
        const partsOf = (html) =>
          pieceChars === 0
            ? null
            : (from, to) => {
                const out = [];
                for (let at = from - (from % pieceChars); at < to; at += pieceChars) out.push(html.slice(Math.max(at, from), Math.min(at + pieceChars, to)));
                return out;
              };
        const steps = [];
        const readSlices = [];
        for (const [i, html] of htmls.entries()) {
          // Part of the last document's headings is read ahead before it changes.
          if (ahead && i > 0) for (let k = 0; k < 3; k++) preview.readOutlineAhead(0);
          const edit = told && i > 0 ? change(htmls[i - 1], html) : null;
          const given = pieceChars > 0 && (edit || i === 0) ? " ".repeat(html.length) : html;
          const counts = preview.update(given, edit, partsOf(html));
          if (ahead) {
            let slices = 1;
            while (!preview.readOutlineAhead(0)) slices++;
            readSlices.push(slices);
          }
          const outline = outlineNow();
          const expected = parsedOutline(html);
          const differ = outline.findIndex((entry, i) => JSON.stringify(entry) !== JSON.stringify(expected[i]));
          steps.push({ counts, windowed: preview.windowed, entries: outline.length, expected: expected.length, differ, first: differ >= 0 ? [outline[differ], expected[differ]] : null });
        }
        // A heading far away, in a block never in the page, found by its id and put in.
        const far = preview.elementById(farId);
        const farIn = far?.isConnected ?? false;
        // Printing puts every block in.
        preview.flush();
        const whole = [...preview.article.children].map((group) => group.innerHTML).join("");
        const blocks = [...preview.article.querySelectorAll(":scope > div > *")];
        let untrusted = null;
        if (told) {
          preview.clear();
          preview.update(htmls[0], { head: 1000, tail: 1000, slice: () => "" });
          preview.flush();
          untrusted = [...preview.article.children].map((group) => group.innerHTML).join("") === htmls[0];
        }
        return {
          steps,
          farIn,
          equal: whole === htmls.at(-1),
          decoratedOnce: blocks.every((node) => decorations.get(node) === 1),
          copyButtons: preview.article.querySelectorAll("pre").length,
          untrusted,
          readSlices,
        };
      },
    { htmls, farId, told, ahead, pieceChars },
  );
}

// `count` top-level blocks: paragraphs, with the blocks of `headings` one in every 800, each at
// its own line ("L:" in it) moved down by `extra` lines.
const paragraph = (i) => `<p data-sourcepos="${3 * i + 1}:1-${3 * i + 1}:80">Абзац ${i} ${"слово ".repeat(30)}</p>\n`;
const amidParagraphs = (headings, count, extra) =>
  Array.from({ length: count }, (_, i) => (i % 800 === 400 ? headings[(i / 800) | 0].replaceAll("L:", `${3 * i + 1 + extra}:`) + "\n" : paragraph(i + extra))).join("");

describe("blocks held as HTML text", () => {
  test("the top-level nodes read off HTML text are those the page's parser makes, or the reader declines", async () => {
    const { page } = await openComponents(browser);
    const seen = await page.evaluate(async () => {
      const { serialise, topLevelEnds } = await import("/preview.js");
      const serialised = (html) => {
        const template = document.createElement("template");
        template.innerHTML = html;
        return [...template.content.childNodes].map((node) => {
          const div = document.createElement("div");
          div.append(node);
          return div.innerHTML;
        });
      };
      // Each piece read off the text is, parsed alone, one node: the node the whole text gives
      // at its place.
      const agrees = (html, ends) => {
        const whole = serialised(html);
        if (!ends || ends.length !== whole.length) return false;
        return ends.every((end, i) => {
          const piece = serialised(html.slice(i > 0 ? ends[i - 1] : 0, end));
          return piece.length === 1 && piece[0] === whole[i];
        });
      };
      const read = [
        '<p data-sourcepos="1:1-1:5">a <em>b</em> c</p>\n<hr>\n<h2 id="u-x">x</h2>',
        '<p title="a > b" alt="<p>">quoted "marks" and a > sign</p>',
        "text before\n<p>a</p>\ntext after",
        "<!-- a comment --><p>a</p><!-- <p> inside --> tail",
        '<p>a &lt;b&gt; &amp; <br> line<img src="x.png" alt="y"></p>\n<br/>\n',
        "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>1 &lt; 2</td>\n</tr>\n</tbody>\n</table>\n",
        "<details><summary>s</summary>\n<div><div><p>deep</p></div></div>\n</details>\n<ul>\n<li><input type=\"checkbox\" disabled> t</li>\n</ul>",
        "a < b and 3 <4 are text\n<P CLASS=\"x\">upper</P>",
        '<ul>\n<li><h3 data-sourcepos="2:3-2:9">в списке</h3></li>\n</ul>\n<!-- <h2> --><p title="<h2>">&lt;h2&gt; не тег</p><div><H6 class="x">вложенный</H6></div>',
        "<custom-element-name data-x=\"1\"><h1>в своём</h1></custom-element-name><my_tag>t</my_tag>\n<Div>x</dIV><Custom-Element-Name-Long>y</custom-element-name-LONG>",
        '<p>a<br />b<br />c "quoted" text<img alt="x>y" src="i.png"></p><hr><p title="q>">z<br></p>\n<p>"</p>',
        "",
      ];
      const declined = ["<p>left open", "</p>", "<p>a</p></div>", "<script>x</script>", "<!doctype html><p>a</p>", "<p/>x", "<!-- unclosed", "<?x?>"];
      // As the renderer writes them, each node parsed gives back exactly its piece: a block kept
      // as text is checked that way when it is parsed. The parser drops a line break right after
      // a pre's start tag, so the renderer writes one more where the text starts with one.
      const written = [
        '<pre data-sourcepos="1:1-4:6">\n\nтекст после пустой строки\n</pre>\n<p>a</p>\n',
        "<pre>\n\n</pre>\n<pre>без переноса\n\nв начале</pre>",
        "<div><pre>\n\nвложенный</pre><listing>\n\nlisting</listing></div>\n",
        '<pre lang="js"><code>\nкод с переноса\n</code></pre>\n',
        "<table>\n<tbody>\n<tr>\n<td>1 &lt; 2 &amp;&nbsp;3</td>\n</tr>\n</tbody>\n</table>\n",
      ];
      const givesBack = (html) => {
        const ends = topLevelEnds(html);
        return ends?.every((end, i) => {
          const piece = html.slice(i > 0 ? ends[i - 1] : 0, end);
          const template = document.createElement("template");
          template.innerHTML = piece;
          return template.content.childNodes.length === 1 && serialise(template.content.firstChild) === piece;
        });
      };
      // Which top-level nodes hold a heading, as the reader tells while it reads.
      const headingsAgree = (html) => {
        const headings = [];
        const ends = topLevelEnds(html, headings);
        const template = document.createElement("template");
        template.innerHTML = html;
        const holds = [...template.content.childNodes].map((node) => node.nodeType === Node.ELEMENT_NODE && (node.matches("h1,h2,h3,h4,h5,h6") || node.querySelector("h1,h2,h3,h4,h5,h6") !== null));
        return ends !== null && JSON.stringify(headings) === JSON.stringify(holds);
      };
      return {
        read: [...read, ...written].map((html) => ({ html, agrees: agrees(html, topLevelEnds(html)) && headingsAgree(html) })),
        declined: declined.map((html) => ({ html, ends: topLevelEnds(html) })),
        written: written.map((html) => ({ html, back: givesBack(html) })),
      };
    });
    for (const { html, agrees } of seen.read) assert.equal(agrees, true, html);
    for (const { html, ends } of seen.declined) assert.equal(ends, null, html);
    for (const { html, back } of seen.written) assert.equal(back, true, html);
  });

  test("a text given as pieces cut anywhere is read into the nodes the whole text gives, or declined as the whole is", async () => {
    const { page } = await openComponents(browser);
    const wrong = await page.evaluate(async () => {
      const { topLevelEnds, topLevelPieces } = await import("/preview.js");
      const texts = [
        '<p data-sourcepos="1:1-1:5">a <em>b</em> c</p>\n<hr>\n<h2 id="u-x">x</h2>\n',
        'text first <p title="a > b" alt="<p>">"q" &amp; &lt;</p> and text last',
        "<!-- a -- b --><p>a</p><!----> <!-- <p> --> tail",
        "a < b, 3 <4 and <\n<P CLASS=\"x\">upper</P><br/><img src=\"i.png\">",
        "<ul>\n<li><h3 data-sourcepos=\"2:3-2:9\">😀 в списке</h3></li>\n</ul><my-long-custom-element>t</my-long-custom-element>",
        "<table>\n<tbody>\n<tr>\n<td>1 &lt; 2</td>\n</tr>\n</tbody>\n</table>",
        "<p>left open",
        "<p>a</p></div>",
        "<p>a</p><script>x</script>",
        "<p>a</p><!doctype html>",
        "<p>a</p><p/>x",
        "<p>a</p><!-- unclosed",
        "<p>a</p><?x?>",
        "<p>a</p></",
      ];
      const wanted = (html) => {
        const heads = [];
        const ends = topLevelEnds(html, heads);
        return ends && ends.map((end, i) => ({ html: html.slice(i > 0 ? ends[i - 1] : 0, end), heads: heads[i] }));
      };
      const cuts = [];
      for (const html of texts) {
        const whole = JSON.stringify(wanted(html));
        const tries = [];
        for (let a = 0; a <= html.length; a++) for (let k = 0; k <= 5; k++) tries.push([html.slice(0, a), html.slice(a, a + k), html.slice(a + k)]);
        for (let n = 1; n <= 6; n++) tries.push(Array.from({ length: Math.ceil(html.length / n) }, (_, i) => html.slice(i * n, i * n + n)));
        for (const pieces of tries) if (JSON.stringify(topLevelPieces(pieces)) !== whole) cuts.push({ html, pieces });
      }
      return cuts.slice(0, 5);
    });
    assert.deepEqual(wrong, []);
  });

  test("headings of blocks an edit moved take their new lines, read off their HTML", async () => {
    // Paragraphs put in at the start move every later block down, its HTML the same but for its
    // source positions: such blocks are kept, and the lines of their headings read again. The
    // outline is read without the headings' elements, so that no block is parsed for it.
    const heading = (i, line) => `<h2 id="u-${i}" data-sourcepos="${line}:1-${line}:12">Раздел ${i}<a href="#u-${i}" data-heading-content="Раздел ${i}" class="anchor"></a></h2>\n`;
    const version = (before) => {
      let html = "";
      let line = 1;
      for (let i = -before; i < 10000; i++, line += 3) html += i % 400 === 200 ? heading(i, line) : `<p data-sourcepos="${line}:1-${line}:80">Абзац ${i} ${"слово ".repeat(30)}</p>\n`;
      return html;
    };
    const htmls = [version(0), version(1), version(4), version(4).replace("Абзац 9000 ", "Абзац 9000 и ещё ")];
    const { page } = await openComponents(browser);
    const steps = await inPreview(
      page,
      async (preview, htmls) => {
        const expected = (html) => [...html.matchAll(/<h2 id="([^"]+)" data-sourcepos="(\d+):/g)].map(([, id, line]) => ({ id, line: Number(line) }));
        return htmls.map((html) => {
          const counts = preview.update(html);
          const outline = preview.outline().map(({ id, line }) => ({ id, line }));
          return { counts, windowed: preview.windowed, same: JSON.stringify(outline) === JSON.stringify(expected(html)), entries: outline.length, line: outline.at(-1)?.line };
        });
      },
      htmls,
    );
    for (const [i, step] of steps.entries()) {
      assert.equal(step.windowed, true, `version ${i}`);
      assert.equal(step.entries, 25, `version ${i}`);
      assert.equal(step.same, true, `version ${i}: its last heading at ${step.line}`);
      if (i > 0) assert.ok(step.counts.kept > 9000, `version ${i} keeps the blocks it moved`);
    }
  });

  test("headings read off HTML text take the text, id and line the parsed page gives them", async () => {
    // Headings the renderer's HTML may hold, and raw HTML headings written otherwise.
    const headings = [
      '<h2 id="u-a" data-sourcepos="L:1-L:9">A<a href="#u-a" data-heading-content="A" class="anchor"></a></h2>',
      '<h3 id="u-b&amp;c" data-sourcepos="L:1-L:9">B &amp; C<a href="#u-b&amp;c" data-heading-content="B &amp; C" class="anchor"></a></h3>',
      '<h1 data-sourcepos="L:1-L:9"><a href="https://example.org" data-heading-content="не якорь">Ссылка</a> и текст<a class="x anchor" data-heading-content="  Якорь  "></a></h1>',
      '<h4 data-sourcepos="L:1-L:9" data-heading-content="Своё">Текст<a class="anchor" data-heading-content="Якоря"></a></h4>',
      '<h5 data-sourcepos="L:1-L:9" data-heading-content="  ">Только текст</h5>',
      '<h6 data-sourcepos="L:1-L:9">Без якоря <em>курсив</em></h6>',
      '<h2 data-sourcepos="L:1-L:9"><a class="anchor"></a>Якорь без текста</h2>',
      "<h2>Сырой, без позиции</h2>",
      '<h2 data-sourcepos="нет">Позиция не читается</h2>',
      '<div data-sourcepos="L:1-L:9"><h3 data-sourcepos="L:1-L:9">Вложенный</h3></div>',
      '<details data-sourcepos="L:1-L:9"><summary>s</summary><h3 data-sourcepos="L:1-L:9">В details</h3></details>',
    ];
    const html = (extra) => amidParagraphs(headings, 9000, extra);
    const seen = await heldVersions([html(0), html(5)], "u-b&c");
    for (const [i, step] of seen.steps.entries()) {
      assert.equal(step.windowed, true, `version ${i}`);
      assert.equal(step.differ, -1, `version ${i}: ${JSON.stringify(step.first)}`);
      assert.equal(step.entries, step.expected, `version ${i}`);
    }
    assert.equal(seen.steps[0].expected, 8, "the headings the outline shows");
    assert.equal(seen.farIn, true, "a heading found by an id with an entity");
    assert.equal(seen.equal, true);
  });

  test("headings read off HTML text decode character references and count headings inside blocks as the parser does", async () => {
    // References the reader decodes, those it leaves to the parser, names in upper case.
    const headings = [
      '<h2 id="u-q" data-sourcepos="L:1-L:9">"Q" &amp; \'A\'<a href="#u-q" data-heading-content="&quot;Q&quot; &amp; &#39;A&#39;" class="anchor"></a></h2>',
      '<h3 id="u-&#x41;&lt;" data-sourcepos="L:1-L:9">a<a data-heading-content="a &lt; b &gt; &#x41;&#128512;&nbsp;&apos;" class="anchor"></a></h3>',
      '<h4 id="u-c1" data-sourcepos="L:1-L:9">c1<a data-heading-content="&copy; 2024" class="anchor"></a></h4>',
      '<h4 id="u-c2" data-sourcepos="L:1-L:9">c2<a data-heading-content="&COPY; 2024" class="anchor"></a></h4>',
      '<h4 id="u-n1" data-sourcepos="L:1-L:9">n1<a data-heading-content="&#128; евро" class="anchor"></a></h4>',
      '<h4 id="u-n2" data-sourcepos="L:1-L:9">n2<a data-heading-content="&#0; ноль" class="anchor"></a></h4>',
      '<h4 id="u-n3" data-sourcepos="L:1-L:9">n3<a data-heading-content="&#xD800; половина" class="anchor"></a></h4>',
      '<h4 id="u-n4" data-sourcepos="L:1-L:9">n4<a data-heading-content="&#1114112; за краем" class="anchor"></a></h4>',
      '<h4 id="u-a1" data-sourcepos="L:1-L:9">a1<a data-heading-content="&ampx" class="anchor"></a></h4>',
      '<h4 id="u-a2" data-sourcepos="L:1-L:9">a2<a data-heading-content="в конце &amp" class="anchor"></a></h4>',
      '<h5 id="u-k" data-sourcepos="L:1-L:9">k<a class="x &#97;nchor" data-heading-content="по &quot;ссылке&quot;"></a></h5>',
      '<h2 ID="u-up" DATA-SOURCEPOS="L:1-L:9" Data-Heading-Content="Заглавные">Up<a CLASS="anchor" data-heading-content="не эта"></a></h2>',
      // Inside a block: without a source position it is not in the outline; a tag written
      // otherwise than the renderer writes is left to the parser.
      '<div data-sourcepos="L:1-L:9" align="center"><h1>Сырой в div</h1><p><H2 class="x">и в абзаце</H2></p></div>',
      '<div data-sourcepos="L:1-L:9"><h2 title=x data-sourcepos="L:1-L:9">Без кавычек</h2></div>',
    ];
    const html = (extra) => amidParagraphs(headings, 800 * headings.length, extra);
    const seen = await heldVersions([html(0), html(2)], "u-A<");
    for (const [i, step] of seen.steps.entries()) {
      assert.equal(step.windowed, true, `version ${i}`);
      assert.equal(step.differ, -1, `version ${i}: ${JSON.stringify(step.first)}`);
      assert.equal(step.entries, headings.length - 1, `version ${i}`);
    }
    assert.equal(seen.farIn, true, "a heading found by an id written with references");
  });
});

// Markdown whose HTML holds what a reader of HTML text can get wrong: raw HTML, entities,
// headings of every kind and in every place, code, tables, tasks, footnotes, images.
const SECTION = (i) =>
  [
    `## Раздел ${i} & <друзья> "в кавычках"`,
    "",
    `Текст ${i} с [ссылкой](#раздел-${i}) и сноской[^n${i}]. ` + "слово ".repeat(40),
    "",
    `[^n${i}]: Сноска ${i}.`,
    "",
    "Подчёркнутый заголовок " + i,
    "---------------------",
    "",
    `- [ ] задача ${i}`,
    `- # Заголовок в списке ${i}`,
    "",
    `> ### В цитате ${i}`,
    "",
    `<details><summary>Итог ${i}</summary>`,
    "",
    `#### Внутри details ${i}`,
    "",
    "</details>",
    "",
    `<h3 align="center">Сырой ${i}</h3>`,
    "",
    `<div class="x" title="a > b"><p>Сырой <b>абзац</b> ${i}</p></div>`,
    "",
    "<!-- комментарий -->",
    "",
    "```js",
    `if (a < ${i} && b > 0) console.log("<p>");`,
    "```",
    "",
    "| a | b |",
    "|---|---|",
    `| ${i} | \`<td>\` |`,
    "",
    `# [Ссылка ${i}](https://example.org/${i}) *и* \`код\``,
    "",
    `![картинка ${i}](missing-${i}.png)`,
    "",
    "#",
    "",
  ].join("\n");

describe("a large real document held as HTML text", { skip: noRenderer }, () => {
  const COUNT = 1500;
  const text = (sections) => sections.map((i) => SECTION(i)).join("\n");
  const all = Array.from({ length: COUNT }, (_, i) => i);
  const render = (markdown) => realRender({ text: markdown, dir: "/home/u/docs", remoteImages: true });
  // Edits far from the screen while the blocks there were never parsed: a word changed, a line
  // put in at the top (every block below moves), sections taken out near the end.
  const versions = [
    text(all),
    text(all).replace("Текст 900 ", "Текст девятьсот "),
    "Новая строка\n\n" + text(all).replace("Текст 900 ", "Текст девятьсот "),
    "Новая строка\n\n" + text(all.filter((i) => i < 1300 || i > 1320)).replace("Текст 900 ", "Текст девятьсот "),
  ];
  let htmls;
  before(() => {
    htmls = versions.map(render);
  });

  test("its outline is the parsed blocks' outline, and after the edits all of it is a fresh render, decorated once", async () => {
    assert.ok(htmls[0].length > 2_000_000, "large enough to be held out of the page");
    const seen = await heldVersions(htmls, "u-раздел-1400--друзья-в-кавычках");
    for (const [i, step] of seen.steps.entries()) {
      assert.equal(step.windowed, true, `version ${i}`);
      assert.equal(step.differ, -1, `version ${i}: ${JSON.stringify(step.first)}`);
      assert.equal(step.entries, step.expected, `version ${i}`);
    }
    assert.equal(seen.steps[1].counts.added, 1, "a word changed far away replaces its one block");
    assert.equal(seen.farIn, true, "a heading far away is found and put into the page");
    assert.equal(seen.equal, true, "all of it equals a fresh render");
    assert.equal(seen.decoratedOnce, true, "every block was decorated once");
  });

  test("with its headings read ahead in slices, before and after each update, its outline is the parsed blocks' outline", async () => {
    const seen = await heldVersions(htmls, "u-раздел-1400--друзья-в-кавычках", false, true);
    for (const [i, step] of seen.steps.entries()) assert.equal(step.differ, -1, `version ${i}: ${JSON.stringify(step.first)}`);
    assert.ok(seen.readSlices[0] > 3, `the headings of the first version took ${seen.readSlices[0]} slices`);
    assert.equal(seen.equal, true, "all of it equals a fresh render");
  });

  test("told where each HTML changed, as the bridge tells, it updates the same blocks to the same fresh render", async () => {
    const told = await heldVersions(htmls, "u-раздел-1400--друзья-в-кавычках", true);
    const searched = await heldVersions(htmls, "u-раздел-1400--друзья-в-кавычках");
    assert.deepEqual(
      told.steps.map((step) => step.counts),
      searched.steps.map((step) => step.counts),
    );
    for (const [i, step] of told.steps.entries()) assert.equal(step.differ, -1, `version ${i}: ${JSON.stringify(step.first)}`);
    assert.equal(told.equal, true, "all of it equals a fresh render");
    assert.equal(told.decoratedOnce, true, "every block was decorated once");
    assert.equal(told.untrusted, true, "a place told against a preview emptied since is not used");
  });

  test("given its HTML as pieces cut anywhere, as the bridge holds a long text, it updates the same blocks to the same fresh render", async () => {
    const searched = await heldVersions(htmls, "u-раздел-1400--друзья-в-кавычках");
    for (const told of [false, true]) {
      const pieces = await heldVersions(htmls, "u-раздел-1400--друзья-в-кавычках", told, false, 997);
      assert.deepEqual(
        pieces.steps.map((step) => step.counts),
        searched.steps.map((step) => step.counts),
      );
      for (const [i, step] of pieces.steps.entries()) assert.equal(step.differ, -1, `version ${i}: ${JSON.stringify(step.first)}`);
      assert.equal(pieces.equal, true, "all of it equals a fresh render");
      assert.equal(pieces.decoratedOnce, true, "every block was decorated once");
    }
  });
});
