# Sourced. Starts a throwaway PostgreSQL cluster on loopback in a temporary
# folder and exports DED063_PG_CONNINFO; pg_cluster_stop removes it.
# initdb refuses root, so as root the server runs as the "postgres" user.
pg_cluster_start() {
    local bin
    bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [ -n "$bin" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
    PG_CLUSTER_DIR=$(mktemp -d /tmp/ded063-pg.XXXXXX)
    local runas=()
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres:postgres "$PG_CLUSTER_DIR"
        runas=(runuser -u postgres --)
    fi
    chmod 755 "$PG_CLUSTER_DIR"
    # a free port on loopback
    PG_CLUSTER_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo $((40000 + RANDOM % 20000)))
    # The server's user may not enter the caller's folder (root's home):
    # its programs run from the cluster's own folder.
    (cd "$PG_CLUSTER_DIR" && "${runas[@]}" "$bin/initdb" -D "$PG_CLUSTER_DIR/data" -U postgres -A trust -E UTF8 \
        --locale=C.UTF-8 --no-sync >"$PG_CLUSTER_DIR/initdb.log" 2>&1) \
        || { cat "$PG_CLUSTER_DIR/initdb.log" >&2; return 1; }
    (cd "$PG_CLUSTER_DIR" && "${runas[@]}" "$bin/pg_ctl" -D "$PG_CLUSTER_DIR/data" -l "$PG_CLUSTER_DIR/server.log" -w \
        -o "-p $PG_CLUSTER_PORT -k $PG_CLUSTER_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off" \
        start >/dev/null) || { cat "$PG_CLUSTER_DIR/server.log" >&2; return 1; }
    PG_CLUSTER_BIN=$bin
    export PG_CLUSTER_PORT
    export DED063_PG_CONNINFO="host=127.0.0.1 port=$PG_CLUSTER_PORT user=postgres dbname=postgres"
    echo "PostgreSQL test cluster on 127.0.0.1:$PG_CLUSTER_PORT"
}

pg_cluster_stop() {
    [ -n "${PG_CLUSTER_DIR:-}" ] || return 0
    local runas=()
    [ "$(id -u)" -eq 0 ] && runas=(runuser -u postgres --)
    (cd "$PG_CLUSTER_DIR" && "${runas[@]}" "$PG_CLUSTER_BIN/pg_ctl" -D "$PG_CLUSTER_DIR/data" -m immediate -w stop) >/dev/null 2>&1 || true
    rm -rf "$PG_CLUSTER_DIR"
    PG_CLUSTER_DIR=
}
