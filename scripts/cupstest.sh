# Shared by scripts/test: a private CUPS scheduler for the raw printer's
# tests, listening on a socket of its own, with raw queues whose device is
# a file (the kelfile device of scripts/cups).
# Source it, then call: kel_cups_start <folder>; kel_cups_stop <folder>.
# Exports KEL_TEST_CUPS_SERVER (the socket) and KEL_TEST_CUPS_OUT (the
# folder the queues' files are in). Queues: igla (the default), wybrana,
# przerwana, kp, odmowa and odmowa2 (these two reject jobs).

KEL_CUPSD=${KEL_CUPSD:-/usr/sbin/cupsd}

# A folder the scheduler's user (lp) can reach: a fresh one under /tmp.
kel_cups_folder() {
  mktemp -d /tmp/kel-cups.XXXXXX
}

kel_cups_start() {
  local dir=$1 here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  chmod 755 "$dir"
  mkdir -p "$dir"/{spool,cache,state,log,run,ppd,bin/backend,bin/daemon,out}
  chmod 1777 "$dir/out"
  install -m 755 "$here/cups/kelfile" "$dir/bin/backend/kelfile"
  install -m 755 /usr/lib/cups/daemon/cups-exec "$dir/bin/daemon/cups-exec"
  cat > "$dir/cupsd.conf" <<CONF
Listen $dir/run/cups.sock
LogLevel warn
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir
ServerBin $dir/bin
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool
Printcap $dir/run/printcap
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
User lp
Group lp
CONF
  local q kind accepting
  : > "$dir/printers.conf"
  for q in igla wybrana przerwana kp odmowa odmowa2; do
    kind=Printer; [ "$q" = igla ] && kind=DefaultPrinter
    accepting=Yes; case $q in odmowa*) accepting=No ;; esac
    printf '<%s %s>\nState Idle\nAccepting %s\nDeviceURI kelfile:%s/out/%s.prn\n</%s>\n' \
      "$kind" "$q" "$accepting" "$dir" "$q" "$kind" >> "$dir/printers.conf"
  done
  chmod 600 "$dir/printers.conf"
  "$KEL_CUPSD" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" > "$dir/log/cupsd.out" 2>&1 &
  echo $! > "$dir/run/cupsd.pid"
  local i
  for i in $(seq 1 100); do
    [ -S "$dir/run/cups.sock" ] && break
    sleep 0.1
  done
  if [ ! -S "$dir/run/cups.sock" ]; then
    echo "the test print scheduler did not start:" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    return 1
  fi
  export KEL_TEST_CUPS_SERVER="$dir/run/cups.sock"
  export KEL_TEST_CUPS_OUT="$dir/out"
}

kel_cups_stop() {
  local dir=$1 pid
  [ -f "$dir/run/cupsd.pid" ] || return 0
  pid=$(cat "$dir/run/cupsd.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/run/cupsd.pid"
}
