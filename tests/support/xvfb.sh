# A display of a test's own, to source: start_xvfb FOLDER starts Xvfb on a free display (its
# number written into FOLDER/display once it takes clients), sets `xvfb` to its process and
# exports DISPLAY; false, with `xvfb` set or empty, when it does not start. The caller stops it.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 1 1000); do
        [ -s "$1/display" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.01
    done
    [ -s "$1/display" ] || return 1
    export DISPLAY=":$(head -1 "$1/display")"
}
