// The content security policy the page is served under, with the origins the program uses: the
// page's own scripts (plus one hash per script asset), own and inline styles, images from the
// page, data URLs, https and local files, and connections only to the command bridge.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync } from "node:fs";
import { join, relative, sep } from "node:path";

export const LOCAL_FILES_ORIGIN = "mdfile://localhost";
export const BRIDGE_ORIGIN = "ipc://localhost";

/** Every file under the page folder, as "/"-separated paths relative to it, sorted. */
export function pageAssets(uiDir) {
  const found = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else found.push(relative(uiDir, path).split(sep).join("/"));
    }
  };
  walk(uiDir);
  return found.sort();
}

/** "'sha256-<Base64 digest>'" of every script asset. */
export function scriptHashes(uiDir) {
  return pageAssets(uiDir)
    .filter((path) => path.endsWith(".js"))
    .map((path) => `'sha256-${createHash("sha256").update(readFileSync(join(uiDir, path))).digest("base64")}'`);
}

export function pagePolicy(hashes) {
  return [
    "default-src 'self'",
    ["script-src 'self'", ...hashes].join(" "),
    "style-src 'self' 'unsafe-inline'",
    `img-src 'self' data: https: mdfile: ${LOCAL_FILES_ORIGIN}`,
    "font-src 'self' data:",
    `connect-src ipc: ${BRIDGE_ORIGIN}`,
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
  ].join("; ");
}
