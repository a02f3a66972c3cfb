#!/usr/bin/env bash
# Runs a command while host_stalls takes processors away for about 100 ms
# about every second, as a virtual machine's host does, and returns the
# command's status. Needs root (real-time scheduling).
#   scripts/with_host_stalls.sh [--cpus LIST] [--build DIR] -- command...
# LIST: the processors to stall (as taskset -c takes them), by default all.
# DIR: the build tree that has host_stalls (default build); it is configured
# and built there when missing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage() {
  echo "usage: $0 [--cpus LIST] [--build DIR] -- command..." >&2
  exit 2
}
build=$here/build
cpus=()
while (($#)); do
  case $1 in
    --cpus) (($# >= 2)) || usage; cpus=(--cpus "$2"); shift 2 ;;
    --build) (($# >= 2)) || usage; build=$2; shift 2 ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
(($#)) || usage

tool=$build/engine/tests/host_stalls
if [ ! -x "$tool" ]; then
  "$here/scripts/bootstrap.sh" "$build"
  cmake --build "$build" --target host_stalls
fi

# The stalls run once host_stalls says "ready", and have stopped when this
# script returns (host_stalls also ends with its parent, however it ends).
exec {from_stalls}< <(exec "$tool" "${cpus[@]}")
stalls=$!
trap 'kill "$stalls" 2>/dev/null; wait "$stalls" 2>/dev/null || true' EXIT
if ! read -r -u "$from_stalls" line || [ "$line" != ready ]; then
  wait "$stalls" && status=0 || status=$?
  echo "$0: host_stalls did not start (status $status)" >&2
  exit 1
fi
status=0
"$@" || status=$?
exit "$status"
