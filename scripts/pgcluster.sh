# Shared by scripts/test and scripts/run: a private PostgreSQL 15 cluster.
# Source it, then call: kel_pg_start <folder> <port> <password>; kel_pg_stop <folder>.
# The server never runs as root: when we are root it runs as user postgres.

KEL_PGBIN=${KEL_PGBIN:-/usr/lib/postgresql/15/bin}

# Drops every PG* variable of the caller's environment. libpq and the
# server's programs read them (PGOPTIONS, PGDATABASE, PGHOST, PGUSER, ...),
# so a habit of the caller's shell would reach the private cluster and every
# program run against it; those programs are told where the cluster is by
# the KEL_TEST_PG* variables only.
kel_pg_clean_environment() {
  local name
  while IFS= read -r name; do
    unset "$name"
  done < <(compgen -e | grep '^PG' || true)
}

kel_as_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# A folder the server's user can write: the wanted one when reachable, else a
# fresh one under /tmp (a build folder under /root is closed to postgres).
kel_pg_folder() {
  local wanted=$1
  mkdir -p "$wanted"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$wanted"
    if ! runuser -u postgres -- test -w "$wanted"; then
      wanted=$(mktemp -d /tmp/kel-pg.XXXXXX)
      chown postgres:postgres "$wanted"
    fi
  fi
  echo "$wanted"
}

kel_free_port() {
  local port=${1:-55500}
  while (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
    port=$((port + 1))
  done
  echo "$port"
}

# kel_pg_init <folder> <password>: a new cluster with password logins only.
kel_pg_init() {
  local dir=$1 password=$2
  local pwfile="$dir/pwfile"
  ( umask 077; printf '%s\n' "$password" >"$pwfile" )
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$pwfile"
  kel_as_pg "$KEL_PGBIN/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" \
    --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; return 1; }
  rm -f "$pwfile"
}

# kel_pg_start <folder> <port> [extra server options]
kel_pg_start() {
  local dir=$1 port=$2; shift 2
  kel_as_pg "$KEL_PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=200 $*" start >/dev/null \
    || { cat "$dir/server.log" >&2; return 1; }
}

# kel_pg_start_free <folder> <first port> [extra server options]: starts the
# server on the first free port from the given one and sets KEL_PG_PORT.
# A port seen free can be taken by a run beside this one before our server
# binds it, so a start that failed to bind moves on to the next port.
kel_pg_start_free() {
  local dir=$1 port=$2 tries=0; shift 2
  while :; do
    port=$(kel_free_port "$port")
    : >"$dir/server.log"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir/server.log"
    if kel_as_pg "$KEL_PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=200 $*" start >/dev/null 2>&1; then
      KEL_PG_PORT=$port
      return 0
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 20 ] || ! grep -qE 'could not bind|could not create any TCP/IP sockets|Address already in use' "$dir/server.log"; then
      cat "$dir/server.log" >&2
      return 1
    fi
    port=$((port + 1))
  done
}

kel_pg_stop() {
  local dir=$1
  [ -f "$dir/data/postmaster.pid" ] || return 0
  kel_as_pg "$KEL_PGBIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
}
