#!/usr/bin/env bash
# Instructions per operation of every lua_interop_bench case, counted by callgrind: each case runs with N and 2N
# iterations and the difference, divided by N operations, leaves out start-up and the fixture. Lua seeds its string
# hashes with the time and addresses, which moves a figure by a few instructions from run to run: each is the
# median of R rounds.
#   bench/lua_interop/callgrind.sh [FILTER]   (FILTER: a --benchmark_filter regex; BUILD_DIR, N, R may be set)
# Prints one line per case, then ours/plain per pair.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
program=$build/bench/lua_interop/lua_interop_bench
filter=${1:-.}
n=${N:-20000}
rounds=${R:-5}
# Cases run from Lua make this many calls per iteration (kCallsPerLoop in main.cpp); host cases make one.
lua_calls=1000
[ -x "$program" ] || { echo "callgrind.sh: build $program first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions of one run of a case with the given iteration count.
instructions() {
  local name=$1 iterations=$2 out=$work/out
  # Fixed addresses (no ASLR) leave the time as the only thing that moves the string hashes.
  setarch "$(uname -m)" -R valgrind --tool=callgrind --callgrind-out-file="$out" "$program" \
    --benchmark_filter="^${name}/iterations:[0-9]+\$" --iterations="$iterations" >/dev/null 2>&1
  awk '/^summary:/ { print $2 }' "$out"
}

declare -A per_op
mapfile -t cases < <("$program" --benchmark_list_tests --benchmark_filter="$filter")
for name in "${cases[@]}"; do
  iterations=$n ops=$n
  if [[ $name == LuaLoop/* ]]; then
    iterations=$(( n / lua_calls > 0 ? n / lua_calls : 1 ))
    ops=$(( iterations * lua_calls ))
  fi
  figures=()
  for (( round = 0; round < rounds; round++ )); do
    once=$(instructions "$name" "$iterations")
    twice=$(instructions "$name" $(( 2 * iterations )))
    figures+=("$(awk -v a="$once" -v b="$twice" -v ops="$ops" 'BEGIN { printf "%.1f", (b - a) / ops }')")
  done
  per_op[$name]=$(printf '%s\n' "${figures[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf '%-32s %10s Ir/op\n' "$name" "${per_op[$name]}"
done

echo
for name in "${cases[@]}"; do
  [[ $name == *_ours ]] || continue
  plain=${name%_ours}_plain
  [ -n "${per_op[$plain]:-}" ] || continue
  awk -v case="${name%_ours}" -v ours="${per_op[$name]}" -v plain="${per_op[$plain]}" \
    'BEGIN { printf "%-28s ours %8.1f  plain %8.1f  ours/plain %.2f\n", case, ours, plain, ours / plain }'
done
