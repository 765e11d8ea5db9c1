#!/usr/bin/env bash
# The headless command runner: answers on stdout with exit 0, failures on stderr with exit 1.
set -u
cmd="$1"
fail=0
check() { # name expected-rc expected-stdout expected-stderr-substring args...
  local name=$1 rc=$2 out=$3 err=$4; shift 4
  local got_out got_err got_rc
  got_out=$("$cmd" "$@" 2>/tmp/scpt-cmd-err.$$); got_rc=$?
  got_err=$(cat /tmp/scpt-cmd-err.$$)
  if [ "$got_rc" != "$rc" ] || [ "$got_out" != "$out" ] || [[ "$got_err" != *"$err"* ]]; then
    echo "FAIL $name: rc=$got_rc out=[$got_out] err=[$got_err]"; fail=1
  else
    echo "ok   $name"
  fi
}
check take_pending 0 '[]' '' take_pending '{}'
check unknown-name 1 '' 'Quit' Quit '{}'
check argument-error 1 '' 'dirty' set_dirty '{"dirty":"x"}'
check stdin-args 0 'null' '' set_dirty - <<<'{"dirty":true}'
# Raw HTML on which the HTML parser fails an assertion: the program answers with it as text.
check unreadable-html 0 '"&lt;table&gt;&lt;svg&gt;&lt;select&gt;&lt;title&gt;&lt;select&gt;&lt;td&gt;\n"' '' \
  render '{"req":{"text":"<table><svg><select><title><select><td>","dir":"/tmp","remoteImages":false}}'
rm -f /tmp/scpt-cmd-err.$$
exit $fail
