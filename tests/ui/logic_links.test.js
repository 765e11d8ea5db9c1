// Link routing, the path helpers, image references and the decisions of a drop, as tables of
// the cases a document's links and the desktop's drops produce.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  basename,
  decodePercent,
  dirname,
  dropAction,
  dropPrompt,
  ID_PREFIX,
  imageAlt,
  imageMarkdown,
  isImagePath,
  isMarkdownPath,
  markdownDest,
  normalize,
  relativePath,
  routeLink,
  taskLine,
} from "../../ui/logic.js";

const table = (fn, cases) => {
  for (const [args, expected] of cases) assert.deepEqual(fn(...args), expected, JSON.stringify(args));
};

test("routeLink sends each kind of link where it points", () => {
  const none = { kind: "none" };
  table(routeLink, [
    [["", "/docs"], none],
    [[undefined, "/docs"], none],
    [["#u-intro", "/docs"], { kind: "anchor", id: "intro" }],
    [["#intro", "/docs"], { kind: "anchor", id: "intro" }],
    [["#", "/docs"], { kind: "anchor", id: "" }],
    [["#u-%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80", ""], { kind: "anchor", id: "пример" }],
    [["#u-50%", ""], { kind: "anchor", id: "50%" }],
    [["https://example.org/a?b#c", "/docs"], { kind: "external", url: "https://example.org/a?b#c" }],
    [["HTTP://EXAMPLE.ORG", ""], { kind: "external", url: "HTTP://EXAMPLE.ORG" }],
    [["mailto:someone", ""], { kind: "external", url: "mailto:someone" }],
    [["http:page", ""], { kind: "external", url: "http:page" }],
    [["tel:x", "/docs"], none],
    [["data:x", "/docs"], none],
    [["javascript:alert(1)", "/docs"], none],
    [["img/a%20b.png", "C:\\docs"], { kind: "file", path: "C:/docs/img/a b.png" }],
    [["other.md#setup", "C:\\docs"], { kind: "doc", path: "C:/docs/other.md", fragment: "setup" }],
    [["other.md#setup", "/home/u/docs"], { kind: "doc", path: "/home/u/docs/other.md", fragment: "setup" }],
    [["../notes/b.MARKDOWN?x=1#a%20b", "/home/u/docs"], { kind: "doc", path: "/home/u/notes/b.MARKDOWN", fragment: "a b" }],
    [["./self.md", "/home/u/docs"], { kind: "doc", path: "/home/u/docs/self.md", fragment: "" }],
    [["sub/a.md", "/"], { kind: "doc", path: "/sub/a.md", fragment: "" }],
    [["file:///C:/notes/a.md", ""], { kind: "doc", path: "C:/notes/a.md", fragment: "" }],
    [["file://localhost/home/a.md", ""], { kind: "doc", path: "/home/a.md", fragment: "" }],
    [["FILE://LOCALHOST/home/a%20b.pdf", ""], { kind: "file", path: "/home/a b.pdf" }],
    [["C:\\x\\a.md", ""], { kind: "doc", path: "C:\\x\\a.md", fragment: "" }],
    [["/home/u/../u/a.txt", ""], { kind: "doc", path: "/home/u/../u/a.txt", fragment: "" }],
    [["/srv/report.pdf", ""], { kind: "file", path: "/srv/report.pdf" }],
    [["a.md", ""], none],
    [["?q#top", "/docs"], { kind: "anchor", id: "top" }],
    [["?q", "/docs"], none],
    [["#%E0%A4%A", ""], { kind: "anchor", id: "%E0%A4%A" }],
    [["bad%zz.md", "/docs"], { kind: "doc", path: "/docs/bad%zz.md", fragment: "" }],
  ]);
});

test("the path helpers split, clean and relate paths of either separator", () => {
  table(basename, [
    [["C:\\docs\\"], "docs"],
    [["/home/u/a.md"], "a.md"],
    [["a.md"], "a.md"],
    [["/"], "/"],
  ]);
  table(dirname, [
    [["/a"], "/"],
    [["a"], ""],
    [["/home/u/a.md"], "/home/u"],
    [["C:\\docs\\a.md"], "C:\\docs"],
  ]);
  table(normalize, [
    [["/a/./b/../c"], "/a/c"],
    [["/../a"], "/a"],
    [["C:/../x//y/"], "C:/x/y"],
    [["a/../../b"], "../b"],
    [["../../a"], "../../a"],
    [["./"], ""],
    [["/"], "/"],
  ]);
  table(relativePath, [
    [["C:\\docs", "C:\\docs\\img\\a.png"], "img/a.png"],
    [["C:\\docs\\sub", "C:\\docs\\a.png"], "../a.png"],
    [["C:\\docs", "D:\\pics\\a.png"], "D:\\pics\\a.png"],
    [["C:\\Docs", "c:\\Docs\\a.png"], "a.png"],
    [["/home/u/docs", "/home/u/docs/a.png"], "a.png"],
    [["/home/u/docs", "/home/U/docs/a.png"], "../../U/docs/a.png"],
    [["/home/u/docs/deep/er", "/tmp/a.png"], "../../../../../tmp/a.png"],
    [["/", "/a.png"], "a.png"],
    [["/home/u/docs", "/home/u/docs"], "../docs"],
  ]);
});

test("markdownDest keeps escapes, fragments and brackets of a path from being read as syntax", () => {
  table(markdownDest, [
    [["img/a.png"], "img/a.png"],
    [["my pic (1).png"], "<my pic (1).png>"],
    [["a#b.png"], "a%23b.png"],
    [["100%?.png"], "100%25%3F.png"],
    [["a<b>.png"], "<a%3Cb%3E.png>"],
    [["tab\there.png"], "<tab\there.png>"],
  ]);
});

test("percent-decoding leaves a text with a malformed escape as it is", () => {
  table(decodePercent, [
    [["a%20b"], "a b"],
    [["a%2"], "a%2"],
    [["%D0%B4"], "д"],
    [["%D0"], "%D0"],
  ]);
});

test("Markdown and image paths are told by their extension in any letter case, never both", () => {
  const cases = [
    ["a.md", true, false],
    ["a.MD", true, false],
    ["a.markdown", true, false],
    ["a.mdown", true, false],
    ["a.mkd", true, false],
    ["a.mkdn", true, false],
    ["a.mdx", true, false],
    ["notes.TXT", true, false],
    ["a.png", false, true],
    ["a.JPG", false, true],
    ["a.jpeg", false, true],
    ["a.gif", false, true],
    ["a.webp", false, true],
    ["a.svg", false, true],
    ["a.bmp", false, true],
    ["a.ico", false, true],
    ["a.avif", false, true],
    ["a.pdf", false, false],
    ["/home/u/folder", false, false],
    ["md", false, false],
    ["a.md.bak", false, false],
  ];
  for (const [path, md, image] of cases) {
    assert.equal(isMarkdownPath(path), md, path);
    assert.equal(isImagePath(path), image, path);
  }
  assert.equal(ID_PREFIX, "u-");
});

test("an inserted image is referenced relative to the document with its name as the text", () => {
  table(imageAlt, [
    [["/p/shot.png"], "shot"],
    [["/p/archive.tar.png"], "archive.tar"],
    [["/p/.png"], ""],
    [["/p/a [b].png"], "a [b]"],
  ]);
  table(imageMarkdown, [
    [[["/home/u/docs/img/a.png"], "/home/u/docs"], "![a](img/a.png)"],
    [[["/home/u/pics/my pic (1).png", "/home/u/docs/b#2.gif"], "/home/u/docs"], "![my pic (1)](<../pics/my pic (1).png>)\n![b#2](b%232.gif)"],
    [[["/home/u/a.png"], ""], "![a](/home/u/a.png)"],
    [[[], "/home/u"], ""],
  ]);
});

test("a drop inserts images into a shown editor, else opens the first document, else says why not", () => {
  const shown = { open: true, editing: true };
  const hidden = { open: true, editing: false };
  const none = { open: false, editing: false };
  table(dropAction, [
    [[["/a.png", "/n.md", "/b.jpg"], shown], { kind: "insert", images: ["/a.png", "/b.jpg"] }],
    [[["/a.png", "/n.md", "/m.md"], hidden], { kind: "open", path: "/n.md" }],
    [[["/x.pdf", "/n.md", "/m.md"], shown], { kind: "open", path: "/n.md" }],
    [[["/a.png"], hidden], { kind: "refuse", text: "Чтобы вставить картинку, откройте редактор" }],
    [[["/a.png"], none], { kind: "refuse", text: "Сначала создайте или откройте документ" }],
    [[["/home/u/folder"], shown], { kind: "refuse", text: "Это не Markdown-файл" }],
    [[["/x.pdf"], none], { kind: "refuse", text: "Это не Markdown-файл" }],
    [[[], shown], { kind: "refuse", text: "Это не Markdown-файл" }],
  ]);
  assert.equal(dropPrompt(true), "Отпустите: .md — открыть, картинку — вставить");
  assert.equal(dropPrompt(false), "Отпустите, чтобы открыть");
});

test("a task box maps to the first line of its item while that line is in the document", () => {
  table(taskLine, [
    [["3:1-3:12", 5], 3],
    [["5:3-7:1", 5], 5],
    [["6:1-6:9", 5], null],
    [["0:1-0:4", 5], null],
    [["", 5], null],
    [[null, 5], null],
  ]);
});
