// The content security policy the page is served under: the program's configured policy with
// one hash per script asset added to script-src, as the program serves it.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync } from "node:fs";
import { join, relative, sep } from "node:path";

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

/**
 * The policy the program configures, read from the shell's own source so the two cannot drift:
 * the adjacent string literals of `kConfiguredPolicy`.
 */
export function configuredPolicy(root) {
  const source = readFileSync(join(root, "src/platform/content_policy.hpp"), "utf8");
  const definition = /kConfiguredPolicy\s*=\s*((?:\s*"[^"]*")+)\s*;/.exec(source);
  if (!definition) throw new Error("kConfiguredPolicy not found in src/platform/content_policy.hpp");
  return [...definition[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]).join("");
}

/** The served header: the configured policy with every script hash added to script-src. */
export function pagePolicy(policy, hashes) {
  return policy
    .split(";")
    .map((directive) => directive.trim())
    .filter(Boolean)
    .map((directive) => (directive.split(/\s+/)[0] === "script-src" ? [directive, ...hashes].join(" ") : directive))
    .join("; ");
}
