#!/bin/bash
cat <<EOF
Hello $USER, today is $(date +%A).
EOF
cat <<-'RAW'
	no $expansion here
	RAW
if [[ -n "$1" ]]; then
  echo a (x)
fi
