// Builds the editor component into ui/vendor/cm: one entry module and its chunks. The output is
// committed (the native build packs it and needs no node), so the build must be byte-reproducible:
// same sources and versions, same bytes. `--out DIR` writes elsewhere (used to check the committed
// copy against a fresh build).
import { build } from "esbuild";
import { rmSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");

// The Markdown language's HTML comes on demand (see cm-html-on-demand.js); every other importer,
// the fenced-code languages among them, keeps the package itself.
const htmlOnDemand = {
  name: "html-on-demand",
  setup(b) {
    b.onResolve({ filter: /^@codemirror\/lang-html$/ }, (args) =>
      /[\\/]@codemirror[\\/]lang-markdown[\\/]/.test(args.importer) ? { path: resolve(root, "tools/cm-html-on-demand.js") } : undefined,
    );
  },
};
const outArg = process.argv.indexOf("--out");
const outdir = outArg > 0 ? resolve(process.argv[outArg + 1]) : resolve(root, "ui/vendor/cm");

rmSync(outdir, { recursive: true, force: true });
await build({
  absWorkingDir: root,
  entryPoints: { codemirror: "tools/cm-entry.js" },
  outdir,
  bundle: true,
  splitting: true,
  format: "esm",
  entryNames: "[name]",
  chunkNames: "chunk-[hash]",
  minify: true,
  legalComments: "none",
  target: "es2022",
  charset: "utf8",
  logLevel: "warning",
  plugins: [htmlOnDemand],
});
