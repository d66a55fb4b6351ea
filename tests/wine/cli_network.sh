#!/usr/bin/env bash
# The Windows tarvel-cli's network ports under wine: Winsock against Debian's ser2net on
# loopback in front of tarvel-sim. The raw accepter sets the simulator's line (115200 8N1), the
# RFC 2217 accepter opens it at 9600 7E1, so an answer there proves the program set the line
# from afar. Then a port where nothing listens, a server name that does not exist, and a stop
# (--timeout) while the connect waits on a server that takes no more connections.
#     cli_network.sh WINE_RUN WINDOWS_CLI SIM
set -uo pipefail
wine_run=$1 cli=$2 sim=$3

command -v ser2net >/dev/null || { echo "ser2net is not installed: skipped"; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-wine-net-XXXXXX")
pids=()
failures=0
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits until something listens on loopback PORT (at most 20 s).
await_listening() {
    for _ in $(seq 1 2000); do
        ss -Hltn "sport = :$1" 2>/dev/null | grep -q . && return 0
        sleep 0.01
    done
    return 1
}

mkdir -p "$work/ports"
"$sim" --port-dir "$work/ports" --name COM1 --trace "$work/trace" --tape "$work/tape" \
    --ready-fd 3 --speed 115200 3>"$work/ready" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 1000); do
    grep -q ready "$work/ready" && break
    sleep 0.01
done
grep -q ready "$work/ready" || { echo "tarvel-sim did not start" >&2; exit 1; }

raw=$(free_port) telnet=$(free_port)
device=$(readlink -f "$work/ports/COM1")
# No mDNS advertisement: the test's server is nobody's business on the network, whether or not
# the machine runs avahi.
cat >"$work/ser2net.yaml" <<EOF
%YAML 1.1
---
connection: &raw
  accepter: tcp(nodelay),127.0.0.1,$raw
  connector: serialdev,$device,115200n81,local
  options:
    kickolduser: true
    chardelay: false
    mdns: false
connection: &rfc2217
  accepter: telnet(rfc2217),tcp(nodelay),127.0.0.1,$telnet
  connector: serialdev,$device,9600e71,local
  options:
    kickolduser: true
    chardelay: false
    mdns: false
EOF
ser2net -n -u -c "$work/ser2net.yaml" >/dev/null 2>"$work/ser2net.err" &
pids+=($!)
await_listening "$raw" && await_listening "$telnet" ||
    { echo "ser2net did not listen: $(cat "$work/ser2net.err")" >&2; exit 1; }

# run NAME EXPECTED-STATUS ARGUMENTS...: output in $work/NAME.out and .err.
run() {
    local name=$1 expected=$2
    shift 2
    "$wine_run" "$cli" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
    local status=$?
    if [ "$status" != "$expected" ]; then
        fail "$name: exit status $status, not $expected: $(cat "$work/$name.err")"
        return 1
    fi
    echo "ok   $name"
}

printf 'ТОВАР          =100.00\r\n!ИТОГ          =100.00\r\n' | iconv -f UTF-8 -t CP1251 \
    >"$work/receipt.txt"
run connect-tcp 0 connect --port "tcp://127.0.0.1:$raw" --password 30
run status-tcp 0 status --port "tcp://localhost:$raw" --password 30
run status-rfc2217 0 status --port "rfc2217://127.0.0.1:$telnet" --speed 115200 --password 30
before=$(wc -l <"$work/tape")
run print-tcp 0 print --quiet --port "tcp://127.0.0.1:$raw" --password 30 "$work/receipt.txt" &&
    { [ "$(wc -l <"$work/tape")" -gt "$before" ] || fail "print-tcp: nothing on the tape"; }

# Nothing listens at a port just found free: refused, in Russian, with the Winsock code (read
# back as UTF-8: redirected text otherwise follows the console's code page).
closed=$(free_port)
run refused 69 status --port "tcp://127.0.0.1:$closed" --password 30 --encoding utf-8 &&
    { grep -q 'отказал в соединении.*WSAECONNREFUSED' "$work/refused.err" ||
        fail "refused: not worded: $(cat "$work/refused.err")"; }
run no-such-host 69 status --port "tcp://tarvel-no-such-host.invalid:4000" --password 30 \
    --encoding utf-8 &&
    { grep -q 'не найден' "$work/no-such-host.err" ||
        fail "no-such-host: not worded: $(cat "$work/no-such-host.err")"; }

# A server whose queue of connections is full drops the next one's SYN, so the connect waits;
# --timeout's stop must end it at once, not after the 3 s connect time-out.
full=$(free_port)
python3 - "$full" <<'EOF' &
import signal, socket, sys
server = socket.socket()
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(0)
held = []
for _ in range(2):
    c = socket.socket(); c.setblocking(False); c.connect_ex(("127.0.0.1", int(sys.argv[1]))); held.append(c)
signal.pause()
EOF
pids+=($!)
await_listening "$full" || fail "the full server did not listen"
milliseconds() { echo $(($(date +%s%N) / 1000000)); }
# wine's own start-up, measured: the bound below is on top of it.
started=$(milliseconds)
"$wine_run" "$cli" --version >/dev/null 2>&1 </dev/null
start_up=$(($(milliseconds) - started))
started=$(milliseconds)
run stop-during-connect 124 status --port "tcp://127.0.0.1:$full" --password 30 --timeout 1
elapsed=$(($(milliseconds) - started - start_up))
# The connect's own time-out would have taken 3 s.
[ "$elapsed" -lt 2500 ] || fail "stop-during-connect: took $elapsed ms beyond wine's start-up"

exit $((failures > 0))
