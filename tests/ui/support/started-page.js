// The whole page as the program starts it: the controller's own start-up against the fake back
// end, waited for until the page marks itself ready.
import { PAGE_WAIT_MS } from "./browser.js";

/** Opens the page with `fake` seeding the back end; answers what `browser.open` answers. */
export async function startPage(browser, fake = {}, options = {}) {
  const opened = await browser.open({ ...options, fake, start: true });
  await opened.page.waitForFunction(() => document.body.dataset.ready === "1");
  return opened;
}

/** Waits in the page until `predicate` (a function run there, given `arg`) answers truthy; the
 * bound is generous because the machine may be busy. */
export function until(page, predicate, arg) {
  return page.waitForFunction(predicate, arg ?? null, { timeout: PAGE_WAIT_MS });
}

/** The arguments of every call of `cmd` so far. */
export function callsOf(page, cmd) {
  return page.evaluate((name) => __fake.callsOf(name), cmd);
}

/** Milliseconds of the page's clock. */
export function pause(page, ms) {
  return page.evaluate((t) => new Promise((resolve) => setTimeout(resolve, t)), ms);
}

/** The texts shown now: title-bar name, dot, window title, banners, toasts and the modal. */
export function shown(page) {
  return page.evaluate(() => ({
    name: document.getElementById("app-doc-name").textContent,
    untitled: document.getElementById("app-doc-name").classList.contains("untitled"),
    tooltip: document.getElementById("app-doc-name").title,
    dot: !document.getElementById("app-dirty").hidden,
    title: document.title,
    windowTitle: __fake.state.title,
    noDoc: document.body.classList.contains("no-doc"),
    banners: [...document.querySelectorAll("#app-banners .banner")].map((b) => ({
      id: b.dataset.banner,
      kind: b.className.replace(/^banner\s*/, ""),
      text: b.querySelector(".banner-text").textContent,
      actions: [...b.querySelectorAll("button")].map((x) => x.textContent + (x.classList.contains("primary") ? " *" : "")),
    })),
    toasts: [...document.querySelectorAll("#app-toasts .toast")].map((t) => (t.classList.contains("error") ? "error: " : "") + t.textContent),
    modal: document.getElementById("app-modal").hidden
      ? null
      : {
          title: document.getElementById("app-modal-title").textContent,
          text: document.getElementById("app-modal-text").textContent,
          buttons: [...document.querySelectorAll("#app-modal-actions > *")].map((b) => (b.tagName === "BUTTON" ? b.dataset.id : "|")),
        },
  }));
}

/** Clicks the modal button with `id` once the dialog is shown. */
export async function choose(page, id) {
  await until(page, () => !document.getElementById("app-modal").hidden);
  await page.click(`#app-modal-actions button[data-id="${id}"]`);
}

/** Clicks the action labelled `label` of the banner `id`. */
export function bannerAction(page, id, label) {
  return page.click(`#app-banners [data-banner="${id}"] button:text-is("${label}")`);
}
