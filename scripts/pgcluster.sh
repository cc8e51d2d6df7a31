# A throw-away PostgreSQL cluster for the tests; sourced by test.sh.
# tavemo_pg_start: initdb and start a cluster under a temp folder (as the `postgres` user when
# run as root: the server refuses root), on a unix socket in that folder and a free loopback
# port; exports TAVEMO_TEST_POSTGRES (a libpq connection string). tavemo_pg_stop: stops it and
# removes the folder; safe to call twice and when nothing was started.
TAVEMO_PG_BIN=${TAVEMO_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}

tavemo_pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

tavemo_pg_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

tavemo_pg_start() {
  if [ -z "$TAVEMO_PG_BIN" ] || [ ! -x "$TAVEMO_PG_BIN/initdb" ]; then
    echo "PostgreSQL server programs not found: the PostgreSQL runs will be skipped" >&2
    return 1
  fi
  TAVEMO_PG_DIR=$(mktemp -d /tmp/tavemo-pg.XXXXXX)
  chmod 755 "$TAVEMO_PG_DIR"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$TAVEMO_PG_DIR"
  local port
  port=$(tavemo_pg_free_port)
  tavemo_pg_as_owner "$TAVEMO_PG_BIN/initdb" -D "$TAVEMO_PG_DIR/data" -A trust -U tavemo -E UTF8 --no-locale \
    >"$TAVEMO_PG_DIR/initdb.log" 2>&1 || { cat "$TAVEMO_PG_DIR/initdb.log" >&2; return 1; }
  # Every test's in-process server and the two-process tests hold connections at once.
  tavemo_pg_as_owner "$TAVEMO_PG_BIN/pg_ctl" -D "$TAVEMO_PG_DIR/data" -l "$TAVEMO_PG_DIR/server.log" -w \
    -o "-k $TAVEMO_PG_DIR -p $port -c listen_addresses=127.0.0.1 -c max_connections=400 -c fsync=off" start \
    >/dev/null || { cat "$TAVEMO_PG_DIR/server.log" >&2; return 1; }
  export TAVEMO_TEST_POSTGRES="host=$TAVEMO_PG_DIR port=$port user=tavemo dbname=postgres"
  echo "PostgreSQL test cluster on port $port ($TAVEMO_PG_DIR)"
}

tavemo_pg_stop() {
  [ -n "${TAVEMO_PG_DIR:-}" ] || return 0
  [ -f "$TAVEMO_PG_DIR/data/postmaster.pid" ] &&
    tavemo_pg_as_owner "$TAVEMO_PG_BIN/pg_ctl" -D "$TAVEMO_PG_DIR/data" -m immediate -w stop >/dev/null 2>&1
  rm -rf "$TAVEMO_PG_DIR"
  TAVEMO_PG_DIR=
  unset TAVEMO_TEST_POSTGRES
}
