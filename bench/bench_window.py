"""Large documents in the real window: the test build under a private Xvfb, split view, the
default window. For each document (real Markdown: the READMEs and CHANGELOGs under
node_modules, repeated to size) it prints, beside its target:
  first    from exec of the program with the document to the preview's first block shown
  at ...   the steps of the open, from exec: the page's load started, the page shown, the editor
           built, the render asked for, sent, its answer taken, the preview updated
  open     from exec of the program with the document to its end shown in the preview
  gap      the longest gap between frames from the first key typed to 0.5 s after the preview
           showed the typed word
  preview  from the last key to the preview showing the typed word (painted), and its shares:
           delay (to the render asked for), request (the text sent), back end (to the answer's
           start), reply (the answer read), apply (the preview and outline updated), paint
  web MB / app MB   peak resident memory of the web process and of the program
and the start-up of the program without a document against a bare WebKitGTK window loading a
static page (bench's bare_window), as ratios of interleaved pairs: exec to the page shown and
taking input (app s), and to the end of its start-up, the editor built (editor s).
With --against, the program of another build folder runs in turn with this one: each document
opens in both, alternately first, and each start-up pair has a bare window of its own, so two
builds compare in one run.
Runs are interleaved across the documents; minimum and median are printed.

    python3 bench/bench_window.py [--runs N] [--pairs N] [--only NAME,...] [--against BUILD]
"""
import argparse
import base64
import json
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), 'tests', 'e2e'))

import harness  # noqa: E402

BARE_WINDOW = os.path.join(harness.BUILD, 'bench', 'bare_window')
MIB = 1024 * 1024

# The page after its start-up and after an opened document's end reached the preview, painted:
# a check in a frame callback, answered after that frame was drawn.
AFTER_PAINT = "await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));"
# When the preview's first block was drawn, as wall-clock milliseconds, or null before. The page
# may be busy for seconds right after that frame (a large document going in), so the check cannot
# wait for it: an observer set up at the first check takes the time of the frame that draws the
# first block, or of the next frame when one is already there.
BEGUN = """
const a = document.getElementById('app-preview');
if (!a) return null;
const rec = (window.__benchFirst ??= (() => {
  const r = {at: null};
  const mark = () => requestAnimationFrame(() => { r.at ??= performance.timeOrigin + performance.now(); });
  if (a.firstElementChild) mark();
  else {
    const o = new MutationObserver(() => { if (a.firstElementChild) { o.disconnect(); mark(); } });
    o.observe(a, {childList: true});
  }
  return r;
})());
return rec.at;
"""
# A large document holds the blocks far from the screen out of the page, in empty groups: its end
# is shown once the preview, scrolled to its end as the user would, draws it.
SHOWN = ("const a = document.getElementById('app-preview'); const last = a && a.lastElementChild;"
         " if (last && last.classList.contains('preview-group') && !last.firstChild)"
         " document.getElementById('app-preview-scroll').scrollTop = 1e9;"
         " if (!last || !last.textContent.includes(arguments[0])) return false; "
         + AFTER_PAINT + " return true;")

# Where the open spent its time: wall-clock milliseconds of the page's start and of its steps
# marked on the page's timeline (the last of each: the open's, as nothing was typed yet).
OPEN_ROAD = """
const at = (name) => { const m = performance.getEntriesByName(name, 'mark').at(-1); return m ? performance.timeOrigin + m.startTime : null; };
return {page: performance.timeOrigin, shown: at('start:shown'), editor: at('start:editor'), asked: at('render:asked'),
        sent: at('render:sent'), answered: at('render:answered'), applied: at('render:applied')};
"""

# Puts the caret at the end of line `n`, shows it at the top of the editor, and starts the
# recorders: every frame's time, every key's time, and when the typed word reached the preview.
PREPARE = """
const n = arguments[0], word = arguments[1];
const editor = __scpt.editor();
const line = editor.view.state.doc.line(n);
editor.view.dispatch({selection: {anchor: line.to}});
editor.gotoLine(n);
editor.view.dispatch({selection: {anchor: line.to}});
editor.focus();
await new Promise((r) => setTimeout(r, 1500));
const rec = (window.__bench = {frames: [], keys: [], shown: null});
const tick = (t) => { rec.frames.push(performance.now()); if (!rec.stop) requestAnimationFrame(tick); };
requestAnimationFrame(tick);
document.addEventListener('keydown', () => rec.keys.push(performance.now()), true);
// When the back end's answer to a render starts to arrive: the bridge reads its body then (as
// bytes in this build, as text in older ones).
if (!window.__benchText) {
  for (const name of ['text', 'arrayBuffer']) {
    const read = Response.prototype[name];
    Response.prototype[name] = function () {
      if (new URL(this.url).pathname === '/render') window.__bench.answer = performance.now();
      return read.call(this);
    };
  }
  window.__benchText = true;
}
const article = document.getElementById('app-preview');
new MutationObserver((records) => {
  if (rec.shown !== null) return;
  for (const r of records) for (const node of r.addedNodes) {
    if (node.textContent && node.textContent.includes(word)) {
      requestAnimationFrame(() => setTimeout(() => { if (rec.shown === null) rec.shown = performance.now(); }, 0));
      return;
    }
  }
}).observe(article, {childList: true, subtree: true});
return document.activeElement && !!document.activeElement.closest('.cm-editor');
"""

# The figures of one typing run once the preview has shown the word and 0.5 s have passed.
COLLECT = """
const rec = window.__bench;
if (rec.shown === null || rec.keys.length < arguments[0]) return null;
if (performance.now() < rec.shown + 500) return null;
rec.stop = true;
const first = rec.keys[0], last = rec.keys[rec.keys.length - 1];
let gap = 0;
for (let i = 1; i < rec.frames.length; i++) {
  if (rec.frames[i] < first) continue;
  gap = Math.max(gap, rec.frames[i] - Math.max(rec.frames[i - 1], first));
  if (rec.frames[i] > rec.shown + 500) break;
}
const text = __scpt.editor().text();
const mark = (name) => performance.getEntriesByName('render:' + name, 'mark').at(-1)?.startTime ?? NaN;
const road = [last, mark('asked'), mark('sent'), window.__bench.answer ?? NaN, mark('answered'), mark('applied'), rec.shown];
const shares = road.slice(1).map((t, i) => t - road[i]);
return {gap, preview: rec.shown - last, shares, typed: text.includes(arguments[1])};
"""


def markdown_sources():
    root = os.path.join(os.path.dirname(HERE), 'node_modules')
    found = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if name.lower() in ('readme.md', 'changelog.md'):
                with open(os.path.join(folder, name), encoding='utf-8', errors='replace') as f:
                    found.append(f.read().strip('\ufeff'))
    if not found:
        raise SystemExit('bench_window: no READMEs under node_modules (run scripts/setup.sh)')
    return found


def repeated_to(size, sources, marker):
    """Real Markdown repeated until the UTF-8 text holds `size` bytes, then the end marker."""
    parts, total, i = [], 0, 0
    while total < size:
        part = sources[i % len(sources)] + '\n\n'
        parts.append(part)
        total += len(part.encode())
        i += 1
    text = ''.join(parts).encode()[:size].decode('utf-8', errors='ignore')
    return text.rsplit('\n', 1)[0] + '\n\n' + marker + '\n'


def png_line(size):
    """A Markdown image whose source is a base64 PNG (noise), one line of about `size` bytes."""
    side = int(((size * 3 // 4) / 3) ** 0.5)
    noise = os.urandom(side * side * 3)
    rows = b''.join(b'\x00' + noise[y * side * 3:(y + 1) * side * 3] for y in range(side))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 2, 0, 0, 0))
           + chunk(b'IDAT', zlib.compress(rows, 1)) + chunk(b'IEND', b''))
    return '![шум](data:image/png;base64,' + base64.b64encode(png).decode() + ')'


def render_delay(text):
    """The page's render delay in ms for a text, by its length in UTF-16 code units."""
    units = len(text.encode('utf-16-le')) // 2
    return 1000 if units > 2_000_000 else 300 if units > 300_000 else 80


class Document:
    def __init__(self, name, text, marker, typing, target_open):
        self.name, self.text, self.marker, self.typing = name, text, marker, typing
        self.target_open, self.delay = target_open, render_delay(text)
        self.lines = text.count('\n') + 1


def documents(sources):
    def marked(name):
        return 'Конец документа ' + name.replace(' ', '-')
    docs = []
    for name, size in (('1.1 MB', 1_100_000), ('2.2 MB', 2_200_000)):
        docs.append(Document(name, repeated_to(size, sources, marked(name)), marked(name), True, 2.0))
    # The long line stands in the first screen, so the window opens on it.
    around = repeated_to(60_000, sources, '')
    first = around.index('\n\n') + 2
    line = around[:first] + png_line(1_000_000) + '\n\n' + around[first:] + marked('1 MB line') + '\n'
    docs.append(Document('1 MB line', line, marked('1 MB line'), True, 1.0))
    big = repeated_to(20 * MIB - 64 * 1024, sources, marked('20 MiB'))
    docs.append(Document('20 MiB', big, marked('20 MiB'), False, 5.0))
    return docs


def family_memory(pid, field='VmHWM'):
    """Peak (or, with field VmRSS, current) resident MB of the program and of its web process."""
    def status(p):
        try:
            with open('/proc/%d/status' % p) as f:
                return {k: v.strip() for k, v in (line.split(':', 1) for line in f if ':' in line)}
        except OSError:
            return {}

    def children(p):
        try:
            with open('/proc/%d/task/%d/children' % (p, p)) as f:
                return [int(c) for c in f.read().split()]
        except OSError:
            return []
    peak = lambda s: int(s.get(field, '0 kB').split()[0]) / 1024
    web, todo = 0.0, children(pid)
    while todo:
        p = todo.pop()
        todo += children(p)
        s = status(p)
        if s.get('Name', '').startswith('WebKitWebProces'):
            web = max(web, peak(s))
    return web, peak(status(pid))


class OverCap(Exception):
    pass


def open_run(doc, folder, xvfb_env, timeout, cap_mb, program_path):
    path = os.path.join(folder, 'документ.md')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(doc.text)
    program = harness.Program(path, env=xvfb_env)
    program.args[0] = program_path
    start = time.monotonic()
    start_wall = time.time()
    program.start(wait_ready=False)
    result = {}
    try:
        def shown():
            if program.process.poll() is not None:
                raise RuntimeError('the program ended: ' + program.stderr())
            if sum(family_memory(program.process.pid, 'VmRSS')) > cap_mb:
                raise OverCap()
            try:
                if 'first' not in result:
                    drawn = program.control.run(BEGUN, 5)
                    if drawn:
                        result['first'] = drawn / 1000 - start_wall
                done = program.control.run(SHOWN.replace('arguments[0]', json.dumps(doc.marker)), 5)
                if done:
                    result.setdefault('first', time.monotonic() - start)
                return done
            except (OSError, RuntimeError, ValueError):
                return False
        harness.wait_for(shown, timeout=timeout, interval=0.025, what=doc.name + ' shown')
        result['open'] = time.monotonic() - start
        road = program.control.run(OPEN_ROAD, 10)
        for step in ROAD:
            result['at ' + step] = None if road.get(step) is None else road[step] / 1000 - start_wall
        if doc.typing:
            result.update(type_run(doc, program))
        result['web'], result['app'] = family_memory(program.process.pid)
    except (TimeoutError, OverCap) as stopped:
        result.setdefault('first', None)
        result.setdefault('open', None)
        result['stopped'] = 'over the memory cap' if isinstance(stopped, OverCap) else 'timed out'
        result['web'], result['app'] = family_memory(program.process.pid)
    finally:
        program.stop()
    return result


def type_run(doc, program):
    word = 'qzxv%d' % (int(time.monotonic() * 1000) % 100000)
    line = middle_text_line(doc.text)
    harness.wait_for(lambda: program.control.run(PREPARE.replace('arguments[0]', str(line))
                                                 .replace('arguments[1]', json.dumps(word)), 60),
                     timeout=60, what='the caret in the editor')
    window = program.window()
    subprocess.run(['xdotool', 'windowfocus', '--sync', str(window)], check=True)
    subprocess.run(['xdotool', 'type', '--delay', '120', ' ' + word], check=True)
    script = COLLECT.replace('arguments[0]', str(len(word) + 1)).replace('arguments[1]', json.dumps(word))
    figures = harness.wait_for(lambda: program.control.run(script, 60), timeout=90, interval=0.1,
                               what='the typed word in the preview')
    if not figures['typed']:
        raise RuntimeError('the typed word is not in the editor')
    shares = dict(zip(SHARES, (None if v is None else v / 1000 for v in figures['shares'])))
    return dict(shares, gap=figures['gap'] / 1000, preview=figures['preview'] / 1000)


# The steps of an open, each printed as seconds from exec.
ROAD = ('page', 'shown', 'editor', 'asked', 'sent', 'answered', 'applied')

# The shares of last key -> preview, in the order of the render road.
SHARES = ('delay', 'request', 'back end', 'reply', 'apply', 'paint')


def middle_text_line(text):
    """A line near the middle of the document that ends a plain paragraph line."""
    lines = text.split('\n')
    for n in range(len(lines) // 2, len(lines)):
        s = lines[n]
        if 20 < len(s) < 200 and s[0].isalpha() and (n + 1 >= len(lines) or lines[n + 1] == ''):
            return n + 1
    return len(lines) // 2


def startup_pair(env, page_uri, bare_first, program_path):
    if not bare_first:
        app_time = program_startup(env, program_path)
    bare_start = time.monotonic()
    bare = subprocess.Popen([BARE_WINDOW, page_uri], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    try:
        if bare.stdout.readline().strip() != 'ready':
            raise RuntimeError('bare_window did not load its page')
        bare_time = time.monotonic() - bare_start
    finally:
        harness.stop_process(bare)
    if bare_first:
        app_time = program_startup(env, program_path)
    return bare_time, app_time


# Answers false at once in any document but the page; in the page, waits for the state `WHEN` and
# answers true. The page then tells it as the bare window tells its load, when it happens, instead
# of at the next of a series of polls, each a script run in the starting page.
AWAIT_PAGE = """
if (location.protocol !== 'app:') return false;
const ready = () => document.readyState === 'complete' && !!window.__scriptory && (WHEN);
if (!ready()) await new Promise((resolve) => {
  const check = () => { if (ready()) { observer.disconnect(); resolve(); } };
  const observer = new MutationObserver(check);
  observer.observe(document, {attributes: true, subtree: true, attributeFilter: ['data-shown', 'data-ready']});
  document.addEventListener('readystatechange', check);
  check();
});
return true;
"""
# The page is up and takes input (the welcome screen shown; commands wait for the editor if they
# need it), or a build that tells only the end of its start-up has ended it.
AWAIT_SHOWN = AWAIT_PAGE.replace('WHEN', "document.body?.dataset.shown === '1' || document.body?.dataset.ready === '1'")
# The start-up has ended: the editor is built.
AWAIT_READY = AWAIT_PAGE.replace('WHEN', "document.body?.dataset.ready === '1'")


def page_state(program, script):
    try:
        return program.control.run(script, 30)
    except (OSError, RuntimeError, ValueError):
        return False  # no socket or no page yet


def program_startup(env, program_path):
    """Seconds from exec to the page shown and to its start-up's end."""
    program = harness.Program(env=env)
    program.args[0] = program_path
    start = time.monotonic()
    program.start(wait_ready=False)
    try:
        times = []
        for script in (AWAIT_SHOWN, AWAIT_READY):
            harness.wait_for(lambda: program.process.poll() is not None or page_state(program, script),
                             timeout=30, interval=0.01, what='the page to be ready')
            times.append(time.monotonic() - start)
        return tuple(times)
    finally:
        program.stop()


def fmt(values, unit_scale=1.0, digits=2):
    real = [v for v in values if v is not None]
    if not real:
        return '%9s %9s' % ('-', '-')
    missing = '(%d of %d runs stopped)' % (len(values) - len(real), len(values)) if len(real) < len(values) else ''
    return '%9.*f %9.*f %s' % (digits, min(real) * unit_scale, digits, statistics.median(real) * unit_scale,
                               missing)


def main(argv):
    parser = argparse.ArgumentParser(description='Large documents in the real window.')
    parser.add_argument('--runs', type=int, default=3, help='runs per document (20 MiB: one less, at least 1)')
    parser.add_argument('--pairs', type=int, default=9, help='start-up pairs')
    parser.add_argument('--only', default='', help='comma-separated document names, or "startup"')
    parser.add_argument('--timeout', type=float, default=240, help='seconds allowed for one open')
    parser.add_argument('--against', default='', help='another build folder: its program starts in turn with this one')
    parser.add_argument('--memory-cap', type=float, default=6000,
                        help='MB of program and web process together at which an open is stopped (a shared machine)')
    args = parser.parse_args(argv)
    if not os.access(harness.PROGRAM, os.X_OK) or not os.access(BARE_WINDOW, os.X_OK):
        print('bench_window: build first (bash scripts/build.sh)', file=sys.stderr)
        return 1
    only = [s.strip() for s in args.only.split(',') if s.strip()]
    programs = [('start-up', harness.PROGRAM)]
    if args.against:
        other = os.path.join(args.against, 'src', 'main', 'scriptory')
        if not os.access(other, os.X_OK):
            print('bench_window: no program in ' + args.against, file=sys.stderr)
            return 1
        programs.append(('against', other))
    docs = [d for d in documents(markdown_sources()) if not only or d.name in only]
    xvfb = harness.Xvfb().start()
    env = dict(os.environ, DISPLAY=xvfb.display, GSETTINGS_BACKEND='memory', NO_AT_BRIDGE='1')
    env.pop('WAYLAND_DISPLAY', None)
    os.environ.update(DISPLAY=xvfb.display)
    folder = tempfile.mkdtemp(prefix='scriptory-bench-')
    results = {(label, d.name): [] for label, _ in programs for d in docs}
    try:
        for run in range(args.runs):
            for doc in docs:
                if doc.name == '20 MiB' and run >= max(1, args.runs - 1):
                    continue
                for label, path in programs if run % 2 == 0 else programs[::-1]:
                    results[label, doc.name].append(open_run(doc, folder, env, args.timeout, args.memory_cap, path))
                    print('.', end='', file=sys.stderr, flush=True)
        pairs = {label: [] for label, _ in programs}
        if not only or 'startup' in only:
            page = os.path.join(folder, 'static.html')
            with open(page, 'w', encoding='utf-8') as f:
                f.write('<!doctype html><meta charset="utf-8"><title>static</title><p>Статическая страница</p>')
            for i in range(args.pairs):
                turn = programs if i % 2 == 0 else programs[::-1]
                for label, path in turn:
                    pairs[label].append(startup_pair(env, 'file://' + page, (i // 2) % 2 == 0, path))
                print(',', end='', file=sys.stderr, flush=True)
        print(file=sys.stderr)
    finally:
        xvfb.stop()
        subprocess.run(['rm', '-rf', folder])

    print('split view, 1280 x 820; min and median of interleaved runs; targets after "|"')
    print('%-10s %-8s %19s   %s' % ('document', 'figure', 'min    median', 'target'))
    for doc, (label, _) in ((doc, program) for doc in docs for program in programs):
        rows = results[label, doc.name]
        col = lambda key: [r.get(key) for r in rows]
        name = doc.name if label == 'start-up' else '  against'
        print('%-10s %-8s %s   (%d lines, %.1f MB)' % (name, 'first s', fmt(col('first')), doc.lines,
                                                     len(doc.text.encode()) / 1e6))
        for step in ROAD:
            print('%-10s %-8s %s' % ('', 'at ' + step, fmt(col('at ' + step), digits=3)))
        print('%-10s %-8s %s | %.1f s' % ('', 'open s', fmt(col('open')), doc.target_open))
        if doc.typing:
            print('%-10s %-8s %s | 0.050 s (0.150 s at most)' % ('', 'gap s', fmt(col('gap'), digits=3)))
            print('%-10s %-8s %s | %.3f s (%.3f s at most)' % ('', 'preview', fmt(col('preview'), digits=3),
                                                              doc.delay / 1000 + 0.3, doc.delay / 1000 + 0.8))
            for share in SHARES:
                print('%-10s %-8s %s' % ('', share, fmt(col(share), digits=3)))
        print('%-10s %-8s %s | %s' % ('', 'web MB', fmt(col('web'), digits=0),
                                      '1024 (2048 at most)' if doc.name == '20 MiB' else ''))
        print('%-10s %-8s %s' % ('', 'app MB', fmt(col('app'), digits=0)))
    for label, rows in pairs.items():
        if not rows:
            continue
        print('%-10s %-8s %s' % (label, 'bare s', fmt([b for b, _ in rows], digits=3)))
        print('%-10s %-8s %s' % ('', 'app s', fmt([a[0] for _, a in rows], digits=3)))
        print('%-10s %-8s %s | 1.30 (1.50 at most)' % ('', 'ratio', fmt([a[0] / b for b, a in rows])))
        print('%-10s %-8s %s' % ('', 'editor s', fmt([a[1] for _, a in rows], digits=3)))
        print('%-10s %-8s %s' % ('', 'ratio', fmt([a[1] / b for b, a in rows])))
    if args.against:
        print('against: ' + args.against)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
