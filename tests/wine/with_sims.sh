#!/usr/bin/env bash
# Runs a command while two tarvel-sim processes answer on pseudo-terminals that the wine prefix
# maps as COM ports: COM3 answers at 115200, COM4 never answers a probe. Their files are named in
# the environment of the command (Linux paths; wine reads them under Z:). Each COM link of the
# prefix points at a fixed path in LINKS (see cmake/wine-run.in); this re-points two of them.
#     with_sims.sh SIM LINKS -- COMMAND...
set -euo pipefail
sim=$1 links=$2
shift 3

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-wine-sims-XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -f "$links/com3" "$links/com4"
    rm -rf "$work"
}
trap cleanup EXIT

# Starts a simulator publishing NAME and points the prefix's COM link at its terminal.
start_sim() {
    local name=$1 com=$2
    shift 2
    "$sim" --port-dir "$work" --name "$name" --tape "$work/$name.tape" --trace "$work/$name.trace" \
        --ready-fd 3 "$@" 3>"$work/$name.ready" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 1000); do
        grep -q ready "$work/$name.ready" && break
        sleep 0.01
    done
    grep -q ready "$work/$name.ready" || { echo "tarvel-sim did not publish $name" >&2; exit 1; }
    ln -sfn "$(readlink -f "$work/$name")" "$links/$com"
}

mkdir -p "$links"
start_sim answering com3 --speed 115200
start_sim silent com4 --speed 115200 --probe silent
# The answering register's tape and both registers' traces, for tests that check what arrived.
TARVEL_WINE_SIM_PORT=COM3 TARVEL_WINE_SILENT_PORT=COM4 TARVEL_WINE_SIM_TAPE="$work/answering.tape" \
    TARVEL_WINE_SIM_TRACE="$work/answering.trace" TARVEL_WINE_SILENT_TRACE="$work/silent.trace" "$@"
