#!/usr/bin/env bash
# Prints Ninja's job arguments for a build on this machine. A compiler process takes up to about
# 700 MB: start no more of them than free memory allows, and none while the machine is already
# busier than its processors (other builds beside ours).
set -euo pipefail
jobs="$(nproc)"
available_kb="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)"
memory_jobs=$((available_kb / 716800))
((memory_jobs < 1)) && memory_jobs=1
((memory_jobs < jobs)) && jobs=$memory_jobs
echo "-j$jobs -l$(nproc)"
