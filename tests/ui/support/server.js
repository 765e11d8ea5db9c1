// Serves the page folder over loopback the way the program serves its packed assets: the same
// path fallbacks, content types and, on every HTML answer, the page's policy header.
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { configuredPolicy, pageAssets, pagePolicy, scriptHashes } from "./policy.js";

const TYPES = { html: "text/html", css: "text/css", js: "text/javascript", png: "image/png" };

export function contentType(path) {
  return TYPES[path.slice(path.lastIndexOf(".") + 1)] ?? "application/octet-stream";
}

/** The asset a request path resolves to: the path, path.html, path/index.html, then index.html. */
export function resolveAsset(assets, urlPath) {
  let path = urlPath.endsWith("/") ? urlPath.slice(0, -1) : urlPath;
  try {
    path = decodeURIComponent(path);
  } catch {
    // An undecodable path names no asset; it falls back like any other unknown path.
  }
  path = path.replace(/^\//, "");
  if (path === "") path = "index.html";
  for (const candidate of [path, path + ".html", path + "/index.html", "index.html"]) {
    if (assets.has(candidate)) return candidate;
  }
  return null;
}

/** Starts the server on a free loopback port; answers {url, policy, misses, close}. */
export async function startPageServer(root, uiDir) {
  const assets = new Set(pageAssets(uiDir));
  const policy = pagePolicy(configuredPolicy(root), scriptHashes(uiDir));
  const misses = [];
  const server = createServer((req, res) => {
    const path = new URL(req.url, "http://localhost").pathname;
    const asset = resolveAsset(assets, path);
    // The page itself is the only request that may fall back; any other miss is a broken reference.
    if (asset !== path.replace(/^\//, "") && path !== "/") misses.push(path);
    if (!asset) {
      res.writeHead(500, { "Content-Type": "text/plain" });
      res.end("asset not found: index.html");
      return;
    }
    const headers = { "Content-Type": contentType(asset), "Cache-Control": "no-store" };
    if (asset.endsWith(".html")) headers["Content-Security-Policy"] = policy;
    res.writeHead(200, headers);
    res.end(readFileSync(join(uiDir, asset)));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    policy,
    misses,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
