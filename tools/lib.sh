# Shell functions shared by the tools: the Wine prefix of a cross build tree, its wineserver,
# and a private X display. Source it; do not run it.

ZEMBRIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Raise when the prefix set-up changes: older prefixes are then made anew.
ZEMBRIN_PREFIX_VERSION=2

# Exports the build tree's Wine environment for the commands that follow: its own 32-bit prefix,
# quiet unless WINEDEBUG says otherwise, no desktop menus or debugger, the simulated radio's
# wlanapi before Wine's own. The build tree's wine-run uses it too.
zembrin_wine_env() {
    local build="$1"
    export WINEPREFIX="$build/wineprefix"
    export WINEARCH=win32
    export WINEDEBUG="${WINEDEBUG:--all}"
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d;winedbg.exe=d;wlanapi=n,b}"
}

# Creates the build tree's 32-bit prefix once: no crash dialogs, Chinese glyphs through a font link.
zembrin_make_prefix() {
    local build="$1"
    zembrin_wine_env "$build"
    if [ "$(cat "$WINEPREFIX/.zembrin-ready" 2>/dev/null)" = "$ZEMBRIN_PREFIX_VERSION" ]; then
        return 0
    fi
    echo "wine: creating the prefix of $build (once)"
    rm -rf "$WINEPREFIX"
    mkdir -p "$build"
    wineboot -i </dev/null >/dev/null 2>&1
    wine regedit /S "$ZEMBRIN_ROOT/tools/wine-prefix.reg" </dev/null >/dev/null 2>&1
    # Chinese face names need a UTF-16LE registry file with a byte-order mark.
    local subst="$build/font-substitutes.reg"
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$ZEMBRIN_ROOT/tools/wine-fonts.reg.txt"; } >"$subst"
    wine regedit /S "$subst" </dev/null >/dev/null 2>&1
    wineserver -w
    echo "$ZEMBRIN_PREFIX_VERSION" >"$WINEPREFIX/.zembrin-ready"
}

# Copies the simulated radio (and any other stand-in system DLLs the build left in
# <build>/system32) into the prefix's system folder, where Zembrin's system-folder loading
# looks for them.
zembrin_install_standins() {
    local build="$1" dll
    [ -d "$build/system32" ] || return 0
    for dll in "$build"/system32/*.dll; do
        [ -e "$dll" ] && cp -f "$dll" "$WINEPREFIX/drive_c/windows/system32/"
    done
    return 0
}

# Starts a private Xvfb; sets ZEMBRIN_XVFB_PID and DISPLAY.
zembrin_start_xvfb() {
    local fdfile
    fdfile="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    ZEMBRIN_XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
        [ -s "$fdfile" ] && break
        sleep 0.05
    done
    if [ ! -s "$fdfile" ]; then
        echo "xvfb: did not start" >&2
        rm -f "$fdfile"
        return 1
    fi
    export DISPLAY=":$(head -n1 "$fdfile")"
    rm -f "$fdfile"
}

zembrin_stop_xvfb() {
    if [ -n "${ZEMBRIN_XVFB_PID:-}" ]; then
        kill "$ZEMBRIN_XVFB_PID" 2>/dev/null || true
        wait "$ZEMBRIN_XVFB_PID" 2>/dev/null || true
        ZEMBRIN_XVFB_PID=
    fi
}

# Keeps one wineserver alive for the prefix, with Wine's services started on /dev/null so no
# test's output pipe is inherited by them.
zembrin_start_wineserver() {
    wineserver -k 2>/dev/null || true
    wineserver -p
    wine wineboot </dev/null >/dev/null 2>&1
}

zembrin_stop_wineserver() {
    wineserver -k 2>/dev/null || true
}
