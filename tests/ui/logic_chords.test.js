// Keyboard chords by physical key: the chord of an event, the command it runs and the label that
// shows it, on this platform and on macOS.
import { test } from "node:test";
import assert from "node:assert/strict";
import { chordLabel, chordOf, commandFor, SHORTCUTS } from "../../ui/logic.js";

/** A keydown event as the page sees it; only the fields the chord functions read. */
const key = (code, mods = {}, extra = {}) => ({
  code,
  key: extra.key ?? code,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  isComposing: false,
  keyCode: extra.keyCode ?? 65,
  ...mods,
  ...extra,
});
const ctrl = { ctrlKey: true };
const cmd = { metaKey: true };

test("every chord is unique and of the form Mod+[Alt+][Shift+]code", () => {
  const chords = Object.values(SHORTCUTS);
  assert.equal(new Set(chords).size, chords.length);
  for (const chord of chords) assert.match(chord, /^Mod\+(Alt\+)?(Shift\+)?(Key[A-Z]|Digit[0-9]|Backslash|Period|Equal|Minus)$/);
  for (const id of ["select-all", "hr", "image", "sync-scroll"]) assert.equal(Object.hasOwn(SHORTCUTS, id), false, id);
});

test("chordOf reads the physical key and the modifiers, and nothing during a composition", () => {
  const cases = [
    ["Ctrl+B", key("KeyB", ctrl), false, "Mod+KeyB"],
    // The Russian layout puts "и" on the key of B: the chord is still that key.
    ["Ctrl+B under a Russian layout", key("KeyB", ctrl, { key: "и" }), false, "Mod+KeyB"],
    ["Ctrl+Alt+Shift+Z", key("KeyZ", { ctrlKey: true, altKey: true, shiftKey: true }), false, "Mod+Alt+Shift+KeyZ"],
    ["AltGr is reported as Ctrl with Alt", key("KeyC", { ctrlKey: true, altKey: true }), false, "Mod+Alt+KeyC"],
    ["the Windows key is not looked at", key("KeyB", { ctrlKey: true, metaKey: true }), false, "Mod+KeyB"],
    ["no main modifier", key("KeyB", { shiftKey: true }), false, null],
    ["Meta alone is not Mod off macOS", key("KeyB", cmd), false, null],
    ["composing", key("KeyB", ctrl, { isComposing: true }), false, null],
    ["the composition key code", key("KeyB", ctrl, { keyCode: 229 }), false, null],
    ["Command on macOS", key("KeyS", { metaKey: true, shiftKey: true }), true, "Mod+Shift+KeyS"],
    ["Ctrl alone on macOS", key("KeyS", ctrl), true, null],
    ["Command with Ctrl on macOS", key("KeyS", { metaKey: true, ctrlKey: true }), true, null],
  ];
  for (const [name, e, mac, chord] of cases) assert.equal(chordOf(e, mac), chord, name);
});

test("commandFor finds the command of the chord, with Shift+Equal zooming in too", () => {
  const cases = [
    [key("KeyS", ctrl), "save"],
    [key("KeyS", { ctrlKey: true, shiftKey: true }), "save-as"],
    [key("KeyZ", ctrl), "undo"],
    [key("KeyZ", { ctrlKey: true, shiftKey: true }), "redo"],
    [key("KeyF", { ctrlKey: true, altKey: true }), "replace"],
    [key("KeyC", { ctrlKey: true, altKey: true }), "codeblock"],
    [key("Digit1", { ctrlKey: true, altKey: true }), "h1"],
    [key("Digit1", ctrl), "mode-edit"],
    [key("Digit0", ctrl), "zoom-reset"],
    [key("Digit0", { ctrlKey: true, altKey: true }), "paragraph"],
    [key("Period", { ctrlKey: true, shiftKey: true }), "quote"],
    [key("Backslash", ctrl), "sidebar"],
    [key("Equal", ctrl), "zoom-in"],
    [key("Equal", { ctrlKey: true, shiftKey: true }), "zoom-in"],
    [key("Minus", ctrl), "zoom-out"],
    [key("Minus", { ctrlKey: true, shiftKey: true }), null],
    // Ctrl+A stays the web view's own select-all.
    [key("KeyA", ctrl), null],
    [key("KeyB", {}), null],
    [key("KeyB", ctrl, { isComposing: true }), null],
  ];
  for (const [e, id] of cases) assert.equal(commandFor(e, false), id, JSON.stringify(e));
  assert.equal(commandFor(key("KeyB", cmd), true), "bold");
  assert.equal(commandFor(key("KeyB", ctrl), true), null);
});

test("chordLabel shows the chord as the platform writes it, and nothing without one", () => {
  const cases = [
    ["save-as", "Ctrl+Shift+S", "⇧⌘S"],
    ["new", "Ctrl+N", "⌘N"],
    ["replace", "Ctrl+Alt+F", "⌥⌘F"],
    ["h2", "Ctrl+Alt+2", "⌥⌘2"],
    ["quote", "Ctrl+Shift+.", "⇧⌘."],
    ["sidebar", "Ctrl+\\", "⌘\\"],
    ["zoom-in", "Ctrl++", "⌘+"],
    ["zoom-out", "Ctrl+\u2212", "⌘\u2212"],
    ["mode-preview", "Ctrl+3", "⌘3"],
    ["theme", "Ctrl+Shift+L", "⇧⌘L"],
    ["hr", "", ""],
    ["select-all", "", ""],
    ["no-such-command", "", ""],
    ["toString", "", ""],
  ];
  for (const [id, other, mac] of cases) {
    assert.equal(chordLabel(id, false), other, id);
    assert.equal(chordLabel(id, true), mac, id + " on macOS");
  }
});
