#!/usr/bin/env bash
# The native test suites again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
exec bash "$(dirname "$0")/../sanitized-tests.sh" asan
