// The document life cycle's pure parts: titles, proposed names, the recent list, the draft
// record, the decision after a reread, the file opened at start and the recovery offer's text.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  diskAction,
  draftRecord,
  exportNames,
  mixedEolNotice,
  pendingToOpen,
  recoveryText,
  suggestedName,
  toFront,
  windowTitle,
} from "../../ui/logic.js";

const UNTITLED = { path: null, name: "Без названия", dir: "", eol: "lf", mixed: false, bom: false, hash: null };
const heading = (level, text) => ({ level, text, line: 1, id: "", el: null });

test("window title", () => {
  const cases = [
    [null, false, "Scriptory"],
    [null, true, "Scriptory"],
    ["notes.md", false, "notes.md"],
    ["notes.md", true, "notes.md — изменён"],
    ["Без названия", true, "Без названия — изменён"],
  ];
  for (const [name, dirty, want] of cases) assert.equal(windowTitle(name, dirty), want, `${name} ${dirty}`);
});

test("the recent list moves a path to the front, once, and keeps twelve", () => {
  const twelve = Array.from({ length: 12 }, (_, i) => `/d/${i}.md`);
  const cases = [
    [[], "/a.md", ["/a.md"]],
    [["/b.md", "/a.md", "/c.md"], "/a.md", ["/a.md", "/b.md", "/c.md"]],
    [["/a.md", "/b.md", "/a.md"], "/a.md", ["/a.md", "/b.md"]],
    // Exact text: a path differing in case is another entry.
    [["/A.md"], "/a.md", ["/a.md", "/A.md"]],
    [twelve, "/new.md", ["/new.md", ...twelve.slice(0, 11)]],
    [twelve, "/d/11.md", ["/d/11.md", ...twelve.slice(0, 11)]],
  ];
  for (const [list, path, want] of cases) {
    const before = [...list];
    assert.deepEqual(toFront(list, path), want);
    assert.deepEqual(list, before, "the list itself is not changed");
  }
});

test("the proposed save name", () => {
  const cases = [
    ["a file keeps its own name", { ...UNTITLED, path: "/d/Отчёт 2.0.md", name: "Отчёт 2.0.md" }, [heading(1, "Другое")], "Отчёт 2.0.md"],
    ["unsafe characters become one space each run", UNTITLED, [heading(1, "a/b:c?")], "a b c.md"],
    ["every unsafe character", UNTITLED, [heading(1, 'x\\/:*?"<>|y')], "x y.md"],
    ["the first level-1 heading, not the first heading", UNTITLED, [heading(2, "Раздел"), heading(1, "План"), heading(1, "Второй")], "План.md"],
    ["the first heading when there is no level 1", UNTITLED, [heading(3, "Заметка"), heading(2, "Другая")], "Заметка.md"],
    ["white space around is trimmed", UNTITLED, [heading(1, "  /План/  ")], "План.md"],
    ["no headings", UNTITLED, [], "Без названия.md"],
    ["a heading of only unsafe characters", UNTITLED, [heading(1, "???")], "Без названия.md"],
    ["an empty heading", UNTITLED, [heading(1, "")], "Без названия.md"],
  ];
  for (const [what, file, outline, want] of cases) assert.equal(suggestedName(file, outline), want, what);
});

test("a long heading is cut to 80 code units before the extension", () => {
  const long = "ж".repeat(79) + " " + "з".repeat(20);
  const name = suggestedName(UNTITLED, [heading(1, long)]);
  assert.equal(name, long.slice(0, 80) + ".md");
  assert.equal(long.slice(0, 80).endsWith(" "), true, "the cut may end in a space");
});

test("export names drop only the last extension", () => {
  const cases = [
    ["notes.md", { name: "notes.html", title: "notes" }],
    ["Plan 2.0.md", { name: "Plan 2.0.html", title: "Plan 2.0" }],
    ["archive.tar.md", { name: "archive.tar.html", title: "archive.tar" }],
    ["README", { name: "README.html", title: "README" }],
    ["trailing.", { name: "trailing..html", title: "trailing." }],
  ];
  for (const [saveName, want] of cases) assert.deepEqual(exportNames(saveName), want, saveName);
});

test("the mixed line-ends notice names the style a save writes", () => {
  assert.equal(mixedEolNotice("lf"), "В файле разные концы строк — при сохранении станут LF");
  assert.equal(mixedEolNotice("crlf"), "В файле разные концы строк — при сохранении станут CRLF");
});

test("the draft record", () => {
  const file = { path: "/d/a.md", name: "a.md", dir: "/d", eol: "crlf", mixed: true, bom: true, hash: "00000000deadbeef" };
  assert.deepEqual(draftRecord(file, "текст\n"), { path: "/d/a.md", text: "текст\n", eol: "crlf", bom: true, diskHash: "00000000deadbeef", savedAt: 0 });
  assert.deepEqual(Object.keys(draftRecord(file, "")), ["path", "text", "eol", "bom", "diskHash", "savedAt"]);
  // An untitled document sends no hash even if one was left in its record.
  assert.deepEqual(draftRecord({ ...UNTITLED, hash: "ffffffffffffffff" }, "x"), { path: null, text: "x", eol: "lf", bom: false, diskHash: null, savedAt: 0 });
});

test("what a reread after a change notice calls for", () => {
  const file = (text) => ({ f: { text } });
  const state = { gone: false, diskText: "диск", dirty: false, editorText: "диск" };
  const cases = [
    ["another failure", { e: "это не файл" }, state, "unreadable"],
    ["a system error", { e: "Permission denied (os error 13)" }, state, "unreadable"],
    ["rewritten in another encoding", { e: "файл не в кодировке UTF-8 — открыть его без порчи нельзя" }, state, "unreadable"],
    ["grown past the size opened", { e: "файл слишком большой (21.0 МБ, можно до 20 МБ)" }, state, "unreadable"],
    // What the page saved past that size never reads back, so it may be the page's own save.
    ["too large after a save of a large text", { e: "файл слишком большой (21.0 МБ, можно до 20 МБ)" }, { ...state, diskText: "x".repeat(7 * 1048576) }, "none"],
    ["another failure after a save of a large text", { e: "файл не в кодировке UTF-8" }, { ...state, diskText: "x".repeat(7 * 1048576) }, "unreadable"],
    ["back while gone, but unreadable", { e: "файл не в кодировке UTF-8" }, { ...state, gone: true, dirty: true }, "unreadable"],
    ["the file went away", { e: "файл не найден" }, state, "gone"],
    ["it went away again", { e: "файл не найден" }, { ...state, gone: true }, "none"],
    ["our own save came back", file("диск"), state, "same"],
    ["it came back as it was", file("диск"), { ...state, gone: true, dirty: true }, "same"],
    ["changed under a clean document", file("новое"), state, "reload"],
    ["changed to what the editor holds", file("правка"), { ...state, dirty: true, editorText: "правка" }, "reload"],
    ["changed under unsaved edits", file("новое"), { ...state, dirty: true, editorText: "правка" }, "conflict"],
    // A gone file leaves the document unsaved, so its return with other text asks.
    ["came back changed while gone", file("новое"), { ...state, gone: true, dirty: true }, "conflict"],
  ];
  for (const [what, read, st, want] of cases) assert.equal(diskAction(read, st), want, what);
});

test("the file opened at start: the last one that is not an image", () => {
  const cases = [
    [[], null],
    [["/p/a.png"], null],
    [["/p/a.png", "/p/b.md"], "/p/b.md"],
    [["/p/b.md", "/p/a.png"], "/p/b.md"],
    [["/p/one.md", "/p/two.md"], "/p/two.md"],
    [["/p/x.JPEG", "/p/y.Svg", "/p/z.avif", "/p/w.ico"], null],
    // Other kinds are opened as text and fail with the back end's message.
    [["/p/a.md", "/p/report.pdf"], "/p/report.pdf"],
    [["/p/a.md", ""], ""],
    [["notes.md"], "notes.md"],
    [["/p/a.md", "/p/photo.png.md", "/p/b.gif"], "/p/photo.png.md"],
  ];
  for (const [paths, want] of cases) assert.equal(pendingToOpen(paths), want, JSON.stringify(paths));
});

test("the recovery offer's text", () => {
  // 2026-12-18 20:50 UTC
  const savedAt = Date.UTC(2026, 11, 18, 20, 50) / 1000;
  const time = (zone) => new Date(savedAt * 1000).toLocaleString("ru-RU", { day: "numeric", month: "long", hour: "2-digit", minute: "2-digit", timeZone: zone });
  assert.match(time("UTC"), /^18 декабря.*20:50$/);
  const offer = (path, diskChanged) => ({ id: `${savedAt}-0`, draft: { path, text: "", eol: "lf", bom: false, diskHash: null, savedAt }, diskChanged });
  const cases = [
    [offer("/home/u/Заметки.md", false), `Найдены несохранённые изменения в «Заметки.md» (${time("UTC")}).`],
    [offer("/home/u/Заметки.md", true), `Найдены несохранённые изменения в «Заметки.md» (${time("UTC")}). Файл на диске с тех пор изменился.`],
    [offer(null, false), `Найдены несохранённые изменения в безымянном документе (${time("UTC")}).`],
    [offer(null, true), `Найдены несохранённые изменения в безымянном документе (${time("UTC")}).`],
  ];
  for (const [rec, want] of cases) assert.equal(recoveryText(rec, "UTC"), want);
  // The local time of the zone it is shown in.
  assert.match(recoveryText(offer(null, false), "Asia/Tokyo"), /\(19 декабря.*05:50\)\.$/);
});
