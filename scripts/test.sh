#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (SQLite and PostgreSQL).
# Uses DED063_PG_CONNINFO when set; otherwise starts a throwaway cluster.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${DED063_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh" "$build"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/ded063-xdg.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"

if [ -z "${DED063_PG_CONNINFO:-}" ]; then
    # shellcheck source=pg-cluster.sh
    . "$here/scripts/pg-cluster.sh"
    trap pg_cluster_stop EXIT INT TERM
    pg_cluster_start
fi
# PostgreSQL tests fail instead of skipping when no server is reachable.
export DED063_REQUIRE_PG=1

cd "$build"
ctest --output-on-failure -j2 --timeout 900
