#!/usr/bin/env bash
# The native test suites again, built with ThreadSanitizer: the task pools, the file watcher,
# the locks of the shared state and the renderer's shared caches.
set -euo pipefail
exec bash "$(dirname "$0")/../sanitized-tests.sh" tsan
