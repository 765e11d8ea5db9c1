// The served frame with a document shown, and the page's editor and preview modules built into
// it the way the controller builds them, without the controller's start-up: tests of those
// components drive them directly. In the page they are `__t.editor` and `__t.preview`; every
// report of the editor is logged in `__t.reports` ({kind, events, doc}).

/**
 * Opens the frame in `mode` ("edit", "split" or "preview") with the editor holding `text`.
 * Answers what `browser.open` answers.
 */
export async function openComponents(browser, { text = "", mode = "split", viewport, preview = true } = {}) {
  const opened = await browser.open({ viewport });
  await opened.page.evaluate(
    async ({ text, mode, preview }) => {
      const { Editor } = await import("/editor.js");
      document.body.classList.remove("no-doc", "mode-edit", "mode-split", "mode-preview");
      document.body.classList.add(`mode-${mode}`);
      const reports = [];
      const report = (kind) => (update) =>
        reports.push({ kind, events: update ? update.transactions.map((tr) => tr.annotation(tr.constructor.userEvent) ?? null) : [] });
      const editor = new Editor(document.getElementById("app-editor"), {
        onChange: report("change"),
        onSelection: report("selection"),
        onScroll: report("scroll"),
      });
      editor.load(text);
      globalThis.__t = { editor, reports };
      if (preview) {
        const { Preview } = await import("/preview.js");
        globalThis.__t.preview = new Preview(document.getElementById("app-preview-scroll"), document.getElementById("app-preview"), {
          onDecorate: (node) => reports.push({ kind: "decorate", tag: node.tagName }),
        });
      }
    },
    { text, mode, preview },
  );
  return opened;
}

/** Runs `fn(preview, arg)` in a page of openComponents, on its preview component; answers its result. */
export function inPreview(page, fn, arg) {
  return page.evaluate(`(async () => (${fn.toString()})(__t.preview, ${JSON.stringify(arg ?? null)}))()`);
}

/**
 * Waits until the pause of scroll synchronisation (after a mode switch or a jump) has ended, by
 * the time the page itself keeps for it.
 */
export function syncResumed(page) {
  return page.evaluate(async () => {
    const { ui } = (await import("/app.js")).testing;
    while (performance.now() < ui.syncPause) await new Promise((resolve) => setTimeout(resolve, ui.syncPause - performance.now() + 1));
  });
}

/** Waits for `frames` animation frames in the page (the editor measures in frame callbacks). */
export function frames(page, count = 2) {
  return page.evaluate(
    (n) => new Promise((resolve) => {
      const step = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
      step(n);
    }),
    count,
  );
}

/**
 * Opens the frame with a document shown and the controller's editing section mounted: the
 * editor holds `text`, the settings are the fake back end's, `ui.file.dir` is `dir`.
 */
export async function openEditing(browser, { text = "", mode = "split", dir = "", settings = {}, viewport, fake = {} } = {}) {
  const opened = await browser.open({ viewport, fake });
  await opened.page.evaluate(
    async ({ text, mode, dir, settings }) => {
      const app = (await import("/app.js")).testing;
      document.body.classList.remove("no-doc", "mode-edit", "mode-split", "mode-preview");
      document.body.classList.add(`mode-${mode}`);
      app.ui.settings = { ...__fake.settings, ...settings };
      // As the start-up decides it from the platform the back end names.
      app.ui.mac = __fake.platform === "macos";
      app.ui.open = true;
      app.ui.file = { ...app.UNTITLED, dir };
      await app.loadEditor();
      app.mountEditing();
      app.editor.load(text);
    },
    { text, mode, dir, settings },
  );
  return opened;
}
