#!/usr/bin/env bash
# open_file, read_file and save_file through the headless runner: the records and their key order.
set -u
cmd=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The runner's opens and saves update the recent list: keep it out of the user's settings.
export XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
fail=0
fnv() { python3 -c 'import sys
h=0xcbf29ce484222325
for b in sys.argv[1].encode(): h=((h^b)*0x100000001b3)%(1<<64)
print("%016x"%h)' "$1"; }
expect() { # name expected actual
  if [ "$2" != "$3" ]; then echo "FAIL $1: expected [$2] got [$3]"; fail=1; else echo "ok   $1"; fi
}

printf '\xEF\xBB\xBFa\r\nb\r\n' >"$dir/a.md"
record="{\"path\":\"$dir/a.md\",\"name\":\"a.md\",\"dir\":\"$dir\",\"text\":\"a\\nb\\n\",\"eol\":\"crlf\",\"mixed\":false,\"bom\":true,\"hash\":\"$(fnv $'a\nb\n')\"}"
expect open_file "$record" "$("$cmd" open_file "{\"path\":\"$dir/a.md\"}")"
expect read_file "$record" "$("$cmd" read_file "{\"path\":\"$dir/a.md\"}")"

saved=$(cd "$dir" && "$cmd" save_file '{"path":"b.md","text":"x\ny\n","eol":"crlf","bom":false}')
expect save_file "{\"path\":\"$dir/b.md\",\"name\":\"b.md\",\"dir\":\"$dir\",\"hash\":\"$(fnv $'x\ny\n')\"}" "$saved"
expect save_file-bytes "$(printf 'x\r\ny\r\n' | od -An -tx1)" "$(od -An -tx1 <"$dir/b.md")"

expect missing "файл не найден" "$("$cmd" read_file "{\"path\":\"$dir/none.md\"}" 2>&1)"
mkfifo "$dir/fifo.md"
expect fifo "это не файл" "$(timeout 10 "$cmd" open_file "{\"path\":\"$dir/fifo.md\"}" 2>&1)"
expect recent "$dir/b.md" "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["recent"][0])' "$dir/config/org.scriptory.Scriptory/settings.json")"
# A watch kept running by the runner prints one line per outside change.
printf 'start\n' >"$dir/w.md"
SCRIPTORY_CMD_LINGER=1.5 "$cmd" open_file "{\"path\":\"$dir/w.md\"}" >/dev/null 2>"$dir/events" &
runner=$!
sleep 0.4
printf 'changed elsewhere\n' >>"$dir/w.md"
wait "$runner"
expect watch "file-changed \"$dir/w.md\"" "$(cat "$dir/events")"
exit $fail
